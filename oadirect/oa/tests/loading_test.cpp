// Loading: header, table of contents, metadata and the load errors.

#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "testimages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace oatest;

namespace {

// Each image goes into a fresh database and must be refused with exactly the text given, which
// pins both the wording and the order of the checks. Seven zero bytes have no valid magic either,
// yet the size is what gets reported.
TEST(Loading, MalformedFilesGiveTheirTexts)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;
    };
    // The image stops right after the two counts, at 24 bytes, so the count has to be refused
    // before the arrays it promises are looked for.
    QByteArray countTooLarge = QByteArray::fromHex("67452301000063000000000000000000");
    countTooLarge += QByteArray::fromHex("404b4c00") + QByteArray::fromHex("01093d00"); // capacity 5,000,000, count 4,000,001
    QByteArray countAboveCapacity = QByteArray::fromHex("67452301000063000000000000000000")
        + QByteArray::fromHex("0200000003000000");
    const QByteArray zeroedToc = QByteArray::fromHex("67452301000063000000000000000000") + QByteArray(64, '\0');
    // Capacity and count are both 10, which is plausible, but only 8 bytes follow: 16 + 8 + 8
    // gives the 32 bytes named in the text.
    QByteArray shortArrays = QByteArray::fromHex("67452301000063000000000000000000")
        + QByteArray::fromHex("0a0000000a000000") + QByteArray(8, '\0');
    const Case cases[] = {
        {"seven bytes", QByteArray(7, '\0'), "file too small to be an OA database (7 bytes)"},
        {"eight bytes, valid magic", QByteArray::fromHex("6745230100006300"), "truncated file: the file header of 24 bytes ends past the end of the file (8 bytes)"},
        {"zero magic", QByteArray(64, '\0'), "bad magic 0x00000000 (not an OpenAccess database)"},
        {"count above the limit", countTooLarge, "implausible TOC entry count (4000001)"},
        {"count above the capacity", countAboveCapacity, "implausible TOC entry count (3)"},
        {"zeroed table of contents", zeroedToc, "empty table of contents (interrupted or incomplete save)"},
        {"arrays past the end", shortArrays,
         "truncated file: the table of contents of 10 entries ends past the end of the file (32 bytes)"},
    };
    for (const Case& c : cases) {
        oa::OaDatabase db;
        EXPECT_FALSE(db.loadData(c.bytes, QStringLiteral("x.oa"))) << c.name;
        EXPECT_FALSE(db.valid()) << c.name;
        EXPECT_EQ(db.error(), c.error) << c.name;
    }
}

TEST(Loading, MissingFileCannotOpen)
{
    oa::OaDatabase db;
    EXPECT_FALSE(db.load(QStringLiteral("/nonexistent/dir/layout.oa")));
    EXPECT_TRUE(db.error().startsWith(QStringLiteral("cannot open: "))) << db.error().toStdString();
    EXPECT_EQ(db.path(), QStringLiteral("/nonexistent/dir/layout.oa"));
}

TEST(Loading, OnlyRegularFilesAreRead)
{
    const QTemporaryDir dir;
    // A pipe would hold a plain open until some writer came.
    const QString pipe = dir.filePath(QStringLiteral("pipe.oa"));
    // If the pipe could not be made, the load below would meet a missing file and fail with
    // another text, so the test stops here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {dir.path(), QStringLiteral("/dev/zero"), pipe}) {
        oa::OaDatabase db;
        EXPECT_FALSE(db.load(path)) << path.toStdString();
        EXPECT_EQ(db.error(), QStringLiteral("not a regular file")) << path.toStdString();
    }
}

