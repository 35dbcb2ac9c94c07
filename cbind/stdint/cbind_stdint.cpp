/*
 * Names stdint.h, stddef.h and stdbool.h as its headers and registers one shared table for all
 * three.
 */
#include "cbind_stdint.h"

#include "stdintbindings.h"
#include "kvbind.h"

QStringList cbind_stdint::headers() const
{
    return {QStringLiteral("stdint.h"), QStringLiteral("stddef.h"), QStringLiteral("stdbool.h")};
}

void cbind_stdint::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Stdint(m);
}
