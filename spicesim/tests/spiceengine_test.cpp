// The plug-in on the real engine, loaded as Korvane loads it. Every test that
// starts the engine runs in its own process.
#include "statusrecord.h"
#include "spicefixture.h"

#include <ngspice/sharedspice.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace spicetest;

namespace {

// Both run and loadCircuit refuse with this same text when they are called from inside a run, and
// the test compares it in full.
const QString kRunInProgress = QStringLiteral("ngspice simulation in progress: wait for run to return or call stop");
const QString kCodeModelHint =
    QStringLiteral("Unknown XSPICE code model. Built-in analog/digital models are linked into spicesim.");

// The XSPICE code models Korvane's netlists may use, and whether the engine
// of this platform has them (spicesim/README.md lists the ones it lacks).
const struct {
    const char* name;
    // The test checks both directions: a model marked false must be absent from the engine's
    // device list, so an engine that gains one fails the test until this table is changed.
    bool here;
} kCodeModels[] = {
    {"spice2poly", true},
    {"climit", true}, {"divide", true}, {"d_dt", true}, {"gain", true}, {"hyst", true}, {"ilimit", true},
    {"int", true}, {"limit", true}, {"mult", true}, {"multi_input_pwl", true}, {"oneshot", true}, {"pwl", true},
    {"sine", true}, {"slew", true}, {"square", true}, {"summer", true}, {"xfer", false}, {"s_xfer", true},
    {"triangle", true}, {"filesource", true}, {"delay", true}, {"pwlts", true}, {"astate", false},
    {"adc_bridge", true}, {"dac_bridge", true}, {"bidi_bridge", true}, {"d_and", true}, {"d_buffer", true},
    {"d_dff", true}, {"d_dlatch", true}, {"d_fdiv", true}, {"d_genlut", true}, {"d_inverter", true},
    {"d_jkff", true}, {"d_lut", true}, {"d_nand", true}, {"d_nor", true}, {"d_open_c", true}, {"d_open_e", true},
    {"d_or", true}, {"d_osc", true}, {"d_process", false}, {"d_pulldown", true}, {"d_pullup", true},
    {"d_pwm", true}, {"d_ram", true}, {"d_source", true}, {"d_srff", true}, {"d_srlatch", true},
    {"d_state", true}, {"d_tff", true}, {"d_tristate", true}, {"d_xnor", true}, {"d_xor", true},
    {"aswitch", true}, {"capacitoric", true}, {"cmeter", true}, {"core", true}, {"inductoric", true},
    {"lcouple", true}, {"lmeter", true}, {"potentiometer", true}, {"zener", true}, {"memristor", true},
    {"sidiode", true}, {"pswitch", true}, {"seegen", false},
    {"d_to_real", true}, {"real_delay", true}, {"real_gain", true}, {"real_to_v", true},
    {"table2d", true}, {"table3d", true},
    {"mlin", false}, {"tline", false}, {"cpline", false}, {"cpmlin", false}, {"msopen", false},
};

// Runs `action` from Korvane's event loop, during `run`, once the simulation
// has reported progress: a fixed delay could come before the first time point
// on a slow or loaded machine.
class WhenProgressed {
public:
    // The plug-in gets this object's address as the callback's user data, and the timer's lambda
    // holds it too. The object must therefore stay in place for as long as the run can report a
    // status.
    WhenProgressed(ngspicePlugIn& spice, std::function<void()> action) : m_action(std::move(action))
    {
        spice.setStatusCallback(&WhenProgressed::noteStatus, this);
        // The callback only notes progress, and the action runs from the timer, outside the
        // plug-in's status call. The done flag is set before the action, because an action that
        // lets events through could otherwise be entered a second time by the next tick.
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (m_progressed && !m_done) {
                m_done = true;
                m_action();
            }
        });
        m_poll.start(10);
    }

private:
    static void noteStatus(const QString&, double percent, void* user)
    {
        auto* self = static_cast<WhenProgressed*>(user);
        // Both ends are left out because they do not prove progress: a status without a number
        // counts as 0, and "--ready--" as 100. Once set, the flag stays set, whatever percent
        // comes later.
        self->m_progressed = self->m_progressed || (percent > 0 && percent < 100);
    }

    std::function<void()> m_action;
    QTimer m_poll;
    bool m_progressed = false;
    bool m_done = false;
};

// Reads the time vector of the current plot. The value -1 stands for no time points at all and
// lies below any simulated time, so a check for more than 0 also proves that there are results.
double lastTime(ngspicePlugIn& spice)
{
    const QList<double> time = realValues(spice, QStringLiteral("time"));
    return time.isEmpty() ? -1.0 : time.last();
}

} // namespace

