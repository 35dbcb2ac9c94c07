/*
 * Names the headers answered for and registers the cstring table through a module made on the
 * host.
 */
#include "cbind_cstring.h"

#include "cstringbindings.h"
#include "kvbind.h"

QStringList cbind_cstring::headers() const
{
    return {QStringLiteral("string.h"), QStringLiteral("cstring")};
}

void cbind_cstring::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Cstring(m);
}
