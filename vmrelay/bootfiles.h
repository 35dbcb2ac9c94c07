#pragma once

#include "vmplatform.h"

#include <optional>
#include <string>

namespace vmrelay {

struct BootFiles {
    std::string kernel;
    std::string initialRamdisk;
    std::string rootDisk;
};

// Kernel: the first of "vmlinuz", "vmlinux"; RAM disk: the first of
// "initrd.img", "initrd"; root disk: "rootfs.img". Nullopt when one is missing.
std::optional<BootFiles> findBootFiles(const std::string& imageDir);

// Whether a file-system entry exists at `path` (of any kind, links followed).
bool pathExists(const std::string& path);

// 2 processors within the platform's range; 2 GiB, at least its minimum.
unsigned chooseProcessorCount(const VmLimits& limits);
std::uint64_t chooseMemorySize(const VmLimits& limits);

} // namespace vmrelay
