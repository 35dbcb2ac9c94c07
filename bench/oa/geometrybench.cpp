// Decode speed of shapes, instances and vias against a plain pass over the
// same bytes (a checksum), measured in the same run: the largest corpus
// layouts, and layouts written with 10^3 to 10^6 and 3x10^6 shapes and
// instances to show that the cost per shape stays flat. Each figure is the
// median of five rounds that measure the passes in turn; a series of layouts
// is measured size after size within each round, so that a slow spell of the
// machine slows one round of every size rather than every round of one
// size, and the sizes are compared under the same load. Then the peak
// resident size of decoding the 10^6-shape layout, in a process of its own,
// and its first decode in fresh processes, with huge pages and without:
// the figures above are of a process that has decoded it before.
// Targets: at most 20x the plain pass, shapes/s flat within 25 %, peak
// growth at most 3x the file plus the decoded geometry.

#include "benchsupport.h"
#include "oadatabase.h"
#include "oawritedatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

using oabench::checksum;

constexpr int kRounds = 5; // each figure is the median of this many rounds

struct Figures {
    double plainMBs;
    double loadMBs;
    double decodeMBs; // load, then shapes, instances and vias
    double shapesPerSecond;
    double instancesPerSecond; // instances and vias
    qsizetype shapes;
    qsizetype instances;
};

// The three passes over one image, each `repeat` times, and what the decode
// found in it.
struct Passes {
    QString what;
    QByteArray image;
    int repeat = 1;
    qsizetype shapes = 0;
    qsizetype instances = 0;

    QList<std::function<void()>> calls(quint64& sink)
    {
        auto plain = [this, &sink] {
            for (int r = 0; r < repeat; ++r)
                sink += checksum(image);
        };
        auto load = [this, &sink] {
            for (int r = 0; r < repeat; ++r) {
                oa::OaDatabase db;
                sink += db.loadData(image);
            }
        };
        auto decode = [this, &sink] {
            for (int r = 0; r < repeat; ++r) {
                oa::OaDatabase db;
                if (!db.loadData(image))
                    continue;
                shapes = db.shapes().size();
                instances = db.instances().size() + db.vias().size();
                sink += quint64(shapes + instances);
            }
        };
        return {plain, load, decode};
    }
    // The figures from the passes' times, in the order of calls().
    Figures figures(const double* t) const
    {
        const double mb = double(image.size()) * repeat / 1e6;
        return {mb / t[0], mb / t[1], mb / t[2], double(shapes) * repeat / t[2], double(instances) * repeat / t[2],
            shapes, instances};
    }
};

// Each image's figures, the images measured in turn within every round.
QList<Figures> measure(QList<Passes>& passes, quint64& sink)
{
    QList<std::function<void()>> calls;
    for (Passes& p : passes)
        calls += p.calls(sink);
    const QList<double> t = oabench::medianSeconds(kRounds, calls);
    QList<Figures> figures;
    for (qsizetype i = 0; i < passes.size(); ++i)
        figures.append(passes[i].figures(t.constData() + 3 * i));
    return figures;
}

void report(const QString& what, const Figures& f)
{
    std::printf("%-46s plain %8.1f MB/s  load %7.1f MB/s  load+decode %7.1f MB/s (%5.2fx plain)  %6lld shapes "
                "%6lld inst/vias  %9.0f shapes/s  %9.0f inst/vias/s\n",
        qPrintable(what), f.plainMBs, f.loadMBs, f.decodeMBs, f.plainMBs / f.decodeMBs, qlonglong(f.shapes),
        qlonglong(f.instances), f.shapesPerSecond, f.instancesPerSecond);
}

