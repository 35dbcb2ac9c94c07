#pragma once

#include <QString>

namespace oa {

// QString::number(value, 'g', precision), for a precision of 1 to 15, built
// from the value's shortest round-trip digits where there are no more of them
// than the precision asks. Those digits are then also the nearest ones at
// that precision: a double is off its shortest digits by under 2^-53 of
// itself, below half a step of the 15th digit (5 * 10^-16 of it at least).
// Where it has more, to_chars rounds it, but for a value that may lie halfway
// at the precision. That value and the others (zero, subnormals, infinities,
// NaN, a precision of 15) go to Qt, which rounds ties away from zero.
QString significantDigitsText(double value, int precision);

} // namespace oa