TEST(SpicePlugin, IdentifiesItselfAsKorvaneExpects)
{
    // Loading the plug-in does not start the engine.
    kvhost::PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(QStringLiteral("spicesim"), &error)) << error.toStdString();
    EXPECT_EQ(handle.iid(), QStringLiteral("org.kvplugins.Korvane.ngspicePlugIn/1.1"));
    EXPECT_EQ(handle.interfaceName(), QStringLiteral("ngspicePlugIn"));
    EXPECT_EQ(handle.interfaceVersion(), QStringLiteral("1.1"));
    EXPECT_EQ(handle.className(), QStringLiteral("spicesim"));
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("ngspicePlugInMain")});
    QObject* root = handle.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->metaObject()->className(), QByteArray("spicesim"));
    void* const spice = handle.as<ngspicePlugIn>();
    ASSERT_NE(spice, nullptr);
    // The interface pointer may differ from the QObject pointer, as the plug-in class derives from
    // both. The cast by interface name and the cast by identifier must both give the interface's
    // address, while the class name gives the object's own and a foreign name gives null.
    EXPECT_EQ(root->qt_metacast("ngspicePlugIn"), spice);
    EXPECT_EQ(root->qt_metacast(ngspicePlugIn_iid), spice);
    EXPECT_EQ(root->qt_metacast("spicesim"), static_cast<void*>(root));
    EXPECT_EQ(root->qt_metacast("scriptPlugIn"), nullptr);
}

TEST(SpiceEngine, AnswersBeforeStart)
{
    SPICE_TEST_IN_OWN_PROCESS();
    // The plug-in is loaded here without starting the engine, so the calls below show what each
    // one answers on its own.
    LoadedSpice loaded;
    ASSERT_NO_FATAL_FAILURE(loadSpice(loaded, false));
    ngspicePlugIn& spice = *loaded.spice;
    QString error;
    EXPECT_FALSE(spice.command(QStringLiteral("echo hi"), &error));
    EXPECT_EQ(error, QStringLiteral("ngspice plugin not initialized"));
    EXPECT_TRUE(spice.vectors(QStringLiteral("const")).isEmpty());
    EXPECT_EQ(spice.plots(), QStringList{QStringLiteral("const")});
    EXPECT_EQ(spice.currentPlot(), QStringLiteral("const"));
    ngspiceVector vector;
    // A name set beforehand shows that a failed lookup leaves the caller's vector as it was.
    vector.name = QStringLiteral("kept");
    EXPECT_FALSE(spice.vectorData(QStringLiteral("pi"), &vector));
    EXPECT_EQ(vector.name, QStringLiteral("kept"));
    EXPECT_FALSE(spice.stop());
    EXPECT_FALSE(spice.isRunning());
    EXPECT_EQ(spice.log(), QString());
}

TEST(SpiceEngine, StartsOnceWithEveryCodeModelOfThisEngine)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    // init derives both variables from the resource directory: the library path lies below it and
    // the other is the directory itself. They belong to the whole process, and the engine reads
    // them as it starts.
    EXPECT_EQ(qgetenv("SPICE_LIB_DIR"), QByteArray(SPICESIM_RESOURCE_DIR "/ngspice/share/ngspice"));
    EXPECT_EQ(qgetenv("SPICE_EXEC_DIR"), QByteArray(SPICESIM_RESOURCE_DIR));
    const QString banner = QStringLiteral("stdout ******\nstdout ** ngspice-%1 shared library\n")
                               .arg(QLatin1String(NGSPICE_PACKAGE_VERSION));
    EXPECT_TRUE(spice.log().startsWith(banner)) << spice.log().toStdString();
    // The start-up script loaded the code models without complaint.
    EXPECT_FALSE(spice.log().contains(QLatin1String("rror"))) << spice.log().toStdString();

    // A second init neither starts the engine again nor reads the resource directory.
    spice.setResourceDir(QStringLiteral("/nonexistent"));
    QString error;
    EXPECT_TRUE(spice.init(&error));
    // The banner is printed at each start of the engine, so a single one in the log proves that
    // the second init did not start it again.
    EXPECT_EQ(spice.log().count(QLatin1String("shared library")), 1);
    EXPECT_EQ(qgetenv("SPICE_LIB_DIR"), QByteArray(SPICESIM_RESOURCE_DIR "/ngspice/share/ngspice"));

    // The log is emptied first, so that only the lines printed by "devhelp" are searched for
    // device names.
    spice.clearLog();
    ASSERT_TRUE(spice.command(QStringLiteral("devhelp"), &error)) << error.toStdString();
    QSet<QString> devices;
    // Takes the first word of a line whose next sign is a colon: "stdout gain : ..." gives "gain".
    // Headings and blank lines do not match and are passed over.
    static const QRegularExpression deviceLine(QStringLiteral("^stdout (\\S+)\\s+:"));
    for (const QString& line : spice.log().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = deviceLine.match(line);
        if (match.hasMatch())
            devices << match.captured(1);
    }
    // Comparing with the table's flag, rather than just asking for presence, also catches a model
    // that the engine has although the table says it lacks it.
    for (const auto& model : kCodeModels)
        EXPECT_EQ(devices.contains(QLatin1String(model.name)), model.here) << model.name;
}

