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
    int circuitResult = 0;
    QStringList failingCommands;
    // Runs when "bg_run" is sent, on the caller's thread; may start backgroundThread.
    std::function<void(FakeEngine&)> onBgRun;
    // Runs for every command, on the caller's thread, after it is recorded.
    std::function<void(FakeEngine&, const QString&)> onCommand;
    QByteArray plot = "const";
    QList<QByteArray> plotNames = {"const"};
    QList<QByteArray> vectorNames;
    const vector_info* vector = nullptr;

    // Record.
    int startCalls = 0;
    QStringList commands() const;
    QList<QStringList> circuits;
    QStringList vectorRequests;
    spice::EngineEvents* events = nullptr;

    // A background simulation thread as ngspice runs it: once started (after
    // `startDelayMs`) it reports running, runs `body`, reports not running.
    // A halt joins it; like ngspice's, a halt sent before the thread has
    // reported finds nothing to stop and is recorded as missed.
    void startBackground(std::function<void(FakeEngine&)> body, int startDelayMs = 0);
    // A halt the thread does not reach: the engine's error line, the thread
    // left running, and (as ngspice 39 answers) 0.
    std::atomic<bool> haltFails{false};
    std::atomic<bool> halted{false};
    std::atomic<bool> running{false};
    std::atomic<int> missedHalts{0};

    bool isStarted() const override { return m_started; }
    int start(spice::EngineEvents* events) override;
    int command(char* line) override;
    int loadCircuit(char** lines) override;
    bool isRunning() override { return running; }
    const char* currentPlot() override { return plot.isNull() ? nullptr : plot.constData(); }
    char** allPlots() override { return nameArray(plotNames); }
    char** allVectors(char* plot) override;
    const vector_info* vectorInfo(char* name) override;

private:
    char** nameArray(const QList<QByteArray>& names);
    void joinBackground();

    bool m_started = false;
    mutable std::mutex m_mutex;
    QStringList m_commands;
    std::vector<char*> m_array;
    std::thread m_background;
};
