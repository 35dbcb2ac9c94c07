#pragma once

#include "engineapi.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// An engine that records every call and answers from a script, so that run's
// loop can be driven through what a real engine rarely does (never starting,
// exiting with a status, ending before any flag is seen).
class FakeEngine final : public spice::EngineApi {
public:
    ~FakeEngine() override;

    // Script.
    int startResult = 0;
    QStringList failingCommands;
    // Runs when "bg_run" is sent, on the caller's thread; may start backgroundThread.
    std::function<void(FakeEngine&)> onBgRun;
    // Runs on the background thread of "bg_source FILE" before the file is
    // read: the engine reading the netlist, which may print, give up or take
    // until it is halted.
    std::function<void(FakeEngine&)> onRead;
    // Whether the engine then holds the netlist as a circuit: it records the
    // file's lines in `circuits` and says "Circuit: TITLE", as ngspice does.
    bool readsCircuit = true;
    QByteArray plot = "const";
    QList<QByteArray> plotNames = {"const"};
    QList<QByteArray> vectorNames;
    const vector_info* vector = nullptr;

    // Record.
    int startCalls = 0;
    QStringList commands() const;
    // The netlists the engine read, one list of lines each.
    QList<QStringList> circuits() const;
    QStringList vectorRequests;
    spice::EngineEvents* events = nullptr;

    // A background simulation thread as ngspice runs it: once started (after
    // `startDelayMs`) it reports running, runs `body`, reports not running.
    // A halt waits for its end, but not for a thread that gave up; like
    // ngspice's, a halt sent before the thread has reported finds nothing to
    // stop and is recorded as missed.
    void startBackground(std::function<void(FakeEngine&)> body, int startDelayMs = 0);
    // Called from `body`: the thread gives up as ngspice 39's does. It prints
    // its give-up line, reports its end, and only `exitDelayMs` later asks to
    // exit, with `status`; then it is gone without another report.
    void giveUp(int status, int exitDelayMs);
    // A halt the thread does not reach: the engine's error line, the thread
    // left running, and (as ngspice 39 answers) 0.
    std::atomic<bool> haltFails{false};
    std::atomic<bool> halted{false};
    std::atomic<bool> running{false};
    std::atomic<int> missedHalts{0};

    bool isStarted() const override { return m_started; }
    int start(spice::EngineEvents* events) override;
    int command(char* line) override;
    bool isRunning() override { return running; }
    const char* currentPlot() override { return plot.isNull() ? nullptr : plot.constData(); }
    char** allPlots() override { return nameArray(plotNames); }
    char** allVectors(char* plot) override;
    const vector_info* vectorInfo(char* name) override;

private:
    char** nameArray(const QList<QByteArray>& names);
    void joinBackground();
    void awaitBackgroundEnd();
    void read(const QString& path);

    bool m_started = false;
    mutable std::mutex m_mutex;
    QStringList m_commands;
    QList<QStringList> m_circuits;
    std::vector<char*> m_array;
    std::thread m_background;
    std::atomic<bool> m_reportedEnd{false};
    std::atomic<bool> m_gaveUp{false}; // the thread reported its end by giving up
    // Threads that gave up before a new one started: ngspice waits no longer
    // for them, the fake only at its end.
    std::vector<std::thread> m_ended;
};
