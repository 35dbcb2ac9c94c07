/*
 * Loads the semback plug-in and drives it through its interface, against a scripted microscope
 * server where a connection is needed, then checks the signals, images, panel state and stored
 * settings that come out. The recorder set up by the fixture answers the plug-in's signals inside
 * the emit, so the panel pointer and the placement are current as soon as a call or click returns.
 * Whatever goes over the network is awaited with a timeout instead. Settings are seeded before
 * init and read back after the plug-in is destroyed, because that is when it writes them. The last
 * three tests run the kvhost program as a separate process and judge its output, exit code and
 * files.
 */
#include "backgroundPlugIn.h"
#include "fakesemserver.h"
#include "kvhostprocess.h"
#include "pluginhandle.h"
#include "qtprinters.h"
#include "signalrecorder.h"
#include "tempsettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Cuts each transcript line at its first bracket, so "addWidget(ptr, \"TESCAN\")" becomes
// "addWidget". Tests of signal order can then ignore the arguments.
QStringList transcriptNames(const QStringList& transcript)
{
    QStringList names;
    for (const QString& line : transcript)
        names << line.left(line.indexOf(QLatin1Char('(')));
    return names;
}

} // namespace

// semback loaded and driven as Korvane does: through QPluginLoader and the
// interface, answering its signals synchronously, with the settings store in a
// temporary file.
class SembackPlugin : public ::testing::Test {
protected:
    // The store is checked before the plug-in is loaded, so that a failed temporary file stops the
    // test before any settings are touched.
    void SetUp() override
    {
        ASSERT_TRUE(settings.valid());
        load();
    }

    void TearDown() override { destroy(); }

    // Also called in the middle of a test, after destroy(), to begin a new session on the same
    // stored settings. Each call makes a new recorder, so signal counts start again from zero.
    void load()
    {
        QString error;
        ASSERT_TRUE(handle.load(QStringLiteral("semback"), &error)) << error.toStdString();
        plugin = handle.as<backgroundPlugIn>();
        ASSERT_NE(plugin, nullptr);
        recorder = std::make_unique<kvhost::SignalRecorder>();
        // Attached before any test calls init(), since init() itself emits addWidget and
        // imageUpdate.
        recorder->attach(handle.root());
        recorder->onSignal(QStringLiteral("addWidget"), [this](const QVariantList& a) { panel = a.value(0).value<QWidget*>(); });
        // The plug-in asks for the placement by signal and expects getPos within the emit. The
        // same seven doubles are passed every time, so pos carries the placement from one exchange
        // to the next.
        recorder->onSignal(QStringLiteral("posUpdate"), [this](const QVariantList&) {
            plugin->getPos(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], &pos[6]);
        });
        // A fixed view of 800 by 600 centred on the layout origin. That centre is why the first
        // placement is expected to put the image centre at (0, 0).
        recorder->onSignal(QStringLiteral("requestView"), [this](const QVariantList&) { plugin->getView(0.0016, 0, 0, 800, 600); });
    }

    // Korvane destroys the plug-in when it quits.
    void destroy()
    {
        // Tests that destroy the plug-in themselves reach this again from TearDown, so a second
        // call has to do nothing.
        if (!plugin)
            return;
        // Deleting the root object is what makes a connected plug-in save its settings. The plugin
        // and panel pointers are cleared afterwards, as both are stale from here on.
        delete handle.root();
        plugin = nullptr;
        panel = nullptr;
    }

    // Has to run before init() to have an effect on the plug-in. Running after load() is early
    // enough, as the tests that seed after SetUp show.
    void seed(const QString& key, const QVariant& value) { QSettings().setValue(key, value); }

    // Finds a panel control by its object name. The result is null until addWidget has delivered
    // the panel, and also when the name exists but the type differs, so tests call init() first.
    template <class T>
    T* control(const char* name) const
    {
        return panel ? panel->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    QString status() const { return control<QLabel>("statusDisplay")->text(); }

    // Types the server's address into the panel and clicks, as a user would. The click only begins
    // the connection; callers wait for a request or a status before relying on it. The server must
    // be listening already, or port() has nothing useful to give.
    void connectTo(const fakesem::Server& server)
    {
        control<QLineEdit>("host")->setText(QStringLiteral("127.0.0.1"));
        control<QSpinBox>("port")->setValue(server.port());
        control<QAbstractButton>("connectButton")->click();
    }

    // Declared first so that it is destroyed last: the temporary store outlives the plug-in handle
    // and the recorder.
    TempSettings settings;
    kvhost::PluginHandle handle;
    backgroundPlugIn* plugin = nullptr;
    std::unique_ptr<kvhost::SignalRecorder> recorder;
    QWidget* panel = nullptr;
    // In getPos order: x, y, the two scales, then three more values that start at zero. Tests read
    // it to check a placement and also change it to stand in for a user dragging the image.
    double pos[7] = {0, 0, 1, 1, 0, 0, 0};
};

