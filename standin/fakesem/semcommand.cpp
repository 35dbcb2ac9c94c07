// kvhost sem: the microscope plug-in against a microscope, by default the fake
// one of this folder. "demo" plays Korvane through one scan and writes what
// Korvane would show; "serve" runs the fake microscope on its own.
#include "backgroundPlugIn.h"
#include "command.h"
#include "fakesemserver.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace kvhost {

namespace {

int runSem(const QStringList& args);

const Command semCommand{"sem", "sem demo [--port P] [--server HOST] OUTDIR | sem serve [--port P]",
                         "microscope plug-in: one scan against the fake microscope, image and panel as PNG",
                         &runSem};
const CommandRegistration registration(semCommand);

// What Korvane shows: a view of 800 × 600 pixels around the layout origin,
// 0.0016 pixels per database unit (half a millimetre across at 1 nm units).
// The demo then pans to kPannedView and has the stage follow it.
struct View {
    double scale = 0.0016;
    int x = 0, y = 0;
    int width = 800, height = 600;
};
constexpr double kDatabaseUnits = 1e-9;
constexpr QPoint kPannedView(100000, 50000);
constexpr int kScanTimeoutMs = 30000;
// Korvane has what there is once the plug-in has asked for nothing this long.
constexpr int kQuietMs = 500;

struct Options {
    quint16 port = 0;
    QString server;
    QString outDir;
};

bool parseOptions(const QStringList& args, bool wantOutDir, Options* options, QString* problem)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--port") || arg == QLatin1String("--server")) {
            if (i + 1 >= args.size()) {
                *problem = arg + QStringLiteral(" needs a value");
                return false;
            }
            const QString value = args[++i];
            if (arg == QLatin1String("--server")) {
                options->server = value;
                continue;
            }
            bool ok = false;
            const uint port = value.toUInt(&ok);
            if (!ok || port > 65534) {
                *problem = QStringLiteral("--port wants a number from 0 to 65534, not \"%1\"").arg(value);
                return false;
            }
            options->port = quint16(port);
        } else if (arg.startsWith(QLatin1String("--")) || !wantOutDir || !options->outDir.isEmpty()) {
            *problem = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return false;
        } else {
            options->outDir = arg;
        }
    }
    if (wantOutDir && options->outDir.isEmpty()) {
        *problem = QStringLiteral("no output folder given");
        return false;
    }
    if (!options->server.isEmpty() && options->port == 0) {
        *problem = QStringLiteral("--server needs the microscope's --port");
        return false;
    }
    return true;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Waits until `count` has not changed for kQuietMs.
void waitForQuiet(const std::function<int()>& count)
{
    int last = count();
    QElapsedTimer quiet;
    quiet.start();
    waitFor([&] {
        if (count() != last) {
            last = count();
            quiet.restart();
        }
        return quiet.elapsed() >= kQuietMs;
    }, kScanTimeoutMs);
}

// Korvane's side of the plug-in: the placement values it keeps, the view it
// reports and the image it draws.
struct Korvane {
    backgroundPlugIn* plugin = nullptr;
    double pos[7] = {0, 0, 1, 1, 0, 0, 0}; // x, y, scaleX, scaleY, shearX, shearY, angle
    View view;
    QImage image;
    QWidget* panel = nullptr;

