#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Fixed values of the relay: what it hands the guest and how it paces the bridge.
namespace vmrelay {

inline constexpr const char* kMachineQueueLabel = "org.kvplugins.vmrelay.vm";
inline constexpr const char* kBridgeQueueLabel = "org.kvplugins.vmrelay.bridge";
inline constexpr const char* kConsoleQueueLabel = "org.kvplugins.vmrelay.console";

// Port of the evaluation server on the guest's socket device.
inline constexpr std::uint32_t kGuestVsockPort = 5055;
inline constexpr std::uint16_t kDefaultHostPort = 5055;
inline constexpr const char* kListenHost = "127.0.0.1";

inline constexpr const char* kKernelCommandLine =
    "console=hvc0 earlycon=hvc0 root=/dev/vda rw init=/sbin/init "
    "pycell.scripts=/mnt/rezozuvavira pycell.synopsys=/mnt/synopsys";
inline constexpr const char* kSynopsysShareTag = "synopsys";
inline constexpr const char* kScriptsShareTag = "rezozuvavira";

inline constexpr unsigned kProcessorCount = 2;
inline constexpr std::uint64_t kMemorySize = 2147483648ULL; // 2 GiB

// Waits of the run loop and of start-up and shut-down.
inline constexpr std::chrono::milliseconds kRunLoopSlice{250};
inline constexpr std::chrono::milliseconds kListenerReadyLimit{5000};
inline constexpr std::chrono::milliseconds kListenerPollSlice{50};
inline constexpr std::chrono::milliseconds kStartLimit{60000};
inline constexpr std::chrono::milliseconds kStopLimit{5000};

// Bridge pacing.
inline constexpr std::size_t kMinimumReceive = 1;
inline constexpr std::size_t kMaximumReceive = 262144; // 256 KiB per TCP receive
inline constexpr std::size_t kGuestReadSize = 65536;   // 64 KiB per guest read
inline constexpr int kGuestWriteWaitMs = 5000;
// Bytes read from the guest but not yet taken by the client's connection; above
// this the guest is not read until the client catches up.
inline constexpr std::size_t kMaximumBytesInFlight = 1u << 20;

} // namespace vmrelay
