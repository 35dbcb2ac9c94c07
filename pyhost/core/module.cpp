/*
 * Builds the Python module Tessark: it declares the classes, lets the registration functions fill
 * them in, and then checks the recorded slot use against the host's table. The interpreter reaches
 * this through the init function, which has to be entered in the built-in table before Python
 * starts. Handle classes are templates over their index, so a table of function pointers links an
 * index known only at run time to the matching instantiation. The same table serves wrapping and
 * inspecting single handles.
 */
#include "module.h"

#include "classtable.h"
#include "handle.h"
#include "registration.h"
#include "surface.h"
#include "valueclasses.h"

#include <QColor>

#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace py = pybind11;

namespace pyscript {

namespace {

using Declarer = void (*)(py::module_&);

// Truth in Python means a non-null pointer, so a handle around null is falsy. The form is recorded
// beside the binding, and the two have to stay in step.
template <int N>
void declareHandleClass(py::module_& m)
{
    py::class_<H<N>>(m, handleClass(N).name).def("__bool__", [](const H<N>& handle) { return handle.ptr != nullptr; });
    addForm({handleClass(N).name, "__bool__", FormKind::Bool, -1, -1, {}, {ValueKind::Bool, -1}});
}

template <int N>
py::object wrapHandleOf(void* object, bool owned)
{
    // Without this check an owned object of such a class would get no deleter and never be freed.
    if (owned && handleClass(N).deleter == kNoSlot)
        throw std::invalid_argument(std::string(handleClass(N).name) + " objects cannot be owned: the class has no deleter");
    // Only an owning handle reads the table: an owned intList takes the deleter from slot 833, a
    // borrowed one keeps null.
    const Deleter deleter = owned ? deleterIn(handleClass(N).deleter) : nullptr;
    // The temporary is moved into the Python object. The move clears the source, so its destructor
    // does not free the object.
    return py::cast(H<N>(object, owned, deleter));
}

// Writes `*view` only on a match; otherwise the caller's values stay as they were.
template <int N>
bool inspectHandleOf(py::handle instance, HandleView* view)
{
    if (!py::isinstance<H<N>>(instance))
        return false;
    // Taken by reference because H cannot be copied; a second owner would free the object twice.
    const H<N>& handle = instance.cast<const H<N>&>();
    *view = {N, handle.ptr, handle.owned, reinterpret_cast<void*>(handle.deleter)};
    return true;
}

struct PerClass {
    Declarer declare;
    py::object (*wrap)(void*, bool);
    bool (*inspect)(py::handle, HandleView*);
};

// Expands N from 0 to 47 in order, so entry n always holds the functions of handle class n.
template <std::size_t... N>
constexpr std::array<PerClass, kHandleClassCount> perClassTable(std::index_sequence<N...>)
{
    return {{{&declareHandleClass<N>, &wrapHandleOf<N>, &inspectHandleOf<N>}...}};
}
constexpr auto kPerClass = perClassTable(std::make_index_sequence<kHandleClassCount>());

struct ValueClass {
    const char* name;
    Declarer declare;
};
const ValueClass kValueClasses[] = {
    {"QPoint", [](py::module_& m) { py::class_<QPoint>(m, "QPoint"); }},
    {"point", [](py::module_& m) { py::class_<PyPoint, QPoint>(m, "point"); }},
    {"QRect", [](py::module_& m) { py::class_<QRect>(m, "QRect"); }},
    {"rect", [](py::module_& m) { py::class_<PyRect, QRect>(m, "rect"); }},
    {"QColor", [](py::module_& m) { py::class_<QColor>(m, "QColor"); }},
    {"pointerInt", [](py::module_& m) { py::class_<PyPointerInt>(m, "pointerInt"); }},
    {"pointerDouble", [](py::module_& m) { py::class_<PyPointerDouble>(m, "pointerDouble"); }},
};

// All classes exist before any member is defined, so every signature names
// the classes it takes and returns by their Python names.
void declareClasses(py::module_& m)
{
    // The order matters to pybind11 too: a base such as QPoint has to be registered before point,
    // which derives from it. Names without a handle index are looked up among the value classes.
    for (const char* name : kCreationOrder) {
        const int n = handleIndexOf(name);
        if (n >= 0) {
            kPerClass[n].declare(m);
            continue;
        }
        for (const ValueClass& value : kValueClasses)
            if (std::strcmp(value.name, name) == 0)
                value.declare(m);
    }
}

// Has to follow kCreationOrder entry by entry. A list that is too short would still compile,
// leaving null pointers for registerAll to call.
const Declarer kRegistrations[kModuleClassCount] = {
    registerQPoint,       registerpoint,         registerQRect,           registerrect,
    registerQColor,       registerpointerInt,    registerpointerDouble,   registerstrans,
    registerintList,      registerdoubleList,    registerstringList,      registerpointArray,
    registerlayer,        registerlayers,        registerlayerTranslator, registerproject,
    registersetup,        registercellList,      registerelementList,     registerelement,
    registercell,         registerdrawingField,  registerlayout,          registerbooleanHandler,
    registerdrc,          registerbackgroundModule, registerbarcodeModule, registerextractionModule,
    registerview3dModule, registernetListModule, registerprocess,         registernetListDevice,
    registernetList,      registersElementList,  registersElement,        registercomponent,
    registercomponents,   registersymbol,        registerplotData,        registersheetList,
    registersheet,        registerschematicDisplay, registerschematic,    registerconsole,
    registertextDisplay,  registertextEdit,      registerelementList3d,   registerelement3d,
    registercellList3d,   registercell3d,        registerdrawingField3d,  registerlayout3d,
    registermacro,        registerngspice,       registerpythonEnv,
};

} // namespace

void registerAll(py::module_& m)
{
    // Comes first because declaring the handle classes already records their __bool__ forms.
    clearSurface();
    declareClasses(m);
    for (Declarer registration : kRegistrations)
        registration(m);
    const std::string problems = checkSlotUse(surface());
    if (!problems.empty())
        throw std::runtime_error("Tessark does not match Korvane's script-API table:\n" + problems);
}

PyObject* initTessark()
{
    // Static because Python keeps using the definition after this function returns.
    static PyModuleDef definition;
    py::detail::get_internals();
    auto m = py::module_::create_extension_module("Tessark", nullptr, &definition);
    try {
        registerAll(m);
        return m.release().ptr();
    }
    // Turns a C++ exception, such as a slot mismatch, into a Python ImportError and returns null.
    PYBIND11_CATCH_INIT_EXCEPTIONS
}

bool registerBuiltinModule(std::string* reason)
{
    // Python reads the built-in table at start-up, so an entry has to be added before then.
    if (Py_IsInitialized()) {
        *reason = "a Python interpreter already runs in this process; module Tessark cannot be added to it";
        return false;
    }
    if (PyImport_AppendInittab("Tessark", &initTessark) == -1) {
        *reason = "insufficient memory to add module Tessark to the built-in modules";
        return false;
    }
    return true;
}

py::object wrapHandle(int n, void* object, bool owned)
{
    // Valid indices are 0 to 47; the check keeps the table access in bounds.
    if (n < 0 || n >= kHandleClassCount)
        throw std::out_of_range("no handle class " + std::to_string(n));
    return kPerClass[n].wrap(object, owned);
}

bool inspectHandle(py::handle instance, HandleView* view)
{
    // An instance matches at most one handle class, so the search ends at the first hit.
    for (const PerClass& perClass : kPerClass)
        if (perClass.inspect(instance, view))
            return true;
    return false;
}

} // namespace pyscript
