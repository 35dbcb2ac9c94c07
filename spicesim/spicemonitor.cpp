#include "spicemonitor.h"

#include "spiceconstants.h"
#include "spicetext.h"

#include <chrono>

namespace spice {

void SpiceMonitor::engineOutput(const QString& line)
{
    appendLog(line);
}

void SpiceMonitor::engineStatus(const QString& text)
{
    // Two separate sections: the engine thread holds the lock only briefly.
    appendLog(text);
    noteStat(text);
}

void SpiceMonitor::engineExit(int status, bool quit)
{
    requestExit(status, quit);
}

void SpiceMonitor::engineBackground(bool running)
{
    setBgRunning(running);
}

void SpiceMonitor::appendLog(const QString& text)
{
    // ngspice 39 gives up on its background thread by printing this line,
    // reporting the thread's end and only then asking to exit: until the exit
    // has come, the thread is not done, though the engine says so.
    const bool givesUp = spiceEngineGaveUp(text.trimmed());
    std::unique_lock lock(m_mutex);
    appendSpiceLogLine(m_log, text);
    m_exitPending = m_exitPending || givesUp;
}

void SpiceMonitor::noteStat(const QString& text)
{
    const QString stripped = stripSpiceLogPrefix(text);
    std::unique_lock lock(m_mutex);
    applySpiceStatus(stripped, m_statusText, m_percent);
}

void SpiceMonitor::requestExit(int status, bool quit)
{
    std::unique_lock lock(m_mutex);
    m_bgRunning = false;
    m_startPending = false;
    m_exitRequested = true;
    m_exitPending = false;
    m_quit = m_quit || quit;
    if (status != 0)
        m_exitMessage = QString::fromLatin1(kExitMessage).arg(status);
    m_stateChanged.notify_all();
}

bool SpiceMonitor::hasQuit() const
{
    std::unique_lock lock(m_mutex);
    return m_quit;
}

void SpiceMonitor::setBgRunning(bool running)
{
    std::unique_lock lock(m_mutex);
    m_bgRunning = running;
    m_ranSinceRunStart = m_ranSinceRunStart || running;
    m_startPending = false;
    m_stateChanged.notify_all();
}

void SpiceMonitor::expectBackgroundStart()
{
    std::unique_lock lock(m_mutex);
    // A thread that already runs makes the engine refuse a second one.
    m_startPending = !m_bgRunning;
}

void SpiceMonitor::awaitBackgroundStart(int ms)
{
    std::unique_lock lock(m_mutex);
    m_stateChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_startPending; });
}

void SpiceMonitor::cancelBackgroundStart()
{
    std::unique_lock lock(m_mutex);
    m_startPending = false;
}

bool SpiceMonitor::awaitPendingExit(int ms)
{
    std::unique_lock lock(m_mutex);
    return m_stateChanged.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_exitPending; });
}

bool SpiceMonitor::isBgRunning() const
{
    std::unique_lock lock(m_mutex);
    return threadBusyLocked();
}

bool SpiceMonitor::threadBusyLocked() const
{
    return m_bgRunning || m_exitPending;
}

QString SpiceMonitor::log() const
{
    std::unique_lock lock(m_mutex);
    return m_log;
}

void SpiceMonitor::clearLog()
{
    std::unique_lock lock(m_mutex);
    m_log.clear();
    m_runLogStart = 0;
    m_exitMessage.clear();
    m_exitRequested = false;
}

void SpiceMonitor::setStatusCallback(ngspiceStatusCallback callback, void* user)
{
    std::unique_lock lock(m_mutex);
    m_statusCallback = callback;
    m_statusUser = user;
    m_lastSentStatus.clear();
    m_lastSentPercent = -99.0;
}

void SpiceMonitor::fireStatusIfChanged()
{
    std::unique_lock lock(m_mutex);
    // A NaN percent never equals itself, so it is always sent.
    if (!m_statusCallback || (m_statusText == m_lastSentStatus && m_percent == m_lastSentPercent))
        return;
    m_lastSentStatus = m_statusText;
    m_lastSentPercent = m_percent;
    const ngspiceStatusCallback callback = m_statusCallback;
    void* const user = m_statusUser;
    const QString status = m_statusText;
    const double percent = m_percent;
    lock.unlock();
    callback(status, percent, user);
}

void SpiceMonitor::reset()
{
    std::unique_lock lock(m_mutex);
    m_log.clear();
    m_runLogStart = 0;
    m_exitMessage.clear();
    m_exitRequested = false;
    m_statusCallback = nullptr;
    m_statusUser = nullptr;
    clearStatusLocked();
}

void SpiceMonitor::beginRun()
{
    std::unique_lock lock(m_mutex);
    m_bgRunning = false;
    m_ranSinceRunStart = false;
    m_runLogStart = m_log.size();
    m_exitRequested = false;
    m_exitMessage.clear();
    clearStatusLocked();
}

void SpiceMonitor::clearStatusLocked()
{
    m_statusText.clear();
    m_percent = -1.0;
    m_lastSentStatus.clear();
    m_lastSentPercent = -99.0;
}

SpiceMonitor::WaitStep SpiceMonitor::waitStep(int ms)
{
    std::unique_lock lock(m_mutex);
    WaitStep step;
    if (m_exitRequested && !threadBusyLocked()) {
        step.exited = true;
        return step;
    }
    // A short simulation starts and ends between two steps: the flag alone
    // would miss it, and the run would wait out its start grace.
    const bool runningBefore = m_bgRunning || m_ranSinceRunStart;
    if (!(m_ranSinceRunStart && !threadBusyLocked()))
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(ms));
    step.exited = m_exitRequested && !threadBusyLocked();
    step.sawRunning = runningBefore || m_bgRunning;
    step.bgRunning = threadBusyLocked();
    return step;
}

SpiceMonitor::RunOutcome SpiceMonitor::runOutcome() const
{
    std::unique_lock lock(m_mutex);
    return {m_log, m_log.mid(m_runLogStart), m_exitMessage};
}

} // namespace spice
