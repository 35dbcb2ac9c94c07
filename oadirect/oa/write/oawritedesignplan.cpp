#include "oawritedesignplan.h"

#include "oahugepages.h"
#include "oawritedesigntables.h"

#include <QHash>

#include <algorithm>

namespace oa {

namespace {

// The compact name table stores each entry in one byte.
constexpr quint64 kLastByteOffset = 126;

qsizetype appendName(DesignPlan& plan, QStringView text)
{
    return text.isEmpty() ? -1 : plan.addString(text);
}

// A master's library, cell and view, seen in the instance records: no text
// is made per instance.
struct MasterKey {
    QStringView library;
    QStringView cell;
    QStringView view;

    explicit MasterKey(const WriteInstRecord& i)
        : library(i.library), cell(i.cell), view(i.view)
    {
    }
    friend bool operator==(const MasterKey& a, const MasterKey& b)
    {
        return a.library == b.library && a.cell == b.cell && a.view == b.view;
    }
    // By the cell alone: a design's masters come from a few libraries and
    // views, and hashing those too would cost two thirds of the look-up.
    friend size_t qHash(const MasterKey& key, size_t seed) { return qHash(key.cell, seed); }
};

void planMasters(DesignPlan& plan, const QList<WriteInstRecord>& instances)
{
    QHash<MasterKey, quint32> byKey;
    for (const WriteInstRecord& i : instances) {
        const MasterKey key(i);
        auto it = byKey.constFind(key);
        if (it == byKey.cend()) {
            it = byKey.insert(key, quint32(plan.masterLib.size()));
            plan.masterLib.append(plan.addString(i.library));
            plan.masterCell.append(plan.addString(i.cell));
            plan.masterView.append(plan.addString(i.view));
        }
        plan.instMaster.append(*it);
    }
}

// The terminal names each master's instance terminals name, in order of first
// use. A master one of whose instance terminals names no terminal keeps none:
// its instance terminals count in its own terminal rows.
void planMasterTermNames(DesignPlan& plan, const QList<WriteInstTermRecord>& instTerms)
{
    const qsizetype masters = plan.masterLib.size();
    QList<bool> unnamed(masters, false);
    for (const WriteInstTermRecord& it : instTerms)
        if (it.instIndex >= 0 && it.instIndex < plan.instMaster.size() && it.termName.isEmpty())
            unnamed[plan.instMaster[it.instIndex]] = true;
    plan.masterTermNames = QList<QList<qsizetype>>(masters);
    plan.masterTermNameUses = QList<QList<quint32>>(masters);
    QList<QHash<QString, qint32>> positions(masters);
    for (const WriteInstTermRecord& it : instTerms) {
        qint32 position = -1;
        if (it.instIndex >= 0 && it.instIndex < plan.instMaster.size() && !unnamed[plan.instMaster[it.instIndex]]) {
            const quint32 master = plan.instMaster[it.instIndex];
            auto known = positions[master].constFind(it.termName);
            if (known == positions[master].cend()) {
                known = positions[master].insert(it.termName, qint32(plan.masterTermNames[master].size()));
                plan.masterTermNames[master].append(appendName(plan, it.termName));
                plan.masterTermNameUses[master].append(0);
            }
            position = *known;
            ++plan.masterTermNameUses[master][position];
        }
        plan.instTermPosition.append(position);
    }
}

// One definition per base name (the vector base name, else the instance
// name, else "V"), spanning every bit its instances use.
void planVectorDefs(DesignPlan& plan, const QList<WriteInstRecord>& instances, QList<QString>& names)
{
    QHash<QString, quint32> byName;
    for (const WriteInstRecord& i : instances) {
        quint32 low = 0, high = 0;
        if (i.kind == WriteInstKind::Vector) {
            // An instance's range may run downwards; its definition spans it.
            low = quint32(std::min(i.bitFrom, i.bitTo));
            high = quint32(std::max(i.bitFrom, i.bitTo));
        } else if (i.kind == WriteInstKind::VectorBit) {
            low = high = quint32(i.bit);
        } else {
            plan.instVectorDef.append(0);
            continue;
        }
        const QString base = !i.baseName.isEmpty() ? i.baseName : !i.name.isEmpty() ? i.name : QStringLiteral("V");
        auto it = byName.constFind(base);
        if (it == byName.cend()) {
            it = byName.insert(base, quint32(names.size()));
            names.append(base);
            plan.vectorDefLow.append(low);
            plan.vectorDefHigh.append(high);
        } else {
            plan.vectorDefLow[*it] = std::min(plan.vectorDefLow[*it], low);
            plan.vectorDefHigh[*it] = std::max(plan.vectorDefHigh[*it], high);
        }
        plan.instVectorDef.append(*it);
    }
}

// Rows of a name table under construction: one per entry, distinct texts
// once where asked.
class NameRows {
public:
    NameRows(const DesignPlan& plan, const QList<quint64>& offsets)
        : m_plan(plan), m_offsets(offsets)
    {
    }
    quint32 add(qsizetype string)
    {
        m_entries.append(nameEntryOf(m_offsets[string]));
        return quint32(m_entries.size() - 1);
    }
    // One row per distinct text among the strings added this way.
    quint32 shared(qsizetype string)
    {
        const QStringView text = m_plan.string(string);
        auto it = m_shared.constFind(text);
        if (it == m_shared.cend())
            it = m_shared.insert(text, add(string));
        return *it;
    }
    quint32 ref(qsizetype string) { return string < 0 ? 0 : 2 * add(string) + 1; }
    void startWithEmptyRow() { m_entries.append(0); }
    const QList<quint32>& entries() const { return m_entries; }

private:
    const DesignPlan& m_plan;
    const QList<quint64>& m_offsets;
    QList<quint32> m_entries;
    QHash<QStringView, quint32> m_shared;
};

// The compact table of a design without instances whose nets and terminals
// carry 1, 2 or 4 distinct names, all at pool offsets that fit its bytes;
// false otherwise.
bool compactConnectivityNames(const DesignPlan& plan, const QList<quint64>& offsets, DesignNames& names)
{
    if (!plan.instMaster.isEmpty() || (plan.netName.isEmpty() && plan.termName.isEmpty()))
        return false;
    // The table holds four names at most: a fifth ends the attempt there,
    // not after every name of a large design is hashed.
    constexpr qsizetype kMostNames = 4;
    bool tooMany = false;
    QHash<QStringView, quint32> position;
    QByteArray byteList(1, char(nameEntryOf(0)));
    auto refOf = [&](qsizetype string) -> quint32 {
        if (string < 0)
            return 0;
        const QStringView text = plan.string(string);
        auto it = position.constFind(text);
        if (it == position.cend()) {
            if (position.size() == kMostNames) {
                tooMany = true;
                return 0;
            }
            it = position.insert(text, quint32(position.size() + 1));
            byteList.append(char(offsets[string] <= kLastByteOffset ? nameEntryOf(offsets[string]) : 0));
        }
        return 2 * *it + 1;
    };
    QList<quint32> netRefs, termRefs;
    for (qsizetype s : plan.netName) {
        netRefs.append(refOf(s));
        if (tooMany)
            return false;
    }
    for (qsizetype s : plan.termName) {
        termRefs.append(refOf(s));
        if (tooMany)
            return false;
    }
    if (byteList.contains('\0'))
        return false; // a name beyond the bytes' reach
    QByteArray table = buildSdkConnNameTable(byteList);
    if (table.isEmpty())
        return false;
    names.table = std::move(table);
    names.netRefs = std::move(netRefs);
    names.termRefs = std::move(termRefs);
    return true;
}

} // namespace

DesignPlan planDesign(const QString& cellName, const std::vector<QStringView>& texts,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity)
{
    DesignPlan plan;
    // On huge pages: a hundred thousand instances' names fill megabytes of
    // fresh memory.
    reserveOnHugePages(plan.strings,
        std::size_t(1 + 2 * instances.size() + connectivity.nets.size() + connectivity.terms.size()
            + connectivity.pins.size() + 2 * connectivity.props.size()));
    plan.strings.append(cellName);
    plan.texts = &texts;
    plan.textCount = qsizetype(texts.size());

    planMasters(plan, instances);
    planVectorDefs(plan, instances, plan.vectorNames);
    for (const WriteInstRecord& i : instances)
        plan.instName.append(appendName(plan, i.name));
    for (qsizetype n = 0; n < connectivity.nets.size(); ++n) {
        const WriteNetRecord& net = connectivity.nets[n];
        plan.netName.append(appendName(plan, net.name));
        if (net.isGlobal)
            plan.globalNets.append(quint32(n));
    }
    for (const WriteTermRecord& t : connectivity.terms)
        plan.termName.append(appendName(plan, t.name));
    for (const WritePinRecord& p : connectivity.pins)
        plan.pinName.append(appendName(plan, p.name));
    for (const WritePropRecord& p : connectivity.props) {
        plan.propName.append(plan.addString(p.name));
        plan.propValue.append(p.valueType == WritePropType::String ? plan.addString(p.stringValue)
                : p.valueType == WritePropType::App                ? plan.addString(p.appType)
                                                                   : qsizetype(-1));
    }
    for (const QString& name : plan.vectorNames)
        plan.vectorDefName.append(plan.addString(name));
    planMasterTermNames(plan, connectivity.instTerms);
    return plan;
}

DesignNames nameDesign(const DesignPlan& plan, const QList<quint64>& offsets)
{
    DesignNames names;
    if (compactConnectivityNames(plan, offsets, names))
        return names;
    NameRows rows(plan, offsets);
    if (!plan.instMaster.isEmpty() || !plan.netName.isEmpty() || !plan.termName.isEmpty())
        rows.startWithEmptyRow();
    for (qsizetype s : plan.instName)
        names.instRows.append(s < 0 ? -1 : qint32(rows.add(s)));
    for (qsizetype s : plan.netName)
        names.netRefs.append(rows.ref(s));
    for (qsizetype s : plan.termName)
        names.termRefs.append(rows.ref(s));
    // Headers name their masters through the name table.
    for (qsizetype m = 0; m < plan.masterLib.size(); ++m) {
        names.masterLibRows.append(rows.shared(plan.masterLib[m]));
        names.masterCellRows.append(rows.shared(plan.masterCell[m]));
        names.masterViewRows.append(rows.shared(plan.masterView[m]));
        QList<quint32> termNames;
        for (qsizetype s : plan.masterTermNames.value(m))
            termNames.append(rows.ref(s));
        names.masterTermNameRefs.append(termNames);
    }
    for (qsizetype s : plan.vectorDefName)
        names.vectorDefRefs.append(rows.ref(s));
    names.table = rows.entries().isEmpty() ? QByteArray() : buildNameTable(rows.entries());
    return names;
}

} // namespace oa
