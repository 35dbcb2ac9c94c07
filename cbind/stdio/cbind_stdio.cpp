/*
 * Names stdio.h and cstdio as its headers and registers the stream functions through a temporary
 * module.
 */
#include "cbind_stdio.h"

#include "stdiobindings.h"
#include "kvbind.h"

QStringList cbind_stdio::headers() const
{
    return {QStringLiteral("stdio.h"), QStringLiteral("cstdio")};
}

void cbind_stdio::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Stdio(m);
}
