#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace oa {

struct OaDatabasePrivate;

// A Ciranova PyCell super-master recognised in a design.
struct CiranovaPcellInfo {
    QString pythonClass; // dotted Python class name
    QString codePkg;     // "pkg:..." code package text
    QString techHint;    // first other string of the chosen run
    QString evaluator;   // "cnPcellProxy" or "cnDloPcell" when the string table holds one
    quint64 dataId = 0;  // the section the strings came from
    quint64 offset = 0;
    quint64 size = 0;
    bool valid = false;
};

// A SKILL pcell super-master recognised in a design.
struct SkillPcellInfo {
    QString evaluator;
    QString procedure; // SKILL procedure that generates the cell
    QString genView;   // view name given to pcGenCell
    QStringList params;
    QString source;    // stored SKILL source, trailing NULs removed
    quint32 sourceLen = 0; // source length as stored
    quint64 dataId = 0;
    quint64 offset = 0;
    quint64 size = 0;
    bool valid = false;
};

// Recognisers: scan the raw sections of a design for a stored pcell. Each
// resets `info`, fills it and returns true when one is found; false for a null
// pointer, a non-design database or no match. They change nothing else.
bool tryDecodeCiranovaPcell(const OaDatabasePrivate& db, CiranovaPcellInfo* info);
bool tryDecodeSkillPcell(const OaDatabasePrivate& db, SkillPcellInfo* info);

} // namespace oa
