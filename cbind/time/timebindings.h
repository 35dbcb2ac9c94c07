/*
 * Declares the function that registers the time bindings in a module.
 */
#pragma once

namespace kvbind {
/* A forward declaration is enough for a reference parameter and keeps kvbind.h out of this header. */
class module;
}

void kvbind_module_body_Time(kvbind::module& m);
