/*
 * Registers plus, then Counter, whose constructors, methods and field follow because they need its
 * class id.
 */
#include "dummybindings.h"

#include "dummybind.h"
#include "kvbind.h"

void kvbind_module_body_Dummy(kvbind::module& m)
{
    m.function("plus", &plus);
    m.class_<Counter>("Counter")
        .ctor<>()
        .ctor<int>()
        .method("get", &Counter::get)
        .method("set", &Counter::set)
        .field("n_", &Counter::n_);
}