TEST_F(SembackPlugin, IdentifiesItselfAsKorvaneExpects)
{
    // The metadata and the object disagree on the version, and both sides are pinned: the file
    // names 1.0, while a cast succeeds for 1.1 and fails for 1.0. A host that casts by the
    // metadata's identifier would get null.
    EXPECT_EQ(handle.iid(), QStringLiteral(KORVANE_IID("backgroundPlugIn/1.0"))) << "the metadata names version 1.0";
    EXPECT_EQ(handle.className(), QStringLiteral("backgroundSEM"));
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("backgroundSEM")});
    EXPECT_NE(handle.cast(KORVANE_IID("backgroundPlugIn/1.1")), nullptr) << "the object answers to 1.1";
    EXPECT_EQ(handle.cast(KORVANE_IID("backgroundPlugIn/1.0")), nullptr);
    EXPECT_NE(handle.cast("backgroundPlugIn"), nullptr);
    EXPECT_NE(handle.cast("backgroundSEM"), nullptr);
    EXPECT_EQ(plugin->getName(), QStringLiteral("TeScan SEM"));
    // The comparison covers order, argument types and parameter names, so reordering or renaming a
    // signal's parameter fails here even if the code still works.
    EXPECT_EQ(kvhost::signalDeclarations(handle.root()->metaObject()),
              (QStringList{QStringLiteral("imageUpdate()"), QStringLiteral("posUpdate()"),
                           QStringLiteral("addWidget(QWidget* widget, QString title)"),
                           QStringLiteral("removeWidget(QWidget* widget)"), QStringLiteral("centerImage()"),
                           QStringLiteral("requestAlignManuel()"), QStringLiteral("requestAlignAssist()"),
                           QStringLiteral("requestCloneImage()"), QStringLiteral("requestView()"),
                           QStringLiteral("requestDefaultMode()"), QStringLiteral("requestDesignName()")}));
}

