// The design decoder on small built designs: which instance rows become
// records with their masters, names and attributes, vias with their
// definitions and parameter sets; its name machinery and the standard-via
// geometry.

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oadesigndecoder.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <iterator>

using namespace oatest;
using oa::ObjPoint;
using oa::ViaRecord;

namespace {

// The stored name reference of row `nameRow` (1-based) of the name table: the
// reference (stored - 1) is even and names that row.
quint32 storedNameRef(quint32 nameRow)
{
    return 2 * nameRow - 1;
}

// Headers that share some of their names and not others, named in turns:
// each row takes the three names of its own header.
TEST(Instances, HeadersSharingSomeNames)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}, {"mylib", "nand2", "layout"}, {"basic", "inv", "layout"},
        {"mylib", "inv", "symbol"}};
    f.insts = {
        {0x0001, 0x0020, {0, 0}, 1},
        {0x0001, 0x0020, {1, 0}, 2},
        {0x0001, 0x0020, {2, 0}, 3},
        {0x0001, 0x0020, {3, 0}, 4},
        {0x0001, 0x0020, {4, 0}, 2},
        {0x0001, 0x0020, {5, 0}, 1},
    };
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    QStringList masters;
    for (const oa::InstanceView i : db.instances())
        masters << QStringLiteral("%1/%2/%3 h%4").arg(i.libName(), i.cellName(), i.viewName()).arg(i.headerIndex());
    EXPECT_EQ(masters, (QStringList{"mylib/inv/layout h1", "mylib/nand2/layout h2", "basic/inv/layout h3",
                           "mylib/inv/symbol h4", "mylib/nand2/layout h2", "mylib/inv/layout h1"}));
}

TEST(Instances, RowsMastersAndNames)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}, {"basic", "ipin", "symbol"}};
    f.insts = {
        {0x0031, 0x0020, {100, 200}, 1},        // 0 R90, scalar
        {0x8011, 0x0020, {0, 0}, 1},            // 1 deleted
        {0x0001, 0x0000, {0, 0}, 1},            // 2 scalar outside its block
        {0x0002, 0x0000, {5, 6}, 1},            // 3 a vector row is kept outside its block
        {0x0081, 0x0020, {-7, 8}, 2, 10},       // 4 orientation 8; odd name reference 9: I__4
        {0x0001, 0x0120, {0, 0}, 1},            // 5 implicit
        {0x0061, 0x0020, {1, 2}, 2},            // 6 mirrored, named
        {0x0001, 0x0220, {0, 0}, 1},            // 7 excluded
    };
    f.headers.append({"lib2", "cell2", "view2"}); // a header no row uses, for its names
    f.build();
    f.insts[6].nameRef = storedNameRef(f.nameIndex("cell2"));

    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    const oa::InstanceList& insts = db.instances();
    QStringList lines;
    for (const oa::InstanceView i : insts)
        lines << QStringLiteral("%1 %2,%3 o%4 s%5 %6/%7/%8 h%9")
                     .arg(i.name())
                     .arg(i.origin().x)
                     .arg(i.origin().y)
                     .arg(i.orientation())
                     .arg(i.subType())
                     .arg(i.libName(), i.cellName(), i.viewName())
                     .arg(i.headerIndex());
    EXPECT_EQ(lines, (QStringList{"I__0 100,200 o3 s1 mylib/inv/layout h1", "I__3 5,6 o0 s2 mylib/inv/layout h1",
                         "I__4 -7,8 o8 s1 basic/ipin/symbol h2", "cell2 1,2 o6 s1 basic/ipin/symbol h2"}));
    EXPECT_EQ(oa::orientDumpName(insts[0].orientation()), QStringLiteral("R90"));
    EXPECT_TRUE(oa::orientDumpName(insts[2].orientation()).isEmpty());
}

TEST(Instances, ACountBeyondTheTableGivesNoMoreRowsThanItHolds)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.insts = {{0x0001, 0x0020, {1, 2}, 1}, {0x0001, 0x0020, {3, 4}, 1}};
    f.instRowCount = 1000000;
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    // At most the rows whose origin lies inside the table.
    EXPECT_GE(db.instances().size(), 2);
    EXPECT_LT(db.instances().size(), 40);
}

