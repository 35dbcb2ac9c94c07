/*
 * Turns expected values into bytes, reads fields back out of written tables and builds small
 * inputs for the writer tests. The parser copies a table's bytes and its member directory into a
 * NestedTable, whose lookups then cut members out of that copy. Reads outside the buffer yield
 * fixed values instead of touching memory, so a table that is too short shows up as a failed
 * comparison. The box helpers run the same steps as a writer: collect boxes, build header tables,
 * then add the shape table.
 */
#include "writetestutil.h"

#include <QtEndian>

namespace writetest {

QByteArray hex(const char* text)
{
    QByteArray digits(text);
    digits.replace(' ', "").replace(',', "").replace('\n', "");
    return QByteArray::fromHex(digits);
}

QByteArray words(std::initializer_list<quint32> values)
{
    QByteArray b;
    for (quint32 v : values) {
        char le[4];
        qToLittleEndian(v, le);
        b.append(le, 4);
    }
    return b;
}

// In a 10-byte array the last readable position is 6; from 7 on, or below 0, the result is
// 0xDEADBEEF.
quint32 u32At(const QByteArray& b, qint64 at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0xDEADBEEFu;
}

quint64 u64At(const QByteArray& b, qint64 at)
{
    return at >= 0 && at + 8 <= b.size() ? qFromLittleEndian<quint64>(b.constData() + at) : ~0ull;
}

qint32 i32At(const QByteArray& b, qint64 at)
{
    return qint32(u32At(b, at));
}

std::string spaced(const QByteArray& b)
{
    return b.toHex(' ').toStdString();
}

namespace {

// The four count words sit where their offsets point, biased or not.
constexpr quint64 kLastCountMember = 4;

} // namespace

// The first entry with the id wins, and an unknown id gives an empty array. Only ids above 4 get
// the bias.
QByteArray NestedTable::member(quint64 id) const
{
    for (const NestedMember& m : members) {
        if (m.id == id)
            return bytes.mid(qsizetype(m.offset + (id > kLastCountMember ? bias : 0)), qsizetype(m.size));
    }
    return {};
}

// Takes the caller's length instead of the stored size, so it can read on past the member's end.
QByteArray NestedTable::from(quint64 id, qsizetype length) const
{
    for (const NestedMember& m : members) {
        if (m.id == id)
            return bytes.mid(qsizetype(m.offset + (id > kLastCountMember ? bias : 0)), length);
    }
    return {};
}

bool NestedTable::has(quint64 id) const
{
    for (const NestedMember& m : members) {
        if (m.id == id)
            return true;
    }
    return false;
}

QList<quint64> NestedTable::ids() const
{
    QList<quint64> out;
    for (const NestedMember& m : members)
        out.append(m.id);
    return out;
}

NestedTable parseNestedTable(const QByteArray& table, quint32 alignmentBase, bool offsetBias)
{
    NestedTable t;
    t.bytes = table;
    t.bias = offsetBias ? 4 : 0;
    // The data offset is an 8-byte field aligned by its position in the whole, not in this array.
    // A base of 4 puts it at byte 4, a base of 0 at byte 8.
    t.dataOffsetAt = 4 + (8 - (alignmentBase + 4) % 8) % 8;
    t.dataOffset = u64At(table, t.dataOffsetAt);
    t.capacity = u32At(table, t.dataOffsetAt + 8);
    const quint32 n = u32At(table, t.dataOffsetAt + 12);
    const qint64 ids = t.dataOffsetAt + 16;
    // Ids, offsets and sizes are three arrays of n entries each, one after the other. The limit
    // keeps a nonsense count from running the loop for billions of rounds.
    for (quint32 i = 0; i < n && i < 10000; ++i)
        t.members.append({u64At(table, ids + 8 * i), u64At(table, ids + 8 * (n + i)),
            u64At(table, ids + 8 * (2 * n + i))});
    return t;
}

NestedTable parseSubTable(const QByteArray& column, quint32 position)
{
    // Expects the zero word at the very start, so the position must be a multiple of 4, where no
    // padding precedes it.
    return parseNestedTable(column.mid(4), (position + 4) % 8);
}

oa::WritePropRecord prop(const QString& name, quint8 type, qint32 ownerKind, qint32 ownerIndex)
{
    oa::WritePropRecord p;
    p.name = name;
    p.valueType = type;
    p.ownerKind = ownerKind;
    p.ownerIndex = ownerIndex;
    return p;
}

oa::CompactBoxes onePair(qint32 layer, qint32 purpose, const QList<oa::ObjBox>& boxes, const QByteArray& types)
{
    oa::CompactBoxes compact(boxes.size());
    // Boxes beyond the end of types fall back to the plain box type.
    for (qsizetype i = 0; i < boxes.size(); ++i)
        compact.add(layer, purpose, boxes[i], i < types.size() ? types[i] : oa::CompactBoxes::kBoxType);
    return compact;
}

oa::ShapeTables boxShapeTables(qint32 layer, qint32 purpose, const QList<oa::ObjBox>& boxes, const QByteArray& types)
{
    const oa::CompactBoxes compact = onePair(layer, purpose, boxes, types);
    // Takes the first pair, so at least one box is needed.
    oa::ShapeTables tables = oa::buildShapeHeaderTables(compact.pairs().first());
    oa::ByteWriter shapes;
    oa::writeBoxShapeTable(shapes, compact);
    tables.shapes = shapes.take();
    return tables;
}

bool multiPairBoxTables(const QList<oa::WriteShapeRecord>& shapes, oa::ShapeTables& out)
{
    const oa::CompactBoxes compact = oa::CompactBoxes::of(shapes);
    // On false, out is left untouched.
    if (!compact.qualifies() || compact.pairs().size() < 2)
        return false;
    // This replaces all of out, so the shape bytes have to be stored afterwards.
    out = oa::buildMultiLppHeaderTables(compact.pairs());
    oa::ByteWriter table;
    oa::writeBoxShapeTable(table, compact);
    out.shapes = table.take();
    return true;
}

} // namespace writetest