TEST(SpiceEngine, RcTransientFollowsStepResponse)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    // Carriage returns and blank lines, as a netlist edited elsewhere has them.
    QStringList lines;
    // Each netlist line becomes three: itself with a carriage return, an empty line, and one with
    // two spaces and a carriage return. The title has to stay first, and the other two kinds must
    // vanish without shifting or splitting a device line.
    for (const QString& line : netlistLines(kRcTransient))
        lines << line + QLatin1Char('\r') << QString() << QStringLiteral("  \r");
    QString error;
    ASSERT_TRUE(spice.loadCircuit(lines, &error)) << error.toStdString();
    ASSERT_TRUE(spice.run(60000, &error)) << error.toStdString() << spice.log().toStdString();

    EXPECT_EQ(spice.currentPlot(), QStringLiteral("tran1"));
    // The newest plot comes first and the engine's own constants last.
    EXPECT_EQ(spice.plots(), (QStringList{QStringLiteral("tran1"), QStringLiteral("const")}));
    const QStringList vectors = spice.vectors(QStringLiteral("tran1"));
    EXPECT_TRUE(vectors.contains(QStringLiteral("time")) && vectors.contains(QStringLiteral("out"))) << vectors.join(QLatin1Char(' ')).toStdString();

    ngspiceVector time, out;
    ASSERT_TRUE(spice.vectorData(QStringLiteral("time"), &time));
    ASSERT_TRUE(spice.vectorData(QStringLiteral("out"), &out));
    EXPECT_EQ(time.name, QStringLiteral("time"));
    EXPECT_EQ(time.type, QStringLiteral("time"));
    EXPECT_TRUE(time.isScale);
    EXPECT_FALSE(time.isComplex);
    EXPECT_TRUE(time.imagValues.isEmpty());
    EXPECT_EQ(out.type, QStringLiteral("voltage"));
    EXPECT_FALSE(out.isScale);
    // The size checks must stop the test on failure, because first(), last() and the loop's
    // indexing rely on both lists being filled and equally long.
    ASSERT_GT(time.realValues.size(), 100);
    ASSERT_EQ(out.realValues.size(), time.realValues.size());
    EXPECT_DOUBLE_EQ(time.realValues.first(), 0.0);
    EXPECT_NEAR(time.realValues.last(), 5e-3, 1e-9);
    for (qsizetype i = 0; i < time.realValues.size(); ++i) {
        if (i > 0) {
            ASSERT_GT(time.realValues[i], time.realValues[i - 1]) << i;
        }
        // This is the charging curve for RC = 1 ms: at t = 1 ms the output should be 0.632 V and
        // at 5 ms 0.993 V, each within 0.01 V. Every time point is checked, so values that belong
        // to other times would show up.
        const double expected = 1.0 - std::exp(-time.realValues[i] / 1e-3);
        ASSERT_NEAR(out.realValues[i], expected, 0.01) << "t = " << time.realValues[i];
    }
}

TEST(SpiceEngine, AcSweepGivesComplexVectorsOfEqualLength)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcAcSweep));
    EXPECT_EQ(spice.currentPlot(), QStringLiteral("ac1"));
    ngspiceVector frequency, out;
    ASSERT_TRUE(spice.vectorData(QStringLiteral("frequency"), &frequency));
    ASSERT_TRUE(spice.vectorData(QStringLiteral("out"), &out));
    EXPECT_EQ(frequency.type, QStringLiteral("frequency"));
    EXPECT_TRUE(frequency.isScale);
    EXPECT_EQ(out.type, QStringLiteral("voltage"));
    EXPECT_TRUE(out.isComplex);
    ASSERT_EQ(out.realValues.size(), 61);
    EXPECT_EQ(out.imagValues.size(), out.realValues.size());
    EXPECT_EQ(frequency.realValues.size(), out.realValues.size());
    // |H| = 1 / sqrt(1 + (f / fc)^2) with fc = 1 / (2 pi RC).
    const double fc = 1.0 / (2 * M_PI * 1e-3);
    // The corner frequency is about 159 Hz. There the real part is 0.5 and the imaginary part
    // -0.5, which gives a magnitude of 0.707. The real part alone would not follow this formula,
    // so swapped or missing imaginary values are noticed.
    for (qsizetype i = 0; i < out.realValues.size(); ++i) {
        const double f = frequency.realValues[i];
        const double magnitude = std::hypot(out.realValues[i], out.imagValues[i]);
        EXPECT_NEAR(magnitude, 1.0 / std::sqrt(1 + (f / fc) * (f / fc)), 1e-3) << "f = " << f;
    }
}

// Devices that need a code model, in netlists that name no code-model file.
struct DeviceCase {
    // Becomes the last part of the test's name, so it must be unique and hold only characters that
    // are valid in one. The child process is also picked by that full name.
    const char* name;
    const char* netlist;
    const char* vector;
    // Gets the real values of `vector` from the current plot. The test has already made sure that
    // there is at least one, so first(), last() and the search for extremes need no check of their
    // own.
    std::function<void(const QList<double>&)> check;
};

