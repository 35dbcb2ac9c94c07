// Every layout, schematic and symbol of the real corpus decodes its shapes,
// instances and vias, and the decoded data passes the checks the files make
// possible: each shape's stored box against its points, masters against the
// library trees, each file against its backup. Prints a summary.

#include "corpusfiles.h"
#include "oadatabase.h"
#include "shareddata.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <tuple>

using namespace oatest;
using oa::ObjBox;
using oa::ShapeRecord;

namespace {

ObjBox boxOf(const QList<oa::ObjPoint>& points)
{
    ObjBox b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const oa::ObjPoint& p : points) {
        b.x1 = qMin(b.x1, p.x);
        b.y1 = qMin(b.y1, p.y);
        b.x2 = qMax(b.x2, p.x);
        b.y2 = qMax(b.y2, p.y);
    }
    return b;
}

// The file stores each shape's box apart from its points: they must agree.
QString shapeProblem(const ShapeRecord& s)
{
    switch (s.subType) {
    case 4:
    case 7:
        if (s.points.size() < (s.subType == 7 ? 3 : 2))
            return QStringLiteral("too few points");
        if (boxOf(s.points) != s.bbox)
            return QStringLiteral("points do not span the box");
        break;
    case 5: {
        if (s.points.size() < 2)
            return QStringLiteral("path with fewer than 2 points");
        const ObjBox c = boxOf(s.points);
        const qint64 half = s.width / 2;
        if (c.x1 < s.bbox.x1 - half || c.y1 < s.bbox.y1 - half || c.x2 > s.bbox.x2 + half
            || c.y2 > s.bbox.y2 + half)
            return QStringLiteral("centre line outside the box");
        break;
    }
    case 9:
    case 10: {
        // The origin lies on or near the text's extent.
        const qint64 margin = 2 * qMax(s.height, 10);
        if (s.origin.x < s.bbox.x1 - margin || s.origin.x > s.bbox.x2 + margin || s.origin.y < s.bbox.y1 - margin
            || s.origin.y > s.bbox.y2 + margin)
            return QStringLiteral("text origin away from its box");
        break;
    }
    default: break;
    }
    return QString();
}

bool isDesignFile(const CorpusFile& f)
{
    return f.kind == QLatin1String("layout") || f.kind == QLatin1String("schematic")
        || f.kind == QLatin1String("symbol") || f.kind == QLatin1String("backup");
}

// Library directories of the corpus by name: folders that hold cell folders.
QMultiHash<QString, QString> libraryDirs(const QString& corpus)
{
    QMultiHash<QString, QString> dirs;
    QDirIterator it(corpus, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString d = it.next();
        dirs.insert(QFileInfo(d).fileName(), d);
    }
    return dirs;
}

// Cell folders keep a name's "." as "#2e".
QString cellFolder(const QString& cell)
{
    return QString(cell).replace(QLatin1Char('.'), QLatin1String("#2e"));
}

using ShapeKey = std::tuple<int, quint32, quint32, int, int, int, int>;

ShapeKey keyOf(const ShapeRecord& s)
{
    return {s.subType, s.layer, s.purpose, s.bbox.x1, s.bbox.y1, s.bbox.x2, s.bbox.y2};
}

struct Decoded {
    QList<ShapeRecord> shapes;
    QList<oa::InstRecord> instances;
    QList<oa::ViaRecord> vias;
    QString error;
};

Decoded decodeFile(const QString& path)
{
    Decoded d;
    oa::OaDatabase db;
    if (!db.load(path)) {
        d.error = QStringLiteral("load: ") + db.error();
        return d;
    }
    try {
        d.shapes = db.shapes();
        d.instances = db.instances();
        d.vias = db.vias();
    } catch (const oa::OaError& e) {
        d.error = e.message();
    }
    return d;
}

