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
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kClock = 1762420002;

bool isDesign(const oatest::CorpusFile& f)
{
    return f.kind == QLatin1String("layout") || f.kind == QLatin1String("schematic")
        || f.kind == QLatin1String("symbol");
}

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
        if (!isDesign(f))
            continue;
        oa::OaDatabase original;
        if (!original.load(f.path))
            continue;
        QList<oa::ShapeRecord> read;
        try {
            read = original.shapes();
        } catch (const oa::OaError&) {
            continue; // damaged files are the reader's tests' business
        }
        // Shapes the writer stores; lines whose points the reader made up
        // from their box are not the file's geometry.
        QList<oa::ShapeRecord> kept;
        QList<oa::WriteShapeRecord> records;
        for (const oa::ShapeRecord& s : read) {
            oa::WriteShapeRecord w;
            if (s.pointSource == oa::PointSource::FromBox || !oa::toWriteShape(s, w)) {
                ++leftOut;
                continue;
            }
            kept.append(s);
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
        const QList<oa::ShapeRecord>& reread = again.shapes();
        if (reread.size() != kept.size()) {
            failures << QStringLiteral("%1: %2 of %3 shapes read back").arg(f.path).arg(reread.size()).arg(kept.size());
            continue;
        }
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QString d = difference(kept[i], reread[i]);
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

// The name of what a shape belongs to (net or pin), or empty.
QString ownerName(const oa::OaDatabase& db, const oa::ShapeRecord& s)
{
    if (s.ownerKind == 1)
        for (const oa::NetRecord& n : db.nets())
            if (n.index == quint32(s.net))
                return "net " + n.name;
    if (s.ownerKind == 3)
        for (const oa::PinRecord& p : db.pins())
            if (p.index == quint32(s.pin))
                return "pin " + p.name;
    return {};
}

// The instances' names by their rows in the Inst table.
QHash<quint32, QString> instanceNamesByRow(const oa::OaDatabase& db)
{
    QHash<quint32, QString> names;
    for (const oa::InstRecord& i : db.instances())
        names.insert(quint32(i.row), i.name);
    return names;
}

QString propText(const oa::PropRecord& p)
{
    return QStringLiteral("%1 = %2 (type %3, owner %4 %5)").arg(p.name, p.value).arg(p.subType).arg(p.ownerType).arg(qint32(p.ownerIndex));
}

// What differs between a design as first read (`a`) and as read again after
// writing `w`, its records (`b`), in the fields the writer carries; empty when
// they agree.
QString designDifference(const oa::OaDatabase& a, const oa::WriteDesignRecords& w, const oa::OaDatabase& b)
{
    auto termName = [](const oa::OaDatabase& db, quint32 row) {
        for (const oa::TermRecord& t : db.terms())
            if (t.index == row + 1)
                return t.name;
        return QString();
    };
    if (a.nets().size() != b.nets().size())
        return QStringLiteral("%1 of %2 nets").arg(b.nets().size()).arg(a.nets().size());
    for (qsizetype i = 0; i < a.nets().size(); ++i) {
        const oa::NetRecord &x = a.nets()[i], &y = b.nets()[i];
        if (x.name != y.name || (x.subType != 0 && x.subType != y.subType) || x.isGlobal != y.isGlobal
            || (x.subType == 3 && x.sigType != y.sigType))
            return QStringLiteral("net %1 (%2)").arg(i).arg(x.name);
    }
    if (a.terms().size() != b.terms().size())
        return QStringLiteral("%1 of %2 terminals").arg(b.terms().size()).arg(a.terms().size());
    for (qsizetype i = 0; i < a.terms().size(); ++i) {
        const oa::TermRecord &x = a.terms()[i], &y = b.terms()[i];
        if (x.name != y.name || x.termType != y.termType)
            return QStringLiteral("terminal %1 (%2)").arg(i).arg(x.name);
    }
    if (a.pins().size() != b.pins().size())
        return QStringLiteral("%1 of %2 pins").arg(b.pins().size()).arg(a.pins().size());
    for (qsizetype i = 0; i < a.pins().size(); ++i) {
        const oa::PinRecord &x = a.pins()[i], &y = b.pins()[i];
        if (x.name != y.name || termName(a, x.term) != termName(b, y.term))
            return QStringLiteral("pin %1 (%2)").arg(i).arg(x.name);
    }
    if (a.instances().size() != b.instances().size())
        return QStringLiteral("%1 of %2 instances").arg(b.instances().size()).arg(a.instances().size());
    for (qsizetype i = 0; i < a.instances().size(); ++i) {
        const oa::InstRecord &x = a.instances()[i], &y = b.instances()[i];
        const bool same = x.name == y.name && x.libName == y.libName && x.cellName == y.cellName
            && x.viewName == y.viewName && x.origin == y.origin && (x.orientation & 7) == y.orientation
            && x.subType == y.subType
            && (x.subType != 0 || (x.dx == y.dx && x.dy == y.dy && qMax(x.rows, 1u) == y.rows && qMax(x.cols, 1u) == y.cols))
            && (x.subType != 2 || (x.vectorStart == y.vectorStart && x.vectorStop == y.vectorStop))
            && (x.subType != 3 || qMax(x.vectorBit, 0) == y.vectorBit);
        if (!same)
            return QStringLiteral("instance %1 (%2)").arg(i).arg(x.name);
    }
    if (a.instTerms().size() != b.instTerms().size())
        return QStringLiteral("%1 of %2 instance terminals").arg(b.instTerms().size()).arg(a.instTerms().size());
    for (qsizetype i = 0; i < a.instTerms().size(); ++i) {
        const oa::InstTermRecord &x = a.instTerms()[i], &y = b.instTerms()[i];
        const bool sameInst = x.inst == y.inst || (x.inst >= quint32(a.instances().size()) && y.inst == oa::kNoRef);
        if (!sameInst || x.term != y.term || (x.net == oa::kNoRef) != (y.net == oa::kNoRef))
            return QStringLiteral("instance terminal %1").arg(i);
    }

    // Shapes: the writer's own order; what they belong to by name.
    QHash<qint32, const oa::ShapeRecord*> shapeAtRow;
    for (const oa::ShapeRecord& s : a.shapes())
        shapeAtRow.insert(s.index, &s);
    if (b.shapes().size() != w.shapes.size())
        return QStringLiteral("%1 of %2 shapes").arg(b.shapes().size()).arg(w.shapes.size());
    for (const oa::ShapeRecord& y : b.shapes()) {
        const oa::ShapeRecord& x = *shapeAtRow.value(w.shapeRows.value(y.index));
        if (x.subType != y.subType && !(x.subType == 6 && y.subType == 5))
            return QStringLiteral("shape %1 (row %2): sub type %3").arg(y.index).arg(x.index).arg(y.subType);
        if (ownerName(a, x) != ownerName(b, y))
            return QStringLiteral("shape %1 (row %2): owner \"%3\", read back \"%4\"")
                .arg(y.index)
                .arg(x.index)
                .arg(ownerName(a, x), ownerName(b, y));
    }

    QList<QList<oa::ObjPoint>> outlines;
    for (const oa::BoundaryRecord& r : a.boundaries())
        if (oa::isPrBoundary(r))
            outlines.append(oa::boundaryPolygon(r));
    QList<QList<oa::ObjPoint>> outlinesAgain;
    for (const oa::BoundaryRecord& r : b.boundaries())
        outlinesAgain.append(oa::boundaryPolygon(r));
    if (outlines != outlinesAgain)
        return QStringLiteral("%1 of %2 boundary outlines").arg(outlinesAgain.size()).arg(outlines.size());

    // Properties: those written, in order, with their owners (a member's by
    // its owner's name, a shape's by the shape's new row).
    if (b.props().size() != w.connectivity.props.size())
        return QStringLiteral("%1 of %2 properties").arg(b.props().size()).arg(w.connectivity.props.size());
    QHash<quint32, const oa::PropRecord*> propAtRow;
    for (const oa::PropRecord& p : a.props())
        propAtRow.insert(p.index - 1, &p);
    QHash<qint32, qint32> newShapeRow;
    for (qsizetype i = 0; i < w.shapeRows.size(); ++i)
        newShapeRow.insert(w.shapeRows[i], qint32(i));
    const QHash<quint32, QString> instancesOfA = instanceNamesByRow(a), instancesOfB = instanceNamesByRow(b);
    for (qsizetype i = 0; i < b.props().size(); ++i) {
        const oa::PropRecord &x = *propAtRow.value(w.propRows[i]), &y = b.props()[i];
        const bool sameOwner = x.ownerType == y.ownerType
            && (x.ownerType == 26   ? newShapeRow.value(qint32(x.ownerIndex), -1) == qint32(y.ownerIndex)
                : x.ownerType == 18 ? instancesOfA.value(x.ownerIndex) == instancesOfB.value(y.ownerIndex)
                : x.ownerType == 0  ? propAtRow.value(x.ownerIndex)->name == b.props().value(y.ownerIndex).name
                                    : x.ownerIndex == y.ownerIndex);
        if (x.name != y.name || x.subType != y.subType || x.value != y.value || !sameOwner)
            return QStringLiteral("property %1, read back %2").arg(propText(x), propText(y));
    }
    return {};
}

TEST(WriteCorpus, DesignsWrittenAgainReadTheSame)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    int designs = 0, records = 0, propsLeftOut = 0, boundaries = 0;
    QStringList failures;
    for (const oatest::CorpusFile& f : oatest::corpusDatabases(corpus)) {
        if (!isDesign(f))
            continue;
        oa::OaDatabase original;
        if (!original.load(f.path))
            continue;
        oa::WriteDesignRecords w;
        try {
            w = oa::toWriteDesign(original);
        } catch (const oa::OaError&) {
            continue; // damaged files are the reader's tests' business
        }
        ++designs;
        const oa::WriteConnectivity& c = w.connectivity;
        records += int(w.shapes.size() + w.instances.size() + c.nets.size() + c.terms.size() + c.pins.size()
            + c.instTerms.size() + c.props.size() + c.boundaries.size());
        propsLeftOut += w.propsLeftOut;
        boundaries += int(c.boundaries.size());
        oa::OaDatabase again;
        if (!again.loadData(oa::buildGeneralDesignImage("top", w.shapes, w.instances, c, kClock, false))) {
            failures << f.path + ": " + again.error();
            continue;
        }
        const QString d = designDifference(original, w, again);
        if (!d.isEmpty())
            failures << f.path + ": " + d;
    }
    std::printf("[ corpus   ] %d designs, %d records (%d boundaries) written again and read back; "
                "%d properties left out\n",
        designs, records, boundaries, propsLeftOut);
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
            if (id >= 257)
                EXPECT_EQ(written.objectTableTypes().value(id), real.objectTableTypes().value(id))
                    << f.path.toStdString() << ": data id " << id;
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

} // namespace
