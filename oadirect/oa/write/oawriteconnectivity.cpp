// Nets, global members, terminals, pins and instance terminals.

#include "oawritedesigntables.h"
#include "oawritenested.h"

#include <algorithm>

namespace oa {

namespace {

// An instance terminal's flags: its kind (bits 0 and 1), implicit (bit 2),
// and, as nearly every real one, that it belongs to the top block and its
// module.
constexpr quint16 kInstTermImplicit = 0x04;
constexpr quint16 kInstTermInBlockAndModule = 0x20 | 0x40;
// A net's flags hold its type and, as in every real design, that it belongs
// to the top block and its module: readers take the other nets for nets of
// some other level.
constexpr quint16 kNetInBlockAndModule = 0x4 | 0x8;

// A reference column: each 0-based index plus one, negative ones as 0.
QList<quint32> storedRefs(const QList<qint32>& indices)
{
    QList<quint32> out;
    out.reserve(indices.size());
    for (qint32 i : indices)
        out.append(i < 0 ? 0 : quint32(i) + 1);
    return out;
}

PendingCol indexCol(quint64 id, QList<quint32> values)
{
    return {id, [values = std::move(values)](ByteWriter& w) { writeIndexArray(w, values); }};
}

PendingCol flagsCol(QList<quint16> flags)
{
    return {0x103, [flags = std::move(flags)](ByteWriter& w) { writeFlagsDataTbl(w, flags); }};
}

// A link from one row to another of the same table, stored relative to the
// row: the distance shifted left by two, low bits 01 forward and 11 back; 2
// ends the list.
quint32 relativeLink(qint32 from, qint32 to)
{
    if (to < 0)
        return 2;
    return to > from ? (quint32(to - from) << 2) | 1 : (quint32(from - to) << 2) | 3;
}

QList<quint32> relativeLinks(const QList<qint32>& next)
{
    QList<quint32> out;
    out.reserve(next.size());
    for (qsizetype row = 0; row < next.size(); ++row)
        out.append(relativeLink(qint32(row), next[row]));
    return out;
}

// The tables of this file: as many allocated rows as rows, offsets stored biased.
QByteArray connectivityTable(quint32 rows, const QList<PendingCol>& columns)
{
    return writeNestedObjTable(rows, columns, 0, rows, 0, true);
}

} // namespace

QByteArray buildNetTable(const QList<WriteNetRecord>& nets, const QList<quint32>& nameRefs,
    const QList<qint32>& firstTerms, const QList<qint32>& firstInstTerms)
{
    const qsizetype n = nets.size();
    QList<quint32> sigTypes;
    QList<quint16> types;
    sigTypes.reserve(n);
    types.reserve(n);
    for (const WriteNetRecord& net : nets) {
        types.append((net.flags & 3) | kNetInBlockAndModule);
        sigTypes.append(net.sigType);
    }
    // Each net's signal type in a plain index list, where the kit keeps an
    // index list that holds no entries (width 0) when every net is a signal
    // net, as in every file of the kit we have.
    const bool allSignals = std::all_of(sigTypes.begin(), sigTypes.end(), [](quint32 t) { return t == 0; });
    PendingCol sigTypeCol(0x304, [&](ByteWriter& w) {
        if (allSignals) {
            w.u32(kListMarker);
            w.u32(0);
        } else {
            writeIndexArray(w, sigTypes);
        }
    });
    return connectivityTable(quint32(n),
        {indexCol(0x104, QList<quint32>(n, 0)), indexCol(0x301, QList<quint32>(n, 0)),
            indexCol(0x302, storedRefs(firstTerms)), indexCol(0x303, storedRefs(firstInstTerms)),
            std::move(sigTypeCol), indexCol(0x309, nameRefs), flagsCol(std::move(types))});
}

QByteArray buildGlobalMemTable(const QList<quint32>& globalNets)
{
    const qsizetype g = globalNets.size();
    QList<quint32> ordinals;
    ordinals.reserve(g);
    for (qsizetype i = 0; i < g; ++i)
        ordinals.append(quint32(i) + 1);
    return connectivityTable(quint32(g),
        {indexCol(0x301, QList<quint32>(g, 0)), indexCol(0x302, bias1QVec(globalNets)), indexCol(0x303, ordinals),
            indexCol(0x304, QList<quint32>(g, 0)), indexCol(0x305, QList<quint32>(g, 0))});
}

QByteArray buildTermTable(const QList<WriteTermRecord>& terms, const QList<quint32>& nameRefs)
{
    const qsizetype t = terms.size();
    QList<qint32> nets;
    QList<quint16> flags;
    nets.reserve(t);
    flags.reserve(t);
    for (const WriteTermRecord& term : terms) {
        nets.append(term.netIndex);
        flags.append(quint16((term.flags & 3) | ((term.termType << 4) & 0x70)));
    }
    return connectivityTable(quint32(t),
        {indexCol(0x300, nameRefs), indexCol(0x301, storedRefs(nets)), indexCol(0x302, QList<quint32>(t, 0)),
            indexCol(0x303, QList<quint32>(t, 0)), flagsCol(std::move(flags))});
}

QByteArray buildPinTable(const QList<WritePinRecord>& pins, const QList<quint32>& nameValues)
{
    const qsizetype p = pins.size();
    QList<qint32> terms;
    terms.reserve(p);
    for (const WritePinRecord& pin : pins)
        terms.append(pin.termIndex);
    return connectivityTable(quint32(p),
        {indexCol(0x300, nameValues), indexCol(0x301, storedRefs(terms)), indexCol(0x302, QList<quint32>(p, 0)),
            indexCol(0x303, QList<quint32>(p, 0)), flagsCol(QList<quint16>(p, 0))});
}

InstTermChains chainInstTerms(const QList<WriteInstTermRecord>& instTerms, qsizetype instances, qsizetype nets)
{
    InstTermChains chains;
    chains.instanceHead.fill(-1, instances);
    chains.netHead.fill(-1, nets);
    chains.nextInInstance.fill(-1, instTerms.size());
    chains.nextOnNet.fill(-1, instTerms.size());
    for (qsizetype r = 0; r < instTerms.size(); ++r) {
        const qint32 inst = instTerms[r].instIndex, net = instTerms[r].netIndex;
        if (inst >= 0 && inst < instances) {
            chains.nextInInstance[r] = chains.instanceHead[inst];
            chains.instanceHead[inst] = qint32(r);
        }
        if (net >= 0 && net < nets) {
            chains.nextOnNet[r] = chains.netHead[net];
            chains.netHead[net] = qint32(r);
        }
    }
    return chains;
}

QByteArray buildInstTermTable(
    const QList<WriteInstTermRecord>& instTerms, const QList<qint32>& termPositions, const InstTermChains& chains)
{
    const qsizetype t = instTerms.size();
    QList<qint32> nets, terms;
    QList<quint16> flags;
    flags.reserve(t);
    nets.reserve(t);
    terms.reserve(t);
    for (qsizetype r = 0; r < t; ++r) {
        const WriteInstTermRecord& it = instTerms[r];
        nets.append(it.netIndex);
        terms.append(termPositions.value(r, -1) >= 0 ? termPositions[r] : it.termIndex);
        flags.append(quint16((it.kind & 3) | (it.implicit ? kInstTermImplicit : 0) | kInstTermInBlockAndModule));
    }
    // No column names the instance (the kit reads none): an instance terminal
    // is tied to its instance through the instance's list alone.
    return connectivityTable(quint32(t),
        {indexCol(0x300, storedRefs(nets)), indexCol(0x301, relativeLinks(chains.nextOnNet)),
            indexCol(0x304, relativeLinks(chains.nextInInstance)), indexCol(0x305, storedRefs(terms)),
            flagsCol(std::move(flags))});
}

} // namespace oa