class SpiceDevices : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(SpiceDevices, WorkWithoutCodeModelLine)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    const DeviceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, c.netlist));
    const QList<double> values = realValues(spice, QLatin1String(c.vector));
    ASSERT_FALSE(values.isEmpty());
    c.check(values);
}

// The poly source gives 1 + 2 * v(in), so the sweep over 0, 1 and 2 V yields exactly 1, 3 and 5.
// In the real node chain a digital one becomes 1.0 and the gain doubles it, hence a peak of 2.0.
const DeviceCase kDeviceCases[] = {
    {"PolySource",
     "poly source\n"
     "v1 in 0 dc 0\n"
     "e1 out 0 poly(1) in 0 1 2\n"
     "r1 out 0 1k\n"
     ".dc v1 0 2 1\n"
     ".end\n",
     "out", [](const QList<double>& out) { EXPECT_EQ(out, (QList<double>{1.0, 3.0, 5.0})); }},
    // y = a AND b through analog/digital bridges; b is high, a toggles.
    {"DigitalAnd",
     "digital and\n"
     "va a 0 pulse(0 5 0 1n 1n 1u 2u)\n"
     "vb b 0 dc 5\n"
     "aadc [a b] [da db] adc\n"
     ".model adc adc_bridge(in_low=1 in_high=2)\n"
     "aand [da db] dy and2\n"
     ".model and2 d_and\n"
     "adac [dy] [y] dac\n"
     ".model dac dac_bridge(out_low=0 out_high=3.3)\n"
     "rload y 0 1k\n"
     ".tran 10n 5u\n"
     ".end\n",
     "y",
     [](const QList<double>& y) {
         // Both levels must be reached: the output is 3.3 V while `a` is high and 0 V while it is
         // low. A gate that stuck at either level would fail one of the two checks.
         EXPECT_NEAR(*std::max_element(y.begin(), y.end()), 3.3, 1e-6);
         EXPECT_NEAR(*std::min_element(y.begin(), y.end()), 0.0, 1e-6);
     }},
    // Discharges from its initial voltage through 1 kOhm: tau = 1 ms.
    {"Capacitoric",
     "capacitor with initial condition\n"
     "a1 out 0 cap1\n"
     ".model cap1 capacitoric(c=1u ic=1)\n"
     "r1 out 0 1k\n"
     ".tran 10u 3m\n"
     ".end\n",
     "out",
     [](const QList<double>& out) {
         // The first point proves that the initial condition of 1 V was used. After 3 ms, three
         // time constants, exp(-3) or about 0.050 V is left.
         EXPECT_NEAR(out.first(), 1.0, 1e-9);
         EXPECT_NEAR(out.last(), std::exp(-3.0), 0.005);
     }},
    // digital -> real node -> gain of 2 -> real node -> voltage.
    {"RealNodes",
     "real nodes\n"
     "va a 0 pulse(0 5 0 1n 1n 1u 2u)\n"
     "aadc [a] [d] adc\n"
     ".model adc adc_bridge(in_low=1 in_high=2)\n"
     "areal d NULL r1 toreal\n"
     ".model toreal d_to_real(zero=0 one=1)\n"
     "again r1 r2 twice\n"
     ".model twice real_gain(gain=2)\n"
     "av r2 y tov\n"
     ".model tov real_to_v\n"
     "rload y 0 1k\n"
     ".tran 10n 5u\n"
     ".end\n",
     "y", [](const QList<double>& y) { EXPECT_NEAR(*std::max_element(y.begin(), y.end()), 2.0, 1e-6); }},
};

INSTANTIATE_TEST_SUITE_P(Engine, SpiceDevices, ::testing::ValuesIn(kDeviceCases),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

TEST(SpiceEngine, TooShortTimeoutHaltsEngine)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    // Zero expires at once, perhaps before the simulation has got going, and 150 ms expires in the
    // middle of it. Both must end in the same error with the engine's thread at rest. The second
    // round also proves that a load works directly after a time-out.
    for (int timeoutMs : {0, 150}) {
        QString error;
        ASSERT_TRUE(spice.loadCircuit(netlistLines(kLongTransient), &error)) << error.toStdString();
        EXPECT_FALSE(spice.run(timeoutMs, &error)) << timeoutMs;
        EXPECT_EQ(error, QStringLiteral("ngspice simulation timed out")) << timeoutMs;
        EXPECT_FALSE(spice.isRunning()) << timeoutMs;
    }
    // Halted part-way, with what it had computed.
    EXPECT_LT(lastTime(spice), 50e-3);
    // The engine is ready for the next circuit.
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient));
    // A full 5 ms shows that nothing of the earlier halt cuts the new simulation short.
    EXPECT_NEAR(lastTime(spice), 5e-3, 1e-9);
}

