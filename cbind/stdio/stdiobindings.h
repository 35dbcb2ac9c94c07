/*
 * Declares the Stdio registration entry point, with kvbind::module only forward-declared.
 */
#pragma once

namespace kvbind {
class module;
}

void kvbind_module_body_Stdio(kvbind::module& m);
