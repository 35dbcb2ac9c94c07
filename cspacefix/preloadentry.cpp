// Linux entry of the cache, loaded with LD_PRELOAD: this definition of
// CGColorSpaceCreateWithICCData comes first, and hands the work to the next
// definition in load order. It never calls the function by name, which would
// only reach itself again.
#include "icccolorspacecache.h"

#include <dlfcn.h>

namespace {

cspacefix::CreateColorSpace nextDefinition()
{
    // Thread-safe once: concurrent first calls wait for one lookup.
    static const auto next =
        reinterpret_cast<cspacefix::CreateColorSpace>(dlsym(RTLD_NEXT, "CGColorSpaceCreateWithICCData"));
    return next;
}

} // namespace

extern "C" __attribute__((visibility("default"))) CGColorSpaceRef CGColorSpaceCreateWithICCData(CFTypeRef data)
{
    const cspacefix::CreateColorSpace next = nextDefinition();
    return next ? cspacefix::keepIccColorSpace(data, next) : nullptr;
}