// Sets a TOC entry's offset or size (machine byte order images).
enum class TocField { Offset = 1, Size = 2 };
void setTocEntry(QByteArray& image, quint64 dataId, TocField field, quint64 value)
{
    const quint32 n = qFromLittleEndian<quint32>(image.constData() + 20);
    for (quint32 i = 0; i < n; ++i)
        if (qFromLittleEndian<quint64>(image.constData() + 24 + 8 * i) == dataId)
            qToLittleEndian<quint64>(value, image.data() + 24 + 8 * (int(field) * n + i));
}

TEST(Instances, ATableEndBeyondTheFileGivesNoMoreRowsThanTheFileHolds)
{
    // The Inst table claims a million rows: its row count must still be
    // bounded by the bytes there are.
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.insts = {{0x0001, 0x0020, {1, 2}, 1}, {0x0001, 0x0020, {3, 4}, 1}};
    f.instRowCount = 1000000;
    QByteArray image = f.build();
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    // The two rows and what the bytes after the table happen to hold, no
    // more than the file can, read without running off its end.
    const oa::InstanceList& instances = db.instances();
    EXPECT_GE(instances.size(), 2);
    EXPECT_LT(instances.size(), image.size() / 8);

    // A table of contents that gives the table an end far past the file is
    // that of a cut-off file: it does not load.
    setTocEntry(image, 263, TocField::Size, quint64(1) << 40);
    EXPECT_FALSE(db.loadData(image));
    EXPECT_TRUE(db.error().startsWith(QStringLiteral("truncated file: section DataTable (263), 1099511627776 bytes at offset "))) << db.error().toStdString();
}

TEST(Instances, RowListingGoesToStandardError)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.insts = {{0x0031, 0x0020, {100, 200}, 1}};
    const QByteArray image = f.build();
    oa::DumpOptions options;
    options.listInstanceRows = true;
    testing::internal::CaptureStderr();
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    db.dumpSection(oa::TableKind::Inst, options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "row  0 status=0x0020 flags=0x0031 nameRef=4294967295 hdrIdx=0 implicit=0 inBlock=1\n");
}

// A sub-table of the Inst table (members 1-4 plus the given columns).
QByteArray instSubTable(const QList<Column>& columns)
{
    QList<Column> all{{1, le4(0) + le4(0)}, {2, le4(0) + le4(0)}, {3, le4(0) + le4(0)}, {4, le4(0) + le4(0)}};
    all += columns;
    return subTable(all);
}

QByteArray i4Column(const QList<qint32>& values)
{
    QByteArray b = zeros(12);
    for (qint32 v : values)
        b += le4(quint32(v));
    return b;
}