TEST(SpiceEngine, StopFromTimerEndsRun)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    QString error;
    ASSERT_TRUE(spice.loadCircuit(netlistLines(kLongTransient), &error)) << error.toStdString();
    bool stopped = false;
    // The timer fires while run waits, since run lets events through on this thread. That is how
    // stop can be called from inside a run that has not returned.
    const WhenProgressed stopper(spice, [&] { stopped = spice.stop(); });
    // A stop that was asked for counts as success, unlike a time-out, and the points computed up
    // to then stay readable. The end time must therefore lie between 0 and the full 50 ms.
    EXPECT_TRUE(spice.run(60000, &error)) << error.toStdString();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(spice.isRunning());
    const double end = lastTime(spice);
    EXPECT_GT(end, 0.0);
    EXPECT_LT(end, 50e-3);
}

TEST(SpiceEngine, StatusReachesKorvaneThreadOnlyOnChange)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    QList<StatusCall> calls;
    spice.setStatusCallback(&recordStatus, &calls);
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kSecondTransient));
    ASSERT_GE(calls.size(), 2);
    bool sawProgress = false;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        // The engine works on a thread of its own, yet each call has to arrive on the thread that
        // called run, where the recording list can be filled without a lock.
        EXPECT_EQ(calls[i].thread, QThread::currentThreadId()) << i;
        if (i > 0) {
            // Two neighbouring calls may share the name or the percent, but not both. For example,
            // "tran" at 10 and then "tran" at 20 is fine, while a second "tran" at 20 is not.
            EXPECT_FALSE(calls[i].status == calls[i - 1].status && calls[i].percent == calls[i - 1].percent) << i;
        }
        sawProgress = sawProgress || (calls[i].status == QLatin1String("tran") && calls[i].percent > 0 && calls[i].percent < 100);
    }
    EXPECT_TRUE(sawProgress);
    // The engine's closing "--ready--" sets the percent to 100 and keeps the name, so the last
    // call still says "tran".
    EXPECT_EQ(calls.last().status, QStringLiteral("tran"));
    EXPECT_EQ(calls.last().percent, 100.0);
}

TEST(SpiceEngine, RefusesRunAndLoadFromInsideRun)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    QString error;
    ASSERT_TRUE(spice.loadCircuit(netlistLines(kLongTransient), &error)) << error.toStdString();
    QString innerRunError, innerLoadError;
    // Both start as true, so the checks for false also fail when the timer's action never ran.
    bool innerRun = true, innerLoad = true;
    const WhenProgressed inner(spice, [&] {
        innerRun = spice.run(1000, &innerRunError);
        innerLoad = spice.loadCircuit(netlistLines(kRcTransient), &innerLoadError);
        // Ends the outer run, which would otherwise go on to the end of the long simulation or to
        // its time-out.
        spice.stop();
    });
    EXPECT_TRUE(spice.run(60000, &error)) << error.toStdString();
    EXPECT_FALSE(innerRun);
    EXPECT_EQ(innerRunError, kRunInProgress);
    EXPECT_FALSE(innerLoad);
    EXPECT_EQ(innerLoadError, kRunInProgress);
    // The outer run's circuit and results are intact.
    EXPECT_EQ(spice.currentPlot(), QStringLiteral("tran1"));
    EXPECT_GT(lastTime(spice), 0.0);
    // The outer circuit's title is still in the log, so the refused load did not empty it.
    EXPECT_TRUE(spice.log().contains(QLatin1String("long transient")));
}

