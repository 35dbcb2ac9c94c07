/*
 * Names math.h and cmath as its headers and registers the math table through a temporary module.
 */
#include "cbind_math.h"

#include "mathbindings.h"
#include "kvbind.h"

QStringList cbind_math::headers() const
{
    return {QStringLiteral("math.h"), QStringLiteral("cmath")};
}

void cbind_math::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Math(m);
}
