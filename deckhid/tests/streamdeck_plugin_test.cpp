// The plug-in as Korvane uses it: loaded with QPluginLoader (the build linked
// to the fake HID backend), cast to hidPlugIn, driven, signals recorded.
#include "deckmodel.h"
#include "hidPlugIn.h"
#include "keyimage.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "decktesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace decktest;
using fakehid::ReportKind;

namespace {

// A limit, not a delay: the waits return as soon as their condition holds.
constexpr int waitMs = 10000;

fakehid::Backend& fake()
{
    return fakehid::backend();
}

// Runs Korvane's event loop until `done` or the time is up.
bool processEventsUntil(const std::function<bool()>& done, int timeoutMs = waitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Signals queued from the device thread are delivered to this thread only while it
        // processes events, so plain sleeping would not bring them in.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Loads a fresh plug-in for each test and drives it against the fake backend, which records what
// the plug-in's device thread opens, writes and reads. Tests act through plugin and then wait on
// the record, since the thread works at its own pace. That nothing more was sent is shown by
// letting the thread run whole passes before counting.
class StreamDeckPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend outlives the single test, so leftovers of the last one are cleared before
        // the plug-in is loaded.
        fake().reset();
        QString error;
        ASSERT_TRUE(handle.load(QStringLiteral(KV_DECKHID_FAKE_PLUGIN), &error)) << error.toStdString();
        root = handle.root();
        plugin = handle.as<hidPlugIn>();
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // Deleting the object waits for its thread, so a test that ended with writes held would
        // hang here without this.
        fake().setWritesHeld(false);
        delete root; // the next load creates a fresh object
    }

    // An unsupported product is listed first, so that init has to search past it.
    bool start(unsigned short productId, const char* path = "/dev/hidraw0")
    {
        fake().setDevices({entry(otherProduct, "/dev/other"), entry(productId, path)});
        return plugin->init(false);
    }
    bool waitFor(const std::function<bool(const fakehid::Record&)>& condition)
    {
        return fake().waitUntil(condition, waitMs);
    }
    // Start-up sends three reports: reset, blank keys and brightness 80.
    bool startedUp()
    {
        return waitFor([](const fakehid::Record& r) { return r.reports.size() >= 3; });
    }
    // Waits until the device thread has run `count` whole passes from now.
    void waitForPasses(int count = 2)
    {
        // Passes are counted by read calls. The first new read may belong to a pass that was
        // already under way, hence the extra one: from 40 reads and a count of 2 it waits for 43.
        const int reads = fake().record().readCalls;
        ASSERT_TRUE(waitFor([&](const fakehid::Record& r) { return r.readCalls >= reads + count + 1; }));
    }
    bool waitForImages(size_t count)
    {
        // Images are gathered from the record anew at each check, and a failed gathering counts as
        // not there yet.
        return waitFor([&](const fakehid::Record& r) {
            std::vector<fakehid::KeyImage> images;
            std::string error;
            return fakehid::collectKeyImages(r.reports, &images, &error) && images.size() >= count;
        });
    }
    fakehid::Record record() const { return fake().record(); }

    kvhost::PluginHandle handle;
    // Becomes null when the object is deleted, so TearDown's delete does nothing after a test that
    // has already destroyed it. The plain pointer below dangles from then on.
    QPointer<QObject> root;
    hidPlugIn* plugin = nullptr;
    QTemporaryDir dir;
};

std::vector<unsigned char> bytes(std::initializer_list<unsigned char> values)
{
    return values;
}

// Notes each keyPressed it receives and on which thread.
class KeyProbe : public QObject {
    Q_OBJECT
public:
    // Locked because the slot fills the list on the device thread while the test reads it from its
    // own.
    QList<QThread*> threads() const
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

public slots:
    // Connected directly, it runs on the thread that emits, so currentThread names the emitter's.
    void onKeyPressed(int)
    {
        QMutexLocker lock(&m_mutex);
        m_threads << QThread::currentThread();
    }

private:
    mutable QMutex m_mutex;
    QList<QThread*> m_threads;
};

} // namespace

