// Real designs through the writer: their shapes written again and read back,
// and the container of written files beside that of real layouts.

#include "corpusfiles.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oawriteconvert.h"
#include "oawritedesign.h"
#include "oawritestrings.h"
#include "shareddata.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kClock = 1762420002;

// What differs between a shape as first read and as read again after writing.
// A path's box is the writer's own (its outline grown by half the width on
// every side); the file's box of a truncated path is tighter.
QString difference(const oa::ShapeRecord& a, const oa::ShapeRecord& b)
{
    QStringList out;
    auto check = [&](bool ok, const char* what) {
        if (!ok)
            out << QString::fromLatin1(what);
    };
    check(a.subType == b.subType, "sub type");
    check(a.layer == b.layer && a.purpose == b.purpose, "layer-purpose");
    check(a.points == b.points, "points");
    const bool text = a.subType >= 9;
    if (!text && a.subType != 5)
        check(a.bbox == b.bbox, "box");
    if (text) {
        check(a.text == b.text, "text");
        check(a.origin == b.origin, "origin");
        check(a.height == b.height, "height");
        check(a.alignment == b.alignment && a.orientation == b.orientation, "alignment/orientation");
        check(a.font == b.font, "font");
    }
    if (a.subType == 5) {
        check(a.width == b.width, "width");
        check(a.pathStyle == b.pathStyle, "path style");
        check(a.beginExt == b.beginExt && a.endExt == b.endExt, "extensions");
    }
    return out.join(", ");
}

TEST(WriteCorpus, ShapesWrittenAgainReadTheSame)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    int designs = 0, shapes = 0, leftOut = 0;
    QStringList failures;
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        if (!f.isDesign())
            continue;
        oa::OaDatabase original;
        if (!original.load(f.path))
            continue;
        const oa::ShapeList* read = nullptr;
        try {
            read = &original.shapes();
        } catch (const oa::OaError&) {
            continue; // damaged files are the reader's tests' business
        }
        // Shapes the writer stores; lines whose points the reader made up
        // from their box are not the file's geometry.
        QList<oa::ShapeRecord> kept;
        QList<oa::WriteShapeRecord> records;
        for (const oa::ShapeView s : *read) {
            oa::WriteShapeRecord w;
            if (s.pointSource() == oa::PointSource::FromBox || !oa::toWriteShape(s, w)) {
                ++leftOut;
                continue;
            }
            kept.append(s.toRecord());
            records.append(w);
        }
        if (records.isEmpty())
            continue;
        ++designs;
        shapes += int(records.size());

        oa::OaDatabase again;
        const QString name = QFileInfo(f.path).fileName();
        if (!again.loadData(oa::buildShapesDesignImage(name, records, kClock, false))) {
            failures << f.path + ": " + again.error();
            continue;
        }
        const oa::ShapeList& reread = again.shapes();
        if (reread.size() != kept.size()) {
            failures << QStringLiteral("%1: %2 of %3 shapes read back").arg(f.path).arg(reread.size()).arg(kept.size());
            continue;
        }
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QString d = difference(kept[i], reread[i].toRecord());
            if (!d.isEmpty()) {
                failures << QStringLiteral("%1: shape %2 (row %3): %4").arg(f.path).arg(i).arg(kept[i].index).arg(d);
                break;
            }
        }
    }
    std::printf("[ corpus   ] %d designs, %d shapes written again and read back; %d shapes left out\n", designs,
        shapes, leftOut);
    EXPECT_GT(designs, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " designs differ, the first: "
                                    << failures.mid(0, 10).join("\n").toStdString();
}