TEST_F(SembackPlugin, StartsWithDefaultsWhenNothingIsStored)
{
    plugin->init();
    // The panel is handed over before the first redraw is requested. The list is compared whole,
    // so any extra signal during init() fails.
    EXPECT_EQ(recorder->transcript(), (QStringList{QStringLiteral("addWidget(ptr, \"TESCAN\")"), QStringLiteral("imageUpdate()")}));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(control<QLineEdit>("host")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(control<QSpinBox>("port")->value(), 8300);
    EXPECT_EQ(control<QComboBox>("dwellTime")->currentText(), QStringLiteral("500ns"));
    EXPECT_EQ(control<QComboBox>("imageSize")->currentText(), QStringLiteral("512x512"));
    EXPECT_TRUE(control<QAbstractButton>("displayCross")->isChecked());
    for (const char* name : {"detector", "dwellTime", "imageSize", "freezeButton", "align1", "align2", "align3", "alignClear"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    const QImage image = plugin->getImage();
    // Alpha is 0 here, whereas a drawn cross has alpha 0x32 in this corner, so the cross mode that
    // is checked above is not yet being shown.
    EXPECT_EQ(image.pixel(0, 0), 0x00646464u) << "nothing shows before the image is placed";

    plugin->init();
    EXPECT_EQ(recorder->count(QStringLiteral("addWidget")), 1) << "a second init only restarts the timer";
}

TEST_F(SembackPlugin, StoredScanSettingsAreUsedOnlyWhenSane)
{
    // Dwell time and size are judged together by the time of a whole frame, dwell times size
    // squared. 100000 ns × 8192² is about 6711 s and both fall back to 500 ns and 512; 1000 ns ×
    // 1024² is about 1.05 s and both are kept. A stored display of 0 means live mode, and 7 ends
    // up outside it.
    const struct {
        const char* what;
        QVariant dwell, size, display;
        QString dwellShown, sizeShown;
        int liveSize; // 0: not in live mode
    } cases[] = {
        {"a frame of about 6711 s", 100000, 8192, 2, QStringLiteral("500ns"), QStringLiteral("512x512"), 0},
        {"a frame of about 1.05 s", 1000, 1024, 0, QStringLiteral("1000ns"), QStringLiteral("1024x1024"), 1024},
        {"an image size that is no number", 500, QStringLiteral("huge"), 0, QStringLiteral("500ns"), QStringLiteral("512x512"), 512},
        {"a display mode past the last", 500, 512, 7, QStringLiteral("500ns"), QStringLiteral("512x512"), 0},
    };
    for (const auto& c : cases) {
        // A new plug-in is needed for every row, because a second init() on the same one only
        // restarts the timer and would not take up the new values.
        destroy();
        seed(QStringLiteral("tescan/dwelltime"), c.dwell);
        seed(QStringLiteral("tescan/imageSize"), c.size);
        seed(QStringLiteral("tescan/display"), c.display);
        load();
        plugin->init();
        EXPECT_EQ(control<QComboBox>("dwellTime")->currentText(), c.dwellShown) << c.what;
        EXPECT_EQ(control<QComboBox>("imageSize")->currentText(), c.sizeShown) << c.what;
        EXPECT_EQ(control<QWidget>("imageSize")->isEnabled(), c.liveSize > 0) << c.what;
        if (c.liveSize > 0) {
            EXPECT_TRUE(control<QAbstractButton>("displayLive")->isChecked()) << c.what;
            const QImage live = plugin->getImage();
            // Live mode has an image of the chosen size before any connection exists, filled with
            // opaque grey; the alpha of 0xff tells it from the transparent image of an unplaced
            // overlay.
            EXPECT_EQ(live.size(), QSize(c.liveSize, c.liveSize)) << c.what;
            EXPECT_EQ(live.pixel(0, 0), 0xff646464u) << c.what << ": grey before any scan data";
        }
    }
}

TEST_F(SembackPlugin, DisplayModesSwitchScanAndControls)
{
    fakesem::Server server;
    ASSERT_TRUE(server.listen());
    seed(QStringLiteral("tescan/display"), 0);
    plugin->init();
    connectTo(server);
    // The first scan request shows that the connection is complete and live mode has started, so
    // that leaving the mode below has a scan to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received(QStringLiteral("ScScanXY")).size() == 1; }, 5000));

    // Clicks are answered at once: count the redraws they ask for.
    int redraws = recorder->count(QStringLiteral("imageUpdate"));
    control<QAbstractButton>("displayBox")->click();
    EXPECT_EQ(recorder->count(QStringLiteral("imageUpdate")), redraws + 1);
    for (const char* name : {"detector", "dwellTime", "imageSize", "freezeButton"})
        EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    // The server's lists run over the whole session, so this is the total of stop requests and not
    // the number since the click. The same holds for the second ScScanXY further down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received(QStringLiteral("ScStopScan")).size() == 2; }, 5000))
        << "the scan stops";

    redraws = recorder->count(QStringLiteral("imageUpdate"));
    control<QAbstractButton>("displayBox")->click();
    EXPECT_EQ(recorder->count(QStringLiteral("imageUpdate")), redraws) << "the mode it is in already";

    control<QAbstractButton>("displayLive")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received(QStringLiteral("ScScanXY")).size() == 2; }, 5000))
        << "the scan starts again";
    for (const char* name : {"detector", "dwellTime", "imageSize", "freezeButton"})
        EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;

    // Emptying the record first lets the next check compare the whole transcript, which proves
    // that freezing asks for a clone and emits nothing else.
    recorder->clear();
    control<QAbstractButton>("freezeButton")->click();
    EXPECT_EQ(recorder->transcript(), QStringList{QStringLiteral("requestCloneImage()")});
}

