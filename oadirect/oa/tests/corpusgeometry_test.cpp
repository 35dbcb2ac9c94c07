// Every layout, schematic and symbol of the real corpus decodes its shapes,
// instances and vias, and the decoded data passes the checks the files make
// possible: each shape's stored box against its points, masters against the
// library trees, each file against its backup. Prints a summary.

#include "corpusfiles.h"
#include "oadatabase.h"
#include "oawritesubtables.h"
#include "shareddata.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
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

bool isOrthogonal(const QList<oa::ObjPoint>& points)
{
    for (qsizetype i = 1; i < points.size(); ++i)
        if (points[i].x != points[i - 1].x && points[i].y != points[i - 1].y)
            return false;
    return true;
}

// The box of an orthogonal path: each segment grown by half the width across
// it, and the two ends by `begin` and `end` along it.
ObjBox pathOutline(const ShapeRecord& s, qint64 begin, qint64 end)
{
    const qint64 half = s.width / 2;
    ObjBox b = boxOf(s.points);
    auto cover = [&b](qint64 x, qint64 y) {
        b.x1 = qint32(qMin<qint64>(b.x1, x));
        b.y1 = qint32(qMin<qint64>(b.y1, y));
        b.x2 = qint32(qMax<qint64>(b.x2, x));
        b.y2 = qint32(qMax<qint64>(b.y2, y));
    };
    const qsizetype last = s.points.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        const oa::ObjPoint a = s.points[i];
        const oa::ObjPoint c = s.points[i + 1];
        const qint64 dx = c.x > a.x ? 1 : c.x < a.x ? -1 : 0;
        const qint64 dy = c.y > a.y ? 1 : c.y < a.y ? -1 : 0;
        const qint64 before = i == 0 ? begin : 0;
        const qint64 after = i + 1 == last ? end : 0;
        cover(a.x - dx * before - dy * half, a.y - dy * before - dx * half);
        cover(c.x + dx * after + dy * half, c.y + dy * after + dx * half);
    }
    return b;
}

bool contains(const ObjBox& outer, const ObjBox& inner)
{
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 && outer.y2 >= inner.y2;
}

// An orthogonal path's stored box is its outline, so width, end style and
// extensions check against it: flush ends (style 0), ends extended by half
// the width (1) or by the stored extensions (3); round ends (2) reach less
// far than half the width.
bool pathFitsItsBox(const ShapeRecord& s)
{
    const qint64 half = s.width / 2;
    switch (s.pathStyle) {
    case 0: return pathOutline(s, 0, 0) == s.bbox;
    case 1: return pathOutline(s, half, half) == s.bbox;
    case 3: return pathOutline(s, s.beginExt, s.endExt) == s.bbox;
    default: return contains(s.bbox, pathOutline(s, 0, 0)) && contains(pathOutline(s, half, half), s.bbox);
    }
}