TEST(CorpusGeometry, ShapesInstancesAndViasCheckOut)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QMultiHash<QString, QString> libraries = libraryDirs(corpus);
    QStringList problems;
    QMap<QString, Decoded> decoded;
    std::map<oa::PointSource, int> sources;
    int files = 0, instances = 0, vias = 0, viasWithParams = 0, mastersChecked = 0;
    qint64 shapes = 0;

    for (const CorpusFile& f : corpusDatabases(corpus)) {
        if (!isDesignFile(f))
            continue;
        ++files;
        const Decoded d = decodeFile(f.path);
        const QString where = QDir(corpus).relativeFilePath(f.path) + QStringLiteral(": ");
        if (!d.error.isEmpty()) {
            problems << where + d.error;
            continue;
        }
        shapes += d.shapes.size();
        for (const ShapeRecord& s : d.shapes) {
            ++sources[s.pointSource];
            const QString p = shapeProblem(s);
            if (!p.isEmpty())
                problems << where + QStringLiteral("shape #%1: ").arg(s.index + 1) + p;
            // Every point comes from the shape's own stored data.
            if (s.pointSource == oa::PointSource::Searched || s.pointSource == oa::PointSource::FromBox)
                problems << where + QStringLiteral("shape #%1 needed a point search").arg(s.index + 1);
        }
        instances += d.instances.size();
        for (const oa::InstRecord& i : d.instances) {
            if (i.libName.isEmpty() || i.cellName.isEmpty() || i.viewName.isEmpty()
                || i.libName.startsWith(QLatin1String("I__")) || i.cellName.startsWith(QLatin1String("I__"))) {
                problems << where + QStringLiteral("instance %1 names no master").arg(i.name);
                continue;
            }
            // Where a library of that name holds the cell, the view is there.
            for (const QString& lib : libraries.values(i.libName)) {
                const QDir cell(QDir(lib).filePath(cellFolder(i.cellName)));
                if (!cell.exists())
                    continue;
                ++mastersChecked;
                if (!cell.exists(i.viewName))
                    problems << where + QStringLiteral("master %1/%2/%3 not found").arg(i.libName, i.cellName, i.viewName);
            }
        }
        vias += d.vias.size();
        for (const oa::ViaRecord& v : d.vias) {
            viasWithParams += v.hasParams;
            if (v.viaDefName.isEmpty() && (v.libName.isEmpty() || v.cellName.isEmpty() || v.viewName.isEmpty()))
                problems << where + QStringLiteral("via %1 has neither definition nor master").arg(v.name);
        }
        decoded.insert(f.path, d);
    }

    // A file and its backup: shapes stored alike in both decode alike.
    int pairs = 0, sharedShapes = 0;
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String(".oa-")) || !decoded.contains(it.key().chopped(1)))
            continue;
        ++pairs;
        std::map<ShapeKey, QList<oa::ObjPoint>> current;
        for (const ShapeRecord& s : decoded[it.key().chopped(1)].shapes)
            current[keyOf(s)] = s.points;
        for (const ShapeRecord& s : it->shapes) {
            const auto match = current.find(keyOf(s));
            if (match == current.end())
                continue;
            ++sharedShapes;
            if (match->second != s.points && s.subType != 9 && s.subType != 10)
                problems << it.key() + QStringLiteral(": shape #%1 decodes unlike its twin").arg(s.index + 1);
        }
    }

    std::cout << "corpus geometry: " << files << " design files, " << shapes << " shapes (points stored "
              << sources[oa::PointSource::Stored] << ", computed " << sources[oa::PointSource::Computed]
              << ", searched " << sources[oa::PointSource::Searched] << ", from box "
              << sources[oa::PointSource::FromBox] << "), " << instances << " instances (" << mastersChecked
              << " masters found in the library trees), " << vias << " vias (" << viasWithParams
              << " with parameters); " << pairs << " backups sharing " << sharedShapes << " shapes\n";
    EXPECT_GT(shapes, 80000);
    EXPECT_GT(instances, 40000);
    EXPECT_GT(vias, 1500);
    EXPECT_TRUE(problems.isEmpty()) << problems.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

} // namespace
