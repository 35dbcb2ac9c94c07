/*
 * Declares the cstring table's registration function, needing only a forward-declared module.
 */
#pragma once

namespace kvbind {
class module;
}

void kvbind_module_body_Cstring(kvbind::module& m);
