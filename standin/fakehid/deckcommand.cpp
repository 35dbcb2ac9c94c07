// kvhost deck demo: drives the Stream Deck plug-in against the fake HID
// backend and writes the key images it sends as PNG files.
#include "command.h"
#include "fakehid.h"
#include "hidPlugIn.h"
#include "keypages.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLibrary>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace kvhost {

namespace {

// Declared ahead of its body because deckCommand below stores its address.
int runDeck(const QStringList& args);

const Command deckCommand{"deck", "deck demo [--xl] [--plugin-file FILE] OUTDIR",
                          "run the Stream Deck plug-in on a fake key pad and write its key images as PNG files",
                          &runDeck};
// Refers to deckCommand, so it must stay below it: objects at namespace scope in one file are
// initialised from top to bottom.
const CommandRegistration registration(deckCommand);

// Milliseconds. It bounds two waits in turn, one for the key images and one for the signals, so a
// run that gets neither takes about a minute.
constexpr int waitMs = 30000;

// The place of an entry in demoKeys is the number of the key it is put on.
struct DemoKey {
    QColor colour; // of the icon; invalid: no icon
    int shape;     // 0 triangle, 1 square, 2 circle
    const char* label;
};

// Labels chosen to show each way a label is laid out.
const DemoKey demoKeys[] = {
    {Qt::green, 0, "Run"},
    {Qt::red, 1, "Stop"},
    {QColor(80, 160, 255), 2, "Zoom Fit"},
    {QColor(), 0, "Design Rule Check"},
    {QColor(), 0, "Layers/Visibility"},
    {QColor(), 0, "Supercalifragilisticexpialidocious"},
    {Qt::yellow, 2, ""},
    {QColor(255, 140, 0), 1, "Save"},
};

// Returns the path of the saved icon, or an empty string when saving fails. The caller passes an
// empty string for a key without an icon too, so a failed save shows as a key with just its label.
QString drawIcon(const QDir& dir, int index, const DemoKey& key)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(40, 40, 40));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(key.colour);
    painter.setPen(Qt::NoPen);
    if (key.shape == 0) {
        QPainterPath triangle;
        triangle.moveTo(14, 8);
        triangle.lineTo(56, 32);
        triangle.lineTo(14, 56);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    } else if (key.shape == 1) {
        painter.drawRect(12, 12, 40, 40);
    } else {
        painter.drawEllipse(8, 8, 48, 48);
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = dir.filePath(QStringLiteral("icon%1.png").arg(index));
    return icon.save(path) ? path : QString();
}

// The path has to be set, because the fake opens a device only by a path from its list. The
// product id and the product name are what tell the two models apart.
fakehid::DeviceEntry deviceEntry(bool xl)
{
    fakehid::DeviceEntry device;
    device.path = "/dev/fakehid0";
    device.vendorId = 0x0FD9;
    device.productId = xl ? 0x006C : 0x0080;
    device.serialNumber = L"FAKE0001";
    device.manufacturer = L"Elgato";
    device.product = xl ? L"Stream Deck XL" : L"Stream Deck MK.2";
    return device;
}

// The key images of the run, the last one written to each key.
bool lastImages(const fakehid::Record& record, std::map<int, fakehid::KeyImage>* byKey, QString* error)
{
    std::vector<fakehid::KeyImage> images;
    std::string problem;
    if (!fakehid::collectKeyImages(record.reports, &images, &problem)) {
        *error = QString::fromStdString(problem);
        return false;
    }
    // Images come in the order their last pages were written, so a later image of the same key
    // replaces the earlier one. The map is not cleared first; callers pass an empty one.
    for (fakehid::KeyImage& image : images)
        (*byKey)[image.key] = std::move(image);
    return true;
}