// The size a file gives is where its reading starts, not what is read: a
// larger file is read in more than one go, and a file that gives no size
// (as system files do) is read all the same. A file that is no database is
// refused by its first bytes, whatever its size.
TEST(Loading, ReadsAFileToItsEndAndAsksItsFirstBytesFirst)
{
    QTemporaryDir dir;
    // The file closes when the lambda returns, so its bytes are written out before the path is
    // loaded. EXPECT is used because ASSERT returns without a value, which a lambda that gives a
    // path cannot do.
    auto written = [&dir](const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    };
    // Past the first read: the image and then 3 MB the tables never reach.
    const QByteArray large = sampleDesign().build() + QByteArray(3 << 20, '\0');
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(written(QStringLiteral("large.oa"), large))) << db.error().toStdString();
    EXPECT_EQ(db.fileSize(), large.size());
    EXPECT_EQ(db.schemaRevision(), 99);

    const QString status = QStringLiteral("/proc/self/status");
    // Runs only where the system has such a file and gives its size as 0. The magic error proves
    // that its text was read: a reader that stopped at size 0 would have found too few bytes for a
    // magic.
    if (QFileInfo(status).isFile() && QFileInfo(status).size() == 0) {
        oa::OaDatabase system;
        EXPECT_FALSE(system.load(status));
        EXPECT_TRUE(system.error().startsWith(QStringLiteral("bad magic 0x"))) << system.error().toStdString();
    }

    // A terabyte that holds nothing but its first bytes: reading it all could
    // not even take the room.
    const QString huge = written(QStringLiteral("huge.oa"), QByteArrayLiteral("NOPE"));
    QFile sparse(huge);
    // Growing the file leaves the added bytes unwritten on file systems that keep holes. Where
    // that fails the test is skipped, which loses nothing above, as those checks have run by then.
    if (!sparse.resize(qint64(1) << 40))
        GTEST_SKIP() << "no sparse file of a terabyte here";
    oa::OaDatabase none;
    EXPECT_FALSE(none.load(huge));
    // The bytes 4E 4F 50 45 of NOPE, read with the low byte first, give 0x45504f4e.
    EXPECT_EQ(none.error(), QStringLiteral("bad magic 0x45504f4e (not an OpenAccess database)"));
}

TEST(Loading, LoadsFromFileAndReportsHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.oa"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray image = sampleDesign().build();
    file.write(image);
    file.close();

    oa::OaDatabase db;
    ASSERT_TRUE(db.load(path)) << db.error().toStdString();
    EXPECT_TRUE(db.valid());
    EXPECT_TRUE(db.error().isEmpty());
    EXPECT_EQ(db.databaseId(), 0);
    EXPECT_EQ(db.schemaRevision(), 99);
    EXPECT_FALSE(db.byteSwapOnRead());
    EXPECT_EQ(db.fileSize(), image.size());
    EXPECT_EQ(db.path(), path);
}

TEST(Loading, MagicDecidesTheByteOrder)
{
    for (bool opposite : {false, true}) {
        // The same values are written in either byte order and must read back alike;
        // byteSwapOnRead() is what tells the two images apart.
        OaImageBuilder b(opposite);
        b.dbType = 1;
        b.schemaRevision = 100;
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build())) << db.error().toStdString();
        EXPECT_EQ(db.byteSwapOnRead(), opposite);
        EXPECT_EQ(db.databaseId(), 1);
        EXPECT_EQ(db.schemaRevision(), 100);
    }
    // The bytes 67 45 23 01 00 00 63 00: native order, DB type 0, revision 99.
    oa::OaDatabase db;
    // The load's result goes unchecked: the table of contents is all zeros, and the revision, 0x63
    // or 99, must be readable all the same.
    db.loadData(QByteArray::fromHex("67452301000063000000000000000000") + QByteArray(16, '\0'));
    EXPECT_EQ(db.schemaRevision(), 99);
}

