#pragma once

#include <ngspice/sharedspice.h>

#include <QString>

namespace spice {

// What the engine reports through its callbacks: from its background thread
// during a background simulation, else from the thread that called into it.
class EngineEvents {
public:
    virtual ~EngineEvents() = default;
    virtual void engineOutput(const QString& line) = 0;
    virtual void engineStatus(const QString& text) = 0;
    // `quit`: the engine has torn down its state and must not be called again.
    virtual void engineExit(int status, bool quit) = 0;
    virtual void engineBackground(bool running) = 0;
};

// The ngspice shared-library calls the plug-in makes. Arrays and vector records
// stay the engine's and are valid only until its next call.
class EngineApi {
public:
    virtual ~EngineApi() = default;
    // True once `start` has succeeded; an engine starts once per process.
    virtual bool isStarted() const = 0;
    // Starts the engine reporting to `events`, which must outlive the process;
    // 0 on success, as ngSpice_Init.
    virtual int start(EngineEvents* events) = 0;
    virtual int command(char* line) = 0;
    virtual bool isRunning() = 0;
    virtual const char* currentPlot() = 0;
    virtual char** allPlots() = 0;
    virtual char** allVectors(char* plot) = 0;
    virtual const vector_info* vectorInfo(char* name) = 0;
};

} // namespace spice
