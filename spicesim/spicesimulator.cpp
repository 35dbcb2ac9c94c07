#include "spicesimulator.h"

#include "spiceconstants.h"
#include "spicefailure.h"
#include "spiceincludes.h"
#include "spicetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

namespace spice {

namespace {

// Marks a run in progress for as long as it lives.
class RunScope {
public:
    explicit RunScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RunScope() { m_flag = false; }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    bool& m_flag;
};

} // namespace

SpiceSimulator::SpiceSimulator(EngineApi& engine, SpiceMonitor& monitor, int readTimeoutMs)
    : m_engine(engine), m_monitor(monitor), m_readTimeoutMs(readTimeoutMs)
{
    m_monitor.reset();
}

SpiceSimulator::~SpiceSimulator()
{
    if (isUsable())
        haltEngine();
}

bool SpiceSimulator::isUsable() const
{
    return m_engine.isStarted() && !m_monitor.hasQuit();
}

bool SpiceSimulator::haltEngine()
{
    // ngspice 39 marks its background thread as running only once the thread
    // has started: a halt sent before that finds nothing to stop, and the
    // thread then runs on beside the next one (which crashes the engine).
    m_monitor.awaitBackgroundStart(kBackgroundStartWaitMs);
    QByteArray halt(kCmdBgHalt);
    // The engine's halt gives up after about a second when its thread does not
    // reach a point where it looks for the interrupt. ngspice 39 then prints
    // "Couldn't stop ngspice" but still answers 0: only its running flag,
    // which a successful halt clears, tells.
    const bool halted = m_engine.command(halt.data()) == 0;
    // Nor does it wait for a thread that gave up to ask to exit, which it does
    // after reporting its end: that request must not land in the next run.
    return halted && !m_engine.isRunning() && m_monitor.awaitPendingExit(kBackgroundStartWaitMs);
}

void SpiceSimulator::setResourceDir(const QString& dir)
{
    m_resourceDir = dir;
}

void SpiceSimulator::setSpiceLibDir()
{
    const QDir base(m_resourceDir);
    QString dataDir = base.filePath(QLatin1String(kDataTreeBundled));
    if (!QFileInfo(dataDir).isDir())
        dataDir = base.filePath(QLatin1String(kDataTreePlain));
    if (!QFileInfo(dataDir).isDir())
        return;
    // Decomposed form, as the file system of Korvane's home platform stores names.
    qputenv("SPICE_LIB_DIR", dataDir.normalized(QString::NormalizationForm_D).toUtf8());
    qputenv("SPICE_EXEC_DIR", m_resourceDir.normalized(QString::NormalizationForm_D).toUtf8());
}

bool SpiceSimulator::init(QString* err)
{
    if (m_engine.isStarted())
        return true;
    if (m_resourceDir.isEmpty())
        m_resourceDir = QCoreApplication::applicationDirPath();
    setSpiceLibDir();
    if (m_engine.start(&m_monitor) != 0)
        return failWith(err, QLatin1String(kInitFailed));
    command(QLatin1String(kCmdNoMoreMode), nullptr);
    disarmQuit();
    return true;
}

void SpiceSimulator::disarmQuit()
{
    // The engine finds commands without regard to case but aliases only as
    // spelled, so every spelling of quit gets its alias.
    const QString quit = QStringLiteral("quit");
    for (int upper = 0; upper < (1 << quit.size()); ++upper) {
        QString spelling = quit;
        for (qsizetype i = 0; i < quit.size(); ++i)
            if (upper & (1 << i))
                spelling[i] = spelling[i].toUpper();
        command(QString::fromLatin1(kCmdDisarmQuit).arg(spelling), nullptr);
    }
}

QString SpiceSimulator::log() const
{
    return m_monitor.log();
}

void SpiceSimulator::clearLog()
{
    m_monitor.clearLog();
}

bool SpiceSimulator::command(const QString& command, QString* err)
{
    if (!m_engine.isStarted())
        return failWith(err, QLatin1String(kNotInitialized));
    if (m_monitor.hasQuit())
        return failWith(err, QLatin1String(kEngineQuit));
    const bool startsThread = spiceCommandStartsThread(command);
    if (startsThread)
        m_monitor.expectBackgroundStart();
    QByteArray line = command.toUtf8();
    if (m_engine.command(line.data()) != 0) {
        if (startsThread)
            m_monitor.cancelBackgroundStart();
        return failWith(err, QString::fromLatin1(kCommandFailed).arg(command));
    }
    return true;
}

bool SpiceSimulator::checkLog(const QString& log, QString* err) const
{
    const QString fatal = firstFatalSpiceLine(log);
    return fatal.isEmpty() || failWith(err, annotateSpiceError(fatal, log));
}

bool SpiceSimulator::loadCircuit(const QStringList& lines, QString* err)
{
    // Replacing the circuit under a run would pull it from under the engine's thread.
    if (m_inRun)
        return failWith(err, QLatin1String(kRunInProgress));
    if (!m_engine.isStarted() && !init(err))
        return false;
    if (m_monitor.hasQuit())
        return failWith(err, QLatin1String(kEngineQuit));
    // Loading beside a simulation the engine could not halt would replace the
    // circuit under its thread.
    if (!stop())
        return failWith(err, QLatin1String(kHaltFailed));
    command(QLatin1String(kCmdDestroyAll), nullptr);
    // No engine thread runs now: the last netlist's file can go.
    m_netlistFile.reset();
    m_sourceAtRun = false;

    QList<QByteArray> kept = spiceNetlistLines(lines);
    bool includedBlock = false;
    if (!resolveSpiceIncludes(kept, QDir::currentPath(), err, &includedBlock))
        return false;
    m_netlistFile = writeNetlist(kept, err);
    if (!m_netlistFile)
        return false;
    // The engine runs a command block while it reads the netlist, beyond the
    // reach of halt and of the run's time-out. Such a netlist is read by `run`.
    m_sourceAtRun = includedBlock || spiceHasCommandBlock(kept);
    if (m_sourceAtRun)
        return checkLog(m_monitor.log(), err);
    return readNetlist(err);
}

std::unique_ptr<QTemporaryFile> SpiceSimulator::writeNetlist(const QList<QByteArray>& lines, QString* err)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("spicesim-XXXXXX.cir")));
    const auto cannotWrite = [&file, err] {
        failWith(err, QStringLiteral("cannot write the netlist for ngspice to %1: %2")
                          .arg(file->fileName().isEmpty() ? file->fileTemplate() : file->fileName(), file->errorString()));
        return nullptr;
    };
    if (!file->open())
        return cannotWrite();
    // On its background thread the engine's "source" fails on a quoted file
    // name (and then asks to be unloaded), so the name must not need quotes.
    if (file->fileName().contains(QRegularExpression(QStringLiteral("[\\s\"']")))) {
        failWith(err, QStringLiteral("cannot hand the netlist to ngspice: the temporary folder's path holds blanks or quotes: %1")
                          .arg(file->fileName()));
        return nullptr;
    }
    for (const QByteArray& line : lines)
        if (file->write(line) != line.size() || !file->putChar('\n'))
            return cannotWrite();
    if (!file->flush())
        return cannotWrite();
    return file;
}