TEST(Loading, RelocatesHeaderRelativeOffsets)
{
    // Header at 3148 (size 1416); a metadata entry stored at 4; tables stored at
    // 132 (inside the header body) and 4568 (already absolute); an empty entry.
    const QList<std::array<quint64, 3>> entries = {
        {1, 3148, 1416}, {5, 4, 4}, {0x100, 132, 16}, {0x101, 4568, 16}, {6, ~0ull, 8}, {0x102, 200, 0}, {1, 10, 10}};
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(rawTocImage(0, entries, 6000)));
    const QList<oa::TocEntry>& toc = db.toc();
    ASSERT_EQ(toc.size(), 7);
    // The header itself stays put. An offset inside its size of 1416 counts from its start: 4
    // becomes 3148 + 4 = 3152, and 132 becomes 3280. The header ends at 3148 + 1416 = 4564, so
    // 4568 lies past it and stays as stored.
    EXPECT_EQ(toc[0].offset, 3148u);
    EXPECT_EQ(toc[1].offset, 3152u);
    EXPECT_TRUE(toc[1].inHeaderBody);
    EXPECT_EQ(toc[2].offset, 3280u);
    EXPECT_TRUE(toc[2].inHeaderBody);
    EXPECT_EQ(toc[3].offset, 4568u);
    EXPECT_FALSE(toc[3].inHeaderBody);
    // Either an offset of all ones or a size of 0 makes an entry empty, and its offset is then
    // kept as stored: 200 would otherwise have moved to 3348.
    EXPECT_TRUE(toc[4].empty);
    EXPECT_EQ(toc[4].offset, ~0ull);
    EXPECT_TRUE(toc[5].empty);
    EXPECT_EQ(toc[5].offset, 200u);
    EXPECT_EQ(toc[6].offset, 10u); // a second Header entry is left alone
}

TEST(Loading, WholeDatabaseCompressionRelocatesBehindTheHeader)
{
    const QList<std::array<quint64, 3>> entries = {
        {1, 3148, 1416}, {42, 0, 4}, {0x100, 132, 16}, {31, 40, 8}, {318, 48, 8}};
    QByteArray image = rawTocImage(0, entries, 6000);
    qToLittleEndian<quint32>(0x101, image.data() + 3148); // ZFlags: whole-database scheme
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    const QList<oa::TocEntry>& toc = db.toc();
    // With this scheme a table's offset counts from the header's end, 132 + 4564 = 4696, while
    // sections 31 and 318 still count from its start: 40 becomes 3188.
    EXPECT_EQ(toc[2].offset, 132u + 3148u + 1416u);
    EXPECT_FALSE(toc[2].inHeaderBody);
    EXPECT_EQ(toc[3].offset, 40u + 3148u);
    EXPECT_EQ(toc[4].offset, 48u + 3148u);
    EXPECT_TRUE(db.state().wholeDatabaseCompressed);
    EXPECT_TRUE(db.state().compressed);
    EXPECT_EQ(db.stringTableError(), "no compressed chunks decoded");
}

