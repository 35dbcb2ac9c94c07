#pragma once

#include "colorspaceapi.h"

namespace cspacefix {

// The colour-space constructor from ICC data that the cache wraps: the
// platform's own, reached without passing through the interposed entry again.
using CreateColorSpace = CGColorSpaceRef (*)(CFTypeRef data);

// Creates a colour space with `create`. For ICC profile data (a data object)
// the first colour space made from those bytes is kept for the life of the
// process and handed, retained, to every later caller with equal bytes; the
// fresh one is then released. Anything else (null, a data provider, bytes
// `create` rejects, a failed copy or dictionary) gives what `create` gave.
// The caller owns one reference to the result, as with `create`.
CGColorSpaceRef keepIccColorSpace(CFTypeRef data, CreateColorSpace create);

} // namespace cspacefix
