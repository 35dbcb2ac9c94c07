// Write speed of the OpenAccess writer against a plain memory copy of the same
// number of bytes, measured in the same run: layouts of 10^3 to 10^6 and 3x10^6
// shapes (boxes on one layer-purpose, boxes on three, and a mix of paths,
// polygons and texts on nine): the image built in memory, the whole save (image,
// temporary file, data sync, rename) and the reading back by the reader.
// Targets for 10^6 shapes: the image within 10x of the copy for one pair and
// 15x for three pairs and for paths/polygons/texts; the save within 20x;
// shapes/s flat as layouts grow.
// Then schematics of 10^3 to 10^5 instances, and of as many nets (with a
// terminal, a pin and an instance terminal each) and properties: records/s
// flat as they grow (linear growth), beside the copy.

#include "benchsupport.h"
#include "oadatabase.h"
#include "oawritedatabase.h"
#include "oawritedesign.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 kSaveTime = 1762420002;
using oa::WriteShapeRecord;
namespace Kind = oa::WriteShapeKind;

// Rounds of each measurement: the passes of a figure run in turn in every
// round and each takes its median, so that a figure and the copy it is
// compared with are measured under the same load of a shared machine.
int roundsFor(qsizetype records)
{
    return records >= 1000000 ? 5 : records >= 100000 ? 7 : 9;
}

QList<WriteShapeRecord> boxes(int n, int pairs)
{
    QList<WriteShapeRecord> shapes;
    shapes.reserve(n);
    for (int i = 0; i < n; ++i) {
        WriteShapeRecord s;
        s.layer = 1 + i % pairs;
        const qint32 x = (i % 1000) * 200, y = (i / 1000) * 200;
        s.bbox = {x, y, x + 100, y + 50};
        shapes.append(s);
    }
    return shapes;
}

QList<WriteShapeRecord> mixed(int n)
{
    QList<WriteShapeRecord> shapes;
    shapes.reserve(n);
    for (int i = 0; i < n; ++i) {
        WriteShapeRecord s;
        s.layer = 1 + i % 9;
        s.purpose = i % 3;
        const qint32 x = (i % 1000) * 200, y = (i / 1000) * 200;
        switch (i % 3) {
        case 0:
            s.kind = Kind::Path;
            s.points = {{x, y}, {x + 100, y}, {x + 100, y + 80}};
            s.width = 20;
            s.pathStyle = quint8(i % 3);
            break;
        case 1:
            s.kind = Kind::Polygon;
            s.points = {{x, y}, {x + 90, y}, {x + 90, y + 40}, {x + 30, y + 70}};
            break;
        default:
            s.kind = Kind::Text;
            s.text = QStringLiteral("net%1").arg(i);
            s.origin = {x, y};
            s.height = 20;
            s.bbox = {x, y, x + 80, y + 20};
            break;
        }
        shapes.append(s);
    }
    return shapes;
}

void run(const char* what, const QList<WriteShapeRecord>& shapes, const QString& path, quint64& sink)
{
    auto buildImage = [&] { return oa::buildShapesDesignImage("bench", shapes, kSaveTime, false); };
    QByteArray image = buildImage();
    QByteArray copy(image.size(), '\0');
    oa::OaWriteDatabase writer;
    writer.clock = [] { return kSaveTime; };
    qsizetype readBack = 0;
    const QList<double> t = oabench::medianSeconds(roundsFor(shapes.size()),
        {[&] { image = buildImage(); },
            [&] {
                if (!writer.saveLayoutDesignWithShapes(path, "bench", shapes))
                    std::fprintf(stderr, "write failed: %s\n", qPrintable(writer.error()));
            },
            [&] {
                std::memcpy(copy.data(), image.constData(), size_t(image.size()));
                sink += quint8(copy[copy.size() / 2]);
            },
            [&] {
                oa::OaDatabase db;
                if (db.loadData(image))
                    readBack = db.shapes().size();
            }});
    const double build = t[0], save = t[1], plain = t[2], read = t[3];
    sink += quint64(readBack);

    const double mb = double(image.size()) / 1e6;
    const double n = double(shapes.size());
    std::printf("%-28s %5.1f MB | copy %6.0f MB/s | image %5.0f MB/s %5.2fM shapes/s %5.1fx copy"
                " | save %5.0f MB/s %5.2fM shapes/s %5.1fx copy | read %6.0f MB/s %6.2fM shapes/s (%lld)\n",
        what, mb, mb / plain, mb / build, n / build / 1e6, build / plain, mb / save, n / save / 1e6, save / plain,
        mb / read, n / read / 1e6, qlonglong(readBack));
}