TEST(Loading, DataIdNames)
{
    // The highest bits mark special kinds of table, given in brackets after the name; below them
    // 0x2000000000000100 is the plain id 256. Ids 23 and 48 have no name and give Unknown.
    const std::pair<quint64, const char*> cases[] = {
        {42, "ZFlags"},
        {257, "DataTable"},
        {0x8000000000000007ull, "DataTblMap [AppObject/AppDef]"},
        {0x4000000000000000ull, "DataTable [OccData]"},
        {0x2000000000000100ull, "DataTable [Partitioned]"},
        {48, "Unknown"},
        {23, "Unknown"},
        {47, "TblTimeStamps"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(oa::dataIdName(id), QString::fromLatin1(name)) << id;
}

TEST(Loading, ObjectTableTypeNames)
{
    // The same number means different things in different kinds of database, and one without a
    // name gives type# and the number. 80 and 81, like 14 and 15, are neighbours with and without
    // a name.
    EXPECT_EQ(oa::designDataTypeName(26), "Shape");
    EXPECT_EQ(oa::techDataTypeName(26), "DerivedLayerDef");
    EXPECT_EQ(oa::libDataTypeName(26), "type#26");
    EXPECT_EQ(oa::designDataTypeName(80), "DesignViaVariantHeader");
    EXPECT_EQ(oa::designDataTypeName(81), "type#81");
    EXPECT_EQ(oa::dmDataTypeName(15), "type#15");
    EXPECT_EQ(oa::dmDataTypeName(14), "GroupDef");
    EXPECT_EQ(oa::libDataTypeName(12), "Cell");
    EXPECT_EQ(oa::techDataTypeName(32), "TechViaParam");
    for (auto name : {oa::designDataTypeName, oa::techDataTypeName, oa::libDataTypeName, oa::dmDataTypeName}) {
        EXPECT_EQ(name(0xFFFFFFFFu), "Database");
        EXPECT_EQ(name(0xFFFFFFFEu), "AppObject/Avatar");
        EXPECT_EQ(name(11), "ConstraintGroupHeader");
    }
    EXPECT_EQ(oa::dataTypeNameForDb(3, 26), "Shape"); // a wafer uses the design names
}

TEST(Loading, MetadataFromTheHeaderBody)
{
    for (bool opposite : {false, true}) {
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(sampleDesign(opposite).build()));
        const oa::OaDatabasePrivate& s = db.state();
        // An ASSERT comes before each dereference, since reading an empty optional is undefined.
        // value_or(0) needs none: missing flags or a missing create time would give 0 and fail the
        // comparison.
        ASSERT_TRUE(s.zFlags.has_value());
        EXPECT_EQ(*s.zFlags, 0u);
        EXPECT_FALSE(s.compressed);
        ASSERT_TRUE(s.dataModelRev.has_value());
        EXPECT_EQ(s.dataModelRev->build, "2.2-p001 or above");
        ASSERT_TRUE(s.softwareBuildInfo.has_value());
        EXPECT_EQ(s.softwareBuildInfo->apiMinor, 684);
        EXPECT_EQ(s.softwareBuildInfo->appVersion, "22.62.024");
        EXPECT_EQ(s.softwareBuildInfo->kitVersion, "22.62.024");
        EXPECT_EQ(s.softwareBuildInfo->platform, "linux_rhel70_gcc93x_64");
        EXPECT_EQ(s.flags.value_or(0), 0x400u);
        EXPECT_EQ(s.createTime.value_or(0), 1609459200u);
        EXPECT_FALSE(s.lastSavedTime.has_value());
        EXPECT_FALSE(s.timeStamp.has_value());
    }
}

// A data ID the table of contents lists twice is read where it is listed
// first, even when that listing is empty.
TEST(Loading, ASectionListedTwiceIsReadWhereItIsListedFirst)
{
    // Each case lists the same section twice through add and then inspects the loaded database
    // through check; the two contents differ, so the result shows which listing was used.
    struct Case {
        const char* name;
        std::function<void(OaImageBuilder&)> add;
        std::function<void(const oa::OaDatabase&)> check;
    };
    const Case cases[] = {
        {"flags",
            [](OaImageBuilder& b) {
                b.addHeaderBodySection(4, b.u4(0x10) + b.u4(0));
                b.addHeaderBodySection(4, b.u4(0x20) + b.u4(0));
            },
            [](const oa::OaDatabase& db) { EXPECT_EQ(db.state().flags.value_or(0), 0x10u); }},
        {"string table",
            [](OaImageBuilder& b) {
                b.addStrings({QStringLiteral("first")});
                b.addStrings({QStringLiteral("second")});
            },
            [](const oa::OaDatabase& db) {
                ASSERT_EQ(db.strings().size(), 1);
                EXPECT_EQ(db.strings().text(0), "first");
            }},
        {"string table listed empty first",
            [](OaImageBuilder& b) {
                // The full string table comes second, so finding no strings shows that the empty
                // listing was not passed over.
                b.addAbsentEntry(43);
                b.addStrings({QStringLiteral("x")});
            },
            [](const oa::OaDatabase& db) { EXPECT_FALSE(db.stringsParsed()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OaImageBuilder b;
        c.add(b);
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build()));
        c.check(db);
    }
}

TEST(Loading, TruncatedMetadataIsRefused)
{
    // SoftwareBuildInfo runs off the end of the file inside its second text:
    // the file was cut, and what it held past the cut is unknown.
    OaImageBuilder b;
    b.addHeaderBodySection(28, b.u2(3) + OaImageBuilder::cstring("rev"));
    b.addHeaderBodySection(29, b.u2(6) + b.u2(6) + b.u2(684) + b.u2(0) + OaImageBuilder::cstring("22.62.024")
            + QByteArray("22.62"));
    // The cut is made on the finished image, so the table of contents still gives the section's
    // full size and points past the end.
    QByteArray image = b.build();
    image.chop(3); // the second text loses its terminator
    oa::OaDatabase db;
    EXPECT_FALSE(db.loadData(image));
    EXPECT_FALSE(db.valid());
    EXPECT_TRUE(db.error().startsWith(QStringLiteral("truncated file: section "))) << db.error().toStdString();
}

TEST(Loading, SecondLoadStartsClean)
{
    // One object takes all three loads, so anything left behind by an earlier one would show up in
    // the next.
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign().build()));
    ASSERT_FALSE(db.strings().isEmpty());
    ASSERT_FALSE(db.objectTables().isEmpty());

    OaImageBuilder bare;
    bare.dbType = 1;
    ASSERT_TRUE(db.loadData(bare.build()));
    EXPECT_TRUE(db.strings().isEmpty());
    EXPECT_FALSE(db.stringsParsed());
    EXPECT_TRUE(db.objectTables().isEmpty());
    EXPECT_FALSE(db.state().dataModelRev.has_value());

    // A refused load clears the old table of contents too, though the size of the new bytes is
    // still reported.
    EXPECT_FALSE(db.loadData(QByteArray(3, '\0')));
    EXPECT_TRUE(db.toc().isEmpty());
    EXPECT_EQ(db.fileSize(), 3);
}