// Every string table of the corpus holds the allocation the writer makes for
// as many bytes.
TEST(WriteCorpus, StringTablesAllocateAsRealFiles)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    QHash<quint32, quint32> allocations; // used bytes -> allocated, as stored
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        oa::OaDatabase db;
        QFile file(f.path);
        if (!db.load(f.path) || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (const oa::TocEntry& e : db.toc()) {
            if ((e.dataId != oa::DataId::PreDM5StringTbl && e.dataId != oa::DataId::StringTbl) || e.empty
                || e.offset + 8 > quint64(bytes.size()))
                continue;
            const quint32 allocated = qFromLittleEndian<quint32>(bytes.constData() + e.offset);
            const quint32 used = qFromLittleEndian<quint32>(bytes.constData() + e.offset + 4);
            if (allocated != 0)
                allocations.insert(used, allocated);
        }
    }
    QStringList differ;
    for (auto it = allocations.cbegin(); it != allocations.cend(); ++it) {
        oa::ByteWriter w;
        oa::writeStringTable(w, {QString(qsizetype(it.key()) - 1, QLatin1Char('a'))});
        const QByteArray table = w.take();
        if (qFromLittleEndian<quint32>(table.constData()) != it.value())
            differ << QStringLiteral("%1 used: %2, not %3")
                          .arg(it.key())
                          .arg(qFromLittleEndian<quint32>(table.constData()))
                          .arg(it.value());
    }
    std::printf("[ corpus   ] %lld sizes of string tables\n", static_cast<long long>(allocations.size()));
    EXPECT_GT(allocations.size(), 300);
    EXPECT_TRUE(differ.isEmpty()) << differ.join("; ").toStdString();
}

// The data ids of a file's table of contents, in order.
QList<quint64> tocIds(const oa::OaDatabase& db)
{
    QList<quint64> ids;
    for (const oa::TocEntry& e : db.toc())
        ids.append(e.dataId);
    return ids;
}

TEST(WriteCorpus, TableOfContentsLikeRealLayouts)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    // A written layout of every shape kind on several layer-purposes.
    QList<oa::WriteShapeRecord> shapes;
    for (quint8 kind = 0; kind <= oa::WriteShapeKind::Donut; ++kind) {
        oa::WriteShapeRecord s;
        s.kind = kind;
        s.layer = 1 + kind % 3;
        s.bbox = {0, 0, 100, 100};
        s.points = {{0, 0}, {100, 0}, {100, 100}};
        s.text = QStringLiteral("t");
        s.radius = 40;
        shapes.append(s);
    }
    oa::OaDatabase written;
    ASSERT_TRUE(written.loadData(oa::buildShapesDesignImage("top", shapes, kClock, false)));
    const QList<quint64> ours = tocIds(written);

    int compared = 0;
    QSet<quint64> onlyReal;
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        if (f.kind != QLatin1String("layout"))
            continue;
        oa::OaDatabase real;
        if (!real.load(f.path) || !real.state().softwareBuildInfo
            || !real.state().softwareBuildInfo->appVersion.startsWith(QLatin1String("22.60")))
            continue;
        ++compared;
        const QList<quint64> theirs = tocIds(real);
        // Every id we write stands in the real table of contents, in the same
        // order, naming a table of the same type.
        qsizetype at = 0;
        for (quint64 id : ours) {
            const qsizetype found = theirs.indexOf(id);
            ASSERT_GE(found, 0) << f.path.toStdString() << " has no data id " << id;
            EXPECT_GE(found, at) << f.path.toStdString() << ": data id " << id << " out of order";
            at = found;
            if (id >= 257) {
                EXPECT_EQ(written.objectTableTypes().value(id), real.objectTableTypes().value(id))
                    << f.path.toStdString() << ": data id " << id;
            }
        }
        for (quint64 id : theirs) {
            if (!ours.contains(id))
                onlyReal.insert(id);
        }
    }
    EXPECT_GT(compared, 0) << "no layouts of the 22.60 era in the corpus";
    QList<quint64> missing = onlyReal.values();
    std::sort(missing.begin(), missing.end());
    QStringList names;
    for (quint64 id : missing)
        names << QStringLiteral("%1 (%2)").arg(id).arg(oa::dataIdName(id));
    std::printf("[ corpus   ] %d layouts of 22.60 compared; ids they hold and a shapes-only writer file does not: %s\n",
        compared, qPrintable(names.join(", ")));
}

// The column layout of an object table, read from its raw bytes rather than
// by the reader: the nested contents (8-aligned at the table's leading word)
// list each member's id and offset.
struct RawTable {
    qint64 start = 0;
    QMap<quint64, quint64> offsets; // member -> stored offset
    QMap<quint64, quint64> sizes;   // member -> stored size
};

constexpr quint32 kRawListMarker = 0xC8000000u;
constexpr quint32 kRawNestedLead = 4;