// A layout of `n` shapes, a fifth each of paths, polygons, lines, texts and
// boxes, written by the writer.
QByteArray writtenLayout(int n, const QTemporaryDir& dir)
{
    QList<oa::WriteShapeRecord> shapes;
    shapes.reserve(n);
    for (int i = 0; i < n; ++i) {
        oa::WriteShapeRecord s;
        s.layer = 1 + i % 7;
        s.purpose = 1;
        const qint32 x = (i % 1000) * 100;
        const qint32 y = (i / 1000) * 100;
        switch (i % 5) {
        case 0:
            s.kind = oa::WriteShapeKind::Path;
            s.width = 10;
            s.points = {{x, y}, {x + 50, y}, {x + 50, y + 40}};
            break;
        case 1:
            s.kind = oa::WriteShapeKind::Polygon;
            s.points = {{x, y}, {x + 60, y}, {x + 60, y + 30}, {x + 20, y + 50}};
            break;
        case 2:
            s.kind = oa::WriteShapeKind::Line;
            s.points = {{x, y}, {x + 30, y + 70}};
            break;
        case 3:
            s.kind = oa::WriteShapeKind::Text;
            s.text = QStringLiteral("n%1").arg(i);
            s.origin = {x, y};
            s.height = 10;
            s.bbox = {x, y, x + 30, y + 15};
            break;
        default:
            s.kind = oa::WriteShapeKind::Box;
            s.bbox = {x, y, x + 40, y + 20};
            break;
        }
        shapes.append(s);
    }
    const QString path = dir.filePath(QStringLiteral("layout-%1.oa").arg(n));
    oa::OaWriteDatabase writer;
    writer.clock = [] { return qint64(1600000000); };
    if (!writer.saveLayoutDesignWithShapes(path, QStringLiteral("bench"), shapes)) {
        std::printf("cannot write the %d-shape layout: %s\n", n, qPrintable(writer.error()));
        return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A layout of `n` placements of a few masters, every second one named,
// written by the writer.
QByteArray writtenInstances(int n, const QTemporaryDir& dir)
{
    const QList<oa::WriteInstRecord> insts = oabench::placements(n, 3, QStringLiteral("layout"));
    const QString path = dir.filePath(QStringLiteral("insts-%1.oa").arg(n));
    oa::OaWriteDatabase writer;
    writer.clock = [] { return qint64(1600000000); };
    if (!writer.saveLayoutDesignWithShapes(path, QStringLiteral("bench"), {}, insts)) {
        std::printf("cannot write the %d-instance layout: %s\n", n, qPrintable(writer.error()));
        return QByteArray();
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes the decoded geometry needs at the least: a box per shape, its
// points and its text.
qint64 geometryBytes(const oa::ShapeList& shapes)
{
    qint64 bytes = 0;
    for (const oa::ShapeView s : shapes)
        bytes += qint64(sizeof(oa::ObjBox)) + s.points().size() * qint64(sizeof(oa::ObjPoint)) + s.text().size() * 2;
    return bytes;
}

// A line of /proc/self/status in KB ("VmHWM", "VmRSS"), or -1.
qint64 statusKB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > qsizetype(std::strlen(key)) && line[qsizetype(std::strlen(key))] == ':')
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The child's side of the memory figure: decodes `path` and prints the
// resident size before, the peak after, the file's size and the geometry's.
int decodeForPeak(const QString& path)
{
    const qint64 before = statusKB("VmRSS");
    oa::OaDatabase db;
    if (!db.load(path)) {
        std::printf("cannot load %s\n", qPrintable(path));
        return 1;
    }
    const qint64 shapes = db.shapes().size();
    std::printf("%lld %lld %lld %lld %lld\n", qlonglong(before), qlonglong(statusKB("VmHWM")),
        qlonglong(QFile(path).size()), qlonglong(geometryBytes(db.shapes())), qlonglong(shapes));
    return 0;
}

// Turns huge pages off for this process; false where the system cannot.
bool turnOffHugePages()
{
#ifdef __linux__
    return prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
#else
    return false;
#endif
}

// The child's side of the first-decode figure: reads `path`, then prints the
// milliseconds of loading and decoding it as the passes above do, the first
// decode of this process, and the shapes, instances and vias it found.
int firstDecode(const QString& path, bool hugePages)
{
    if (!hugePages && !turnOffHugePages()) {
        std::printf("huge pages cannot be turned off\n");
        return 1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray image = file.readAll();
    const auto started = std::chrono::steady_clock::now();
    oa::OaDatabase db;
    if (!db.loadData(image)) {
        std::printf("cannot load %s\n", qPrintable(path));
        return 1;
    }
    const qsizetype found = db.shapes().size() + db.instances().size() + db.vias().size();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
    std::printf("%.2f %lld\n", took.count(), qlonglong(found));
    return 0;
}

// The first line this program prints when run again with `option` and
// `path`, the child's side of a figure; empty when it prints none.
QByteArray childLine(const char* self, const char* option, const QString& path)
{
    const QByteArray command = QByteArray("'") + self + "' " + option + " '" + path.toLocal8Bit() + "'";
    FILE* child = popen(command.constData(), "r");
    if (!child)
        return QByteArray();
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, child) != nullptr;
    pclose(child);
    return read ? QByteArray(line) : QByteArray();
}

// The first decode of `path` in fresh processes (this program run again), in
// turn with huge pages and without, beside the median of a process that has
// decoded it before: what the first read of a session costs.
void reportFirstDecodes(const char* self, const QString& path, double warmSeconds)
{
    QStringList times[2]; // with huge pages, without
    for (int round = 0; round < 3; ++round)
        for (int without = 0; without < 2; ++without) {
            const QByteArray line =
                childLine(self, without ? "--first-decode-small-pages" : "--first-decode", path);
            double ms = 0;
            long long found = 0;
            times[without] << (std::sscanf(line.constData(), "%lf %lld", &ms, &found) == 2 && found > 0
                                   ? QString::number(ms, 'f', 1)
                                   : QStringLiteral("no figure (%1)").arg(QString::fromLocal8Bit(line).trimmed()));
        }
    std::printf("first decode of the 10^6-shape layout in a fresh process: %s ms with huge pages, %s ms without;"
                " %.1f ms in a process that has decoded it before (the median above)\n",
        qPrintable(times[0].join(QLatin1String(", "))), qPrintable(times[1].join(QLatin1String(", "))),
        warmSeconds * 1e3);
}

// Peak resident size of decoding `path` in a fresh process (this program run
// again), against the file's size plus the decoded geometry's.
void reportPeak(const char* self, const QString& path)
{
    const QByteArray line = childLine(self, "--decode-for-peak", path);
    long long before = 0, peak = 0, file = 0, geometry = 0, shapes = 0;
    if (std::sscanf(line.constData(), "%lld %lld %lld %lld %lld", &before, &peak, &file, &geometry, &shapes) != 5) {
        std::printf("peak resident size: no figure (%s)\n", line.constData());
        return;
    }
    const double grown = double(peak - before) * 1024;
    std::printf("peak resident size decoding %lld shapes: %.1f MB over the %.1f MB before (%.1f MB in all);"
                " file %.1f MB + geometry %.1f MB = %.1f MB; grown/(file+geometry) %.2fx (target <= 3x)\n",
        shapes, grown / 1e6, before * 1024 / 1e6, peak * 1024 / 1e6, file / 1e6, geometry / 1e6,
        (file + geometry) / 1e6, grown / double(file + geometry));
}

// Shapes (or instances) per second over a series of growing layouts: the
// spread between the fastest and the slowest, and the worst ratio to the
// plain pass.
struct Series {
    double fastest = 0;
    double slowest = 1e300;
    double worstRatio = 0;

    void add(double perSecond, double ratio)
    {
        fastest = std::max(fastest, perSecond);
        slowest = std::min(slowest, perSecond);
        worstRatio = std::max(worstRatio, ratio);
    }
    void print(const char* what) const
    {
        if (fastest > 0)
            std::printf("%s: %.2fM to %.2fM a second, the slowest %.0f %% below the fastest (target <= 25 %%);"
                        " worst %.1fx plain (target <= 20x)\n",
                what, slowest / 1e6, fastest / 1e6, 100 * (1 - slowest / fastest), worstRatio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--decode-for-peak") == 0)
        return decodeForPeak(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--first-decode") == 0)
        return firstDecode(QString::fromLocal8Bit(argv[2]), true);
    if (argc == 3 && std::strcmp(argv[1], "--first-decode-small-pages") == 0)
        return firstDecode(QString::fromLocal8Bit(argv[2]), false);
    quint64 sink = 0;
    const QList<std::pair<QString, QByteArray>> files = oabench::corpusDatabases();
    if (files.isEmpty())
        std::printf("corpus not found at %s: corpus figures skipped\n", qPrintable(oabench::corpusDir()));
    int shown = 0;
    for (const auto& f : files) {
        if (!f.first.endsWith(QLatin1String("layout.oa")) || shown == 5)
            continue;
        ++shown;
        QList<Passes> one{{QStringLiteral("largest layout #%1 (%2 KB, x20)").arg(shown).arg(f.second.size() / 1000),
            f.second, 20}};
        report(one[0].what, measure(one, sink)[0]);
    }

    // Ten times the shapes each step, and three million: shapes/s should stay flat.
    const QTemporaryDir dir;
    const QList<int> sizes{1000, 10000, 100000, 1000000, 3000000};
    QList<Passes> layouts;
    QString millionPath;
    qsizetype million = -1; // the 10^6-shape layout's place among `layouts`
    for (int n : sizes) {
        const QByteArray image = writtenLayout(n, dir);
        if (image.isEmpty())
            continue;
        layouts.append({QStringLiteral("written layout, %1 shapes (%2 KB)").arg(n).arg(image.size() / 1000), image,
            std::max(1, 300000 / n)});
        if (n == 1000000) {
            millionPath = dir.filePath(QStringLiteral("layout-%1.oa").arg(n));
            million = layouts.size() - 1;
        }
    }
    Series written;
    const QList<Figures> layoutFigures = measure(layouts, sink);
    const double millionSeconds = million >= 0 && layoutFigures[million].shapesPerSecond > 0
                                      ? double(layoutFigures[million].shapes) / layoutFigures[million].shapesPerSecond
                                      : 0;
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        const Figures& f = layoutFigures[i];
        report(layouts[i].what, f);
        written.add(f.shapesPerSecond, f.plainMBs / f.decodeMBs);
    }
    layouts.clear();
    written.print("written layouts, shapes");
    QList<Passes> placements;
    for (int n : sizes) {
        const QByteArray image = writtenInstances(n, dir);
        if (!image.isEmpty())
            placements.append({QStringLiteral("written layout, %1 instances (%2 KB)").arg(n).arg(image.size() / 1000),
                image, std::max(1, 100000 / n)});
    }
    Series placed;
    const QList<Figures> placedFigures = measure(placements, sink);
    for (qsizetype i = 0; i < placements.size(); ++i) {
        const Figures& f = placedFigures[i];
        report(placements[i].what, f);
        placed.add(f.instancesPerSecond, f.plainMBs / f.decodeMBs);
    }
    placed.print("written layouts, instances");
    if (!millionPath.isEmpty()) {
        reportPeak(argv[0], millionPath);
        reportFirstDecodes(argv[0], millionPath, millionSeconds);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
