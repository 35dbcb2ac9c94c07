#pragma once

namespace kvbind {
class module;
}

// The example table: a free function, a class with two constructors, a const
// and a non-const member function and a field.
void kvbind_module_body_Dummy(kvbind::module& m);