quint32 rawWord(const QByteArray& file, qint64 at)
{
    return at >= 0 && at + 4 <= file.size() ? qFromLittleEndian<quint32>(file.constData() + at) : 0;
}

// The table whose leading word lies at `start`, when its contents hold at
// least the four count members and one more.
std::optional<RawTable> rawTableAt(const QByteArray& file, qint64 start)
{
    if (start < 0 || start + 8 > file.size())
        return std::nullopt;
    const qint64 contents = (start + rawWord(file, start) + 7) & ~qint64(7);
    const quint32 capacity = rawWord(file, contents + 8);
    const quint32 n = rawWord(file, contents + 12);
    if (n < 5 || n > 200 || capacity < n || contents + 16 + 24 * qint64(n) > file.size())
        return std::nullopt;
    RawTable t;
    t.start = start;
    for (quint32 i = 0; i < n; ++i) {
        const qint64 id = contents + 16 + 8 * qint64(i);
        const qint64 offset = id + 8 * qint64(n);
        const quint64 member = qFromLittleEndian<quint64>(file.constData() + id);
        t.offsets.insert(member, qFromLittleEndian<quint64>(file.constData() + offset));
        t.sizes.insert(member, qFromLittleEndian<quint64>(file.constData() + offset + 8 * qint64(n)));
    }
    return t;
}

// The object tables of a file with nested contents, by data id.
QMap<quint64, RawTable> rawTables(const oa::OaDatabase& db, const QByteArray& file)
{
    QMap<quint64, RawTable> tables;
    for (const oa::TocEntry& e : db.toc()) {
        if (e.empty || e.dataId < 11)
            continue;
        if (const std::optional<RawTable> t = rawTableAt(file, qint64(e.offset)))
            tables.insert(e.dataId, *t);
    }
    return tables;
}

// A table's members and their offsets, for a message.
QString offsetList(const RawTable& t)
{
    QStringList out;
    for (auto it = t.offsets.cbegin(); it != t.offsets.cend(); ++it)
        out << QStringLiteral("%1:%2").arg(it.key(), 0, 16).arg(it.value());
    return out.join(' ');
}

// Where, from a column's stored offset, the first of its first three words
// equal to `word` lies (0, 4 or 8), or -1.
int rawWordAt(const QByteArray& file, const RawTable& t, quint64 member, quint32 word)
{
    const qint64 column = t.start + qint64(t.offsets.value(member));
    for (int d : {0, 4, 8})
        if (rawWord(file, column + d) == word)
            return d;
    return -1;
}

// Whether a table's count words read as counts: the first 0, then the rows
// allocated (at least one), then the rows in use.
bool rawCountsPlausible(const QByteArray& file, const RawTable& t)
{
    auto count = [&](quint64 member) { return rawWord(file, t.start + qint64(t.offsets.value(member))); };
    return t.offsets.contains(1) && t.offsets.contains(3) && count(1) == 0 && count(2) >= 1 && count(2) >= count(3);
}

// Where, from a column's stored offset, a sub-table begins (0, 4 or 8), or -1.
// A word 4 just before a sub-table reaches the same contents, but its counts
// then read a word early.
int rawSubTableAt(const QByteArray& file, const RawTable& t, quint64 member)
{
    const qint64 column = t.start + qint64(t.offsets.value(member));
    for (int d : {0, 4, 8}) {
        if (rawWord(file, column + d) != kRawNestedLead)
            continue;
        if (const std::optional<RawTable> sub = rawTableAt(file, column + d); sub && rawCountsPlausible(file, *sub))
            return d;
    }
    return -1;
}

QString joined(const QList<quint32>& values)
{
    QStringList out;
    for (quint32 v : values)
        out << QString::number(v);
    return out.join(' ');
}