bool SpiceSimulator::readNetlist(QString* err)
{
    // ngSpice_Circ would parse the netlist on this thread, where a netlist the
    // engine never finishes would hold Korvane for good. On the engine's thread
    // the read is followed like a run, under a time-out of its own.
    const RunScope scope(m_inRun);
    QElapsedTimer timer;
    timer.start();
    return runInBackground(QLatin1String(kCmdBgSource) + m_netlistFile->fileName(), BackgroundStep::ReadNetlist, timer,
                           m_readTimeoutMs, err);
}

bool SpiceSimulator::run(int timeoutMs, QString* err)
{
    // A run started from an event processed inside this one would share its
    // flags and wait on the same engine thread.
    if (m_inRun)
        return failWith(err, QLatin1String(kRunInProgress));
    if (!m_engine.isStarted() && !init(err))
        return false;
    if (m_monitor.hasQuit())
        return failWith(err, QLatin1String(kEngineQuit));
    // A thread the engine could not halt, from a run or a read, still runs:
    // the engine would refuse to start another beside it.
    if (isRunning() && !stop())
        return failWith(err, QLatin1String(kHaltFailed));
    const RunScope scope(m_inRun);
    QElapsedTimer timer;
    timer.start();
    if (!m_sourceAtRun)
        return runInBackground(QLatin1String(kCmdBgRun), BackgroundStep::Simulate, timer, timeoutMs, err);
    // As the batch simulator does: read the netlist and run its command
    // block, then its analyses.
    const QString source = QLatin1String(kCmdBgSource) + m_netlistFile->fileName();
    return runInBackground(source, BackgroundStep::Simulate, timer, timeoutMs, err)
        && runInBackground(QLatin1String(kCmdBgRun), BackgroundStep::FinishBlock, timer, timeoutMs, err);
}

