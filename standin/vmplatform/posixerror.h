/*
 * Turns an errno value into a VmError carrying strerror's text.
 */
#pragma once

#include "vmerror.h"

#include <cstring>

namespace vmstandin {

inline vmrelay::VmError posixError(int code)
{
    return vmrelay::VmError{"NSPOSIXErrorDomain", code, std::strerror(code)};
}

} // namespace vmstandin