TEST(Loading, DecodeDispatchAndKinds)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign().build()));
    // These kinds are ready as soon as the load is done, and asking for them again must be
    // allowed.
    for (oa::TableKind k : {oa::TableKind::Header, oa::TableKind::Toc, oa::TableKind::ObjectTableMap,
             oa::TableKind::ObjectTableBlocks, oa::TableKind::Strings, oa::TableKind::UndecodedTables}) {
        EXPECT_TRUE(db.isDecoded(k));
        db.decode(k);
    }
    EXPECT_FALSE(db.isDecoded(oa::TableKind::Shape));
    EXPECT_FALSE(db.isDecoded(oa::TableKind::Boundary));
    // Asking for the layers decodes their whole group, Boundary included, and leaves the instances
    // alone.
    db.techLayers();
    EXPECT_TRUE(db.isDecoded(oa::TableKind::Boundary)); // one table group
    EXPECT_FALSE(db.isDecoded(oa::TableKind::Inst));
    // Kinds combine as bits, and LppHeader comes along though only Shape and Inst were named.
    db.decode(oa::TableKind::Shape | oa::TableKind::Inst);
    EXPECT_TRUE(db.isDecoded(oa::TableKind::LppHeader));
    EXPECT_TRUE(db.isDecoded(oa::TableKind::Inst));
    EXPECT_EQ(oa::tableKindName(oa::TableKind::Boundary), "Boundary");
    EXPECT_EQ(oa::tableKindName(oa::TableKind(0x3)), "Unknown");
    EXPECT_EQ(oa::oaDumpAbiVersion(), 2);
}

TEST(Loading, NothingDecodesWithoutStrings)
{
    OaImageBuilder b;
    b.addObjectTable(0x100, 26, {b.countColumn(2, 1)});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(b.build()));
    // The table map is there, so the missing strings are what holds decoding back: neither the
    // query nor the direct decode() marks the shapes as decoded.
    EXPECT_TRUE(db.hasDataTableMap());
    EXPECT_FALSE(db.stringsParsed());
    EXPECT_TRUE(db.shapes().isEmpty());
    db.decode(oa::TableKind::Shape);
    EXPECT_FALSE(db.isDecoded(oa::TableKind::Shape));
}

TEST(Loading, TechnologyQueriesWithoutData)
{
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(sampleDesign().build()));
    unsigned int dbu = 7;
    unsigned char unit = 3;
    // This call has to come first: the one after it may decode the technology tables, and then the
    // check for an undecoded TechLayer would say nothing.
    EXPECT_FALSE(db.techDbuForViewType(QStringLiteral("maskLayout"), nullptr, &unit));
    EXPECT_FALSE(db.isDecoded(oa::TableKind::TechLayer)); // a null output decodes nothing
    EXPECT_FALSE(db.techDbuForViewType(QStringLiteral(" maskLayout "), &dbu, &unit));
    // A failed query leaves the caller's value as it was, the 7 set above.
    EXPECT_EQ(dbu, 7u);
    EXPECT_EQ(db.findStdViaDef(QStringLiteral("M1_M2")), nullptr);
    EXPECT_FALSE(db.hasPrBoundary());
    EXPECT_FALSE(db.prBoundary().bboxValid);
}

} // namespace
