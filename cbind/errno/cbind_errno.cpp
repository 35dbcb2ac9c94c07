/*
 * Names the errno headers and registers the errno functions and constants with the host.
 */
#include "cbind_errno.h"

#include "errnobindings.h"
#include "kvbind.h"

QStringList cbind_errno::headers() const
{
    return {QStringLiteral("errno.h"), QStringLiteral("cerrno")};
}

void cbind_errno::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Errno(m);
}
