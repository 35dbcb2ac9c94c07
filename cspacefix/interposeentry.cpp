// macOS entry of the cache: one entry in the loader's interposing section
// reroutes every other image's calls of CGColorSpaceCreateWithICCData to
// keepIccColorSpace. Calls from this library itself are not rerouted, so the
// cache reaches CoreGraphics' own constructor by name.
#include "icccolorspacecache.h"

namespace {

CGColorSpaceRef keepIccColorSpace(CFTypeRef data)
{
    return cspacefix::keepIccColorSpace(data, &CGColorSpaceCreateWithICCData);
}

struct InterposeEntry {
    const void* replacement;
    const void* replaced;
};

__attribute__((used, section("__DATA,__interpose"))) const InterposeEntry iccInterpose = {
    reinterpret_cast<const void*>(&keepIccColorSpace),
    reinterpret_cast<const void*>(&CGColorSpaceCreateWithICCData)};

} // namespace