TEST_F(StreamDeckPlugin, LoadsAsKorvaneLoadsIt)
{
    EXPECT_EQ(handle.iid(), QStringLiteral("org.kvplugins.Korvane.hidPlugIn/1.1"));
    EXPECT_EQ(handle.className(), QStringLiteral("streamDeck"));
    EXPECT_TRUE(handle.metaData().isEmpty()) << "no metadata keys beyond identifier and class";
    EXPECT_STREQ(root->metaObject()->className(), "streamDeck");
    // The object is a thread itself: started and finished in the list below are QThread's signals,
    // and keyPressed is the plug-in's own.
    EXPECT_EQ(root->metaObject()->superClass(), &QThread::staticMetaObject);
    EXPECT_EQ(root->qt_metacast("streamDeck"), static_cast<void*>(root.data()));
    EXPECT_EQ(handle.cast(hidPlugIn_iid), static_cast<void*>(plugin));
    EXPECT_EQ(kvhost::signalDeclarations(root->metaObject()),
              (QStringList{"started()", "finished()", "keyPressed(int key)"}));
    EXPECT_EQ(plugin->numKeys(), 0);
    EXPECT_FALSE(plugin->isRunning());
}

TEST_F(StreamDeckPlugin, InitFailsWithoutASupportedDevice)
{
    const struct {
        const char* what;
        std::vector<fakehid::DeviceEntry> devices;
        // -1 makes the backend refuse to start although a supported pad is listed.
        int initResult;
    } cases[] = {
        {"no device", {}, 0},
        {"another product", {entry(otherProduct, "/dev/other")}, 0},
        {"a mini only", {entry(miniProduct, "/dev/mini"), entry(otherProduct, "/dev/other")}, 0},
        {"hidapi does not start", {entry(mk2Product, "/dev/mk2")}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same plug-in object goes through all cases, so the record has to be emptied for
        // each.
        fake().reset();
        fake().setDevices(c.devices);
        fake().setInitResult(c.initResult);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(plugin->init(false));
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(plugin->isRunning());
        EXPECT_EQ(plugin->numKeys(), 0);
        // Without keys or a running thread these calls must leave no trace in the record.
        plugin->setKey(0, QString(), "ignored");
        plugin->setBrightness(50);
        plugin->close();
        EXPECT_TRUE(record().openedPaths.empty());
        EXPECT_TRUE(record().reports.empty());
    }
}

TEST_F(StreamDeckPlugin, DrivesTheFirstSupportedPadAfterAMini)
{
    // The XL is listed before the MK2, so 32 keys show that the order of the list decides.
    fake().setDevices({entry(miniProduct, "/dev/mini"), entry(xlProduct, "/dev/xl"), entry(mk2Product, "/dev/mk2")});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(plugin->init(false));
    // An exact match: with init(false) the pad that is found is not announced, while the message
    // about the mini is printed all the same.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Stream Deck mini not supported\n");
    EXPECT_EQ(plugin->numKeys(), 32);
    ASSERT_TRUE(startedUp());
    EXPECT_EQ(record().openedPaths, std::vector<std::string>{"/dev/xl"});
    plugin->close();
}

TEST_F(StreamDeckPlugin, StartUpResetsBlanksAndSetsBrightnessInOrder)
{
    for (unsigned short product : {mk2Product, xlProduct}) {
        SCOPED_TRACE(product == mk2Product ? "MK2" : "XL");
        fake().reset();
        ASSERT_TRUE(start(product, "/dev/hidraw7"));
        EXPECT_EQ(plugin->numKeys(), product == mk2Product ? 15 : 32);
        ASSERT_TRUE(startedUp());
        // Without these passes a surplus report that came a little later would escape the exact
        // count of 3 below.
        waitForPasses();
        const fakehid::Record r = record();
        EXPECT_EQ(r.openedPaths, std::vector<std::string>{"/dev/hidraw7"});
        EXPECT_EQ(r.nonblocking, 1);
        ASSERT_EQ(r.reports.size(), 3u) << "something was sent before Korvane asked";
        EXPECT_EQ(r.reports[0].kind, ReportKind::Feature);
        EXPECT_EQ(r.reports[0].bytes, bytes({3, 2, 0, 0, 0}));
        EXPECT_EQ(r.reports[1].kind, ReportKind::Output);
        std::vector<unsigned char> blank(1024, 0);
        blank[0] = 2;
        EXPECT_EQ(r.reports[1].bytes, blank);
        EXPECT_EQ(r.reports[2].kind, ReportKind::Feature);
        EXPECT_EQ(r.reports[2].bytes, bytes({3, 8, 80, 0, 0}));
        plugin->close();
        EXPECT_FALSE(plugin->isRunning());
    }
}

TEST_F(StreamDeckPlugin, FirstSetKeySendsEveryKeyThenOnlyChangedOnes)
{
    const QString red = writeIcon(dir.filePath("red.png"), Qt::red);
    for (const deck::model* model : {&deck::mk2, &deck::xl}) {
        SCOPED_TRACE(model->name);
        fake().reset();
        ASSERT_TRUE(start(model->productId));
        ASSERT_TRUE(startedUp());
        plugin->setKey(3, red, QString());
        // One setKey brings all keys, since none has had an image yet; later changes send just the
        // key concerned.
        ASSERT_TRUE(waitForImages(size_t(model->keyCount)));
        waitForPasses();
        std::vector<fakehid::KeyImage> images = sentImages(record());
        ASSERT_EQ(images.size(), size_t(model->keyCount)) << "a key was sent twice";
        const int size = model->imageSize;
        for (int key = 0; key < model->keyCount; ++key) {
            SCOPED_TRACE(key);
            // Keys go out in ascending order, so the position in the list equals the key number.
            EXPECT_EQ(images[size_t(key)].key, key);
            const QImage sent = decodeJpeg(images[size_t(key)].bytes);
            ASSERT_EQ(sent.size(), QSize(size, size));
            // Sent turned around: the icon's centre lands mirrored in both directions.
            const QPoint iconCentre = QRect(model->iconTopLeft, QSize(model->iconSize, model->iconSize)).center();
            EXPECT_TRUE(colourNear(sent, size - 1 - iconCentre.x(), size - 1 - iconCentre.y(),
                                   key == 3 ? QColor(Qt::red) : background, 40));
            // Pixel (2, 2) of the sent image is the face's (size - 3, size - 3), a corner outside
            // the icon.
            EXPECT_TRUE(colourNear(sent, 2, 2, background));
        }

        plugin->setKey(model->keyCount - 1, QString(), "Last");
        ASSERT_TRUE(waitForImages(size_t(model->keyCount) + 1));
        waitForPasses();
        images = sentImages(record());
        ASSERT_EQ(images.size(), size_t(model->keyCount) + 1);
        EXPECT_EQ(images.back().key, model->keyCount - 1);
        plugin->close();
    }
}

TEST_F(StreamDeckPlugin, SentImagesAreTheKeyFacesTurnedAround)
{
    const QString red = writeIcon(dir.filePath("red.png"), Qt::red);
    // One label per layout: large, smaller, split at a space, split at a slash, 10 px on one line.
    const QStringList labels = {"OK", "Zoom Fit", "Design Rule Check", "Layers/Visibility",
                                "Supercalifragilisticexpialidocious"};
    for (const deck::model* model : {&deck::mk2, &deck::xl}) {
        SCOPED_TRACE(model->name);
        fake().reset();
        ASSERT_TRUE(start(model->productId));
        ASSERT_TRUE(startedUp());
        for (int key = 0; key < labels.size(); ++key)
            plugin->setKey(key, key % 2 ? red : QString(), labels[key]);
        ASSERT_TRUE(waitForImages(size_t(model->keyCount)));
        const std::vector<fakehid::KeyImage> images = sentImages(record());
        for (int key = 0; key < labels.size(); ++key) {
            SCOPED_TRACE(labels[key].toStdString());
            // Mirroring in both directions is a half turn, which undoes the turn made for sending.
            const QImage shown = decodeJpeg(images[size_t(key)].bytes).mirrored(true, true);
            const QImage face = deck::drawKeyFace(*model, key % 2 ? red : QString(), labels[key]);
            ASSERT_EQ(shown.size(), face.size());
            qint64 difference = 0;
            for (int y = 0; y < face.height(); ++y)
                for (int x = 0; x < face.width(); ++x) {
                    const QRgb a = shown.pixel(x, y), b = face.pixel(x, y);
                    difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
                }
            // JPEG loses detail, so the mean is limited rather than single pixels. For the MK2
            // there are 3 x 72 x 72 = 15552 values, so the sum must stay below 93312.
            EXPECT_LT(double(difference) / (3.0 * face.width() * face.height()), 6.0) << "mean difference per channel";
        }
        plugin->close();
    }
}

TEST_F(StreamDeckPlugin, KeysOutsideTheModelAreIgnored)
{
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    // -1 is below the range, 15 is the first key past the MK2, 31 exists on the XL but not here,
    // and 32 on neither.
    for (int key : {-1, 15, 31, 32})
        plugin->setKey(key, QString(), "x");
    waitForPasses(3);
    EXPECT_EQ(record().reports.size(), 3u) << "an ignored key marked the deck dirty";
}

TEST_F(StreamDeckPlugin, BrightnessIsSentOnlyWhenItChanges)
{
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    auto brightnessReports = [this] {
        std::vector<std::vector<unsigned char>> sent;
        // The reset report is a feature report too; the second byte tells them apart, 0x08 against
        // 0x02.
        for (const fakehid::Report& report : record().reportsOf(ReportKind::Feature))
            if (report.bytes[1] == 0x08)
                sent.push_back(report.bytes);
        return sent;
    };
    for (int ignored : {101, -1})
        plugin->setBrightness(ignored);
    // 80 is already set from start-up. The request still triggers a pass that sends the keys, but
    // no second brightness report.
    plugin->setBrightness(80);
    // The first dirty pass also sends every key not sent yet.
    ASSERT_TRUE(waitForImages(15));
    waitForPasses();
    EXPECT_EQ(brightnessReports().size(), 1u) << "80 was sent again";

    plugin->setBrightness(30);
    waitForPasses();
    plugin->setBrightness(30);
    waitForPasses();
    // 80 from start-up and 30 once, although 30 was requested twice.
    const auto sent = brightnessReports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], bytes({3, 8, 30, 0, 0}));
    EXPECT_EQ(sentImages(record()).size(), 15u) << "a brightness change resent keys";
}