// Loads the plug-in, prepares the fake backend, sets the keys, waits for their images, queues a
// key press report and closes the device. Only then are the recorded reports decoded and written
// as files, so a failure while driving the plug-in leaves no PNG files from this run.
int runDemo(const QStringList& args)
{
    bool xl = false;
    QString pluginFile = QCoreApplication::applicationDirPath() + QStringLiteral("/../testplugins/fakehid/libdeckhid.so");
    QString outDir;
    for (int i = 0; i < args.size(); ++i) {
        // A "--plugin-file" with nothing after it fails the second test and ends up in the branch
        // for unexpected arguments, as does a second folder name.
        if (args[i] == QLatin1String("--xl"))
            xl = true;
        else if (args[i] == QLatin1String("--plugin-file") && i + 1 < args.size())
            pluginFile = args[++i];
        else if (args[i].startsWith(QLatin1Char('-')) || !outDir.isEmpty())
            return usageError(deckCommand, QStringLiteral("unexpected argument \"%1\"").arg(args[i]));
        else
            outDir = args[i];
    }
    if (outDir.isEmpty())
        return usageError(deckCommand, QStringLiteral("no output folder given"));
    if (!QDir().mkpath(outDir))
        return failure(QStringLiteral("cannot create folder %1").arg(outDir));

    // Declared before pluginObject and therefore destroyed after it, so the plug-in object is
    // deleted before its handle goes.
    PluginHandle handle;
    QString error;
    if (!handle.load(pluginFile, &error))
        return failure(error);
    // The backend is reached through the plug-in build that links it.
    using BackendEntry = fakehid::Backend* (*)();
    // The temporary QLibrary does not unload the library when it is destroyed, so the resolved
    // address stays usable.
    const auto backendEntry = reinterpret_cast<BackendEntry>(QLibrary(handle.path()).resolve("kvfakehid_backend"));
    hidPlugIn* deck = handle.as<hidPlugIn>();
    if (!backendEntry || !deck)
        return failure(QStringLiteral("%1 is not the Stream Deck plug-in built with the fake HID backend").arg(handle.path()));
    // Destroying the plug-in object waits for its device thread, on every way out.
    const std::unique_ptr<QObject> pluginObject(handle.root());
    // The backend is one object for the whole process, so it is cleared first, and the key pad
    // must be listed before init looks for it.
    fakehid::Backend& backend = *backendEntry();
    backend.reset();
    backend.setDevices({deviceEntry(xl)});

    SignalRecorder recorder;
    // Attached before init, so that signals sent during start-up can be recorded as well.
    recorder.attach(handle.root());
    if (!deck->init(false))
        return failure(QStringLiteral("the plug-in found no key pad on the fake backend"));
    const int keyCount = deck->numKeys();
    std::printf("key pad: Stream Deck %s (fake), %d keys\n", xl ? "XL" : "MK2", keyCount);

    // The plug-in is given paths, not images, so the folder has to last while the keys are being
    // set. It is removed when this function returns.
    QTemporaryDir iconDir;
    if (!iconDir.isValid())
        return failure(QStringLiteral("cannot create a temporary folder for the icons"));
    deck->setBrightness(60);
    // Stops at the shorter of the two. With 15 keys, keys 8 to 14 get no setKey call, yet the wait
    // below asks for an image of each of the 15.
    for (int key = 0; key < int(std::size(demoKeys)) && key < keyCount; ++key) {
        const DemoKey& demo = demoKeys[key];
        const QString icon = demo.colour.isValid() ? drawIcon(QDir(iconDir.path()), key, demo) : QString();
        deck->setKey(key, icon, QString::fromUtf8(demo.label));
    }
    // The condition decodes the whole record again after each change. A broken page makes it false
    // for good, so the wait then runs to its limit and the error is reported further down.
    const bool allSent = backend.waitUntil(
        [keyCount](const fakehid::Record& record) {
            std::map<int, fakehid::KeyImage> byKey;
            QString ignored;
            return lastImages(record, &byKey, &ignored) && int(byKey.size()) >= keyCount;
        },
        waitMs);

    // Two key presses, as the key pad reports them.
    std::vector<unsigned char> press(1024, 0);
    // Key states start at byte 4 with one byte for each key, so bytes 4 and 6 mark keys 0 and 2 as
    // pressed.
    press[4 + 0] = 1;
    press[4 + 2] = 1;
    backend.queueInput(press);
    QElapsedTimer timer;
    timer.start();
    // Handles events here because this function does not return to an event loop meanwhile.
    // Running out of time is no failure: the transcript then lists the signals that did arrive.
    while (recorder.total() < 2 && timer.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    deck->close();
    QCoreApplication::processEvents();

    // A copy taken after close, so it also holds what was written while closing.
    const fakehid::Record record = backend.record();
    std::map<int, fakehid::KeyImage> byKey;
    // Checked before allSent, so that a malformed page is reported as such and not as missing
    // keys.
    if (!lastImages(record, &byKey, &error))
        return failure(QStringLiteral("the plug-in wrote a broken key-image page: %1").arg(error));
    std::printf("reports written: %d feature, %d output\n", int(record.reportsOf(fakehid::ReportKind::Feature).size()),
                int(record.reportsOf(fakehid::ReportKind::Output).size()));
    if (!allSent)
        return failure(QStringLiteral("only %1 of %2 keys were sent").arg(byKey.size()).arg(keyCount));

    // Each key as the key pad shows it (images travel turned by 180 degrees),
    // then all of them in the key pad's rows.
    const int columns = xl ? 8 : 5;
    const int rows = keyCount / columns;
    const int gap = 8;
    int size = 0;
    QImage whole;
    // Declared after the image it paints on, so an early return from the loop destroys the painter
    // first.
    QPainter painter;
    const QDir out(outDir);
    for (const auto& [key, image] : byKey) {
        const QImage sent = QImage::fromData(image.bytes.data(), int(image.bytes.size()), "JPG");
        if (sent.isNull())
            return failure(QStringLiteral("the image sent to key %1 is not a JPEG file").arg(key));
        const QImage shown = sent.mirrored(true, true);
        const QString file = out.filePath(QStringLiteral("key-%1.png").arg(key, 2, 10, QLatin1Char('0')));
        if (!shown.save(file))
            return failure(QStringLiteral("cannot write %1").arg(file));
        std::printf("key %2d: %d bytes of JPEG in %d page%s -> %s\n", key, int(image.bytes.size()), image.pages,
                    image.pages == 1 ? "" : "s", qPrintable(file));
        // The first image sets the cell size for the whole picture. With 72-pixel images and 5
        // columns by 3 rows it is 5 * 80 + 8 = 408 wide and 3 * 80 + 8 = 248 high.
        if (whole.isNull()) {
            size = shown.width();
            whole = QImage(columns * (size + gap) + gap, rows * (size + gap) + gap, QImage::Format_RGB32);
            whole.fill(Qt::black);
            painter.begin(&whole);
        }
        // Key 7 in 5 columns is column 2 of row 1; with 72-pixel images it lands at x = 8 + 2 * 80
        // = 168 and y = 8 + 80 = 88.
        painter.drawImage(gap + (key % columns) * (size + gap), gap + (key / columns) * (size + gap), shown);
    }
    painter.end();
    const QString wholeFile = out.filePath(QStringLiteral("deck.png"));
    if (!whole.save(wholeFile))
        return failure(QStringLiteral("cannot write %1").arg(wholeFile));
    std::printf("key pad: %s\n", qPrintable(wholeFile));
    for (const QString& line : recorder.transcript())
        std::printf("signal: %s\n", qPrintable(line));
    return 0;
}

int runDeck(const QStringList& args)
{
    // value(0) gives an empty string for an empty list, so a call without arguments gets the usage
    // text with no extra message.
    if (args.value(0) != QLatin1String("demo"))
        return usageError(deckCommand, args.isEmpty() ? QString() : QStringLiteral("unknown subcommand \"%1\"").arg(args[0]));
    return runDemo(args.mid(1));
}

} // namespace

} // namespace kvhost