TEST(InstanceArrays, ArraysAndVectors)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.insts = {
        {0x0000, 0x0020, {0, 0}, 1, 0, 1},  // array, sub-table row 0: interleaved dimensions
        {0x0000, 0x0020, {0, 0}, 1, 0, 2},  // array, sub-table row 1: interleaved dimensions
        {0x0000, 0x0020, {0, 0}, 1, 0, 3},  // array, sub-table row 2: reference columns
        {0x0002, 0x0000, {0, 0}, 1, 0, 1},  // vector
        {0x0003, 0x0000, {0, 0}, 1, 0, 1},  // vector bit
        {0x0000, 0x0020, {0, 0}, 1, 0, 4},  // array, sub-table row 3: 40,000 by 70,000
        {0x0000, 0x0020, {0, 0}, 1, 0, 5},  // array, sub-table row 4: no row count
    };
    // Interleaved: row 0 has 2 rows, 4 columns; row 1 4 rows, 2 columns. Row 2
    // is read from the columns, stored as count + 1.
    const QByteArray interleaved = QByteArray("\x03\x05\x00\x00\x00\x00\x00\x00", 8) + le4(0xC0000000u);
    f.instColumns = {
        {1036, instSubTable({{768, i4Column({10, 20, 30, 1, 1})}, {769, i4Column({-1, -2, -3, 1, 1})},
                   {770, markedColumn({0, 0, 6, 40001, 0}, 8)},
                   {771, interleaved + le4(4) + le4(0) + le4(0) + le4(8) + le4(70001) + le4(3)}})},
        // Bits stored plus one: the range 3 down to 0.
        {1034, instSubTable({{768, markedColumn({7}, 0)}, {769, markedColumn({4}, 0)}, {770, markedColumn({1}, 0)}})},
        {1035, instSubTable({{768, markedColumn({9}, 0)}})},
        {1037, zeros(64)}, // the columns above end well inside the file
    };
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    const oa::InstanceList& insts = db.instances();
    ASSERT_EQ(insts.size(), 7);
    struct Array {
        quint32 rows, cols;
        qint32 dx, dy;
    };
    const Array arrays[] = {{2, 4, 10, -1}, {4, 2, 20, -2}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(insts[i].isArray()) << i;
        EXPECT_EQ(insts[i].rows(), arrays[i].rows) << i;
        EXPECT_EQ(insts[i].cols(), arrays[i].cols) << i;
        EXPECT_EQ(insts[i].dx(), arrays[i].dx) << i;
        EXPECT_EQ(insts[i].dy(), arrays[i].dy) << i;
    }
    // Row 2's column entries: rows 5, columns 7 (the last column's entries
    // are 8 - 1).
    EXPECT_TRUE(insts[2].isArray());
    EXPECT_EQ(insts[2].rows(), 5u);
    EXPECT_EQ(insts[2].cols(), 7u);
    EXPECT_EQ(insts[3].vectorDefIndex(), 7);
    EXPECT_EQ(insts[3].vectorStart(), 3);
    EXPECT_EQ(insts[3].vectorStop(), 0);
    EXPECT_EQ(insts[4].vectorDefIndex(), 9);
    EXPECT_EQ(insts[4].vectorBit(), -1); // its bit column cannot be read
    // Counts beyond 16 bits are counts like any other.
    EXPECT_TRUE(insts[5].isArray());
    EXPECT_EQ(insts[5].rows(), 40000u);
    EXPECT_EQ(insts[5].cols(), 70000u);
    EXPECT_TRUE(insts[5].decodeError().isEmpty());
    // An array without a row count is not placed as one instance in silence.
    EXPECT_FALSE(insts[6].isArray());
    EXPECT_EQ(insts[6].decodeError(), QStringLiteral("array instance without readable spacing and counts"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(insts[i].decodeError().isEmpty()) << i;
}

QList<quint32> paramWords(quint32 seed)
{
    QList<quint32> words;
    for (quint32 i = 0; i < 22; ++i)
        words << seed * 100 + i;
    return words;
}

// Vias as the files keep them: a via names its header counted from 1, and
// the header names the definition (a string key + 1) and the via's own
// parameter set, or a custom via's master. Definitions keep a first header of
// their own, so the header before a via's is another one's.
TEST(Vias, HeadersNameDefinitionsParameterSetsAndMasters)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.viaHeaders = {
        {"M2_M1", 1, 0x0008},                   // 1: M2_M1's first header
        {"M2_M1", 2},                           // 2
        {"M3_M2", 1, 0x0008},                   // 3
        {"M3_M2", 3},                           // 4
        {"VIA12", 0},                           // 5: no set of its own
        {"VIA12", 9},                           // 6: a set the design lacks
        {"M2_M1", 2, 0x8000},                   // 7: deleted
        DesignFixture::ViaHeader::custom("vialib", "via", "layout"), // 8: a custom via's master
        {"", 0},                                // 9: names nothing
    };
    f.paramSets = {paramWords(1), paramWords(2), paramWords(3)};
    const struct Row {
        const char* what;
        quint16 flags;
        quint32 header;
        const char* def;   // empty: none
        qint32 paramSet;   // -1: none
        const char* master;
        const char* error;
    } rows[] = {
        {"standard via", 0x0004, 2, "M2_M1", 2, "", ""},
        {"another definition", 0x0034, 4, "M3_M2", 3, "", ""},
        {"low flag bits 2 say nothing of the kind", 0x0002, 4, "M3_M2", 3, "", ""},
        {"header without a set", 0x0004, 5, "VIA12", -1, "", ""},
        {"custom via", 0x0004, 8, "", -1, "vialib/via/layout", ""},
        {"no header", 0x0004, 0, "", -1, "", "via names header 0 of 9"},
        {"header past the table", 0x0004, 10, "", -1, "", "via names header 10 of 9"},
        {"deleted header", 0x0004, 7, "", -1, "", "via names deleted header 7"},
        {"missing set", 0x0004, 6, "VIA12", -1, "", "via header 6 names parameter set 9 of 3"},
        {"header naming nothing", 0x0004, 9, "", -1, "", "via header 9 names neither a definition nor a master"},
    };
    // Vias naming one header still keep their own origins, names and orientations.
    for (const Row& r : rows)
        f.vias.append({r.flags, {10 * qint32(f.vias.size()), -10}, r.header});
    f.vias.append({0x8004, {0, 0}, 2}); // a deleted via
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    const QList<ViaRecord>& vias = db.vias();
    ASSERT_EQ(vias.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < vias.size(); ++i) {
        const Row& r = rows[i];
        const ViaRecord& v = vias[i];
        EXPECT_EQ(v.name, QStringLiteral("V__%1").arg(i)) << r.what;
        EXPECT_EQ(v.origin, (ObjPoint{10 * qint32(i), -10})) << r.what;
        EXPECT_EQ(v.headerIndex, qint32(r.header)) << r.what;
        EXPECT_EQ(v.viaDefName, QLatin1String(r.def)) << r.what;
        EXPECT_EQ(v.libName + "/" + v.cellName + "/" + v.viewName, *r.master ? QLatin1String(r.master) : QLatin1String("//"))
            << r.what;
        EXPECT_EQ(v.decodeError, QLatin1String(r.error)) << r.what;
        if (v.decodeError.isEmpty()) {
            EXPECT_EQ(v.subType, *r.master ? 1 : 0) << r.what;
        }
        EXPECT_EQ(v.hasParams, r.paramSet > 0) << r.what;
        EXPECT_EQ(v.paramIndex, r.paramSet) << r.what;
        if (v.hasParams) {
            EXPECT_EQ(v.params.layer1Enc, (ObjPoint{r.paramSet * 100, r.paramSet * 100 + 1})) << r.what;
            EXPECT_EQ(v.params.setMask, quint32(r.paramSet * 100 + 21)) << r.what;
        }
    }
    EXPECT_EQ(vias[1].orientation, 3);
    EXPECT_EQ(vias[2].orientation, 0);
}

