/*
 * Names the ctype headers and registers the ctype table with the host passed in.
 */
#include "cbind_ctype.h"

#include "ctypebindings.h"
#include "kvbind.h"

QStringList cbind_ctype::headers() const
{
    return {QStringLiteral("ctype.h"), QStringLiteral("cctype")};
}

void cbind_ctype::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Ctype(m);
}