// The uses the instance header table counts for its terminal names (member
// 1287 after the name counts in 3840): per header with names, its counts in
// the order they are stored, the headers sorted.
QList<QList<quint32>> rawHeaderNameUses(const QByteArray& file, const RawTable& headers)
{
    auto column = [&](quint64 member) { return headers.start + qint64(headers.offsets.value(member)) + 4; };
    auto values = [&](qint64 at, int width, quint32 count) {
        QList<quint32> out;
        for (quint32 k = 0; k < count && at + qint64(k + 1) * width <= file.size(); ++k)
            out << (width == 1 ? quint8(file[at + k])
                    : width == 2 ? qFromLittleEndian<quint16>(file.constData() + at + 2 * k)
                                 : rawWord(file, at + 4 * k));
        return out;
    };
    QList<QList<quint32>> uses;
    const qint64 countsAt = column(3840);
    const int countWidth = int(rawWord(file, countsAt + 4));
    if (!headers.offsets.contains(1287) || rawWord(file, countsAt) != kRawListMarker || countWidth < 1 || countWidth > 4)
        return uses;
    qint64 at = column(1287);
    const quint32 rows = rawWord(file, headers.start + qint64(headers.offsets.value(3)));
    for (quint32 count : values(countsAt + 8, countWidth, rows)) {
        if (count < 2)
            continue;
        // The uses, then the names' references.
        for (bool usesArray : {true, false}) {
            const int width = int(rawWord(file, at));
            if (width != 1 && width != 2 && width != 4)
                return {};
            if (usesArray)
                uses << values(at + 4, width, count - 1);
            at = (at + 4 + qint64(count - 1) * width + 3) & ~qint64(3);
        }
    }
    std::sort(uses.begin(), uses.end());
    return uses;
}

