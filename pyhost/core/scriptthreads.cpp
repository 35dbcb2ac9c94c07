#include "scriptthreads.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace pyscript {

namespace {

// How long the process end waits for script threads in all.
constexpr std::chrono::seconds kThreadGrace{5};

std::mutex g_stateMutex;
int g_runsInProgress = 0;     // guarded by g_stateMutex
bool g_anyRun = false;         // guarded by g_stateMutex
std::thread::id g_runThread;   // the thread of the last run; guarded by g_stateMutex
bool g_processEnding = false;  // guarded by g_stateMutex

// Joins the alive non-daemon threads of module threading until the grace time
// is spent. Daemon threads are not waited for, as Python itself does not.
void joinScriptThreads()
{
    const auto deadline = std::chrono::steady_clock::now() + kThreadGrace;
    try {
        const py::dict modules = py::module_::import("sys").attr("modules");
        if (!modules.contains("threading"))
            return; // no script used threads
        const py::object threading = modules["threading"];
        const py::object current = threading.attr("current_thread")();
        for (const py::handle thread : threading.attr("enumerate")()) {
            if (thread.is(current) || py::bool_(thread.attr("daemon")))
                continue;
            const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
            if (left.count() <= 0)
                return;
            thread.attr("join")(left.count());
        }
    } catch (const py::error_already_set&) {
        // Threads that cannot be listed or joined get no further wait.
    }
}

void endScriptThreads()
{
    // Taken and never given back: a thread still waiting for the lock after
    // this stays parked until the process is gone.
    PyGILState_Ensure();
    {
        std::lock_guard<std::mutex> lock(g_stateMutex);
        g_processEnding = true;
    }
    joinScriptThreads();
}

} // namespace

ScriptRunScope::ScriptRunScope()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    ++g_runsInProgress;
    g_anyRun = true;
    g_runThread = std::this_thread::get_id();
}

ScriptRunScope::~ScriptRunScope()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    --g_runsInProgress;
}

bool threadMayCallKorvane()
{
    std::lock_guard<std::mutex> lock(g_stateMutex);
    if (g_processEnding)
        return false;
    return g_runsInProgress > 0 || !g_anyRun || g_runThread == std::this_thread::get_id();
}

void endScriptThreadsAtExit()
{
    static const bool registered = std::atexit(endScriptThreads) == 0;
    (void)registered;
}

} // namespace pyscript
