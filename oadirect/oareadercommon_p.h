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
// forms take them from a database.
QHash<unsigned, QString> buildNetNames(const QList<oa::NetRecord>& nets);
QHash<unsigned, QString> buildTermNames(const QList<oa::TermRecord>& terms);
QHash<unsigned, QString> buildTermNamesRaw(const QList<oa::TermRecord>& terms);
QHash<unsigned, unsigned char> buildTermSigTypes(const QList<oa::NetRecord>& nets, const QList<oa::TermRecord>& terms);
QHash<unsigned, unsigned char> buildTermTermTypes(const QList<oa::TermRecord>& terms);
const oa::PinRecord* pinAt(const QList<oa::PinRecord>& pins, unsigned ref);
QString termNameFromRef(const QList<oa::TermRecord>& terms, unsigned ref);
bool netHasTerm(const QList<oa::TermRecord>& terms, const oa::NetRecord& net);
QHash<unsigned, unsigned> buildInstTermByInst(const QList<oa::InstTermRecord>& instTerms);

QString toParameterString(const QList<oa::ParamRecord>& params);
void mergeInstHeaderParams(const QList<oa::ParamRecord>& params, unsigned headerIndex, QStringList* names,
                           QStringList* types, QStringList* values);

} // namespace OaReaderCommon
