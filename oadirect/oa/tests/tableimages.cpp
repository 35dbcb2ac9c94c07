/*
 * Builds database images in memory so that the table decoder can be tested without real files.
 * Texts go in first and get keys equal to their byte offsets; helpers then turn rows of values
 * into column bytes, and tables wrap those columns with a row count before handing them to the
 * image builder. Nothing here checks that a column has as many entries as its table has rows, and
 * tests rely on that. The same pieces make a sample design and a sample technology, and another
 * helper loads an image and returns its decoded lists.
 */
#include "tableimages.h"

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "testimages.h"

namespace oatest {

namespace {

constexpr quint64 kNameTableDataId = 11;

// The stored bytes of a column: a 4-byte word the decoder passes over, then
// the content.
QByteArray storedColumn(const QByteArray& content)
{
    return OaImageBuilder::le4(0) + content;
}

QByteArray indexTable(const QList<quint32>& values, quint32 width)
{
    // indexColumn() writes the passed-over word first; the content starts
    // with the marker.
    return indexColumn(values, width).mid(4);
}

} // namespace

TableImageBuilder::TableImageBuilder(quint16 dbType, bool opposite)
    : m_image(opposite)
{
    m_image.dbType = dbType;
}

// Call this once, before key(): keys are worked out here and start from 0. Fixtures put "_" first
// so that no real text gets key 0, which stored name columns use for no name. With "_", "metal1"
// and "via1" the keys are 0, 2 and 9.
void TableImageBuilder::setStrings(const QStringList& texts)
{
    quint32 key = 0;
    for (const QString& text : texts) {
        m_keys.insert(text, key);
        // Sizes count UTF-8 bytes, not characters, plus one byte that ends the text.
        key += quint32(text.toUtf8().size()) + 1;
    }
    m_image.addStrings(texts);
}

quint32 TableImageBuilder::key(const QString& text) const
{
    // An unknown text gives a value that differs from kNoRef, so refs() does not turn a mistyped
    // name into a missing one.
    return m_keys.value(text, 0xFFFFFFFEu);
}

void TableImageBuilder::addTable(quint64 dataId, quint32 type, quint32 rows, const QList<Column>& columns)
{
    // Member 2: capacity, then the word that the table's own row-count
    // readers take (member 3's word in a real table).
    QList<OaImageBuilder::Column> stored{{2, m_image.u4(rows) + m_image.u4(rows)}, {3, m_image.u4(rows)}};
    // Columns keep the caller's order, which matters to tests where a column has to come last.
    for (const Column& c : columns)
        stored.append({c.member, c.atStoredOffset ? c.content : storedColumn(c.content)});
    // Real tables keep their table of contents behind the columns, so no
    // column is cut short by the table's end: member 4 stands in for it.
    stored.append({4, QByteArray(16, '\0')});
    m_image.addObjectTable(dataId, type, stored);
}

void TableImageBuilder::addNameTable(const QStringList& names, const QByteArray& kinds)
{
    QList<quint32> entries;
    // An empty name leaves its slot empty with 0. The values are final, so they go through
    // stored(); refs() would add another 1. Key 2 becomes 6.
    for (const QString& name : names)
        entries.append(name.isEmpty() ? 0 : 2 * key(name) + 2);
    QList<Column> columns{{257, stored(entries, 4)}};
    if (!kinds.isEmpty())
        columns.append({256, OaImageBuilder::le4(0xC8000000u) + kinds});
    addTable(kNameTableDataId, 0xFFFFFFF0u, quint32(names.size()), columns);
}

QByteArray TableImageBuilder::refs(const QList<quint32>& values, quint32 width)
{
    QList<quint32> plusOne;
    // 0 is kept for no reference, so row 0 is stored as 1.
    for (quint32 v : values)
        plusOne.append(v == 0xFFFFFFFFu ? 0 : v + 1);
    return indexTable(plusOne, width);
}

QByteArray TableImageBuilder::stored(const QList<quint32>& values, quint32 width)
{
    return indexTable(values, width);
}

QByteArray TableImageBuilder::flags(const QList<quint16>& values)
{
    // Not interpreted, f = 1 (the width word is the only header word), entry
    // width 2, then the entries.
    QByteArray bytes = OaImageBuilder::le4(0) + OaImageBuilder::le4(1) + OaImageBuilder::le4(2);
    // The low byte comes first whatever the image's byte order: 0x8004 is written as 04 80. The
    // QByteArray makes the plus join two bytes; two plain chars would be added as numbers.
    for (quint16 v : values)
        bytes += char(v & 0xFF) + QByteArray(1, char(v >> 8));
    return bytes;
}

QByteArray TableImageBuilder::words(const QList<qint32>& values) const
{
    QByteArray bytes;
    // The cast keeps the bits of negative coordinates, so -8 is written as 0xFFFFFFF8.
    for (qint32 v : values)
        bytes += m_image.u4(quint32(v));
    return bytes;
}

QByteArray TableImageBuilder::boxes(const QList<oa::ObjBox>& values) const
{
    // Behind this header row r's box starts at 4 + 16 * r, so row 1's is at 20.
    QByteArray bytes(4, '\0');
    for (const oa::ObjBox& b : values)
        bytes += words({b.x1, b.y1, b.x2, b.y2});
    return bytes;
}

QByteArray TableImageBuilder::pool(const QList<Column>& subColumns) const
{
    // The pool's start is a column start, 4 past an 8-aligned offset: a
    // leading length word of 4 puts its table of contents on the next
    // multiple of 8.
    const qint64 n = subColumns.size();
    // A 4-byte length word, 16 bytes of header and three 8-byte entries per column (member,
    // offset, size) come before the first column: it starts at 44 for one column and at 68 for
    // two. Offsets count from the pool's own start, so this sum must match what is written below.
    const qint64 columnsAt = 4 + 16 + 24 * n;
    QList<qint64> offsets;
    QByteArray body;
    for (const Column& c : subColumns) {
        offsets.append(columnsAt + body.size());
        QByteArray column = storedColumn(c.content);
        // Padding keeps the next column on a multiple of 8 in the image: a 12-byte column gets 4
        // bytes, a 16-byte one none.
        column.append(QByteArray((8 - column.size() % 8) % 8, '\0'));
        body += column;
    }
    QByteArray bytes = OaImageBuilder::le4(4) + m_image.u8(0) + m_image.u4(quint32(n)) + m_image.u4(quint32(n));
    for (const Column& c : subColumns)
        bytes += m_image.u8(c.member);
    for (qint64 o : offsets)
        bytes += m_image.u8(quint64(o));
    // A size is the distance to the next column's start, padding included; the last one runs to
    // the end of the body.
    for (qint64 i = 0; i < n; ++i)
        bytes += m_image.u8(quint64((i + 1 < n ? offsets[i + 1] : columnsAt + body.size()) - offsets[i]));
    return bytes + body;
}

// The result refers into db and lasts no longer than it does.
const oa::TableLists& decodeTables(oa::OaDatabase& db, const QByteArray& image)
{
    if (db.loadData(image))
        db.decode(oa::TableKinds(oa::TableKind::Prop) | oa::TableKind::Net);
    return db.state().tables;
}

TableImageBuilder sampleTableDesign(bool opposite)
{
    constexpr quint32 none = 0xFFFFFFFFu;
    TableImageBuilder b(0, opposite);
    b.setStrings({"_", "top", "A", "Y", "VDD", "power_", "p", "text", "fg", "prb"});
    // Slots count from 0 in this order: top, A, Y, VDD. Later tables refer to the slots, so a new
    // name belongs at the end.
    b.addNameTable({"top", "A", "Y", "VDD"}, QByteArray::fromHex("01010101"));
    const QByteArray skip(4, '\0');
    // Row 1 is owned by row 0 of this same table (owner type 0), and row 2 has no owner. Member
    // 260 picks the pool row, 1 for the first property, so that pool needs two words.
    b.addTable(0x100, 0, 3,
        {{768, TableImageBuilder::refs({b.key("p"), b.key("p"), b.key("text")})}, {769, TableImageBuilder::refs({0, 0, none})},
            {770, TableImageBuilder::refs({26, 0, none})}, {260, TableImageBuilder::refs({1, 0, 0})},
            {259, TableImageBuilder::flags({0, 4, 10})}, {774, b.pool({{768, skip + b.words({5, 6})}})},
            {780, b.pool({{768, TableImageBuilder::refs({b.key("text")})}})},
            {784, b.pool({{768, skip + b.words({86400})}})}});
    // The chain starts at row 0, given by member 771, and goes on to row 1, where it ends.
    b.addTable(0x11e, 30, 2, {{768, TableImageBuilder::refs({b.key("p"), b.key("text")})},
                                 {770, TableImageBuilder::refs({1, none})}, {771, OaImageBuilder::le4(0)}});
    // Names are twice the slot in the name table, as in the technology reference test: 2, 4 and 6
    // stand for A, Y and VDD.
    b.addTable(0x101, 12, 3, {{777, TableImageBuilder::refs({2, 4, 6})}, {770, TableImageBuilder::refs({0, none, 1})},
                                 {259, TableImageBuilder::flags({3, 0x8000, 3})}});
    b.addTable(0x103, 14, 2, {{768, TableImageBuilder::refs({2, 4})}, {259, TableImageBuilder::flags({0x13, 0x03})}});
    b.addTable(0x109, 20, 2, {{768, TableImageBuilder::refs({0, 2})}, {260, TableImageBuilder::refs({0, 0})},
                                 {773, TableImageBuilder::refs({0, 1})}});
    b.addTable(0x111, 28, 2, {{768, TableImageBuilder::stored({b.key("A"), b.key("Y")})}, {769, TableImageBuilder::refs({0, 1})}});
    // Members 769 and 770 take keys as they are; refs() would turn power_'s key 14 into 15.
    b.addTable(0x10a, 21, 1, {{768, TableImageBuilder::refs({2})}, {769, TableImageBuilder::stored({b.key("power_")})},
                                 {770, TableImageBuilder::stored({b.key("VDD")})}});
    b.addTable(0x133, 62, 1, {{769, TableImageBuilder::refs({b.key("top")})}, {777, OaImageBuilder::le4(0)}});
    b.addTable(0x132, 61, 1, {{770, b.boxes({{0, 0, 10, 10}})}});
    b.addTable(0x10c, 23, 1, {{768, TableImageBuilder::refs({0})}, {259, TableImageBuilder::flags({6})}});
    b.addTable(0x0d, 1, 1, {{768, TableImageBuilder::refs({b.key("fg")})}, {772, TableImageBuilder::refs({0})}});
    b.addTable(0x0e, 2, 1, {{772, TableImageBuilder::refs({0})}, {770, TableImageBuilder::refs({1})}});
    b.addTable(0x26, 77, 1, {{512, TableImageBuilder::stored({b.key("fg")})}, {514, TableImageBuilder::refs({1})}});
    // Member 770 names row 0 as the PR row, so no flags column is needed.
    b.addTable(0x125, 37, 2, {{768, TableImageBuilder::stored({b.key("prb"), 0})}, {770, OaImageBuilder::le4(0)},
                                 {769, b.boxes({{0, 0, 100, 50}, {0, 0, 5, 5}})}});
    b.addTable(0x134, 52, 1, {{770, b.words({0, 0, 0, 10, 20})}, {771, TableImageBuilder::refs({0})}});
    b.addTable(0x135, 51, 1, {{769, b.boxes({{1, 1, 2, 2}})}});
    b.addTable(0x136, 73, 1, {{512, TableImageBuilder::refs({1})}});
    b.addTable(0x137, 74, 1, {{512, TableImageBuilder::refs({0})}, {513, TableImageBuilder::refs({1})}});
    // The three zero words are the 12-byte header before the origin (1, 2).
    b.addTable(0x138, 75, 1, {{768, TableImageBuilder::refs({b.key("fg")})}, {769, b.words({0, 0, 0, 1, 2})}});
    b.addTable(0x139, 76, 1, {{770, TableImageBuilder::refs({0})}});
    b.addTable(0x13a, 19, 1, {{768, TableImageBuilder::refs({0})}, {769, TableImageBuilder::refs({0})}});
    b.addTable(0x13c, 71, 1, {{770, TableImageBuilder::refs({0})}, {771, TableImageBuilder::refs({0})}});
    return b;
}

TableImageBuilder sampleTableTech(bool opposite)
{
    constexpr quint32 none = 0xFFFFFFFFu;
    TableImageBuilder b(1, opposite);
    b.setStrings({"_", "metal1", "via1", "drawing", "minWidth", "VIA12", "myLPPs", "appDef"});
    // Two filler bytes make maskLayout end at 12, a multiple of 4, without which its units are not
    // found. The section's 40 bytes also exceed the 32 up to which no units are listed.
    b.image().addHeaderBodySection(44, "xx" + QByteArray("maskLayout") + OaImageBuilder::le4(2000) + OaImageBuilder::le4(0)
            + "schematic" + QByteArray(3, 'x') + OaImageBuilder::le4(160) + OaImageBuilder::le4(5));
    // Material and routing direction are single bytes that start 8 bytes into their columns.
    const QByteArray pad(8, '\0');
    b.addTable(0x101, 12, 2,
        {{768, TableImageBuilder::refs({8, 9})}, {769, TableImageBuilder::refs({b.key("metal1"), b.key("via1")})},
            {259, TableImageBuilder::flags({0, 0})},
            {775, b.pool({{770, TableImageBuilder::refs({1, 2})}, {774, pad + QByteArray::fromHex("0908")},
                      {768, pad + QByteArray::fromHex("0100")}})}});
    b.addTable(0x105, 13, 1, {{768, TableImageBuilder::refs({none})}, {769, TableImageBuilder::refs({b.key("drawing")})}});
    const QByteArray marker = OaImageBuilder::le4(0xC0000000u);
    // The first list gives each row's slot in one byte, stored plus 1, and the second is the pool:
    // slot byte 1 leads to entry 0, which is 120. Three zero bytes keep the second marker on a
    // multiple of 4.
    b.addTable(0x104, 4, 1, {{260, TableImageBuilder::stored({2})},
                                {514, marker + OaImageBuilder::le4(1) + QByteArray::fromHex("01000000") + marker
                                        + OaImageBuilder::le4(4) + b.words({120})}});
    b.addTable(0x110, 7, 1, {{512, TableImageBuilder::stored({b.key("minWidth")})}});
    // These references count from 1, so both point at the first row: metal1 gets the minWidth
    // definition with the value 120.
    b.addTable(0x108, 8, 1, {{512, TableImageBuilder::stored({b.key("metal1")})}, {513, TableImageBuilder::refs({1})},
                                {514, TableImageBuilder::refs({1})}});
    b.addTable(0x10a, 10, 1, {{513, TableImageBuilder::refs({0})}, {515, TableImageBuilder::refs({0})}});
    // Layer reference 1 is via1's row and gives number 9. 2 is neither a row nor a layer's number
    // here, so it stands for itself.
    b.addTable(0x10f, 15, 1, {{768, TableImageBuilder::stored({b.key("VIA12")})}, {769, TableImageBuilder::refs({1})},
                                 {770, TableImageBuilder::refs({2})}});
    b.addTable(0x112, 18, 1, {{768, TableImageBuilder::stored({8})}, {769, TableImageBuilder::stored({9})}});
    b.addTable(0x11a, 19, 1, {{512, TableImageBuilder::refs({16})}});
    b.addTable(0x11b, 20, 1, {{512, TableImageBuilder::refs({0})}});
    b.addTable(0x11d, 29, 1, {{768, TableImageBuilder::refs({b.key("minWidth")})}});
    // The low half of the data ID is the key that names the table. Row 0 has just a layer and row
    // 1 just a purpose, so each is read without the other.
    b.addTable((quint64(1) << 63) | b.key("myLPPs"), 0xFFFFFFFEu, 2,
        {{258, b.pool({{513, TableImageBuilder::refs({8, none})}, {520, TableImageBuilder::refs({none, 1})}})}});
    // The leading word counts the definitions. A 20-byte head follows, and then one more zero
    // word.
    b.addTable(0x120, 0xFFFFFFFDu, 1, {{512, b.image().u4(1) + b.words({qint32(b.key("appDef")), 1, 2, 0, 0, 0})}});
    return b;
}

} // namespace oatest