// n instances of 100 masters, every second named; n nets, each with a
// terminal, a pin and an instance terminal; n properties of the four types on
// the design, the instances and the nets' wires.
struct Schematic {
    QList<WriteShapeRecord> shapes;
    QList<oa::WriteInstRecord> insts;
    oa::WriteConnectivity c;
};

Schematic schematic(int n, bool instances, bool connectivity)
{
    Schematic s;
    if (instances)
        s.insts = oabench::placements(n, 100, QStringLiteral("symbol"));
    for (int i = 0; connectivity && i < n; ++i) {
        s.c.nets.append({QStringLiteral("n%1").arg(i)});
        s.c.terms.append({QStringLiteral("t%1").arg(i), 3, quint8(i % 3), i});
        s.c.pins.append({QStringLiteral("p%1").arg(i), i});
        if (instances)
            s.c.instTerms.append({i, i, -1});
        oa::WritePropRecord p;
        p.name = QStringLiteral("prop%1").arg(i % 50);
        p.valueType = quint8((i % 4) * 2 == 2 ? 4 : (i % 4) * 2);
        p.intValue = i;
        p.doubleValue = i * 0.5;
        p.boolValue = quint8(i % 2);
        p.stringValue = QStringLiteral("v%1").arg(i);
        s.c.props.append(p);
    }
    return s;
}

void runSchematic(const char* what, const Schematic& s, quint64& sink)
{
    auto buildImage = [&] { return oa::buildGeneralDesignImage("bench", s.shapes, s.insts, s.c, kSaveTime, false); };
    QByteArray image = buildImage();
    QByteArray copy(image.size(), '\0');
    const QList<double> t = oabench::medianSeconds(roundsFor(s.insts.size() + s.c.nets.size()),
        {[&] { image = buildImage(); },
            [&] {
                std::memcpy(copy.data(), image.constData(), size_t(image.size()));
                sink += quint8(copy[copy.size() / 2]);
            }});
    const double build = t[0], plain = t[1];
    const double mb = double(image.size()) / 1e6;
    const double records = double(s.insts.size() + s.c.nets.size() + s.c.terms.size() + s.c.pins.size()
        + s.c.instTerms.size() + s.c.props.size());
    std::printf("%-36s %5.1f MB | copy %6.0f MB/s | image %5.0f MB/s %5.2fM records/s %5.1fx copy\n", what, mb,
        mb / plain, mb / build, records / build / 1e6, build / plain);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.oa"));
    quint64 sink = 0;
    for (int n : {1000, 10000, 100000, 1000000, 3000000}) {
        const QString count = QString::number(n);
        run(qPrintable(count + " boxes, 1 pair"), boxes(n, 1), path, sink);
        run(qPrintable(count + " boxes, 3 pairs"), boxes(n, 3), path, sink);
        run(qPrintable(count + " paths/polygons/texts"), mixed(n), path, sink);
    }
    for (int n : {1000, 10000, 100000}) {
        const QString count = QString::number(n);
        runSchematic(qPrintable(count + " instances"), schematic(n, true, false), sink);
        runSchematic(qPrintable(count + " nets and properties"), schematic(n, false, true), sink);
        runSchematic(qPrintable(count + " instances, nets, properties"), schematic(n, true, true), sink);
    }
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}