bool SpiceSimulator::runInBackground(const QString& bgCommand, BackgroundStep step, const QElapsedTimer& timer,
                                     int timeoutMs, QString* err)
{
    m_monitor.beginRun();
    if (!command(bgCommand, err))
        return false;

    const qint64 start = timer.elapsed();
    const int stopsBefore = m_stops;
    bool seenRunning = false;
    while (timer.elapsed() < timeoutMs) {
        const SpiceMonitor::WaitStep wait = m_monitor.waitStep(kWaitStepMs);
        seenRunning = seenRunning || wait.sawRunning;
        if (wait.exited)
            break;
        m_monitor.fireStatusIfChanged();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // A run can end between two callbacks of the engine's thread.
        if (m_engine.isRunning())
            seenRunning = true;
        if (!wait.bgRunning && seenRunning)
            break;
        if (!seenRunning && timer.elapsed() - start > kStartGraceMs)
            break;
    }
    const bool reading = step == BackgroundStep::ReadNetlist;
    // Checked whatever ended the loop: an end seen at the time-out is a time-out.
    if (timer.elapsed() >= timeoutMs) {
        const QString timedOut = QLatin1String(reading ? kReadTimedOut : kTimedOut);
        if (!stop())
            return failWith(err, timedOut + QLatin1Char('\n') + QLatin1String(kHaltFailed));
        return failWith(err, timedOut);
    }

    const SpiceMonitor::RunOutcome outcome = m_monitor.runOutcome();
    const bool stopped = m_stops != stopsBefore;
    if (reading)
        return checkRead(outcome, stopped, err);
    if (!outcome.exitMessage.isEmpty())
        return failWith(err, outcome.exitMessage);
    if (!checkLog(outcome.log, err))
        return false;
    // The engine warns, and reports a finished run, when the circuit has no
    // analysis; after a command block that did all the work, that is no fault.
    const QString noJob = spiceNoJobLine(outcome.runLog);
    if (step == BackgroundStep::Simulate && !noJob.isEmpty())
        return failWith(err, noJob);
    // A halt that Korvane asked for ends a run as it wished; any other
    // interruption (an engine error, a halt from a command block) is a failure.
    const QString interruption = spiceInterruptionLine(outcome.runLog);
    if (!stopped && !interruption.isEmpty())
        return failWith(err, interruption);
    if (!seenRunning) {
        const QString plot = currentPlot();
        if (plot.isEmpty() || plot == QLatin1String("const"))
            return failWith(err, QLatin1String(kDidNotStart));
    }
    return true;
}

bool SpiceSimulator::checkRead(const SpiceMonitor::RunOutcome& outcome, bool stopped, QString* err) const
{
    if (stopped)
        return failWith(err, QLatin1String(kReadStopped));
    // The engine gives up on a netlist it cannot read by asking to exit, as
    // ngSpice_Circ answered with its "rejected"; and only its own word that it
    // read the netlist into a circuit makes the read a success.
    if (!outcome.exitMessage.isEmpty() || spiceEngineGaveUp(outcome.runLog) || !spiceReadCircuit(outcome.runLog))
        return failWith(err, QLatin1String(kNetlistRejected));
    return checkLog(outcome.log, err);
}

bool SpiceSimulator::stop()
{
    if (!isUsable())
        return false;
    // The halt waits for the engine's thread, whose last callbacks take the
    // monitor's lock: so the lock is taken only afterwards. A thread the halt
    // could not reach still runs, and is still reported as running.
    if (!haltEngine())
        return false;
    ++m_stops;
    m_monitor.setBgRunning(false);
    return true;
}

bool SpiceSimulator::isRunning()
{
    if (isUsable() && m_engine.isRunning())
        return true;
    return m_monitor.isBgRunning();
}

QString SpiceSimulator::currentPlot()
{
    if (m_monitor.hasQuit())
        return {};
    const char* plot = m_engine.currentPlot();
    return plot ? QString::fromUtf8(plot) : QString();
}

QStringList SpiceSimulator::plots()
{
    if (m_monitor.hasQuit())
        return {};
    return fromNgspiceList(m_engine.allPlots());
}

QStringList SpiceSimulator::vectors(const QString& plot)
{
    if (!isUsable())
        return {};
    QByteArray name = plot.toUtf8();
    return fromNgspiceList(m_engine.allVectors(name.data()));
}

bool SpiceSimulator::vectorData(const QString& name, ngspiceVector* out)
{
    if (!out || !isUsable())
        return false;
    QByteArray bytes = name.toUtf8();
    const vector_info* info = m_engine.vectorInfo(bytes.data());
    if (!info)
        return false;
    out->name = info->v_name ? QString::fromUtf8(info->v_name) : name;
    out->type = spiceVectorType(info->v_type);
    out->isComplex = info->v_compdata != nullptr;
    out->isScale = info->v_type == 1 || info->v_type == 2;
    const qsizetype length = qMax(info->v_length, 0);
    out->realValues = QList<double>(length, 0.0);
    out->imagValues = QList<double>(out->isComplex ? length : 0, 0.0);
    if (out->isComplex) {
        for (qsizetype i = 0; i < length; ++i) {
            out->realValues[i] = info->v_compdata[i].cx_real;
            out->imagValues[i] = info->v_compdata[i].cx_imag;
        }
    } else if (info->v_realdata) {
        for (qsizetype i = 0; i < length; ++i)
            out->realValues[i] = info->v_realdata[i];
    }
    return true;
}

void SpiceSimulator::setStatusCallback(ngspiceStatusCallback callback, void* user)
{
    m_monitor.setStatusCallback(callback, user);
}

QStringList SpiceSimulator::fromNgspiceList(char** list)
{
    QStringList names;
    for (; list && *list; ++list)
        names << QString::fromUtf8(*list);
    return names;
}

} // namespace spice
