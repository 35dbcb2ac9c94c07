/*
 * Looks up the kernel, RAM disk and root disk in an image folder, and fits the default processor
 * count and memory size to the platform's limits. The lookups only test that an entry exists;
 * nothing is opened, so a path returned here may still prove unusable when the machine is built.
 */
#include "bootfiles.h"

#include "relayconstants.h"

#include <sys/stat.h>

#include <algorithm>
#include <initializer_list>

namespace vmrelay {

namespace {

std::optional<std::string> firstExisting(const std::string& dir, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        std::string path = dir + "/" + name;
        if (pathExists(path))
            return path;
    }
    return std::nullopt;
}

} // namespace

bool pathExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<BootFiles> findBootFiles(const std::string& imageDir)
{
    std::optional<std::string> kernel = firstExisting(imageDir, {"vmlinuz", "vmlinux"});
    std::optional<std::string> ramdisk = firstExisting(imageDir, {"initrd.img", "initrd"});
    std::optional<std::string> rootDisk = firstExisting(imageDir, {"rootfs.img"});
    if (!kernel || !ramdisk || !rootDisk)
        return std::nullopt;
    return BootFiles{std::move(*kernel), std::move(*ramdisk), std::move(*rootDisk)};
}

unsigned chooseProcessorCount(const VmLimits& limits)
{
    // Raised to the minimum first and capped last: limits of 4 to 8 turn the default 2 into 4, and
    // a maximum of 1 turns it into 1.
    unsigned count = std::max(kProcessorCount, limits.minimumProcessorCount);
    return std::min(count, limits.maximumProcessorCount);
}

std::uint64_t chooseMemorySize(const VmLimits& limits)
{
    return std::max(kMemorySize, limits.minimumMemorySize);
}

} // namespace vmrelay