// The kit keeps a table's count words where their offsets point (the first
// 0, then the rows allocated, then the rows in use) and every column a word
// after its offset: an index table's list marker there, a nested sub-table's
// leading word there (an instance's, a shape table's arcs). A file we write
// of a corpus design must lay out each column the kit file and ours both hold
// in that form as the kit file does, and where it says the same as the kit's
// say it in the kit's bytes and counts.
TEST(WriteCorpus, ColumnsWhereTheKitKeepsThem)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const char* const designs[] = {"c9saunders-ece571comparator/AND3_4x/schematic/sch.oa",
        "c9saunders-ece571comparator/AND3_4x/layout/layout.oa", "micahsee-ee477/20_bit_reg/schematic/sch.oa",
        // Arcs: one, the kit's sub-table at either alignment, five.
        "c9saunders-ece571comparator/AND3_4x/symbol/symbol.oa", "huytran-007-094-lib/NAND2_094/symbol/symbol.oa",
        "micahsee-ee477/XOR_1X/symbol/symbol.oa"};
    // Table and member of the sub-tables the writer lays out whole as the kit.
    const QSet<std::pair<quint64, quint64>> kLaidOutAsTheKit{{271, 774}};
    // Table and member of the columns that hold the kit's bytes for the same
    // design: the nets' signal types.
    const QSet<std::pair<quint64, quint64>> kKitBytes{{257, 772}};
    for (const char* design : designs) {
        const QString path = corpus + '/' + QLatin1String(design);
        QFile kitFile(path);
        oa::OaDatabase kit;
        ASSERT_TRUE(kit.load(path) && kitFile.open(QIODevice::ReadOnly)) << design;
        const QByteArray kitBytes = kitFile.readAll();
        const oa::WriteDesignRecords w = oa::toWriteDesign(kit);
        const QByteArray oursBytes =
            oa::buildGeneralDesignImage("top", w.shapes, w.instances, w.connectivity, kClock, false);
        oa::OaDatabase ours;
        ASSERT_TRUE(ours.loadData(oursBytes)) << design;

        const QMap<quint64, RawTable> kitTables = rawTables(kit, kitBytes);
        const QMap<quint64, RawTable> ourTables = rawTables(ours, oursBytes);
        QStringList misplaced;
        int compared = 0;
        for (auto it = ourTables.cbegin(); it != ourTables.cend(); ++it) {
            const RawTable& t = it.value();
            const quint32 allocated = rawWord(oursBytes, t.start + qint64(t.offsets.value(2)));
            const quint32 rows = rawWord(oursBytes, t.start + qint64(t.offsets.value(3)));
            if (rawWord(oursBytes, t.start + qint64(t.offsets.value(1))) != 0 || allocated < 1 || rows > allocated)
                misplaced << QStringLiteral("table %1: counts %2 allocated, %3 rows").arg(it.key()).arg(allocated).arg(rows);
            const auto kitTable = kitTables.constFind(it.key());
            if (kitTable == kitTables.cend())
                continue;
            for (auto m = t.offsets.cbegin(); m != t.offsets.cend(); ++m) {
                if (m.key() < 256 || !kitTable->offsets.contains(m.key()))
                    continue;
                const std::pair<const char*, int> forms[] = {
                    {"list", rawWordAt(kitBytes, *kitTable, m.key(), kRawListMarker)},
                    {"sub-table", rawSubTableAt(kitBytes, *kitTable, m.key())}};
                const int mine[] = {
                    rawWordAt(oursBytes, t, m.key(), kRawListMarker), rawSubTableAt(oursBytes, t, m.key())};
                for (int f = 0; f < 2; ++f) {
                    const auto [form, theirs] = forms[f];
                    if (theirs != 4)
                        continue;
                    ++compared;
                    if (mine[f] < 0)
                        misplaced << QStringLiteral("table %1 member %2: no %3 where the kit keeps one")
                                         .arg(it.key())
                                         .arg(m.key())
                                         .arg(QLatin1String(form));
                    else if (mine[f] != theirs)
                        misplaced << QStringLiteral("table %1 member %2: %3 at offset + %4, the kit's at + %5")
                                         .arg(it.key())
                                         .arg(m.key())
                                         .arg(QLatin1String(form))
                                         .arg(mine[f])
                                         .arg(theirs);
                }
                if (kKitBytes.contains({it.key(), m.key()})) {
                    auto bytes = [&](const QByteArray& file, const RawTable& table) {
                        return file.mid(table.start + qint64(table.offsets.value(m.key())) + 4,
                            qsizetype(table.sizes.value(m.key())));
                    };
                    ++compared;
                    if (bytes(oursBytes, t) != bytes(kitBytes, *kitTable))
                        misplaced << QStringLiteral("table %1 member %2: %3, the kit's %4")
                                         .arg(it.key())
                                         .arg(m.key())
                                         .arg(QLatin1String(bytes(oursBytes, t).toHex(' ')),
                                             QLatin1String(bytes(kitBytes, *kitTable).toHex(' ')));
                }
                // The sub-tables laid out whole as the kit lays them out keep
                // their members where the kit does, for as many rows.
                if (kLaidOutAsTheKit.contains({it.key(), m.key()}) && forms[1].second == 4 && mine[1] == 4) {
                    const RawTable kitSub =
                        *rawTableAt(kitBytes, kitTable->start + qint64(kitTable->offsets.value(m.key())) + 4);
                    const RawTable ourSub = *rawTableAt(oursBytes, t.start + qint64(m.value()) + 4);
                    const bool asManyRows = rawWord(kitBytes, kitSub.start + qint64(kitSub.offsets.value(3)))
                        == rawWord(oursBytes, ourSub.start + qint64(ourSub.offsets.value(3)));
                    compared += asManyRows;
                    if (asManyRows && kitSub.offsets != ourSub.offsets)
                        misplaced << QStringLiteral("table %1 member %2: sub-table members at %3, the kit's at %4")
                                         .arg(it.key())
                                         .arg(m.key())
                                         .arg(offsetList(ourSub), offsetList(kitSub));
                }
            }
        }
        // Where we keep as many headers with terminal names as the kit (it
        // keeps one per pcell variant, we one per master), each name counts
        // its uses as the kit's does.
        constexpr quint64 kInstHeaderTable = 261;
        if (kitTables.contains(kInstHeaderTable) && ourTables.contains(kInstHeaderTable)) {
            const QList<QList<quint32>> kitUses = rawHeaderNameUses(kitBytes, kitTables[kInstHeaderTable]);
            const QList<QList<quint32>> ourUses = rawHeaderNameUses(oursBytes, ourTables[kInstHeaderTable]);
            if (!kitUses.isEmpty() && kitUses.size() == ourUses.size()) {
                ++compared;
                for (qsizetype h = 0; h < kitUses.size(); ++h)
                    if (ourUses[h] != kitUses[h])
                        misplaced << QStringLiteral("terminal name uses %1, the kit's %2")
                                         .arg(joined(ourUses[h]), joined(kitUses[h]));
            }
        }
        EXPECT_GT(compared, 20) << design;
        EXPECT_TRUE(misplaced.isEmpty()) << design << ": " << misplaced.join("; ").toStdString();
    }
}

} // namespace
