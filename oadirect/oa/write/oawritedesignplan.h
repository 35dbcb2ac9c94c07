#pragma once

// What the tables of a general design file refer to, worked out before any
// table is built: the string list (and each object's strings in it), the
// masters, the vector definitions and the global nets; after the string
// table, the name table and every name reference.

#include "oawriterecords.h"
#include "oawritestrings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace oa {

struct DesignPlan {
    // The string list, by string index: the cell name, the texts of the text
    // shapes in shape order, then the other strings. Views of the texts of
    // the records, the cell name and vectorNames, which outlive the plan's
    // use (copies would cost a shared count each, and a million texts'
    // counts are as many trips to memory). The texts are the shapes' own
    // list, not copied: a million views are megabytes of fresh memory.
    QList<QStringView> strings; // all but the texts
    const std::vector<QStringView>* texts = nullptr;
    // The vector definitions' base names that no record holds as such.
    QList<QString> vectorNames;
    qsizetype textsAt = 1; // the texts follow the cell name
    qsizetype textCount = 0;

    QStringView string(qsizetype index) const
    {
        if (index < textsAt)
            return strings[index];
        if (index < textsAt + textCount)
            return (*texts)[std::size_t(index - textsAt)];
        return strings[index - textCount];
    }
    // Appends `text` to the list; returns its string index.
    qsizetype addString(QStringView text)
    {
        strings.append(text);
        return strings.size() - 1 + textCount;
    }
    // The whole list in order, as the string table takes it.
    std::vector<StringRun> stringRuns() const
    {
        return {{strings.constData(), textsAt}, {texts ? texts->data() : nullptr, textCount},
            {strings.constData() + textsAt, strings.size() - textsAt}};
    }

    // Masters in order of first use, each by the string indices of its names.
    QList<qsizetype> masterLib, masterCell, masterView;
    QList<quint32> instMaster; // per instance

    // Vector definitions in order of first use.
    QList<qsizetype> vectorDefName;
    QList<quint32> vectorDefLow, vectorDefHigh;
    QList<quint32> instVectorDef; // per instance; 0 for scalars and arrays

    QList<quint32> globalNets; // 0-based net indices

    // Per master, the string indices of the terminal names its instance
    // terminals name (empty when one of them names none), and per instance
    // terminal its position there (-1: its master row stands).
    QList<QList<qsizetype>> masterTermNames;
    QList<qint32> instTermPosition;
    // Per master and terminal name, how many instance terminals name it.
    QList<QList<quint32>> masterTermNameUses;

    // String indices per object; -1 for none. A property's value string is a
    // string property's value or an application value's type name.
    QList<qsizetype> instName, netName, termName, pinName, propName, propValue;
};

// `texts`: the strings of the text shapes, in shape order (GeneralShapes::texts),
// which the plan refers to.
DesignPlan planDesign(const QString& cellName, const std::vector<QStringView>& texts,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity);

// The name table and the references into it, from the pool offset of every
// string of the plan.
struct DesignNames {
    QByteArray table;
    QList<qint32> instRows;    // -1 for none
    QList<quint32> netRefs;    // 2 x row + 1; 0 for none
    QList<quint32> termRefs;   // the same
    QList<quint32> masterLibRows, masterCellRows, masterViewRows;
    QList<quint32> vectorDefRefs; // 2 x row + 1
    QList<QList<quint32>> masterTermNameRefs; // per master: 2 x row + 1 per terminal name
};

DesignNames nameDesign(const DesignPlan& plan, const QList<quint64>& offsets);

} // namespace oa