// More vias than the via table has members: every one is decoded.
TEST(Vias, RowCountFromTheTable)
{
    DesignFixture f;
    f.viaHeaders = {{"VIA12", 0, 0x0008}, {"VIA12", 0}};
    for (int i = 0; i < 10; ++i)
        f.vias.append({0x0004, {i * 10, -i}, 2});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(f.build()));
    ASSERT_EQ(db.vias().size(), 10);
    EXPECT_EQ(db.vias()[9].origin, (ObjPoint{90, -9}));
}

TEST(DesignNames, ReferencesAndCombinedNames)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    const QByteArray image = f.build();
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    oa::OaDesignDecoder decoder;
    decoder.decode(db.state().fileData, false, db.toc(), db.strings());
    const quint32 inv = f.nameIndex("inv");
    EXPECT_EQ(decoder.lookupLocalNameRef(7), QStringLiteral("I__3"));
    EXPECT_EQ(decoder.lookupLocalNameRef(2 * (inv - 1)), QStringLiteral("inv"));
    EXPECT_TRUE(decoder.lookupLocalNameRef(0).isEmpty());
    EXPECT_TRUE(decoder.lookupLocalNameRef(0xFFFFFFFFu).isEmpty());

    struct Split {
        QString lib, cell, view;
        QString wantLib, wantCell, wantView;
    };
    for (const Split& s : {Split{"myLib.inv.layout", "", "", "myLib", "inv", "layout"},
             Split{"myLib.inv.layout", "nand2", "", "myLib", "nand2", "layout"}, Split{"a.b", "", "", "a.b", "", ""},
             Split{"a.b.c.d", "", "", "a.b.c.d", "", ""}, Split{"my.lib.v2", "inv", "layout", "my.lib.v2", "inv", "layout"}}) {
        QString lib = s.lib, cell = s.cell, view = s.view;
        oa::splitCombinedLcv(lib, cell, view);
        EXPECT_EQ(lib + "|" + cell + "|" + view, s.wantLib + "|" + s.wantCell + "|" + s.wantView);
    }

    oa::NestedToc toc;
    toc.columnOffsets = {{7, 40}, {4, 80}};
    EXPECT_EQ(oa::OaDesignDecoder::tocColumnOffset(toc, 1031), 40); // 0x407 falls back to member 7
    toc.columnOffsets.remove(7);
    EXPECT_EQ(oa::OaDesignDecoder::tocColumnOffset(toc, 1031), 80); // then to member 4
    EXPECT_EQ(oa::OaDesignDecoder::tocColumnOffset(toc, 200), -1);
}

