#pragma once

// The surface probe: walks the member forms of one class of module Tessark as
// the binding frame recorded them, calls each through Python with distinctive arguments
// against a fresh recording table, and describes what happened in one row per
// form:
//
//   class.member | kind slot | Python signature | what Korvane received | result
//
// Owned results are dropped after the call, so their rows also show the free.
// A 16-bit result comes from a slot that returns 0xFFFF; a form with a 16-bit
// parameter is called once more with 32768 there, which it must refuse.
// The interpreter must run with Tessark imported once, and the caller must
// hold the interpreter lock; the probe sets and clears the script-API table.

#include <QString>

namespace pyprobe {

QString probeSurface(const char* className);

} // namespace pyprobe
