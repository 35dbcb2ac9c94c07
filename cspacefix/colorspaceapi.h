#pragma once

// The CoreFoundation and CoreGraphics calls of the cache: the frameworks on
// macOS, our stand-in of them elsewhere.
#ifdef __APPLE__
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>
#else
#include "cgstub.h"
#endif