TEST_F(SembackPlugin, ShowsTheLiveScanPlacedOnTheViewAndKeepsItsSettings)
{
    fakesem::Server server;
    ASSERT_TRUE(server.listen());
    // Uneven pieces, one of them only 17 long, keep the plug-in from relying on a message or an
    // image block arriving whole.
    server.script().chunkSizes = {5000, 17, 1 << 16};
    seed(QStringLiteral("tescan/display"), 0);
    plugin->setDatabaseUnits(1e-9);
    plugin->init();
    plugin->getDesignName(QStringLiteral("chipA"));
    connectTo(server);
    // The view field is polled every 500 ms; the first placement follows it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.framesSent() == 1 && recorder->count(QStringLiteral("centerImage")) == 1; },
                                10000))
        << status().toStdString();
    // The last block holds the bottom-right pixel; no pattern value is the unscanned grey.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plugin->getImage().pixel(511, 511) != 0xff646464u; }, 5000));

    // The copy is taken only after the last block has arrived. Each sampled pixel must equal the
    // server's pattern at the same column and row, so a shifted, mirrored or badly joined image
    // fails.
    const QImage image = plugin->getImage();
    ASSERT_EQ(image.size(), QSize(512, 512));
    const fakesem::Script& s = server.script();
    for (const QPoint p : {QPoint(0, 0), QPoint(511, 0), QPoint(256, 256), QPoint(17, 400), QPoint(511, 511)})
        EXPECT_EQ(qGray(image.pixel(p)), s.pattern(p.x(), p.y(), 512, s.stageX, s.stageY, s.viewField)) << p.x() << "," << p.y();
    // A view field of 0.5 mm is 500000 units at 1 nm per unit, and divided over 512 pixels that
    // gives 976.5625 units per pixel.
    EXPECT_DOUBLE_EQ(pos[2], 976.5625);
    EXPECT_DOUBLE_EQ(pos[3], 976.5625);
    // Half of 512 pixels is 256, and 256 × 976.5625 = 250000, so x is near -250000 and y near
    // 250000. The y term is subtracted because image rows run down while layout y runs up.
    EXPECT_NEAR(pos[0] + 256 * pos[2], 0, 1e-6) << "the image centre on the view centre";
    EXPECT_NEAR(pos[1] - 256 * pos[3], 0, 1e-6);
    const QStringList names = transcriptNames(recorder->transcript());
    EXPECT_EQ(names.mid(0, 4), (QStringList{QStringLiteral("addWidget"), QStringLiteral("imageUpdate"),
                                            QStringLiteral("requestView"), QStringLiteral("posUpdate")}));
    const int placed = int(names.indexOf(QStringLiteral("centerImage")));
    ASSERT_GT(placed, 0);
    EXPECT_EQ(names[placed - 1], QStringLiteral("imageUpdate")) << "the first placement redraws, then centres";
    EXPECT_EQ(status(), QStringLiteral("scanning..."));

    // Settings are written on destruction, so they can only be read back after this. The dwell
    // time is stored as a plain number of nanoseconds, without the list's "ns".
    destroy();
    QSettings saved;
    EXPECT_EQ(saved.value(QStringLiteral("tescan/port")).toInt(), server.port());
    EXPECT_EQ(saved.value(QStringLiteral("tescan/host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.value(QStringLiteral("tescan/display")).toInt(), 0);
    EXPECT_EQ(saved.value(QStringLiteral("tescan/imageSize")).toInt(), 512);
    EXPECT_EQ(saved.value(QStringLiteral("tescan/dwelltime")).toInt(), 500);
}

TEST_F(SembackPlugin, SavesNothingBeforeTheConnectionIsComplete)
{
    fakesem::Server server;
    ASSERT_TRUE(server.listen());
    // Holds the connection at its control channel, so it never counts as complete.
    server.script().registrationWithheld = -1;
    seed(QStringLiteral("tescan/dwelltime"), 1000);
    {
        QSettings store;
        store.sync();
    }
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    plugin->init();
    // Index 0 is 100ns, unlike the stored 1000, so a save at the wrong moment would change the
    // file. The port typed by connectTo would do so too.
    control<QComboBox>("dwellTime")->setCurrentIndex(0);
    connectTo(server);
    // This request proves the control channel is working; destroying the plug-in earlier would
    // test only the unconnected case.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.received(QStringLiteral("DtEnumDetectors")).size() == 1; }, 5000));
    destroy();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "only the control channel was up";
}

TEST_F(SembackPlugin, KeepsEveryStoredAlignment)
{
    // Each entry is a design name and eight numbers, which is two pairs. The names are padded to
    // three digits, design000 to design100, so that sorting by name keeps the order and the lists
    // can be compared whole.
    QStringList entries;
    for (int i = 0; i < 101; ++i)
        entries << QStringLiteral("design%1;1;2;3;4;5;6;7;8").arg(i, 3, 10, QLatin1Char('0'));
    seed(QStringLiteral("tescan/alignMap"), entries);
    fakesem::Server server;
    ASSERT_TRUE(server.listen());
    plugin->init();
    connectTo(server);
    // Waiting for the full connection is essential, since nothing is saved without it. With no
    // display mode stored there is no live scan to turn the status into "scanning...".
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == QLatin1String("connected"); }, 5000));
    destroy();
    EXPECT_EQ(QSettings().value(QStringLiteral("tescan/alignMap")).toStringList(), entries);
}

