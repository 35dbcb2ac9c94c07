/*
 * Defines the integer limits and a few constants as literal text; it binds no functions or
 * classes.
 */
#include "stdintbindings.h"

#include "kvbind.h"

// INT32_MIN is written as an expression because 2147483648 does not fit in a 32-bit int; in
// (-2147483647-1) both operands and the result do.
void kvbind_module_body_Stdint(kvbind::module& m)
{
    // Fixed texts: the limits are the same wherever the plug-in runs.
    m.constant("INT8_MIN", "-128")
        .constant("INT8_MAX", "127")
        .constant("UINT8_MAX", "255")
        .constant("INT16_MIN", "-32768")
        .constant("INT16_MAX", "32767")
        .constant("UINT16_MAX", "65535")
        .constant("INT32_MIN", "(-2147483647-1)")
        .constant("INT32_MAX", "2147483647")
        .constant("UINT32_MAX", "4294967295")
        .constant("INT64_MIN", "-9223372036854775808")
        .constant("INT64_MAX", "9223372036854775807")
        .constant("UINT64_MAX", "18446744073709551615")
        .constant("SIZE_MAX", "18446744073709551615")
        .constant("NULL", "0")
        .constant("__bool_true_false_are_defined", "1");
}