// The file stores each shape's box apart from its points: they must agree.
QString shapeProblem(const ShapeRecord& s)
{
    switch (s.subType) {
    case 0: {
        // An arc's box is its extent, which the ellipse and angles it is
        // stored with must give again.
        const ObjBox extent = oa::arcExtent(s.ellipse, s.startAngle, s.stopAngle);
        if (extent != s.bbox)
            return QStringLiteral("arc from %1 to %2 on the ellipse (%3,%4)-(%5,%6) spans (%7,%8)-(%9,%10)")
                .arg(s.startAngle)
                .arg(s.stopAngle)
                .arg(s.ellipse.x1)
                .arg(s.ellipse.y1)
                .arg(s.ellipse.x2)
                .arg(s.ellipse.y2)
                .arg(extent.x1)
                .arg(extent.y1)
                .arg(extent.x2)
                .arg(extent.y2);
        break;
    }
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
        if (!s.hasWidth)
            return QStringLiteral("path without a width");
        if (isOrthogonal(s.points) && !pathFitsItsBox(s))
            return QStringLiteral("box unlike the outline of width %1, style %2, extensions %3/%4")
                .arg(s.width)
                .arg(s.pathStyle)
                .arg(s.beginExt)
                .arg(s.endExt);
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
    oa::InstanceList instances;
    QList<oa::ViaRecord> vias;
    QSet<qint32> nets; // the numbers of the design's nets
    QSet<qint32> pins; // and pins
    QString error;
};

// A shape owned by a net, route or pin names one, and a net or pin of the design.
QString ownerProblem(const ShapeRecord& s, const Decoded& d)
{
    switch (s.ownerKind) {
    case 1: return d.nets.contains(s.net) ? QString() : QStringLiteral("net %1 is not in the design").arg(s.net);
    case 2: return s.route >= 1 ? QString() : QStringLiteral("route without a reference");
    case 3: return d.pins.contains(s.pin) ? QString() : QStringLiteral("pin %1 is not in the design").arg(s.pin);
    default: return QString();
    }
}

Decoded decodeFile(const QString& path)
{
    Decoded d;
    oa::OaDatabase db;
    if (!db.load(path)) {
        d.error = QStringLiteral("load: ") + db.error();
        return d;
    }
    try {
        for (const oa::ShapeView shape : db.shapes())
            d.shapes.append(shape.toRecord());
        d.instances = db.instances();
        d.vias = db.vias();
        for (const oa::NetRecord& n : db.nets())
            d.nets.insert(qint32(n.index));
        for (const oa::PinRecord& p : db.pins())
            d.pins.insert(qint32(p.index));
    } catch (const oa::OaError& e) {
        d.error = e.message();
    }
    return d;
}

// The via definitions of a library's technology: its own tech.db's, or,
// where it has none, those of the technologies it references that the corpus
// holds. Empty when the corpus holds none of them.
class ViaDefinitions {
public:
    explicit ViaDefinitions(const QMultiHash<QString, QString>& libraries) : m_libraries(libraries) {}

    // nullopt: the technology is not in the corpus.
    const std::optional<QSet<QString>>& of(const QString& libraryDir)
    {
        const auto it = m_byLibrary.constFind(libraryDir);
        if (it != m_byLibrary.cend())
            return *it;
        std::optional<QSet<QString>> names;
        oa::OaDatabase tech;
        if (tech.load(QDir(libraryDir).filePath(QStringLiteral("tech.db")))) {
            if (!tech.techStdViaDefs().isEmpty() || tech.techReferences().isEmpty())
                names = namesIn(tech);
            for (const QString& referenced : tech.techReferences())
                for (const QString& dir : m_libraries.values(referenced)) {
                    oa::OaDatabase other;
                    if (other.load(QDir(dir).filePath(QStringLiteral("tech.db"))))
                        names = names.value_or(QSet<QString>()) + namesIn(other);
                }
        }
        return *m_byLibrary.insert(libraryDir, names);
    }

private:
    static QSet<QString> namesIn(const oa::OaDatabase& tech)
    {
        QSet<QString> names;
        for (const oa::TechStdViaDefRecord& def : tech.techStdViaDefs())
            names.insert(def.name);
        return names;
    }
    const QMultiHash<QString, QString>& m_libraries;
    QHash<QString, std::optional<QSet<QString>>> m_byLibrary;
};

TEST(CorpusGeometry, ShapesInstancesAndViasCheckOut)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const QMultiHash<QString, QString> libraries = libraryDirs(corpus);
    QStringList problems;
    QMap<QString, Decoded> decoded;
    std::map<oa::PointSource, int> sources;
    int files = 0, instances = 0, arrays = 0, vias = 0, viasWithParams = 0, mastersChecked = 0, segments = 0, arcs = 0;
    qint64 shapes = 0;
    // Vias by kind and by what their definition or master resolves to.
    QMap<QString, int> viaKinds;
    ViaDefinitions viaDefinitions(libraries);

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
            segments += s.subType == 6 && s.decodeError.isEmpty();
            arcs += s.subType == 0;
            for (const QString& p : {shapeProblem(s), ownerProblem(s, d)})
                if (!p.isEmpty())
                    problems << where + QStringLiteral("shape #%1: ").arg(s.index + 1) + p;
            // Every point comes from the shape's own stored data.
            if (s.pointSource == oa::PointSource::Searched || s.pointSource == oa::PointSource::FromBox)
                problems << where + QStringLiteral("shape #%1 needed a point search").arg(s.index + 1);
        }
        instances += d.instances.size();
        for (const oa::InstanceView i : d.instances) {
            arrays += i.isArray();
            if (i.libName().isEmpty() || i.cellName().isEmpty() || i.viewName().isEmpty()
                || i.libName().startsWith(QLatin1String("I__")) || i.cellName().startsWith(QLatin1String("I__"))) {
                problems << where + QStringLiteral("instance %1 names no master").arg(i.name());
                continue;
            }
            // Where a library of that name holds the cell, the view is there.
            for (const QString& lib : libraries.values(i.libName())) {
                const QDir cell(QDir(lib).filePath(cellFolder(i.cellName())));
                if (!cell.exists())
                    continue;
                ++mastersChecked;
                if (!cell.exists(i.viewName()))
                    problems << where + QStringLiteral("master %1/%2/%3 not found").arg(i.libName(), i.cellName(), i.viewName());
            }
        }
        vias += d.vias.size();
        const QString libraryDir = QDir(QFileInfo(f.path).dir().filePath(QStringLiteral("../.."))).absolutePath();
        for (const oa::ViaRecord& v : d.vias) {
            viasWithParams += v.hasParams;
            const QString problem = where + QStringLiteral("via %1: ").arg(v.name);
            if (!v.decodeError.isEmpty()) {
                ++viaKinds[QStringLiteral("not decoded")];
                problems << problem + v.decodeError;
            } else if (v.subType == 0) {
                // A standard via names a definition of its library's technology.
                const std::optional<QSet<QString>>& defs = viaDefinitions.of(libraryDir);
                if (!defs) {
                    ++viaKinds[QStringLiteral("standard, technology not in the corpus")];
                } else if (defs->contains(v.viaDefName)) {
                    ++viaKinds[QStringLiteral("standard, definition found")];
                } else {
                    ++viaKinds[QStringLiteral("standard, definition missing")];
                    problems << problem + QStringLiteral("definition %1 is not in the technology").arg(v.viaDefName);
                }
            } else {
                // A custom via names a master where its library is in the corpus.
                const QStringList dirs = libraries.values(v.libName);
                const bool found = std::any_of(dirs.cbegin(), dirs.cend(), [&](const QString& lib) {
                    return QDir(QDir(lib).filePath(cellFolder(v.cellName))).exists(v.viewName);
                });
                ++viaKinds[dirs.isEmpty() ? QStringLiteral("custom, library not in the corpus")
                                 : found      ? QStringLiteral("custom, master found")
                                              : QStringLiteral("custom, master missing")];
                if (!dirs.isEmpty() && !found)
                    problems << problem + QStringLiteral("master %1/%2/%3 not found").arg(v.libName, v.cellName, v.viewName);
            }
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
              << " with parameters); " << pairs << " backups sharing " << sharedShapes << " shapes\n"
              << "  " << arrays << " instance arrays, " << segments << " path segments decoded, " << arcs
              << " arcs checked against their boxes\n";
    for (auto it = viaKinds.cbegin(); it != viaKinds.cend(); ++it)
        std::cout << "  vias " << it.key().toStdString() << ": " << it.value() << "\n";
    EXPECT_GT(shapes, 80000);
    EXPECT_GT(instances, 40000);
    EXPECT_GT(vias, 1500);
    EXPECT_TRUE(problems.isEmpty()) << problems.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// What one object of a corpus file reads as: a shape row's net or path
// attributes, a pin's name, the instance in an Inst table row.
enum class Object { Shape, Pin, Instance };

std::string readAs(const oa::OaDatabase& db, Object object, qint32 index)
{
    if (object == Object::Instance) {
        for (const oa::InstanceView i : db.instances())
            if (i.row() == index)
                return "instance " + i.name().toStdString();
        return "no instance";
    }
    if (object == Object::Pin) {
        for (const oa::PinRecord& p : db.pins())
            if (qint32(p.index) == index)
                return "pin \"" + p.name.toStdString() + '"';
        return "no pin";
    }
    const oa::ShapeList& shapes = db.shapes();
    const auto found =
        std::find_if(shapes.begin(), shapes.end(), [&](const oa::ShapeView& r) { return r.index() == index; });
    if (found == shapes.end())
        return "no shape";
    const oa::ShapeView s = *found;
    if (s.subType() == 5)
        return QStringLiteral("width %1, style %2, extensions %3/%4")
            .arg(s.width())
            .arg(s.pathStyle())
            .arg(s.beginExt())
            .arg(s.endExt())
            .toStdString();
    for (const oa::NetRecord& n : db.nets())
        if (s.ownerKind() == 1 && qint32(n.index) == s.net())
            return "net " + db.text(n.name).toStdString();
    return "no net";
}

// Objects whose reading the files settle beyond doubt (each once read wrong):
// owner lists whose last group opens the next column, path attribute lists
// that run two words past their stored size, pin names stored as
// 2 x key + 1 (unnamed pins keep an even number there), and instance rows.
TEST(CorpusGeometry, ObjectsTheFilesSettle)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    const struct {
        const char* file;
        Object object;
        qint32 index;
        const char* expected;
    } cases[] = {
        // An inverter's wires: the three at the top on vdd!, the drain's on OUT.
        {"aryanverma-stdcell65/sch.oa", Object::Shape, 0, "net vdd!"},
        {"aryanverma-stdcell65/sch.oa", Object::Shape, 3, "net OUT"},
        {"aryanverma-stdcell65/sch.oa", Object::Shape, 19, "net vdd!"},
        // Paths whose widths stand in the list's last two words.
        {"elizhang-ece4740/finalProject/Final_MUX_1/layout/layout.oa", Object::Shape, 73,
            "width 240, style 0, extensions 0/0"},
        {"elizhang-ece4740/finalProject/LFSR_9_3/layout/layout.oa", Object::Shape, 49,
            "width 280, style 0, extensions 0/0"},
        {"elizhang-ece4740/finalProject/LFSR_9_3/layout/layout.oa", Object::Shape, 60,
            "width 280, style 0, extensions 0/0"},
        // Unnamed pins (once "MX2X1" and "_dbvCvTimeStamp"), numbered and named ones.
        {"jmiller-neural-spike-detector/NeuralSpikeDetector/MX2X1/abstract/layout.oa", Object::Pin, 1, "pin \"\""},
        {"jmiller-neural-spike-detector/NeuralSpikeDetector/MX2X1/abstract/layout.oa", Object::Pin, 3, "pin \"\""},
        {"micahsee-ee477/NAND3_1X/extracted/layout.oa", Object::Pin, 5, "pin \"\""},
        {"jmiller-neural-spike-detector/NeuralSpikeDetector/NAND2X8/schematic/sch.oa", Object::Pin, 4, "pin \"4\""},
        {"c9saunders-ece571comparator/AND3_4x/layout/layout.oa", Object::Pin, 2, "pin \"B\""},
        // Instances keep their rows past deleted ones (rows 2, 6, 8-10 here),
        // which properties name.
        {"c9saunders-ece571comparator/OR3_3x/schematic/sch.oa", Object::Instance, 1, "instance M6"},
        {"c9saunders-ece571comparator/OR3_3x/schematic/sch.oa", Object::Instance, 2, "no instance"},
        {"c9saunders-ece571comparator/OR3_3x/schematic/sch.oa", Object::Instance, 14, "instance M1"},
    };
    for (const auto& c : cases) {
        oa::OaDatabase db;
        ASSERT_TRUE(db.load(QDir(corpus).filePath(QString::fromLatin1(c.file)))) << c.file;
        EXPECT_EQ(readAs(db, c.object, c.index), c.expected) << c.file << " #" << c.index;
    }
}

} // namespace