TEST(StdViaGeometry, CutBoxesLayersAndDefaults)
{
    oa::ViaParamRecord p;
    p.cutWidth = 100;
    p.cutHeight = 80;
    p.cutColumns = 2;
    p.cutRows = 1;
    p.cutSpacing = {50, 50};
    EXPECT_EQ(oa::computeStdViaCutBBox(p), (oa::StdViaBox{-125, -40, 125, 40}));
    EXPECT_EQ(oa::expandStdViaLayerBox({-125, -40, 125, 40}, {10, 20}, {5, 0}), (oa::StdViaBox{-130, -60, 140, 60}));

    struct Odd {
        quint32 width, columns;
        qint32 spacing, originX, x1, x2;
    };
    for (const Odd& c : {Odd{5, 1, 0, 0, -2, 3}, Odd{5, 1, 0, -7, -9, -4}, Odd{5, 0, 0, 0, -2, 3},
             Odd{10, 3, -10, 0, -15, 15}}) {
        oa::ViaParamRecord q;
        q.cutWidth = c.width;
        q.cutColumns = c.columns;
        q.cutSpacing = {c.spacing, 0};
        q.originOffset = {c.originX, 0};
        const oa::StdViaBox box = oa::computeStdViaCutBBox(q);
        EXPECT_EQ(box.x1, c.x1) << c.width << " " << c.columns << " " << c.spacing << " " << c.originX;
        EXPECT_EQ(box.x2, c.x2);
    }

    oa::ViaParamRecord defaults;
    defaults.layer1Enc = {3, 4};
    defaults.cutWidth = 70;
    defaults.cutColumns = 0;
    oa::ViaParamRecord via;
    via.setMask = oa::ViaParamBit::CutWidth;
    via.cutWidth = 90;
    oa::mergeViaParamDefaults(via, defaults);
    EXPECT_EQ(via.layer1Enc, (ObjPoint{3, 4}));
    EXPECT_EQ(via.cutWidth, 90u);
    EXPECT_EQ(via.cutColumns, 1u); // 0 from the definition becomes 1
    EXPECT_EQ(via.setMask, oa::ViaParamBit::CutWidth);
    EXPECT_TRUE(oa::stdViaCutPatternBit(via, 0, 0));
}

TEST(DesignGroups, AShapeTableRunningPastTheFileIsACutFile)
{
    DesignFixture f;
    f.headers = {{"mylib", "inv", "layout"}};
    f.insts = {{0x0001, 0x0020, {1, 2}, 1}};
    f.tables = {{26, {{3, le4(1) + le4(0)}, {772, zeros(16)}}}};
    QByteArray image = f.build();
    // The shape table starts in the last two bytes: the rest of it was cut
    // off, and so may be anything else the file held.
    setTocEntry(image, 0x110, TocField::Offset, quint64(image.size() - 2));
    oa::OaDatabase db;
    EXPECT_FALSE(db.loadData(image));
    EXPECT_TRUE(db.error().startsWith(QStringLiteral("truncated file: section DataTable (272), "))) << db.error().toStdString();
}

} // namespace
