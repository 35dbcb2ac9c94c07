#pragma once

#include <atomic>

namespace vmrelay {

// Set by a signal, by the machine stopping and by a failed listener; the run
// loop ends after the turn that sees it.
extern std::atomic<bool> g_stop;

// Handler of SIGINT and SIGTERM: sets g_stop and nothing else.
void onSignal(int signalNumber);

} // namespace vmrelay