TEST_F(StreamDeckPlugin, DisabledUpdatesAreHeldBackThenSent)
{
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    plugin->setUpdateEnabled(false);
    plugin->setKey(2, QString(), "Held");
    plugin->setBrightness(50);
    waitForPasses(3);
    EXPECT_EQ(record().reports.size(), 3u) << "sent while updates were disabled";

    plugin->setUpdateEnabled(true);
    ASSERT_TRUE(waitForImages(15));
    waitForPasses();
    const fakehid::Record r = record();
    EXPECT_EQ(sentImages(r).size(), 15u);
    // In a pass the brightness follows the key images, so it is the last report.
    EXPECT_EQ(r.reports.back().bytes, bytes({3, 8, 50, 0, 0}));

    plugin->setUpdateEnabled(false);
    plugin->setUpdateEnabled(true);
    waitForPasses();
    EXPECT_EQ(record().reports.size(), r.reports.size()) << "enabling alone sent something";
}

TEST_F(StreamDeckPlugin, KeyReportsReachKorvanesThreadInOrder)
{
    kvhost::SignalRecorder recorder;
    ASSERT_EQ(recorder.attach(root), 3);
    QList<QThread*> receivedOn;
    recorder.onSignal("keyPressed", [&](const QVariantList&) { receivedOn << QThread::currentThread(); });
    KeyProbe emittedOn;
    // Connected by name, since the concrete class is not known here. A direct connection runs the
    // slot on the emitting thread, which a queued one would hide.
    QObject::connect(root, SIGNAL(keyPressed(int)), &emittedOn, SLOT(onKeyPressed(int)), Qt::DirectConnection);

    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    // The values 2 and 0xFF do not count as pressed, so this report adds nothing to the
    // transcript.
    std::vector<unsigned char> notOne = keyReport({});
    notOne[4 + 0] = 2;
    notOne[4 + 1] = 0xFF;
    std::vector<unsigned char> beyondTheKeys = keyReport({14});
    beyondTheKeys[4 + 15] = 1;
    // Keys in one report are emitted in ascending order, so {4, 1} gives 1, then 4.
    fake().queueInput(keyReport({4, 1}));
    fake().queueInput(keyReport({4})); // held down: reported again
    fake().queueInput(keyReport({}));
    fake().queueInput(notOne);
    fake().queueInput(keyReport({4}));
    fake().queueInput(keyReport({1}, 6)); // short: key 4's byte of the last report is not in it
    // The thread must survive a failed read: key 14 from the report after it is expected.
    fake().queueReadError();
    fake().queueInput(beyondTheKeys);

    // Traced by report: 1 and 4, then 4, nothing, nothing, 4, 1, the read error, and 14. Key 15 of
    // the last report is beyond the MK2 and stays out.
    const QStringList expected = {"started()", "keyPressed(1)", "keyPressed(4)", "keyPressed(4)", "keyPressed(4)", "keyPressed(1)",
                                  "keyPressed(14)"};
    ASSERT_TRUE(processEventsUntil([&] { return recorder.total() >= int(expected.size()); }));
    // Gives surplus signals time to be emitted and then delivered before the exact comparison.
    waitForPasses();
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.transcript(), expected);
    EXPECT_EQ(receivedOn, QList<QThread*>(expected.size() - 1, QThread::currentThread()));
    EXPECT_EQ(emittedOn.threads(), QList<QThread*>(expected.size() - 1, static_cast<QThread*>(plugin)))
        << "keyPressed is emitted on the device thread";
}

