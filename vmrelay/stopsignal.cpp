/*
 * Keeps the stop flag lock-free, so a signal handler may set it.
 */
#include "stopsignal.h"

namespace vmrelay {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "g_stop is set from a signal handler");

void onSignal(int)
{
    g_stop.store(true);
}

} // namespace vmrelay
