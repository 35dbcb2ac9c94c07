/*
 * Names dummybind.h and registers the sample table with the host passed in.
 */
#include "cbind_dummy.h"

#include "dummybindings.h"
#include "kvbind.h"

QStringList cbind_dummy::headers() const
{
    return {QStringLiteral("dummybind.h")};
}

void cbind_dummy::registerBindings(MacroBindingHost* host)
{
    kvbind::module m(host);
    kvbind_module_body_Dummy(m);
}
