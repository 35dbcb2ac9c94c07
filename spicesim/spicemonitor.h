#pragma once

#include "engineapi.h"

#include <ngspicePlugIn.h>

#include <QString>

#include <condition_variable>
#include <mutex>

namespace spice {

// Everything the engine's callbacks write, behind one mutex: the log, the exit
// request, the background-thread flag and the run status, plus Korvane's status
// callback. The lock is never held while Korvane or the engine is called.
class SpiceMonitor final : public EngineEvents {
public:
    // One wait step of a run, as seen under the lock.
    struct WaitStep {
        bool exited = false;     // the engine asked to exit and its thread is not running
        bool sawRunning = false; // the background thread ran in this run, before or after the wait
        bool bgRunning = false;  // the background thread runs (or is giving up) after the wait
    };
    // What a run's end is judged by, copied under the lock.
    struct RunOutcome {
        QString log;
        QString runLog; // what the engine wrote since the run began
        QString exitMessage;
    };

    void engineOutput(const QString& line) override;
    void engineStatus(const QString& text) override;
    void engineExit(int status, bool quit) override;
    void engineBackground(bool running) override;

    void appendLog(const QString& text);
    // Parses a status text into status name and percent; never calls Korvane.
    void noteStat(const QString& text);
    // The engine asked to exit: its thread no longer runs; a non-zero status
    // becomes the exit message. `quit` means the engine has torn itself down.
    void requestExit(int status, bool quit = false);
    // True once the engine has quit: it must not be called again.
    bool hasQuit() const;
    void setBgRunning(bool running);
    // The background thread runs, or has given up and not yet asked to exit.
    bool isBgRunning() const;
    // A command that starts the engine's background thread was sent. Until the
    // thread reports, the engine's halt cannot reach it (see awaitBackgroundStart).
    void expectBackgroundStart();
    // Waits at most `ms` for the background thread expected by
    // expectBackgroundStart to report, or for the engine to give up.
    void awaitBackgroundStart(int ms);
    // The command expected to start the thread failed: nothing will report.
    void cancelBackgroundStart();
    // Waits at most `ms` for the exit request that follows the engine's
    // give-up line; true when none is pending.
    bool awaitPendingExit(int ms);

    QString log() const;
    // Empties log and exit message and clears the exit request.
    void clearLog();
    // Stores Korvane's callback (null switches notification off); the next
    // notification is sent whatever the status is.
    void setStatusCallback(ngspiceStatusCallback callback, void* user);
    // Calls Korvane's callback, outside the lock, when status or percent changed
    // since the last call. Only `run`'s wait loop calls it.
    void fireStatusIfChanged();

    // Back to the state of a new plug-in object, except the background-thread
    // flag, which follows the engine.
    void reset();
    // Clears the background, exit and status state at the start of a run.
    void beginRun();
    // Waits at most `ms` for a change of the background or exit state; not at
    // all when the background thread has already run and ended in this run.
    WaitStep waitStep(int ms);
    RunOutcome runOutcome() const;

private:
    // Status and last-sent status as at a run's start; the lock is held.
    void clearStatusLocked();
    // The thread runs or still has to ask to exit; the lock is held.
    bool threadBusyLocked() const;

    // The standard library's lock, not Qt's, so that ThreadSanitizer sees it.
    mutable std::mutex m_mutex;
    std::condition_variable m_stateChanged;
    QString m_log;
    qsizetype m_runLogStart = 0;
    QString m_exitMessage;
    bool m_bgRunning = false;
    bool m_ranSinceRunStart = false; // the background thread ran since beginRun
    bool m_startPending = false;     // a background thread was asked for and has not reported
    bool m_exitRequested = false;
    bool m_exitPending = false; // the engine gave up and has not yet asked to exit
    bool m_quit = false;
    ngspiceStatusCallback m_statusCallback = nullptr;
    void* m_statusUser = nullptr;
    QString m_statusText;
    double m_percent = -1.0;
    QString m_lastSentStatus;
    double m_lastSentPercent = -99.0;
};

} // namespace spice