TEST_F(StreamDeckPlugin, CloseEndsTheThreadAndInitStartsAnew)
{
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    // While running, init returns true and leaves the thread alone: the counts below show one
    // enumeration and one open.
    EXPECT_TRUE(plugin->init(false)) << "a second init while running";
    EXPECT_EQ(plugin->numKeys(), 15) << "a second init added keys";
    plugin->close();
    EXPECT_FALSE(plugin->isRunning());
    fakehid::Record r = record();
    EXPECT_EQ(r.enumerations.size(), 1u);
    EXPECT_EQ(r.openedPaths.size(), 1u);
    // Once close has returned, the device is closed and hidapi shut down, exactly once each.
    EXPECT_EQ(r.openDevices, 0);
    EXPECT_EQ(r.closeCalls, 1);
    EXPECT_EQ(r.exitCalls, 1);

    plugin->setKey(0, QString(), "after close");
    ASSERT_TRUE(plugin->init(false));
    EXPECT_EQ(plugin->numKeys(), 15);
    // Two start-ups of three reports make six; a key kept from the closed time would add images.
    ASSERT_TRUE(waitFor([](const fakehid::Record& r) { return r.reports.size() >= 6; }));
    waitForPasses();
    r = record();
    EXPECT_EQ(r.openedPaths.size(), 2u);
    EXPECT_EQ(r.reports.size(), 6u) << "a key set while closed was sent by the new thread";
    plugin->close();
}

