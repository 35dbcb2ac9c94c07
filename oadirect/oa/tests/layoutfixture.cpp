/*
 * Turns short lists of rows into complete little database images in memory, which the decoders can
 * then be given. Small encoders make the bytes of one column, and a whole table can be nested in a
 * column as a sub-table. Both build() methods gather rows into columns and hand them to an
 * OaImageBuilder. The design's build() has an order to keep: names get their rows first, then
 * their string keys, and only then are the tables that refer to them written.
 */
#include "layoutfixture.h"

#include "oawritebytes.h"

#include <QtEndian>

#include <cstring>

namespace oatest {

namespace {

// Opens an index column, where a word with the entry width follows it: 4 in markedColumn(), 2 for
// the instance status words. The row boxes have the marker but no width word.
constexpr quint32 kMarker = 0xC0000000u;

Column countColumn(quint64 member, quint32 n)
{
    return {member, le4(n) + le4(0)};
}

// Object tables of the design decoder need at least four members.
QList<Column> withTableMembers(quint32 count, QList<Column> columns)
{
    columns.prepend(countColumn(4, 0));
    columns.prepend(countColumn(3, count));
    columns.prepend(countColumn(2, count));
    columns.prepend(countColumn(1, 0));
    return columns;
}

} // namespace

QByteArray le2(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le4(quint32 v)
{
    return OaImageBuilder::le4(v);
}

QByteArray f8(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

QByteArray markedColumn(const QList<quint32>& entries, int prefix)
{
    // Entries begin prefix + 8 bytes in. markedColumn({7}, 4) is four zero bytes, the marker, the
    // width 4 and then 7, 16 bytes in all.
    QByteArray b = zeros(prefix) + le4(kMarker) + le4(4);
    for (quint32 e : entries)
        b += le4(e);
    return b;
}

QByteArray packedPoints(const QList<oa::ObjPoint>& points)
{
    oa::ByteWriter w;
    w.packedPointArray(points, false, false);
    return w.take();
}

QByteArray subTable(const QList<Column>& columns)
{
    return OaImageBuilder().tableBytes(columns);
}

QByteArray pointDataSubTable(const QList<QList<oa::ObjPoint>>& arrays, quint64 member, const QList<Column>& more,
    const PointStatusWords& statusWords)
{
    // The member table: offsets and status words (+ 1) of every entry, each
    // list padded to whole words, then the arrays; offsets count from the
    // table's start.
    const qint64 c = arrays.size() + statusWords.further.size();
    auto word = [&](quint32 v) { return le4(v).left(statusWords.width); };
    QList<QByteArray> packed;
    for (const auto& a : arrays)
        packed.append(packedPoints(a));
    // Where the first array begins: the marker and its width word, c offsets, the status width,
    // and the statuses rounded up to whole words. One entry of width 4 gives 8 + 4 + 4 + 4 = 20;
    // three of width 1 give 8 + 12 + 4 + 4 = 28.
    qint64 at = 8 + 4 * c + 4 + ((statusWords.width * c + 3) & ~qint64(3));
    QByteArray offsets;
    QByteArray statuses;
    QByteArray data;
    for (qsizetype i = 0; i < arrays.size(); ++i) {
        offsets += le4(quint32(at));
        // The point count sits above the two low bits: three points give (3 << 2) + 1 = 13.
        statuses += word((quint32(arrays[i].size()) << 2) + 1);
        data += packed[i];
        at += packed[i].size();
    }
    for (quint32 stored : statusWords.further) {
        // By now `at` is the end of the last array, so taking off that array's size gives its
        // start. Further words thus need at least one array, since packed.last() must have an
        // entry to return.
        offsets += le4(quint32(at - packed.last().size()));
        statuses += word(stored);
    }
    // Pads the statuses to a multiple of four, as the first offset assumed: five bytes give -5 & 3
    // = 3 zeros, eight give none.
    statuses += zeros(int(-statuses.size() & 3));
    const QByteArray table = le4(kMarker) + le4(4) + offsets + le4(quint32(statusWords.width)) + statuses + data;
    QList<Column> columns{countColumn(3, 0), countColumn(4, quint32(c)), {member, table}};
    columns += more;
    return subTable(columns);
}

QByteArray LayoutFixture::build() const
{
    OaImageBuilder b(opposite);
    b.addStrings(strings);

    QList<quint32> layers, purposes, headers;
    for (const Lpp& p : lpps) {
        layers << p.layer;
        purposes << p.purpose;
        headers << quint32(p.header);
    }
    const quint32 nl = quint32(lpps.size());
    b.addObjectTable(0x10D, 24, {countColumn(3, nl), {768, markedColumn(layers, 0)}, {769, markedColumn(purposes, 0)},
                                    {776, markedColumn(headers, 0)}});
    if (!headerLayers.isEmpty())
        b.addObjectTable(0x10E, 25, {countColumn(3, quint32(headerLayers.size())),
                                        {768, markedColumn(headerLayers, 0)}, {788, markedColumn(headerMasks, 0)}});

    QByteArray flags = zeros(20);
    QList<quint32> subData, lppIndices;
    QByteArray boxes = le4(kMarker);
    for (const ShapeRow& r : rows) {
        // Sub type in the low five bits, owner kind from bit 5, deleted in bit 15: a deleted row
        // of sub type 8 and owner kind 1 becomes 0x8028.
        flags += le2(quint16(r.subType | (r.ownerKind << 5) | (r.deleted ? 0x8000 : 0)));
        subData << r.subData;
        lppIndices << r.lpp;
        // le4() writes the low byte first, so swapping the value beforehand puts the high byte
        // first: 1 becomes 00 00 00 01.
        for (qint32 v : {r.box.x1, r.box.y1, r.box.x2, r.box.y2})
            boxes += opposite ? le4(qbswap(quint32(v))) : le4(quint32(v));
    }
    QList<Column> columns{countColumn(3, numUsed ? numUsed : quint32(rows.size())), {256, flags},
        {260, markedColumn(subData, 4)}, {770, markedColumn(lppIndices, 0)}, {772, boxes}};
    columns += shapeColumns;
    b.addObjectTable(0x10F, 26, columns);
    quint64 id = 0x110;
    for (const auto& [type, cols] : tables)
        b.addObjectTable(id++, type, cols);
    return b.build();
}

// A text seen before gives its old row; a new one is appended, and its row is the new size of the
// list. The result is at least 1, which build() relies on, as 0 stands for no name there.
quint32 DesignFixture::name(const QString& text)
{
    const qsizetype i = m_names.indexOf(text);
    if (i >= 0)
        return quint32(i + 1);
    m_names.append(text);
    return quint32(m_names.size());
}

quint32 DesignFixture::nameIndex(const QString& text) const
{
    // indexOf() gives -1 for a text that is not in the table, so an unknown name comes out as 0.
    return quint32(m_names.indexOf(text) + 1);
}

QByteArray DesignFixture::build()
{
    m_names = {QStringLiteral("top")}; // the first string sits at key 0, which names nothing
    QList<quint32> libs, cells, views;
    for (const Header& h : headers) {
        libs << name(h.lib);
        cells << name(h.cell);
        views << name(h.view);
    }
    QList<quint32> defKeys, viaLibs, viaCells, viaViews;
    for (const ViaHeader& h : viaHeaders) {
        // An empty field of a via header stays 0 and adds no string, whereas the instance headers
        // above pass each of their fields to name().
        defKeys << (h.def.isEmpty() ? 0 : name(h.def));
        viaLibs << (h.lib.isEmpty() ? 0 : name(h.lib));
        viaCells << (h.cell.isEmpty() ? 0 : name(h.cell));
        viaViews << (h.view.isEmpty() ? 0 : name(h.view));
    }

    // Strings in name order; a name word w names the string at key (w - 1) >> 1.
    QList<quint32> keys;
    // Keys are byte offsets into the string data, where a text takes its UTF-8 length and a
    // terminator: top is at 0 and the next name at 4, whose word below is 2 * 4 + 1 = 9.
    quint32 key = 0;
    for (const QString& n : m_names) {
        keys << key;
        key += quint32(n.toUtf8().size()) + 1;
    }
    QList<quint32> words;
    for (quint32 k : keys)
        words << 2 * k + 1;
    // A definition name is stored as its string key + 1.
    for (quint32& d : defKeys)
        d = d == 0 ? 0 : keys[d - 1] + 1;

    OaImageBuilder b;
    // The keys were summed in the order of this list, so it has to go in unchanged and as the
    // first strings the builder gets.
    b.addStrings(m_names);
    b.addSection(11, b.tableBytes(withTableMembers(0, {{257, markedColumn(words, 8)}})));

    // The instance, instance header and via tables' columns begin 4 bytes
    // after their stored offset, as the kit keeps them.
    auto exactColumn = [](const QList<quint32>& entries) { return zeros(4) + markedColumn(entries, 0); };
    const quint32 nh = quint32(headers.size());
    b.addObjectTable(261, 16, withTableMembers(nh, {{1024, exactColumn(libs)}, {1025, exactColumn(cells)},
                                                      {1026, exactColumn(views)}}));
    QByteArray flags = zeros(20);
    QByteArray origins = zeros(8);
    QByteArray status = le4(kMarker) + le4(2);
    QList<quint32> headerRefs, nameRefs, subData;
    for (const Inst& i : insts) {
        flags += le2(i.flags);
        origins += le4(quint32(i.origin.x)) + le4(quint32(i.origin.y));
        status += le2(i.status);
        headerRefs << i.header;
        nameRefs << i.nameRef;
        subData << i.subData;
    }
    QList<Column> instTable{{259, flags}, {260, markedColumn(subData, 4)}, {768, exactColumn(headerRefs)},
        {769, origins}, {1024, status}, {1031, exactColumn(nameRefs)}};
    instTable += instColumns;
    b.addObjectTable(263, 18, withTableMembers(instRowCount ? instRowCount : quint32(insts.size()), instTable));

    auto flagsColumn = [](const QList<quint16>& flags) {
        QByteArray b = zeros(4) + le4(0) + le4(1) + le4(2); // a word, one word to the entries, width 2
        for (quint16 f : flags)
            b += le2(f);
        return b;
    };
    if (!paramSets.isEmpty()) {
        QByteArray records = zeros(4) + le4(kMarker);
        // The sets are run together with no length between them, so set i begins at word 22 * i
        // only while each set before it keeps to 22 words.
        for (const QList<quint32>& set : paramSets)
            for (quint32 w : set)
                records += le4(w);
        b.addObjectTable(265, 47, withTableMembers(quint32(paramSets.size()), {{768, records}}));
    }
    // The via table is written in here as well, so without via headers the vias are left out of
    // the image.
    if (!viaHeaders.isEmpty()) {
        QList<quint32> sets;
        QList<quint16> headerFlags;
        for (const ViaHeader& h : viaHeaders) {
            sets << h.paramSet;
            headerFlags << h.flags;
        }
        b.addObjectTable(262, 42, withTableMembers(quint32(viaHeaders.size()),
                                      {{259, flagsColumn(headerFlags)}, {1024, exactColumn(viaLibs)},
                                          {1025, exactColumn(viaCells)}, {1026, exactColumn(viaViews)},
                                          {1027, exactColumn(defKeys)}, {1031, exactColumn(sets)}}));
        QList<quint16> viaFlags;
        QByteArray viaOrigins = zeros(8);
        QList<quint32> viaHeaderRefs;
        for (const Via& v : vias) {
            viaFlags << v.flags;
            viaOrigins += le4(quint32(v.origin.x)) + le4(quint32(v.origin.y));
            viaHeaderRefs << v.header;
        }
        QList<Column> viaTable{{259, flagsColumn(viaFlags)}, {768, exactColumn(viaHeaderRefs)}, {769, viaOrigins}};
        const quint32 nv = quint32(vias.size());
        viaTable = viaRowCount ? withTableMembers(nv, viaTable)
                               : QList<Column>{countColumn(1, 0), countColumn(4, 0)} + viaTable;
        b.addObjectTable(264, 64, viaTable);
    }
    quint64 id = 0x110;
    for (const auto& [type, cols] : tables)
        b.addObjectTable(id++, type, cols);
    return b.build();
}

QByteArray richLayoutImage()
{
    LayoutFixture f;
    f.strings = {QStringLiteral("VDD"), QStringLiteral("GND")};
    f.rows = {{8, {0, 0, 100, 50}}, {4, {0, 0, 10, 5}, 1, 1}, {7, {0, 0, 5, 5}, 1, 1},
        {5, {-10, -10, 1010, 510}, 1, 1}, {9, {0, 0, 40, 20}, 1, 1}, {10, {0, 0, 40, 20}, 1, 2},
        {0, {-100, -100, 100, 100}, 1, 1}, {1, {-10, -10, 10, 10}, 1, 1}, {3, {0, 0, 10, 20}},
        {6, {0, -10, 100, 10}, 1, 1}, {2, {5, 5, 5, 5}}};
    // Two points, (5, 5) and (7, 7), after 12 leading bytes: one for each of the two rows of
    // sub-table 782.
    QByteArray origins = zeros(12) + le4(5) + le4(5) + le4(7) + le4(7);
    f.shapeColumns = {
        {778, pointDataSubTable({{{0, 0}, {10, 5}}})},
        {779, pointDataSubTable({{{0, 0}, {1000, 0}, {1000, 500}}}, 772, {{768, markedColumn({21}, 8)}})},
        {780, pointDataSubTable({{{5, 0}, {5, 5}, {0, 0}}})},
        {774, subTable({{3, le4(1) + le4(0)}, {769, zeros(12) + f8(0)}, {770, zeros(12) + f8(1.5)}})},
        {775, subTable({{3, le4(1) + le4(0)}, {768, zeros(12) + le4(0) + le4(0)}, {769, markedColumn({6}, 8)},
                  {770, markedColumn({11}, 8)}})},
        {782, subTable({{3, le4(2) + le4(0)}, {770, markedColumn({1, 5}, 8)}, {771, markedColumn({11, 11}, 8)},
                  {772, origins}, {773, zeros(12) + "\x04\x02"}, {775, zeros(12) + "\x05\x03"}})},
        {789, subTable({{3, le4(1) + le4(0)}, {770, markedColumn({1}, 8)},
                  {768, zeros(8) + le4(2) + le4(1) + le4(1) + QByteArray("\x00\x02", 2)}})},
        {1000, zeros(64)},
    };
    f.tables = {{65, {{3, le4(1) + le4(0)}, {769, le4(0) + le4(0xC0000000u) + le4(20) + zeros(40)}}}};
    return f.build();
}

QByteArray richDesignImage()
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}, {"mylib.nand2.layout", "", ""}};
    // The low two bits of the flags give the sub types 1, 0, 2 and 3, and 0x0031 also has
    // orientation 3. The last three instances name sub-data row 1.
    f.insts = {{0x0031, 0x0020, {100, 200}, 1}, {0x0000, 0x0020, {0, 0}, 1, 0, 1}, {0x0002, 0x0000, {0, 0}, 2, 0, 1},
        {0x0003, 0x0000, {0, 0}, 2, 0, 1}};
    QList<Column> members{{1, zeros(8)}, {2, zeros(8)}, {3, zeros(8)}, {4, zeros(8)}};
    f.instColumns = {
        {1036, subTable(members + QList<Column>{{768, zeros(12) + le4(10)}, {769, zeros(12) + le4(20)},
                                    {771, QByteArray("\x03\x05\x00\x00\x00\x00\x00\x00", 8) + le4(0xC0000000u)}})},
        {1034, subTable(members + QList<Column>{{768, markedColumn({7}, 0)}, {769, markedColumn({3}, 0)}})},
        {1035, subTable(members + QList<Column>{{768, markedColumn({9}, 0)}, {769, markedColumn({2}, 0)}})},
        {1037, zeros(64)},
    };
    f.viaHeaders = {{"VIA12", 0, 0x0008}, {"VIA12", 1}, {"M2_M1", 0, 0x0008}, {"M2_M1", 0}};
    QList<quint32> set;
    for (quint32 i = 0; i < 22; ++i)
        set << i;
    f.paramSets = {set};
    // Vias alternate between headers 2 and 4, as 2 + 2 * (i % 2) is 2 for even i and 4 for odd.
    // Header 2 uses parameter set 1, header 4 none.
    for (int i = 0; i < 6; ++i)
        f.vias.append({0x0004, {i, i}, quint32(2 + 2 * (i % 2))});
    return f.build();
}

QList<oa::ShapeRecord> shapeRecords(const oa::ShapeList& shapes)
{
    QList<oa::ShapeRecord> records;
    records.reserve(shapes.size());
    for (const oa::ShapeView shape : shapes)
        records.append(shape.toRecord());
    return records;
}

} // namespace oatest
