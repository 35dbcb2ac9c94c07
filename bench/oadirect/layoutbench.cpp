// openLayout of the native plug-in, loaded and driven as Korvane is by kvhost
// (the plug-in loader, the signal recorder with its transcript off, existCell
// answered from the cells received), beside the codec's own load and decode
// of the files the read takes in, measured in the same run: the design file
// of every cell sent. The technology of the libraries they come from (the
// files counted after the "+") is not in it: the plug-in keeps it from read
// to read, so that only the first read, which the timing leaves out, takes
// it in. Beside each read, the same read again while Korvane holds the cells
// of the last one, as in an editing session: its masters are only asked for.
// The largest layouts of the corpus, then built layouts of 10^3 to 10^6
// shapes with a placement per hundred shapes, and 3x10^6. Target: openLayout
// within 1.2x of the load and decode, shapes/s flat as layouts grow. Last, 10^6
// boxes read by openLayout beside KLayout reading the same boxes from a GDS
// file (`klayout -b -r`, its read timed inside its script so that its start-up
// does not count): the target is at least KLayout's shapes per second.
// Beside the 10^6 built shapes and the boxes, their signals sent alone,
// without a read: the share of openLayout that one signal a shape takes.

#include "benchsupport.h"
#include "oaPlugInCore.h"
#include "oadatabase.h"
#include "oawritedatabase.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPolygon>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The tables the plug-in decodes for a layout read.
constexpr oa::TableKinds kLayoutKinds = oa::TableKind::LppHeader | oa::TableKind::LayerHeader | oa::TableKind::Prop
                                        | oa::TableKind::Module | oa::TableKind::Block | oa::TableKind::Term
                                        | oa::TableKind::Inst | oa::TableKind::Shape | oa::TableKind::Boundary;