TEST(SpiceEngine, BrokenNetlistsAreReported)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    // Error texts are this engine's own. It reads each of these netlists
    // to the end and only prints what is wrong.
    const struct {
        const char* what;
        const char* netlist;
        // Compared as a whole, not searched for. The hint is expected where the type of a device
        // or of a model card is unknown. A diode that names a model without any card gets the
        // engine's line alone, because no code model is involved there.
        QString error;
    } cases[] = {
        {"unknown subcircuit", "bad\nr1 a 0 1k\nx1 a b nosuch\n.tran 1u 1m\n.end",
         QStringLiteral("Error: unknown subckt: x1 a b nosuch")},
        {"unknown device type", "bad\nv1 a 0 1\nn1 a y 1k\nr1 y 0 1k\n.tran 1u 1m\n.end",
         QStringLiteral("Error on line 3 or its substitute:\n") + kCodeModelHint},
        {"XSPICE model this engine lacks", "bad\nv1 a 0 1\na1 a y f1\n.model f1 xfer(in_offset=0)\nr1 y 0 1k\n.tran 1u 1m\n.end",
         QStringLiteral("Error on line 3 or its substitute:\n") + kCodeModelHint},
        {"missing model", "bad\nv1 a 0 1\nd1 a 0 nomodel\n.tran 1u 1m\n.end", QStringLiteral("Error on line 3 or its substitute:")},
    };
    for (const auto& c : cases) {
        // A fatal line left in the log makes the next load fail with that old error, so each case
        // has to begin with an empty log.
        spice.clearLog();
        QString error;
        EXPECT_FALSE(spice.loadCircuit(netlistLines(c.netlist), &error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what << "\n" << spice.log().toStdString();
    }
}

// Netlists as people write them for the batch simulator, each followed in the
// same process by a plain netlist that must still load and run.
struct BatchCase {
    const char* name;
    const char* netlist;
    const char* loadError; // null: loads
    const char* runError;  // null: runs
    // Called after the run, also when the run was expected to fail, so that it can look at the
    // state left behind. It is not called when the load was expected to fail, and it may be null.
    std::function<void(ngspicePlugIn&)> check;
    int timeoutMs = 60000;
};

class SpiceBatchNetlists : public ::testing::TestWithParam<BatchCase> {};

// Builds a check of the vector's last value, which for an operating point is its only one. The
// pointer is kept, not the text, so pass a string literal.
std::function<void(ngspicePlugIn&)> expectValue(const char* vector, double value)
{
    return [vector, value](ngspicePlugIn& spice) {
        const QList<double> values = realValues(spice, QLatin1String(vector));
        ASSERT_FALSE(values.isEmpty()) << vector;
        EXPECT_NEAR(values.last(), value, 1e-9) << vector << "\n" << spice.log().toStdString();
    };
}

// The check sees the log of the load and the run, since the test empties it only afterwards. Here
// too the pointer is kept, so pass a literal.
std::function<void(ngspicePlugIn&)> expectLog(const char* text)
{
    return [text](ngspicePlugIn& spice) { EXPECT_TRUE(spice.log().contains(QLatin1String(text))) << spice.log().toStdString(); };
}

TEST_P(SpiceBatchNetlists, RunLikeBatchAndLeaveEngineReady)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    const BatchCase& c = GetParam();
    QString error;
    const bool loaded = spice.loadCircuit(netlistLines(c.netlist), &error);
    EXPECT_EQ(loaded, c.loadError == nullptr) << error.toStdString() << "\n" << spice.log().toStdString();
    if (c.loadError) {
        EXPECT_EQ(error, QString::fromUtf8(c.loadError));
    } else {
        const bool ran = spice.run(c.timeoutMs, &error);
        EXPECT_EQ(ran, c.runError == nullptr) << error.toStdString() << "\n" << spice.log().toStdString();
        if (c.runError) {
            EXPECT_EQ(error, QString::fromUtf8(c.runError));
        }
        if (c.check)
            c.check(spice);
    }
    // The case may have left a fatal line behind, which would make the plain netlist fail for a
    // reason that is not its own.
    spice.clearLog();
    // A simulation the engine could not halt keeps the next load out until it ends.
    const QString haltFailed = QStringLiteral("ngspice could not halt the running simulation: try again when it has ended");
    QElapsedTimer waited;
    waited.start();
    bool reloaded = false;
    // Only the halt error is worth another try: any other failure ends the loop at once and is
    // reported below. With "shell sleep 5" and a time-out of 300 ms, the engine stays busy for
    // more than four seconds, so dozens of tries may be refused before one succeeds. Two minutes
    // is the limit.
    while (!(reloaded = spice.loadCircuit(netlistLines(kRcTransient), &error)) && error == haltFailed && waited.elapsed() < 120000)
        QThread::msleep(100);
    ASSERT_TRUE(reloaded) << error.toStdString() << "\n" << spice.log().toStdString();
    ASSERT_TRUE(spice.run(60000, &error)) << error.toStdString() << "\n" << spice.log().toStdString();
    EXPECT_NEAR(lastTime(spice), 5e-3, 1e-9);
}

