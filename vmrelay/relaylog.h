#pragma once

namespace vmrelay {

// Prints one message on standard error with the prefix "[vmrelay] ".
void relayPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace vmrelay
