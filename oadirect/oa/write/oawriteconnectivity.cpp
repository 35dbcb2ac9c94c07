// Nets, global members, terminals, pins and instance terminals.

#include "oawritedesigntables.h"
#include "oawritenested.h"

#include <QHash>

namespace oa {

namespace {

constexpr quint8 kScalarNetType = 3;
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
    QList<qint32> scalarRows(n, -1);
    QByteArray sigTypes;
    QList<quint16> types;
    types.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 type = nets[i].flags & 3;
        types.append(type | kNetInBlockAndModule);
        if (type == kScalarNetType) {
            scalarRows[i] = qint32(sigTypes.size());
            sigTypes.append(char(nets[i].sigType));
        }
    }
    // The scalar nets' signal types: a table of one byte list, nested in the
    // net table where its column starts.
    PendingCol sigTypeCol(0x304, [&](ByteWriter& w) {
        const PendingCol bytes(0x300, [&](ByteWriter& inner) {
            inner.u32(kListMarker);
            inner.u32(1);
            inner.append(sigTypes);
            inner.align(4);
        });
        const quint32 t = quint32(sigTypes.size());
        w.append(writeNestedObjTable(t, {bytes}, 0, t, quint32(w.size() % 8), true));
    });
    return connectivityTable(quint32(n),
        {indexCol(0x104, storedRefs(scalarRows)), indexCol(0x301, QList<quint32>(n, 0)),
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

QByteArray buildInstTermTable(const QList<WriteInstTermRecord>& instTerms, const QList<qint32>& termPositions)
{
    const qsizetype t = instTerms.size();
    QList<qint32> nets, insts, terms;
    QList<quint16> flags;
    flags.reserve(t);
    nets.reserve(t);
    insts.reserve(t);
    terms.reserve(t);
    // Each net's lowest row links to its highest, every later row back to
    // the lowest: one pass with the lowest row of each net.
    QList<qint32> linkA(t, -1), linkB(t, -1);
    QHash<qint32, qint32> lowestRow;
    for (qsizetype r = 0; r < t; ++r) {
        const WriteInstTermRecord& it = instTerms[r];
        nets.append(it.netIndex);
        insts.append(it.instIndex);
        terms.append(termPositions.value(r, -1) >= 0 ? termPositions[r] : it.termIndex);
        flags.append(quint16((it.kind & 3) | (it.implicit ? kInstTermImplicit : 0) | kInstTermInBlockAndModule));
        if (it.netIndex < 0)
            continue;
        const auto lowest = lowestRow.constFind(it.netIndex);
        if (lowest == lowestRow.cend()) {
            lowestRow.insert(it.netIndex, qint32(r));
        } else {
            linkB[r] = *lowest;
            linkA[*lowest] = qint32(r);
        }
    }
    return connectivityTable(quint32(t),
        {indexCol(0x300, storedRefs(nets)), indexCol(0x301, storedRefs(linkA)), indexCol(0x302, storedRefs(linkB)),
            indexCol(0x303, storedRefs(insts)), indexCol(0x305, storedRefs(terms)),
            flagsCol(std::move(flags))});
}

} // namespace oa
