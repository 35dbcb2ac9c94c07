#include "errnobindings.h"

#include "kvbind.h"

#include <cerrno>

void kvbind_module_body_Errno(kvbind::module& m)
{
    // errno is per thread: each call acts on the thread Korvane runs it on.
    m.function("get_errno", []() -> int { return errno; })
        .function("set_errno", [](int value) { errno = value; });

    // The values of the platform the plug-in is built for.
    m.constant("EDOM", EDOM)
        .constant("EILSEQ", EILSEQ)
        .constant("ERANGE", ERANGE)
        .constant("EINVAL", EINVAL)
        .constant("ENOENT", ENOENT)
        .constant("ENOMEM", ENOMEM)
        .constant("EACCES", EACCES)
        .constant("EEXIST", EEXIST)
        .constant("EIO", EIO)
        .constant("EBUSY", EBUSY)
        .constant("EAGAIN", EAGAIN)
        .constant("EPIPE", EPIPE);
}
