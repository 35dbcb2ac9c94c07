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

#include <vector>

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

SpiceSimulator::SpiceSimulator(EngineApi& engine, SpiceMonitor& monitor)
    : m_engine(engine), m_monitor(monitor)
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
    return halted && !m_engine.isRunning();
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
    m_deferredNetlist.reset();

    QList<QByteArray> kept = spiceNetlistLines(lines);
    bool includedBlock = false;
    if (!resolveSpiceIncludes(kept, QDir::currentPath(), err, &includedBlock))
        return false;
    // The engine runs a command block while it reads the netlist, on the
    // caller's thread and beyond the reach of time-out and halt. Such a
    // netlist is read by `run` instead, on the engine's thread.
    if (includedBlock || spiceHasCommandBlock(kept))
        return deferNetlist(kept, err) && checkLog(m_monitor.log(), err);

    std::vector<char*> array;
    array.reserve(kept.size() + 1);
    for (QByteArray& line : kept)
        array.push_back(line.data());
    array.push_back(nullptr);
    if (m_engine.loadCircuit(array.data()) != 0)
        return failWith(err, QLatin1String(kNetlistRejected));
    return checkLog(m_monitor.log(), err);
}

bool SpiceSimulator::deferNetlist(const QList<QByteArray>& lines, QString* err)
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("spicesim-XXXXXX.cir")));
    const auto cannotWrite = [&file, err] {
        return failWith(err, QStringLiteral("cannot write the netlist for ngspice to %1: %2")
                                 .arg(file->fileName().isEmpty() ? file->fileTemplate() : file->fileName(), file->errorString()));
    };
    if (!file->open())
        return cannotWrite();
    // On its background thread the engine's "source" fails on a quoted file
    // name (and then asks to be unloaded), so the name must not need quotes.
    if (file->fileName().contains(QRegularExpression(QStringLiteral("[\\s\"']"))))
        return failWith(err, QStringLiteral("cannot hand the netlist to ngspice: the temporary folder's path holds blanks or quotes: %1")
                                 .arg(file->fileName()));
    for (const QByteArray& line : lines)
        if (file->write(line) != line.size() || !file->putChar('\n'))
            return cannotWrite();
    if (!file->flush())
        return cannotWrite();
    m_deferredNetlist = std::move(file);
    return true;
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
    const RunScope scope(m_inRun);
    QElapsedTimer timer;
    timer.start();
    if (!m_deferredNetlist)
        return runInBackground(QLatin1String(kCmdBgRun), timer, timeoutMs, true, err);
    // As the batch simulator does: read the netlist and run its command
    // block, then its analyses. A netlist whose block does all the work has
    // none left for the second step, and that is no fault.
    const QString source = QLatin1String(kCmdBgSource) + m_deferredNetlist->fileName();
    return runInBackground(source, timer, timeoutMs, true, err)
        && runInBackground(QLatin1String(kCmdBgRun), timer, timeoutMs, false, err);
}

bool SpiceSimulator::runInBackground(const QString& bgCommand, const QElapsedTimer& timer, int timeoutMs,
                                     bool noJobFails, QString* err)
{
    m_monitor.beginRun();
    if (!command(bgCommand, err))
        return false;

    const qint64 start = timer.elapsed();
    const int stopsBefore = m_stops;
    bool seenRunning = false;
    while (timer.elapsed() < timeoutMs) {
        const SpiceMonitor::WaitStep step = m_monitor.waitStep(kWaitStepMs);
        seenRunning = seenRunning || step.sawRunning;
        if (step.exited)
            break;
        m_monitor.fireStatusIfChanged();
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // A run can end between two callbacks of the engine's thread.
        if (m_engine.isRunning())
            seenRunning = true;
        if (!step.bgRunning && seenRunning)
            break;
        if (!seenRunning && timer.elapsed() - start > kStartGraceMs)
            break;
    }
    // Checked whatever ended the loop: an end seen at the time-out is a time-out.
    if (timer.elapsed() >= timeoutMs) {
        if (!stop())
            return failWith(err, QLatin1String(kTimedOut) + QLatin1Char('\n') + QLatin1String(kHaltFailed));
        return failWith(err, QLatin1String(kTimedOut));
    }

    const SpiceMonitor::RunOutcome outcome = m_monitor.runOutcome();
    if (!outcome.exitMessage.isEmpty())
        return failWith(err, outcome.exitMessage);
    if (!checkLog(outcome.log, err))
        return false;
    // The engine warns, and reports a finished run, when the circuit has no analysis.
    const QString noJob = spiceNoJobLine(outcome.runLog);
    if (noJobFails && !noJob.isEmpty())
        return failWith(err, noJob);
    // A halt that Korvane asked for ends the run as it wished; any other
    // interruption (an engine error, a halt from a command block) is a failure.
    const QString interruption = spiceInterruptionLine(outcome.runLog);
    if (m_stops == stopsBefore && !interruption.isEmpty())
        return failWith(err, interruption);
    if (!seenRunning) {
        const QString plot = currentPlot();
        if (plot.isEmpty() || plot == QLatin1String("const"))
            return failWith(err, QLatin1String(kDidNotStart));
    }
    return true;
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
