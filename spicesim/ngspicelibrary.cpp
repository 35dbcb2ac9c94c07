#include "ngspicelibrary.h"

namespace spice {

int NgspiceLibrary::start(EngineEvents* events)
{
    // No data callbacks: vectors are read after the run.
    const int result = ngSpice_Init(&cbSendChar, &cbSendStat, &cbExit, nullptr, nullptr, &cbBg, events);
    if (result == 0)
        m_started = true;
    return result;
}

int NgspiceLibrary::command(char* line)
{
    return ngSpice_Command(line);
}

bool NgspiceLibrary::isRunning()
{
    return ngSpice_running();
}

const char* NgspiceLibrary::currentPlot()
{
    return ngSpice_CurPlot();
}

char** NgspiceLibrary::allPlots()
{
    return ngSpice_AllPlots();
}

char** NgspiceLibrary::allVectors(char* plot)
{
    return ngSpice_AllVecs(plot);
}

const vector_info* NgspiceLibrary::vectorInfo(char* name)
{
    return ngGet_Vec_Info(name);
}

int NgspiceLibrary::cbSendChar(char* text, int, void* user)
{
    if (user && text)
        static_cast<EngineEvents*>(user)->engineOutput(QString::fromUtf8(text));
    return 0;
}

int NgspiceLibrary::cbSendStat(char* text, int, void* user)
{
    if (user && text)
        static_cast<EngineEvents*>(user)->engineStatus(QString::fromUtf8(text));
    return 0;
}

int NgspiceLibrary::cbExit(int status, NG_BOOL, NG_BOOL quit, int, void* user)
{
    // The engine stays loaded: an exit request only ends the current run. After
    // a quit the engine has freed its state and expects to be unloaded, which a
    // library linked into the process cannot be.
    if (user)
        static_cast<EngineEvents*>(user)->engineExit(status, quit);
    return 0;
}

int NgspiceLibrary::cbBg(NG_BOOL noRuns, int, void* user)
{
    if (user)
        static_cast<EngineEvents*>(user)->engineBackground(!noRuns);
    return 0;
}

ProcessEngine& processEngine()
{
    static ProcessEngine* const engine = new ProcessEngine;
    return *engine;
}

} // namespace spice