    void answer(SignalRecorder& recorder)
    {
        recorder.onSignal(QStringLiteral("addWidget"), [this](const QVariantList& a) { panel = a.value(0).value<QWidget*>(); });
        recorder.onSignal(QStringLiteral("imageUpdate"), [this](const QVariantList&) { image = plugin->getImage(); });
        recorder.onSignal(QStringLiteral("posUpdate"), [this](const QVariantList&) {
            plugin->getPos(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], &pos[6]);
        });
        recorder.onSignal(QStringLiteral("requestView"), [this](const QVariantList&) {
            plugin->getView(view.scale, view.x, view.y, view.width, view.height);
        });
    }

    // Where the image's centre pixel lies on the layout.
    QPointF imageCentre() const
    {
        const double h = image.width() / 2;
        return {pos[0] + h * pos[2], pos[1] - h * pos[3]};
    }

    QString statusText() const
    {
        const auto* label = panel ? panel->findChild<QLabel*>(QStringLiteral("statusDisplay")) : nullptr;
        return label ? label->text() : QString();
    }

    // The view as Korvane draws it: the image placed by the seven values, and
    // on top the outlines of the fake chip's metal as its layout would hold it
    // (columns every 20 µm, rows every 50 µm) so that a person can see whether
    // the image lies on its layout.
    QImage renderView() const
    {
        QImage out(view.width, view.height, QImage::Format_RGB32);
        out.fill(QColor(24, 24, 32));
        QTransform layoutToScreen;
        layoutToScreen.translate(view.width / 2.0, view.height / 2.0);
        layoutToScreen.scale(view.scale, -view.scale);
        layoutToScreen.translate(-view.x, -view.y);
        QTransform imageToLayout;
        imageToLayout.translate(pos[0], pos[1]);
        imageToLayout.scale(pos[2], -pos[3]);
        imageToLayout.shear(pos[4], pos[5]);
        imageToLayout.rotate(pos[6]);
        QPainter painter(&out);
        painter.setTransform(imageToLayout * layoutToScreen);
        painter.drawImage(0, 0, image);
        painter.setTransform(layoutToScreen);
        painter.setPen(QPen(QColor(255, 90, 60), 0));
        const QRectF visible = layoutToScreen.inverted().mapRect(QRectF(out.rect()));
        for (double x = std::floor(visible.left() / 20000) * 20000; x < visible.right(); x += 20000)
            painter.drawRect(QRectF(x - 3000, visible.top(), 6000, visible.height()));
        painter.setPen(QPen(QColor(80, 200, 255), 0));
        for (double y = std::floor(visible.top() / 50000) * 50000; y < visible.bottom(); y += 50000)
            painter.drawRect(QRectF(visible.left(), y - 5000, visible.width(), 10000));
        return out;
    }
};

bool writeImage(const QImage& image, const QString& path)
{
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "kvhost: cannot write %s\n", qPrintable(path));
    return false;
}

