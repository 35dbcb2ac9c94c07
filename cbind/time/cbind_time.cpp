/*
 * Registers the time bindings with a macro host and names the headers they stand for.
 */
#include "cbind_time.h"

#include "timebindings.h"
#include "kvbind.h"

QStringList cbind_time::headers() const
{
    return {QStringLiteral("time.h"), QStringLiteral("ctime")};
}

void cbind_time::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Time(m);
}
