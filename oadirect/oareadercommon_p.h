#pragma once

#include "oadatabase.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace OaReaderCommon {

// A boolean value text is true when it holds a "1" anywhere or is "true" in
// any letter case.
bool isTrueText(const QString& value);

// The lookups and parameter steps on the reader's record lists; the public
// forms take them from a database. `texts` are the records' texts, those of
// the database or lists the records come from.
QHash<unsigned, QString> buildNetNames(const QList<oa::NetRecord>& nets, const oa::RecordTexts& texts);
QHash<unsigned, QString> buildTermNames(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts);
QHash<unsigned, QString> buildTermNamesRaw(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts);
QHash<unsigned, unsigned char> buildTermSigTypes(const QList<oa::NetRecord>& nets, const QList<oa::TermRecord>& terms,
                                                 const oa::RecordTexts& texts);
QHash<unsigned, unsigned char> buildTermTermTypes(const QList<oa::TermRecord>& terms);
const oa::PinRecord* pinAt(const QList<oa::PinRecord>& pins, unsigned ref);
QString termNameFromRef(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts, unsigned ref);
bool netHasTerm(const QList<oa::TermRecord>& terms, const oa::NetRecord& net, const oa::RecordTexts& texts);
QHash<unsigned, unsigned> buildInstTermByInst(const QList<oa::InstTermRecord>& instTerms);

QString toParameterString(const QList<oa::ParamRecord>& params, const oa::RecordTexts& texts);
void mergeInstHeaderParams(const QList<oa::ParamRecord>& params, const oa::RecordTexts& texts, unsigned headerIndex,
                           QStringList* names, QStringList* types, QStringList* values);

} // namespace OaReaderCommon