// The file of a view directory that holds the view: the one master.tag names,
// else its first database file.
QString primaryFile(const QString& viewDir)
{
    QFile tag(viewDir + QStringLiteral("/master.tag"));
    if (tag.open(QIODevice::ReadOnly))
        for (const QByteArray& line : tag.readAll().split('\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith("--")
                && QFileInfo(viewDir + QLatin1Char('/') + QString::fromUtf8(line.trimmed())).isFile())
                return viewDir + QLatin1Char('/') + QString::fromUtf8(line.trimmed());
    const QStringList files = QDir(viewDir).entryList({QStringLiteral("*.oa")}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : viewDir + QLatin1Char('/') + files.first();
}

// Korvane as kvhost plays it: it keeps no transcript, holds the cells it
// received and notes where each came from.
class Korvane {
public:
    Korvane(QObject* root, oaPlugInCore* core)
        : m_core(core)
    {
        m_recorder.setRecording(false);
        m_recorder.onSignal(QStringLiteral("addCell"), [this](const QVariantList& a) {
            m_held.insert(a.value(0).toString());
            m_sent.append(QStringList(3));
        });
        m_recorder.onSignal(QStringLiteral("existCell"),
                            [this](const QVariantList& a) { m_core->setBool(m_held.contains(a.value(0).toString())); });
        m_recorder.onSignal(QStringLiteral("addCellNumData"), [this](const QVariantList& a) {
            const int field = a.value(0).toInt();
            if (!m_sent.isEmpty() && (field == 1 || field == 3 || field == 4))
                m_sent.last()[field == 1 ? 0 : field - 2] = a.value(1).toString();
        });
        m_recorder.attach(root);
    }

    // Opens a layout as a Korvane that holds no cell yet.
    void open(const QString& lib, const QString& cell, const QString& view)
    {
        forget();
        m_core->openLayout(lib, cell, view, QString());
    }
    // Opens it again as a Korvane that still holds the cells it received.
    void reopen(const QString& lib, const QString& cell, const QString& view)
    {
        m_core->openLayout(lib, cell, view, QString());
    }
    // Lets go of the cells received and what was noted of them.
    void forget()
    {
        m_held.clear();
        m_sent.clear();
        m_recorder.clear();
    }

    int shapes() const
    {
        int n = 0;
        for (const char* name : {"addBox", "addPath", "addPolygon", "addText"})
            n += m_recorder.count(QString::fromLatin1(name));
        return n;
    }
    int placements() const
    {
        return m_recorder.count(QStringLiteral("addCellRef")) + m_recorder.count(QStringLiteral("addCellRefArray"));
    }
    int reports() const { return m_recorder.count(QStringLiteral("reportError")); }

    // The design files of the cells the last read sent (a standard via's cell
    // has no library and no file), and the tech.db files of their libraries.
    std::pair<QStringList, QStringList> sentFiles() const
    {
        QStringList designs, techs;
        for (const QStringList& v : m_sent) {
            if (v[0].isEmpty())
                continue;
            const QString libDir = m_core->getLibPath(v[0]);
            const QString design = primaryFile(QStringLiteral("%1/%2/%3").arg(libDir, v[1], v[2]));
            if (!design.isEmpty() && !designs.contains(design))
                designs << design;
            const QString tech = libDir + QStringLiteral("/tech.db");
            if (QFileInfo(tech).isFile() && !techs.contains(tech))
                techs << tech;
        }
        return {designs, techs};
    }

private:
    oaPlugInCore* m_core;
    kvhost::SignalRecorder m_recorder;
    QSet<QString> m_held;
    QList<QStringList> m_sent; // lib, cell, view of each cell sent, in the order sent
};

struct Totals {
    double reader = 0, plugin = 0, held = 0;
    qint64 shapes = 0;

    Totals& operator+=(const Totals& other)
    {
        reader += other.reader;
        plugin += other.plugin;
        held += other.held;
        shapes += other.shapes;
        return *this;
    }
};

// Measures one view: the plug-in's read against the codec's load and decode
// of the files the read takes in. Nothing for a view without design files.
Totals measure(Korvane& korvane, const QString& lib, const QString& cell, const QString& view, quint64& sink)
{
    korvane.open(lib, cell, view);
    const auto [designs, techs] = korvane.sentFiles();
    if (designs.isEmpty())
        return {}; // a pcell Korvane evaluates itself
    const int shapes = korvane.shapes(), placements = korvane.placements(), reports = korvane.reports();
    // Enough rounds that the medians of two runs agree within a few per cent
    // on a machine whose speed swings within a run.
    const int rounds = shapes > 200000 ? 21 : 25;
    const auto readFiles = [&] {
        for (const QString& file : designs) {
            oa::OaDatabase db;
            if (db.load(file)) {
                db.decode(kLayoutKinds);
                sink += quint64(db.shapes().size());
            }
        }
    };
    // Both sides in turn in every round, each taking its median, so that a
    // slow moment of the machine weighs on neither side alone. Korvane lets
    // go of a read's cells after the read, untimed, so that both sides start
    // from the same heap. Let go at the start of the next read, the last of
    // them held the heap's top through the decode between, which found its
    // pages ready, while the read, once the heap was given back, wrote to
    // fresh ones: thousands a read for an extracted view.
    const QList<double> t =
        oabench::medianSeconds(rounds, {readFiles, [&] { korvane.open(lib, cell, view); }}, [&] { korvane.forget(); });
    const double reader = t[0], plugin = t[1];
    korvane.open(lib, cell, view);
    const double held = oabench::medianSeconds(rounds, {[&] { korvane.reopen(lib, cell, view); }})[0];
    std::printf("%-52s %2lld+%lld files %8d shapes %6d refs %6d reports | load+decode %9.2f ms | openLayout %9.2f ms"
                " %5.2fx | %6.2fM shapes/s | masters held %9.2f ms\n",
                qPrintable(QStringLiteral("%1/%2/%3").arg(lib, cell, view)), qlonglong(designs.size()),
                qlonglong(techs.size()), shapes, placements, reports, reader * 1e3, plugin * 1e3, plugin / reader,
                shapes / plugin / 1e6, held * 1e3);
    return {reader, plugin, held, shapes};
}

void summary(const char* what, const Totals& t)
{
    if (t.reader > 0)
        std::printf("%-52s load+decode %9.2f ms | openLayout %9.2f ms %5.2fx | %6.2fM shapes/s | masters held %9.2f ms\n\n",
                    what, t.reader * 1e3, t.plugin * 1e3, t.plugin / t.reader, t.shapes / t.plugin / 1e6, t.held * 1e3);
}

// The libraries of the corpus (directories with a library marker), by name.
QList<std::pair<QString, QString>> corpusLibraries()
{
    QList<std::pair<QString, QString>> libs;
    QDirIterator it(oabench::corpusDir(), {QStringLiteral(".oalib")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = QFileInfo(it.next()).absolutePath();
        libs.append({QFileInfo(dir).fileName(), dir});
    }
    std::sort(libs.begin(), libs.end());
    return libs;
}

// Every layout view of the corpus libraries as lib, cell, view, largest file first.
QList<QStringList> largestCorpusLayouts(oaPlugInCore* core, const QList<std::pair<QString, QString>>& libs, int count)
{
    QList<std::pair<qint64, QStringList>> views;
    for (const auto& [lib, dir] : libs)
        for (const QString& cell : core->getCellNames(lib))
            for (const QString& view : core->getViewNames(lib, cell))
                if (core->getViewType(lib, cell, view) == QLatin1String("maskLayout"))
                    views.append({QFileInfo(primaryFile(QStringLiteral("%1/%2/%3").arg(dir, cell, view))).size(),
                                  QStringList{lib, cell, view}});
    std::stable_sort(views.begin(), views.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QStringList> largest;
    for (qsizetype i = 0; i < views.size() && i < count; ++i)
        largest << views[i].second;
    return largest;
}

// n shapes: boxes, paths, polygons and texts in turn on twelve layers.
QList<oa::WriteShapeRecord> builtShapes(int n)
{
    QList<oa::WriteShapeRecord> shapes;
    shapes.reserve(n);
    for (int i = 0; i < n; ++i) {
        oa::WriteShapeRecord s;
        s.layer = 1 + i % 12;
        const qint32 x = (i % 1000) * 200, y = (i / 1000) * 200;
        switch (i % 4) {
        case 0: s.bbox = {x, y, x + 100, y + 50}; break;
        case 1:
            s.kind = oa::WriteShapeKind::Path;
            s.points = {{x, y}, {x + 100, y}, {x + 100, y + 80}};
            s.width = 20;
            break;
        case 2:
            s.kind = oa::WriteShapeKind::Polygon;
            s.points = {{x, y}, {x + 90, y}, {x + 90, y + 40}, {x + 30, y + 70}};
            break;
        default:
            s.kind = oa::WriteShapeKind::Text;
            s.text = QStringLiteral("n%1").arg(i);
            s.origin = {x, y};
            s.height = 20;
            s.bbox = {x, y, x + 60, y + 20};
            break;
        }
        shapes.append(s);
    }
    return shapes;
}

// A layout of builtShapes(n) with n / 100 placements of `leaf`, every tenth
// one an array.
bool writeBuiltLayout(const QString& libDir, const QString& cell, int n)
{
    const QList<oa::WriteShapeRecord> shapes = builtShapes(n);
    QList<oa::WriteInstRecord> instances;
    for (int i = 0; i < n / 100; ++i) {
        oa::WriteInstRecord r;
        r.name = QStringLiteral("I%1").arg(i);
        r.library = QStringLiteral("benchlib");
        r.cell = QStringLiteral("leaf");
        r.view = QStringLiteral("layout");
        r.origin = {(i % 100) * 2000, (i / 100) * 2000};
        r.orientation = quint8(i % 8);
        if (i % 10 == 0) {
            r.kind = oa::WriteInstKind::Array;
            r.dx = 300;
            r.dy = 300;
            r.rows = 2;
            r.columns = 3;
        }
        instances.append(r);
    }
    oa::OaWriteDatabase writer;
    const QString path = QStringLiteral("%1/%2/layout/layout.oa").arg(libDir, cell);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !writer.saveLayoutDesignWithShapes(path, cell, shapes, instances)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.error()));
        return false;
    }
    return true;
}

// A layout of `n` boxes of 100 x 50 on one layer, in rows of a thousand.
QList<oa::WriteShapeRecord> boxRows(int n)
{
    QList<oa::WriteShapeRecord> shapes;
    shapes.reserve(n);
    for (int i = 0; i < n; ++i) {
        oa::WriteShapeRecord s;
        s.layer = 1;
        const qint32 x = (i % 1000) * 200, y = (i / 1000) * 200;
        s.bbox = {x, y, x + 100, y + 50};
        shapes.append(s);
    }
    return shapes;
}

// The signals openLayout sends for shapes, a signal a shape, sent on their
// own: the part of a read that is Korvane's interface, whatever the decode
// costs. Their arguments are made first; send() only sends.
class ShapeSignals : public QObject {
    Q_OBJECT
public:
    explicit ShapeSignals(const QList<oa::WriteShapeRecord>& shapes)
        : m_shapes(shapes), m_outlines(size_t(shapes.size()))
    {
        for (qsizetype i = 0; i < shapes.size(); ++i)
            for (const oa::ObjPoint& p : shapes[i].points)
                m_outlines[size_t(i)] << QPoint(p.x, p.y);
    }

    void send()
    {
        for (qsizetype i = 0; i < m_shapes.size(); ++i) {
            const oa::WriteShapeRecord& s = m_shapes[i];
            const int layer = int(s.layer), datatype = int(s.purpose);
            switch (s.kind) {
            case oa::WriteShapeKind::Path:
            case oa::WriteShapeKind::Line:
                emit addPath(m_outlines[size_t(i)], layer, datatype, int(s.width), 0, 0, 0);
                break;
            case oa::WriteShapeKind::Polygon:
                emit addPolygon(m_outlines[size_t(i)], layer, datatype);
                break;
            case oa::WriteShapeKind::Text:
                emit addText(s.text, QPoint(s.origin.x, s.origin.y), int(s.height), layer, datatype, -1, m_trans);
                break;
            default: // boxes, the one other kind these layouts hold
                emit addBox(s.bbox.x1, s.bbox.y1, s.bbox.x2 - s.bbox.x1, s.bbox.y2 - s.bbox.y1, layer, datatype);
                break;
            }
        }
    }

signals:
    void addBox(int left, int bottom, int width, int height, int layer, int datatype);
    void addPath(QPolygon pa, int layer, int datatype, int width, int caps, int bExt, int eExt);
    void addPolygon(QPolygon pa, int layer, int datatype);
    void addText(QString, QPoint, int width, int layer, int datatype, int, QString trans);

private:
    const QList<oa::WriteShapeRecord>& m_shapes;
    std::vector<QPolygon> m_outlines; // of the paths and polygons, by shape
    const QString m_trans = QStringLiteral("R0");
};

// The signals of `shapes` sent alone to a recorder set as Korvane's, beside
// the view's load and decode and openLayout.
void signalsAlone(const char* what, const QList<oa::WriteShapeRecord>& shapes, const Totals& view, quint64& sink)
{
    ShapeSignals shapeSignals(shapes);
    kvhost::SignalRecorder counter;
    counter.setRecording(false);
    counter.attach(&shapeSignals);
    const double alone = oabench::medianSeconds(21, {[&] {
        counter.clear();
        shapeSignals.send();
    }})[0];
    sink += quint64(counter.total());
    if (view.reader > 0)
        std::printf("%s: the signals of its shapes alone, to a recorder set as Korvane's, %.2f ms (%.2fx the load and"
                    " decode); openLayout %.2f ms (%.2fx)\n",
            what, alone * 1e3, alone / view.reader, view.plugin * 1e3, view.plugin / view.reader);
}

// The stream form of `shapes` (boxes only): one cell, each box a boundary of
// five points on its layer, datatype 0.
class GdsWriter {
public:
    QByteArray boxes(const QString& cell, const QList<oa::WriteShapeRecord>& shapes)
    {
        m_out.clear();
        m_out.reserve(qsizetype(shapes.size()) * 68 + 256);
        record(0x0002, {600}); // HEADER, version
        record(0x0102, QList<qint16>(12, 1)); // BGNLIB, dates
        text(0x0206, QStringLiteral("bench"));
        header(0x0305, 16); // UNITS: a database unit of 1 nm, in um and in m
        m_out += real8(1e-3) + real8(1e-9);
        record(0x0502, QList<qint16>(12, 1)); // BGNSTR
        text(0x0606, cell);
        for (const oa::WriteShapeRecord& s : shapes) {
            record(0x0800, {}); // BOUNDARY
            record(0x0D02, {qint16(s.layer)});
            record(0x0E02, {qint16(s.purpose)});
            const qint32 xy[10] = {s.bbox.x1, s.bbox.y1, s.bbox.x1, s.bbox.y2, s.bbox.x2, s.bbox.y2, s.bbox.x2,
                s.bbox.y1, s.bbox.x1, s.bbox.y1};
            header(0x1003, 40);
            for (qint32 v : xy)
                word(quint32(v));
            record(0x1100, {}); // ENDEL
        }
        record(0x0700, {}); // ENDSTR
        record(0x0400, {}); // ENDLIB
        return m_out;
    }

private:
    void bigEndian(quint32 v, int bytes)
    {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            m_out += char(v >> shift);
    }
    void header(quint16 type, int bytes)
    {
        bigEndian(quint32(bytes + 4), 2);
        bigEndian(type, 2);
    }
    void word(quint32 v) { bigEndian(v, 4); }
    void record(quint16 type, const QList<qint16>& values)
    {
        header(type, int(values.size()) * 2);
        for (qint16 v : values)
            bigEndian(quint16(v), 2);
    }
    void text(quint16 type, const QString& value)
    {
        QByteArray bytes = value.toLatin1();
        if (bytes.size() % 2)
            bytes += '\0';
        header(type, int(bytes.size()));
        m_out += bytes;
    }
    // The stream's 8-byte real: sign, excess-64 exponent of 16, 56-bit mantissa.
    static QByteArray real8(double v)
    {
        int exponent = 64;
        while (v >= 1) {
            v /= 16;
            ++exponent;
        }
        while (v > 0 && v < 1.0 / 16) {
            v *= 16;
            --exponent;
        }
        const quint64 mantissa = quint64(std::llround(std::ldexp(v, 56)));
        QByteArray out(1, char(exponent));
        for (int shift = 48; shift >= 0; shift -= 8)
            out += char(mantissa >> shift);
        return out;
    }

    QByteArray m_out;
};

// KLayout reads `gds` in batch mode; its script times the read alone and
// prints the seconds and the shapes it holds. False when KLayout is missing
// or fails.
bool klayoutRead(const QString& gds, const QString& scriptDir, double& seconds, qint64& shapes)
{
    const QString script = scriptDir + QStringLiteral("/read.rb");
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly)
        || file.write("start = Time.now\n"
                      "layout = RBA::Layout.new\n"
                      "layout.read($input)\n"
                      "elapsed = Time.now - start\n"
                      "shapes = 0\n"
                      "layout.each_cell { |c| layout.layer_indexes.each { |l| shapes += c.shapes(l).size } }\n"
                      "puts \"#{elapsed} #{shapes}\"\n")
            < 0)
        return false;
    file.close();
    QProcess klayout;
    klayout.start(QStringLiteral("klayout"),
        {QStringLiteral("-b"), QStringLiteral("-r"), script, QStringLiteral("-rd"), QStringLiteral("input=") + gds});
    if (!klayout.waitForFinished(600000) || klayout.exitStatus() != QProcess::NormalExit || klayout.exitCode() != 0)
        return false;
    const QList<QByteArray> words = klayout.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    bool ok = words.size() == 2;
    seconds = ok ? words[0].toDouble(&ok) : 0;
    shapes = ok ? words[1].toLongLong(&ok) : 0;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The plug-in reads lib.defs from the working directory: the corpus
    // libraries and the built one are defined there.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    const QList<std::pair<QString, QString>> libs = corpusLibraries();
    const QString benchLib = work.filePath(QStringLiteral("benchlib"));
    QString defs;
    for (const auto& [lib, dir] : libs)
        defs += QStringLiteral("DEFINE %1 %2\n").arg(lib, dir);
    QFile defsFile(work.filePath(QStringLiteral("lib.defs")));
    if (!defsFile.open(QIODevice::WriteOnly) || defsFile.write(defs.toUtf8()) < 0)
        return 1;
    defsFile.close();

    kvhost::PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("oadirect"), &error)) {
        std::fprintf(stderr, "cannot load oadirect: %s\n", qPrintable(error));
        return 1;
    }
    oaPlugInCore* core = handle.as<oaPlugInCore>();
    Korvane korvane(handle.root(), core);
    quint64 sink = 0;

    if (libs.isEmpty()) {
        std::printf("corpus not found at %s: corpus figures skipped\n", qPrintable(oabench::corpusDir()));
    } else {
        Totals corpus;
        for (const QStringList& v : largestCorpusLayouts(core, libs, 12))
            corpus += measure(korvane, v[0], v[1], v[2], sink);
        summary("the largest corpus layouts", corpus);
    }

    if (!core->checkLib(QStringLiteral("benchlib"), benchLib, true)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(benchLib));
        return 1;
    }
    if (!writeBuiltLayout(benchLib, QStringLiteral("leaf"), 16))
        return 1;
    Totals built;
    for (int n : {1000, 10000, 100000, 1000000, 3000000}) {
        const QString cell = QStringLiteral("top%1").arg(n);
        if (!writeBuiltLayout(benchLib, cell, n))
            return 1;
        const Totals view = measure(korvane, QStringLiteral("benchlib"), cell, QStringLiteral("layout"), sink);
        built += view;
        if (n == 1000000)
            signalsAlone("10^6 built shapes", builtShapes(n), view, sink);
    }
    summary("built layouts", built);

    // The same 10^6 boxes through openLayout and through KLayout from GDS.
    const QList<oa::WriteShapeRecord> boxes = boxRows(1000000);
    oa::OaWriteDatabase writer;
    const QString boxesPath = benchLib + QStringLiteral("/boxes/layout/layout.oa");
    if (!QDir().mkpath(QFileInfo(boxesPath).absolutePath())
        || !writer.saveLayoutDesignWithShapes(boxesPath, QStringLiteral("boxes"), boxes)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(boxesPath), qPrintable(writer.error()));
        return 1;
    }
    const Totals ours = measure(korvane, QStringLiteral("benchlib"), QStringLiteral("boxes"), QStringLiteral("layout"), sink);
    signalsAlone("10^6 boxes", boxes, ours, sink);
    const QString gds = work.filePath(QStringLiteral("boxes.gds"));
    QFile gdsFile(gds);
    if (!gdsFile.open(QIODevice::WriteOnly) || gdsFile.write(GdsWriter().boxes(QStringLiteral("boxes"), boxes)) < 0)
        return 1;
    gdsFile.close();
    double best = 1e300;
    qint64 theirShapes = 0;
    for (int r = 0; r < 3; ++r) {
        double s = 0;
        if (!klayoutRead(gds, work.path(), s, theirShapes)) {
            std::printf("KLayout comparison skipped: klayout -b did not run (tools/kv bench installs it)\n");
            best = 0;
            break;
        }
        best = std::min(best, s);
    }
    if (best > 0 && ours.plugin > 0)
        std::printf("10^6 boxes: openLayout %.2fM shapes/s from %.1f MB | KLayout %.2fM shapes/s (%lld shapes) from"
                    " %.1f MB of GDS | ours/KLayout %.2f (target >= 1)\n",
            ours.shapes / ours.plugin / 1e6, QFileInfo(boxesPath).size() / 1e6, theirShapes / best / 1e6,
            qlonglong(theirShapes), gdsFile.size() / 1e6, (ours.shapes / ours.plugin) / (theirShapes / best));
    std::printf("(checksum %llu)\n", static_cast<unsigned long long>(sink));
    return 0;
}

#include "layoutbench.moc"