// Most circuits here are a 1 V source over two resistors of 1 kOhm, so v(2) = 0.5 proves that the
// analysis ran and that its results outlived a "quit" or "exit" in the block. A null load error
// means that the netlist must load, and a null run error that it must run.
const BatchCase kBatchCases[] = {
    {"QuitEndsCommandBlock",
     "quit in block\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.control\nop\nquit\n.endc\n.end\n",
     nullptr, nullptr, expectValue("v(2)", 0.5)},
    {"QuitInCapitalsEndsCommandBlock",
     "quit in capitals\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.control\nop\nif 1\n  Quit\nend\n.endc\n.end\n",
     nullptr, nullptr, expectValue("v(2)", 0.5)},
    {"ExitEndsCommandBlock",
     "exit in block\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.control\nop\nexit 1\n.endc\n.end\n",
     nullptr, nullptr, expectValue("v(2)", 0.5)},
    {"MissingEnd", "no end\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n", nullptr, nullptr, expectValue("v(2)", 0.5)},
    // The batch simulator reads on after .end: r3 is part of the circuit and the block runs.
    {"TextAfterEnd",
     "after end\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n.end\nr3 2 0 1k\n.control\necho block after end\n.endc\n",
     nullptr, nullptr,
     [](ngspicePlugIn& spice) {
         // With r3 beside r2 the lower half is 500 Ohm, so v(2) = 500 / 1500 = 1/3. A reader that
         // stopped at ".end" would give 0.5.
         expectValue("v(2)", 1.0 / 3.0)(spice);
         expectLog("stdout block after end")(spice);
     }},
    {"BlankTitle", "\nv1 1 0 1\nr1 1 2 1k\nr2 2 0 1k\n.op\n.end\n", nullptr, nullptr, expectValue("v(2)", 0.5)},
    {"NoAnalysis", "nothing to do\nv1 1 0 1\nr1 1 0 1k\n.end\n", nullptr, "Warning: No job (tran, ac, op etc.) defined:", nullptr},
    // The block's simulation runs on the engine's thread: the time-out halts it.
    {"LongSimulationInCommandBlock",
     "long block\nv1 in 0 pulse(0 1 0 1n 1n 0.5m 1m)\nr1 in out 1k\nc1 out 0 100n\n"
     ".control\ntran 10n 50m\n.endc\n.end\n",
     nullptr, "ngspice simulation timed out", nullptr, 300},
    // A command that never looks for the engine's interrupt outlasts its halt.
    {"HaltTheEngineCannotHonour", "stuck\nv1 1 0 1\nr1 1 0 1k\n.control\nshell sleep 5\n.endc\n.end\n", nullptr,
     "ngspice simulation timed out\nngspice could not halt the running simulation: try again when it has ended",
     [](ngspicePlugIn& spice) {
         // The halt had no effect, so the plug-in must still report the engine as running, and a
         // further stop must fail as well instead of claiming success.
         EXPECT_TRUE(spice.isRunning());
         EXPECT_FALSE(spice.stop());
     },
     300},
    {"IncludesDevice", "device\n.include /dev/zero\n.end\n", "included file is not a regular file: /dev/zero", nullptr, nullptr},
    // The engine gives up on the netlist while reading it on its own thread.
    {"CircularParameters", "circular\n.param a={b} b={a}\nv1 1 0 {a}\nr1 1 0 1k\n.op\n.end\n", "ngspice rejected the netlist",
     nullptr, nullptr},
    {"PlainModelNameTypo", "typo\nv1 a 0 1\na1 a y f2\n.model f1 gain(gain=2)\nr1 y 0 1k\n.tran 1u 1m\n.end\n",
     "Error on line 3 or its substitute:", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Engine, SpiceBatchNetlists, ::testing::ValuesIn(kBatchCases),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST(SpiceEngine, NetlistTheEngineGivesUpOnLeavesNextLoadWhole)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    // The engine asks to exit only after it has reported its thread's end;
    // whether that request comes before the next load is the engine's timing,
    // so the give-up and the next load take turns many times.
    const char* const circular = "circular\n.param a={b} b={a}\nv1 1 0 {a}\nr1 1 0 1k\n.op\n.end\n";
    // The good netlist in each round must load and run whole, even if the exit request of the
    // previous give-up arrives in the middle of it. The round number in the messages tells how
    // many turns went well before a failure.
    for (int round = 0; round < 20; ++round) {
        QString error;
        EXPECT_FALSE(spice.loadCircuit(netlistLines(circular), &error)) << round;
        EXPECT_EQ(error, QStringLiteral("ngspice rejected the netlist")) << round;
        spice.clearLog();
        ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient)) << round;
    }
}

TEST(SpiceEngine, CommandBlockOfIncludedFileRunsUnderTimeOut)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile block(dir.filePath(QStringLiteral("block.inc")));
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    // The main netlist has no command block of its own, so the plug-in has to find this one
    // through the include. The simulation covers 50 ms in steps of 10 ns, five million of them,
    // which 300 ms of real time cannot hold.
    block.write("* a long simulation\n.control\ntran 10n 50m\n.endc\n");
    // Closing writes the buffered text to disk before the engine opens the file by its path.
    block.close();
    const QString netlist = QStringLiteral("included block\nv1 in 0 pulse(0 1 0 1n 1n 0.5m 1m)\nr1 in out 1k\nc1 out 0 100n\n"
                                           ".include %1\n.end\n").arg(block.fileName());
    QString error;
    ASSERT_TRUE(spice.loadCircuit(netlist.split(QLatin1Char('\n')), &error)) << error.toStdString();
    EXPECT_FALSE(spice.run(300, &error));
    EXPECT_EQ(error, QStringLiteral("ngspice simulation timed out"));
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient));
}

TEST(SpiceEngine, QuitAndExitCommandsLeaveEngineReady)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    QString error;
    // The three spellings cover both words, capitals and an exit status as argument. Each must
    // succeed as a command, and the full simulation after it shows that the engine is still loaded
    // and usable.
    for (const char* command : {"quit", "exit", "QUIT 2"}) {
        EXPECT_TRUE(spice.command(QLatin1String(command), &error)) << command << error.toStdString();
        ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient));
    }
    EXPECT_TRUE(spice.log().contains(QLatin1String("stdout quit ignored: the engine stays loaded"))) << spice.log().toStdString();
}

