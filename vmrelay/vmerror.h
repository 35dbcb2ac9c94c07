#pragma once

#include <string>

namespace vmrelay {

// An error of the relay (domain "vmrelay") or of the platform, which passes its
// own domain, code and description through unchanged.
struct VmError {
    std::string domain;
    long code = 0;
    std::string description;
};

inline constexpr const char* kRelayErrorDomain = "vmrelay";

inline VmError relayError(long code, std::string description)
{
    return VmError{kRelayErrorDomain, code, std::move(description)};
}

// Stores `error` where the caller asked for it; callers may pass null.
inline void setError(VmError* slot, VmError error)
{
    if (slot)
        *slot = std::move(error);
}

} // namespace vmrelay
