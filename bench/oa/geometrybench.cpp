// Decode speed of shapes, instances and vias against a plain pass over the
// same bytes (a checksum), measured in the same run: the largest corpus
// layouts, and layouts written with growing numbers of shapes and instances
// to show that the cost per shape stays flat. Each figure is the median of
// five rounds that measure the passes in turn.

#include "benchsupport.h"
#include "layoutfixture.h"
#include "oadatabase.h"
#include "oawritedatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

using oabench::checksum;

constexpr int kRounds = 5; // each figure is the median of this many rounds

struct Figures {
    double plainMBs;
    double loadMBs;
    double decodeMBs; // load, then shapes, instances and vias
    double shapesPerSecond;
    qsizetype shapes;
    qsizetype instances;
};

Figures measure(const QByteArray& image, int repeat, quint64& sink)
{
    qsizetype shapes = 0;
    qsizetype instances = 0;
    auto plain = [&] {
        for (int r = 0; r < repeat; ++r)
            sink += checksum(image);
    };
    auto load = [&] {
        for (int r = 0; r < repeat; ++r) {
            oa::OaDatabase db;
            sink += db.loadData(image);
        }
    };
    auto decode = [&] {
        for (int r = 0; r < repeat; ++r) {
            oa::OaDatabase db;
            if (!db.loadData(image))
                continue;
            shapes = db.shapes().size();
            instances = db.instances().size() + db.vias().size();
            sink += quint64(shapes + instances);
        }
    };
    const QList<double> t = oabench::medianSeconds(kRounds, {plain, load, decode});
    const double mb = double(image.size()) * repeat / 1e6;
    return {mb / t[0], mb / t[1], mb / t[2], double(shapes) * repeat / t[2], shapes, instances};
}

void report(const QString& what, const Figures& f)
{
    std::printf("%-46s plain %8.1f MB/s  load %7.1f MB/s  load+decode %7.1f MB/s (%5.2fx plain)  %6lld shapes "
                "%6lld inst/vias  %9.0f shapes/s\n",
        qPrintable(what), f.plainMBs, f.loadMBs, f.decodeMBs, f.plainMBs / f.decodeMBs, qlonglong(f.shapes),
        qlonglong(f.instances), f.shapesPerSecond);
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

// A design of `n` instances over a few masters.
QByteArray builtInstances(int n)
{
    oatest::DesignFixture f;
    f.headers = {{"lib", "inv", "layout"}, {"lib", "nand2", "layout"}, {"basic", "ipin", "symbol"}};
    f.insts.reserve(n);
    for (int i = 0; i < n; ++i)
        f.insts.append({quint16(0x0001 | ((i % 8) << 4)), 0x0020, {i * 10, -i}, quint32(1 + i % 3)});
    return f.build();
}

} // namespace

int main()
{
    quint64 sink = 0;
    const QList<std::pair<QString, QByteArray>> files = oabench::corpusDatabases();
    if (files.isEmpty())
        std::printf("corpus not found at %s: corpus figures skipped\n", qPrintable(oabench::corpusDir()));
    int shown = 0;
    for (const auto& f : files) {
        if (!f.first.endsWith(QLatin1String("layout.oa")) || shown == 5)
            continue;
        ++shown;
        report(QStringLiteral("largest layout #%1 (%2 KB, x20)").arg(shown).arg(f.second.size() / 1000),
            measure(f.second, 20, sink));
    }

    // Ten times the shapes each step: shapes/s should stay flat. (Written
    // layouts under 64 KiB are left out: the writer gives their string table
    // more capacity than the file has, which the reader refuses.)
    const QTemporaryDir dir;
    for (int n : {3000, 30000, 300000}) {
        const QByteArray image = writtenLayout(n, dir);
        if (!image.isEmpty())
            report(QStringLiteral("written layout, %1 shapes (%2 KB)").arg(n).arg(image.size() / 1000),
                measure(image, std::max(1, 300000 / n), sink));
    }
    for (int n : {1000, 10000, 100000}) {
        const QByteArray image = builtInstances(n);
        report(QStringLiteral("built design, %1 instances (%2 KB)").arg(n).arg(image.size() / 1000),
            measure(image, std::max(1, 100000 / n), sink));
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