int runDemo(const QStringList& args)
{
    Options options;
    QString problem;
    if (!parseOptions(args, true, &options, &problem))
        return usageError(semCommand, problem);
    const QDir outDir(options.outDir);
    if (!QDir().mkpath(outDir.absolutePath()))
        return failure(QStringLiteral("cannot create %1").arg(outDir.absolutePath()));

    // The plug-in keeps its settings in the application's store: here a file in
    // the output folder, never the user's own.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, outDir.absolutePath());

    std::unique_ptr<fakesem::Server> fake;
    QString host = options.server;
    quint16 port = options.port;
    if (host.isEmpty()) {
        fake = std::make_unique<fakesem::Server>();
        QString error;
        if (!fake->listen(port, &error))
            return failure(error);
        host = QStringLiteral("127.0.0.1");
        port = fake->port();
        std::printf("microscope: fake on %s ports %u and %u\n", qPrintable(host), port, port + 1u);
    } else {
        std::printf("microscope: %s ports %u and %u\n", qPrintable(host), port, port + 1u);
    }
    QString settingsFile;
    {
        QSettings seed;
        seed.setValue(QStringLiteral("tescan/host"), host);
        seed.setValue(QStringLiteral("tescan/port"), port);
        seed.setValue(QStringLiteral("tescan/display"), 0); // live image
        settingsFile = seed.fileName();
    }

    PluginHandle handle;
    QString error;
    if (!handle.load(QStringLiteral("semback"), &error))
        return failure(error);
    Korvane korvane;
    korvane.plugin = handle.as<backgroundPlugIn>();
    if (!korvane.plugin)
        return failure(QStringLiteral("%1 does not answer the backgroundPlugIn interface").arg(handle.path()));
    SignalRecorder recorder;
    recorder.attach(handle.root());
    korvane.answer(recorder);

    korvane.plugin->setDatabaseUnits(kDatabaseUnits);
    korvane.plugin->init();
    korvane.plugin->getDesignName(QStringLiteral("demo_chip"));
    if (!korvane.panel)
        return failure(QStringLiteral("the plug-in handed over no panel"));
    auto* connectButton = korvane.panel->findChild<QAbstractButton*>(QStringLiteral("connectButton"));
    if (!connectButton)
        return failure(QStringLiteral("the panel has no connect button"));
    connectButton->click();

    // Waits until `done`, then until the plug-in has nothing more to say.
    auto settle = [&](const std::function<bool()>& done, const char* missing) {
        const bool happened = waitFor(done, kScanTimeoutMs);
        waitForQuiet([&] { return recorder.total(); });
        if (!happened) {
            std::printf("status: %s\n", qPrintable(korvane.statusText()));
            std::fprintf(stderr, "kvhost: %s within %d s\n", missing, kScanTimeoutMs / 1000);
        }
        return happened;
    };
    // One frame, and the first placement (it needs the view field, which the
    // plug-in polls).
    if (!settle([&] {
            const bool frame = fake ? fake->framesSent() > 0 : korvane.statusText() == QLatin1String("scanning...");
            return frame && recorder.count(QStringLiteral("centerImage")) > 0;
        }, "no scan"))
        return 1;
    // Korvane pans, and the user asks for the stage under the view: the plug-in
    // moves the stage through the map of the first placement, and places the
    // next frame where the stage position maps to.
    if (fake) {
        auto* stageToView = korvane.panel->findChild<QAbstractButton*>(QStringLiteral("stageToView"));
        if (!stageToView)
            return failure(QStringLiteral("the panel has no stage-to-view button"));
        const int framesBefore = fake->framesSent();
        korvane.view.x = kPannedView.x();
        korvane.view.y = kPannedView.y();
        stageToView->click();
        if (!settle([&] {
                korvane.image = korvane.plugin->getImage();
                return fake->framesSent() > framesBefore
                       && (korvane.imageCentre() - QPointF(kPannedView)).manhattanLength() < 1;
            }, "the image did not follow the stage"))
            return 1;
        const fakesem::Script& s = fake->script();
        std::printf("stage: x %.3f y %.3f mm\n", s.stageX, s.stageY);
    }
    korvane.image = korvane.plugin->getImage();
    std::printf("status: %s\n", qPrintable(korvane.statusText()));

    korvane.panel->show();
    QCoreApplication::processEvents();
    const bool written = writeImage(korvane.image, outDir.filePath(QStringLiteral("image.png")))
                         && writeImage(korvane.panel->grab().toImage(), outDir.filePath(QStringLiteral("panel.png")))
                         && writeImage(korvane.renderView(), outDir.filePath(QStringLiteral("view.png")));
    QFile transcript(outDir.filePath(QStringLiteral("signals.txt")));
    if (!transcript.open(QIODevice::WriteOnly | QIODevice::Text))
        return failure(QStringLiteral("cannot write %1").arg(transcript.fileName()));
    transcript.write(recorder.transcript().join(QLatin1Char('\n')).toUtf8() + '\n');
    transcript.close();

    std::printf("image: %dx%d, image.png\n", korvane.image.width(), korvane.image.height());
    std::printf("placement: x %.3f y %.3f scale %.6g %.6g shear %g %g angle %g\n", korvane.pos[0], korvane.pos[1],
                korvane.pos[2], korvane.pos[3], korvane.pos[4], korvane.pos[5], korvane.pos[6]);
    const QPointF centre = korvane.imageCentre();
    std::printf("image centre on the layout: %.3f %.3f\n", centre.x(), centre.y());
    std::printf("view: view.png (centre %d,%d, %dx%d pixels at %g per unit)\n", korvane.view.x, korvane.view.y,
                korvane.view.width, korvane.view.height, korvane.view.scale);
    std::printf("panel: panel.png\n");
    std::printf("signals: %d, signals.txt\n", recorder.total());
    if (fake) {
        QMap<QString, int> counts;
        for (const fakesem::Received& message : fake->received())
            ++counts[message.name];
        std::printf("commands received by the microscope:");
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            std::printf(" %s %d", qPrintable(it.key()), it.value());
        std::printf("\n");
    }
    // Korvane destroys the plug-in when it quits; a connected one saves its settings.
    delete handle.root();
    std::printf("settings: %s\n", qPrintable(settingsFile));
    std::fflush(stdout);
    return written ? 0 : 1;
}

int runServe(const QStringList& args)
{
    Options options;
    QString problem;
    if (!parseOptions(args, false, &options, &problem) || !options.server.isEmpty())
        return usageError(semCommand, problem.isEmpty() ? QStringLiteral("serve takes only --port") : problem);
    fakesem::Server fake;
    QString error;
    if (!fake.listen(options.port, &error))
        return failure(error);
    std::printf("fake microscope on 127.0.0.1 ports %u and %u\n", fake.port(), fake.port() + 1u);
    std::fflush(stdout);
    QObject::connect(&fake, &fakesem::Server::messageReceived, [](const QString& name) {
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
    });
    return QCoreApplication::exec();
}

int runSem(const QStringList& args)
{
    if (args.value(0) == QLatin1String("demo"))
        return runDemo(args.mid(1));
    if (args.value(0) == QLatin1String("serve"))
        return runServe(args.mid(1));
    return usageError(semCommand, args.isEmpty() ? QStringLiteral("demo or serve?")
                                                 : QStringLiteral("unknown subcommand \"%1\"").arg(args.first()));
}

} // namespace

} // namespace kvhost
