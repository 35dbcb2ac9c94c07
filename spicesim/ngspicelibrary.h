#pragma once

#include "engineapi.h"
#include "spicemonitor.h"

namespace spice {

// The ngspice shared library. Its callbacks forward to the EngineEvents given
// at start, which the engine keeps for the rest of the process.
class NgspiceLibrary final : public EngineApi {
public:
    bool isStarted() const override { return m_started; }
    int start(EngineEvents* events) override;
    int command(char* line) override;
    bool isRunning() override;
    const char* currentPlot() override;
    char** allPlots() override;
    char** allVectors(char* plot) override;
    const vector_info* vectorInfo(char* name) override;

    // The engine's callbacks; each does nothing and returns 0 when its user
    // pointer (or text) is null.
    static int cbSendChar(char* text, int id, void* user);
    static int cbSendStat(char* text, int id, void* user);
    static int cbExit(int status, NG_BOOL immediate, NG_BOOL quit, int id, void* user);
    static int cbBg(NG_BOOL noRuns, int id, void* user);

private:
    bool m_started = false;
};

// The process's one engine and the monitor its callbacks report to. Never
// destroyed: the engine keeps the monitor's address and its background thread
// may call back until the process ends, also after the plug-in object is gone.
struct ProcessEngine {
    NgspiceLibrary library;
    SpiceMonitor monitor;
};
ProcessEngine& processEngine();

} // namespace spice
