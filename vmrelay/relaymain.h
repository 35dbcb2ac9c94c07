#pragma once

#include "relayoptions.h"
#include "vmplatform.h"

namespace vmrelay {

class VmrelayRunner;

inline constexpr int kExitConfigureFailed = 4;
inline constexpr int kExitStartFailed = 5;
inline constexpr int kExitListenFailed = 6;

// Configures, listens, starts and runs the relay until a signal, the machine
// stopping, a failed listener or the watched parent ends it; gives the exit code.
int runRelay(const RelayOptions& options, VmrelayRunner& runner, VmPlatform& platform);

} // namespace vmrelay