TEST_F(SembackPlugin, StoresAndFindsTheAlignmentOfADesignNamedBeforeInit)
{
    // An alignment of another design, which must come through the session unchanged beside the new
    // one.
    seed(QStringLiteral("tescan/alignMap"), QStringList{QStringLiteral("chipB;0;0;1;2;5;5;1.1;2")});
    fakesem::Server server;
    ASSERT_TRUE(server.listen());
    plugin->setDatabaseUnits(1e-9);
    plugin->getDesignName(QStringLiteral("chipA"));
    plugin->init();
    connectTo(server);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder->count(QStringLiteral("centerImage")) == 1; }, 10000))
        << status().toStdString();
    // Layout position of the image centre, taken from the current placement for the default size
    // of 512 pixels.
    auto centre = [this] { return QPointF(pos[0] + 256 * pos[2], pos[1] - 256 * pos[3]); };
    auto click = [this](const char* button) { control<QAbstractButton>(button)->click(); };

    // Pair 0 where the first placement put the image, at stage (10, 20) mm.
    click("align1");
    click("align1");
    const QPointF pair0 = centre();
    // The stage moves 0.1 mm; the image follows; the user corrects it a little.
    server.script().stageX = 10.1;
    // The image moves against the stage: 0.1 mm more in stage x is 100000 units less in layout x
    // at 1 nm per unit. The stage is polled, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(centre().x() - (pair0.x() - 1e5)) < 1; }, 5000));
    click("align2");
    // The centre is now 95000 units from pair 0 instead of 100000, a scale of 0.95. That is close
    // enough for two pairs to be accepted; a much larger correction would be refused as
    // implausible.
    pos[0] += 5000;
    click("align2");
    EXPECT_EQ(status(), QStringLiteral("alignment complete"));
    destroy();
    const QStringList saved = QSettings().value(QStringLiteral("tescan/alignMap")).toStringList();
    // The name and four numbers for each pair make nine fields, so the split below shows that both
    // pairs were stored.
    ASSERT_EQ(saved.size(), 2) << saved.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(saved[0].startsWith(QStringLiteral("chipA;"))) << "stored under the design's name: " << saved[0].toStdString();
    EXPECT_EQ(saved[0].split(QLatin1Char(';')).size(), 9) << "two pairs";
    EXPECT_EQ(saved[1], QStringLiteral("chipB;0;0;1;2;5;5;1.1;2"));

    // The next session, named before init again, finds it.
    load();
    plugin->setDatabaseUnits(1e-9);
    plugin->getDesignName(QStringLiteral("chipA"));
    plugin->init();
    // No server is connected in this session, so the buttons are enabled by the stored pairs
    // alone. They stay disabled when nothing is stored.
    for (const char* button : {"align1", "align2", "align3", "alignClear"})
        EXPECT_TRUE(control<QAbstractButton>(button)->isEnabled()) << button << ": the stored pairs were found";
    EXPECT_EQ(status(), QStringLiteral("alignment complete"));
    // The recorder is new since load(), so this counts the second session only: finding the
    // alignment places the image once.
    EXPECT_EQ(recorder->count(QStringLiteral("posUpdate")), 1);
}