TEST_F(StreamDeckPlugin, DeviceThatDoesNotOpenEndsTheThread)
{
    fake().setOpenFails(true);
    fake().setDevices({entry(xlProduct, "/dev/hidraw9")});
    testing::internal::CaptureStdout();
    // init succeeds because the device is found; it is opened later, on the device thread, which
    // ends when that fails.
    ASSERT_TRUE(plugin->init(true));
    EXPECT_TRUE(plugin->wait(waitMs));
    // Read after wait has returned, when the thread has printed all it will.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Stream Deck XL found\n"), std::string::npos) << out;
    EXPECT_NE(out.find("unable to open hid device '/dev/hidraw9'\n"), std::string::npos) << out;
    EXPECT_TRUE(record().reports.empty());
    EXPECT_EQ(record().readCalls, 0);

    // Once the device opens again, a new init drives it.
    fake().setOpenFails(false);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(plugin->init(false));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(startedUp());
    plugin->close();
}

TEST_F(StreamDeckPlugin, FailedPageWriteStillSendsTheRestOnce)
{
    // Random pixels compress badly, so key 0 takes more than one page and there is a rest to send
    // after the failed one.
    const QString noisy = writeNoisyIcon(dir.filePath("noise.png"));
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    fake().queueWriteResult(7); // the first page of key 0
    testing::internal::CaptureStdout();
    plugin->setKey(0, noisy, "Noise");
    ASSERT_TRUE(waitForImages(15));
    waitForPasses();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error 7\n");
    const std::vector<fakehid::KeyImage> images = sentImages(record());
    ASSERT_EQ(images.size(), 15u) << "the key with the failed page was sent again";
    EXPECT_GT(images[0].pages, 1);
}

