/*
 * Reports the header names and registers the stdlib functions on the given host.
 */
#include "cbind_stdlib.h"

#include "stdlibbindings.h"
#include "kvbind.h"

QStringList cbind_stdlib::headers() const
{
    return {QStringLiteral("stdlib.h"), QStringLiteral("cstdlib")};
}

void cbind_stdlib::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Stdlib(m);
}