TEST(SpiceEngine, FatalLineStaysUntilClearLog)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    const QString fatal = QStringLiteral("Error: unknown subckt: x1 a b nosuch");
    QString error;
    EXPECT_FALSE(spice.loadCircuit(netlistLines("bad\nr1 a 0 1k\nx1 a b nosuch\n.end"), &error));
    EXPECT_EQ(error, fatal);
    // Emptied so that the next comparison cannot pass on the text of the call before.
    error.clear();
    EXPECT_FALSE(spice.loadCircuit(netlistLines(kRcTransient), &error));
    EXPECT_EQ(error, fatal);
    error.clear();
    // The run is refused as well, with the first fatal line still in the log. A sound netlist
    // alone does not bring the plug-in back: clearLog has to come first, as the last lines of this
    // test show.
    EXPECT_FALSE(spice.run(60000, &error));
    EXPECT_EQ(error, fatal);
    EXPECT_TRUE(spice.log().contains(fatal));
    spice.clearLog();
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient));
}

TEST(SpiceEngine, ReadsPlotsByNameAndReportsUnknownOnes)
{
    START_SPICE_IN_OWN_PROCESS(spice);
    ASSERT_NO_FATAL_FAILURE(loadAndRun(spice, kRcTransient));
    // Plot names compare without regard to case.
    EXPECT_EQ(spice.vectors(QStringLiteral("TRAN1")), spice.vectors(QStringLiteral("tran1")));
    EXPECT_FALSE(spice.vectors(QStringLiteral("tran1")).isEmpty());
    EXPECT_TRUE(spice.vectors(QStringLiteral("const")).contains(QStringLiteral("pi")));
    ngspiceVector vector;
    vector.name = QStringLiteral("kept");
    EXPECT_FALSE(spice.vectorData(QStringLiteral("nosuch"), &vector));
    // A null target is refused rather than written to, even though the vector exists.
    EXPECT_FALSE(spice.vectorData(QStringLiteral("out"), nullptr));
    EXPECT_EQ(vector.name, QStringLiteral("kept"));

    // With the log emptied, the engine's complaint about the unknown plot becomes its first line.
    spice.clearLog();
    EXPECT_TRUE(spice.vectors(QStringLiteral("nosuch")).isEmpty());
    const QString complaint = spice.log();
    EXPECT_TRUE(complaint.startsWith(QLatin1String("stderr Error"))) << complaint.toStdString();
    QString error;
    EXPECT_FALSE(spice.loadCircuit(netlistLines(kRcTransient), &error));
    // Merely asking for an unknown plot leaves an error line in the log, and that line then blocks
    // the next load. The error returned is the line without its "stderr " prefix.
    EXPECT_EQ(QStringLiteral("stderr ") + error, complaint.split(QLatin1Char('\n')).first());
}

TEST(SpiceEngine, NewObjectAfterDestroyedOneReusesEngine)
{
    SPICE_TEST_IN_OWN_PROCESS();
    const QString path = kvhost::findPlugin(QStringLiteral("spicesim"));
    ASSERT_FALSE(path.isEmpty());
    // The test holds the loader itself, because it has to delete the object and unload the library
    // in the middle of a simulation.
    QPluginLoader loader(path);
    QObject* root = loader.instance();
    ASSERT_NE(root, nullptr);
    auto* spice = qobject_cast<ngspicePlugIn*>(root);
    ASSERT_NE(spice, nullptr);
    spice->setResourceDir(QStringLiteral(SPICESIM_RESOURCE_DIR));
    QString error;
    ASSERT_TRUE(spice->loadCircuit(netlistLines(kLongTransient), &error)) << error.toStdString();
    // The engine's thread runs, and calls back, while Korvane drops the object
    // and unloads the plug-in.
    ASSERT_TRUE(spice->command(QStringLiteral("bg_run"), &error)) << error.toStdString();
    QElapsedTimer started;
    started.start();
    // "bg_run" returns before the simulation has begun, so the test waits up to ten seconds for
    // the engine's thread to report that it is running. The short sleep after that gives it time
    // to call back into the object that is about to go.
    while (!spice->isRunning() && started.elapsed() < 10000)
        QThread::msleep(5);
    ASSERT_TRUE(spice->isRunning());
    QThread::msleep(100);
    delete root;
    loader.unload();

    // Once the first root object has been deleted, the loader creates a new one here. It starts
    // with an empty log, and its init gets no resource directory, since the engine in this process
    // is already started.
    root = loader.instance();
    ASSERT_NE(root, nullptr);
    spice = qobject_cast<ngspicePlugIn*>(root);
    ASSERT_NE(spice, nullptr);
    EXPECT_EQ(spice->log(), QString());
    ASSERT_TRUE(spice->init(&error)) << error.toStdString();
    // No second start: no second banner.
    EXPECT_FALSE(spice->log().contains(QLatin1String("shared library"))) << spice->log().toStdString();
    // The long simulation of the deleted object must not stand in the way: the new object loads
    // its own circuit and simulates all 5 ms of it.
    ASSERT_NO_FATAL_FAILURE(loadAndRun(*spice, kRcTransient));
    EXPECT_NEAR(lastTime(*spice), 5e-3, 1e-9);
}