TEST_F(StreamDeckPlugin, KeyChangedWhileBeingSentIsSentAgain)
{
    const QString red = writeIcon(dir.filePath("red.png"), Qt::red);
    const QString blue = writeIcon(dir.filePath("blue.png"), Qt::blue);
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    fake().setWritesHeld(true);
    plugin->setKey(0, red, QString());
    // From here the thread has taken the work with the red icon and hangs in a write, so the blue
    // icon comes too late for this pass.
    ASSERT_TRUE(waitFor([](const fakehid::Record& r) { return r.heldWrites > 0; }));
    plugin->setKey(0, blue, QString()); // while key 0's red image is on its way
    fake().setWritesHeld(false);
    // 15 first images plus key 0 a second time.
    ASSERT_TRUE(waitForImages(16));
    waitForPasses();
    const std::vector<fakehid::KeyImage> images = sentImages(record());
    ASSERT_EQ(images.size(), 16u);
    EXPECT_EQ(imagesSentTo(record(), 0), 2);
    const QImage last = decodeJpeg(images.back().bytes);
    EXPECT_EQ(images.back().key, 0);
    // MK2 images are 72 wide: face point (36, 20) in the icon is turned to (35, 51).
    EXPECT_TRUE(colourNear(last, 71 - 36, 71 - 20, Qt::blue, 40)) << "the later icon was not sent";
}

TEST_F(StreamDeckPlugin, DestroyingWaitsForTheDeviceThread)
{
    ASSERT_TRUE(start(mk2Product));
    ASSERT_TRUE(startedUp());
    fake().setWritesHeld(true);
    plugin->setKey(0, QString(), "busy");
    // The thread must be inside a held write before close is called, or it could end in time.
    ASSERT_TRUE(waitFor([](const fakehid::Record& r) { return r.heldWrites > 0; }));
    // close gives up after 100 ms while the thread is stuck in a write ...
    plugin->close();
    EXPECT_TRUE(plugin->isRunning());
    // ... and destroying the object waits until the thread has closed the device.
    std::thread release([] {
        // A second thread has to let the write go, since this one is blocked in delete. The 200 ms
        // make it likely that delete is already waiting by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        fake().setWritesHeld(false);
    });
    delete root;
    // Taken right after delete returns and before the join, so the counts show that the device was
    // closed by then.
    const fakehid::Record r = record();
    release.join();
    EXPECT_EQ(r.closeCalls, 1);
    EXPECT_EQ(r.exitCalls, 1);
    EXPECT_EQ(r.openDevices, 0);
}

#include "streamdeck_plugin_test.moc"
