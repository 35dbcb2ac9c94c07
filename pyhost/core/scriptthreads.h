#pragma once

// Threads that a script starts can outlive the run that started them. Korvane
// waits inside `run` while a script runs, and its functions are meant for the
// thread it runs scripts on; so script threads may call it only meanwhile:
//
// - during a run any thread may call Korvane (Korvane's own thread is held
//   in `run`, and the interpreter lock lets one call at a time, but for the
//   long members that release it);
// - outside a run only the thread that made the last run may (before the
//   first run, any thread: nothing of a script runs yet);
// - once the process ends, no thread may; script threads get a bounded time
//   to end, then none runs Python again.

namespace pyscript {

// Marks a script run on the calling thread while alive. Made and destroyed
// with the interpreter lock held, so that no other thread is inside a call
// to Korvane that holds the lock when the run ends.
class ScriptRunScope {
public:
    ScriptRunScope();
    ~ScriptRunScope();
    ScriptRunScope(const ScriptRunScope&) = delete;
    ScriptRunScope& operator=(const ScriptRunScope&) = delete;
};

// Whether the calling thread may call Korvane's functions now (see above).
bool threadMayCallKorvane();

// Registers, once, the process-exit step: refuse every further call to
// Korvane, wait up to a few seconds for script threads that are not daemon
// threads, then keep the interpreter lock, so that no script thread runs
// while the process tears down. The interpreter must be running.
void endScriptThreadsAtExit();

} // namespace pyscript