TEST_F(SembackPlugin, IgnoresCallsItCannotServe)
{
    // Before init there is nothing to place, view or show.
    plugin->getPos(&pos[0], &pos[1], &pos[2], &pos[3], &pos[4], &pos[5], &pos[6]);
    plugin->getView(0.0016, 0, 0, 800, 600);
    plugin->getDesignName(QStringLiteral("chipA"));
    EXPECT_TRUE(plugin->getImage().isNull());
    // Taken after every call, so not one of them may have emitted a signal, not even a request for
    // a view or a placement.
    EXPECT_EQ(recorder->total(), 0);

    plugin->init();
    // Zero and NaN would both spoil the division that turns millimetres into database units.
    // Neither these nor the null pointers may cause a redraw: the single imageUpdate counted at
    // the end is the one from init().
    plugin->setDatabaseUnits(0);
    plugin->setDatabaseUnits(std::nan(""));
    plugin->getPos(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    plugin->close();
    EXPECT_EQ(recorder->count(QStringLiteral("imageUpdate")), 1);
}

TEST(SembackDemo, KvhostSeesTheIdentityOfBothPlugins)
{
    const kvtest::ProcessResult run = kvtest::runKvhost({QStringLiteral("info"), QStringLiteral("semback"), QStringLiteral("bgsample")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Each string must appear as one unbroken piece, so the identifier, interface and version
    // lines have to follow one another. The semback root fails to answer its own identifier
    // because it names 1.0 and casts only to 1.1, while the sample plug-in agrees with itself.
    for (const char* line : {"identifier: org.kvplugins.Korvane.backgroundPlugIn/1.0\ninterface: backgroundPlugIn\nversion: 1.0\n",
                             "class: backgroundSEM\n", "root object: backgroundSEM, does not answer its identifier\n",
                             "identifier: org.kvplugins.Korvane.backgroundPlugIn/1.1\ninterface: backgroundPlugIn\nversion: 1.1\n",
                             "class: backgroundPlugInExample\n",
                             "root object: backgroundPlugInExample, answers its identifier\n"})
        EXPECT_TRUE(run.out.contains(QLatin1String(line))) << line << run.out.toStdString();
}

TEST(SembackDemo, WritesTheImageAndThePanel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const kvtest::ProcessResult run = kvtest::runKvhost({QStringLiteral("sem"), QStringLiteral("demo"), dir.path()}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QLatin1String("image: 512x512, image.png"))) << run.out.toStdString();
    // The first frame was placed on the view centre at stage (10, 20) mm; the
    // view panned by (100, 50) µm and the stage followed, 1 nm per unit.
    EXPECT_TRUE(run.out.contains(QLatin1String("stage: x 9.900 y 19.950 mm\n"))) << run.out.toStdString();
    // With 256 × 976.5625 = 250000, the image centre is x = -150000 + 250000 = 100000 and y =
    // 300000 - 250000 = 50000, the point the view was panned to. The stage went down by 0.1 and
    // 0.05 mm because it runs against the layout axes.
    EXPECT_TRUE(run.out.contains(QLatin1String("placement: x -150000.000 y 300000.000 scale 976.562 976.562")));
    EXPECT_TRUE(run.out.contains(QLatin1String("image centre on the layout: 100000.000 50000.000\n")));
    const QImage image(dir.filePath(QStringLiteral("image.png")));
    ASSERT_EQ(image.size(), QSize(512, 512));
    // The pattern depends on the stage position, so a picture left over from stage (10, 20) would
    // not match here.
    for (const QPoint p : {QPoint(256, 256), QPoint(0, 0), QPoint(511, 300)})
        EXPECT_EQ(qGray(image.pixel(p)), fakesem::chipPattern(p.x(), p.y(), 512, 9.9, 19.95, 0.5)) << "the frame at the new place";
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("panel.png"))).width(), 246);
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("view.png"))).size(), QSize(800, 600));
    // The process has its own settings below the output directory, so the file is opened by path
    // instead of through the default store.
    QSettings saved(dir.filePath(QStringLiteral("Korvane/Korvane.ini")), QSettings::IniFormat);
    EXPECT_EQ(saved.value(QStringLiteral("tescan/display")).toInt(), 0) << "a connected plug-in saved its settings";
}

TEST(SembackDemo, RefusesBadArguments)
{
    // Among the rows are a missing subcommand, a missing output directory, a port that is no
    // number and two output directories. Each must end with exit code 2 and the usage text on the
    // error stream, without starting a demo.
    const QStringList cases[] = {
        {QStringLiteral("sem")},
        {QStringLiteral("sem"), QStringLiteral("demo")},
        {QStringLiteral("sem"), QStringLiteral("demo"), QStringLiteral("--server"), QStringLiteral("lab"), QStringLiteral("out")},
        {QStringLiteral("sem"), QStringLiteral("demo"), QStringLiteral("--port"), QStringLiteral("x"), QStringLiteral("out")},
        {QStringLiteral("sem"), QStringLiteral("demo"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral("sem"), QStringLiteral("serve"), QStringLiteral("--server"), QStringLiteral("lab")},
    };
    for (const QStringList& args : cases) {
        const kvtest::ProcessResult run = kvtest::runKvhost(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("usage: kvhost sem"))) << run.err.toStdString();
    }
}
