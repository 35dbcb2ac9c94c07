#pragma once

// The binding frame: each member of a Tessark class is one line that names
// its slot, its Python name and the C++ signature of Korvane's function, plus
// pybind11's keyword names and defaults where the member has them:
//
//     Bind<H<43>> c(m);
//     c.init<>(1594);
//     c.deleter(1595);
//     c.def<int(QString, int)>(1601, "indexOf", py::arg("i"), py::arg("index") = 0);
//     c.def<Self(Obj<43>)>(1613, "__assign__");
//
// The signature is written from Korvane's side: its result, then the
// arguments after the object the member is called on. Plain types (int,
// short, unsigned, bool, double, QString, QStringList, QPoint, QRect, QColor)
// cross as themselves; int* and double* are the pointerInt and pointerDouble
// boxes; void* is an untyped pointer that Korvane may write through (see
// UntypedPointer); the tags below stand for Korvane objects. Every line also records its form
// in the surface (surface.h), from which module set-up checks that each class
// uses exactly its block of slots.
//
// Members that keep Korvane busy for long (modal dialogs, macros, processes,
// simulations) are bound with defUnlocked/defStaticUnlocked: the interpreter
// lock is released while the slot runs, so other Python threads go on and
// Korvane may call back into Python (every such way in takes the lock again).

#include "classtable.h"
#include "handle.h"
#include "qtcasters.h"
#include "scriptapi.h"
#include "surface.h"
#include "untypedpointer.h"
#include "valueclasses.h"

#include <pybind11/pybind11.h>

#include <QColor>

#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

namespace pyscript {

namespace py = pybind11;

// An argument that is an object of handle class N; None does not match.
template <int N>
struct Obj {};
// An argument that is an object of handle class N or None (a null pointer);
// give it the default None with py::arg("name") = py::none() where the member has one.
template <int N>
struct OptObj {};
// A result that Korvane keeps: a new borrowing object of class N, or None for null.
template <int N>
struct Borrowed {};
// A result made for the script: a new object of class N that frees it through
// class N's deleter slot (read when the result is wrapped), or None for null.
template <int N>
struct Owned {};
// A result that is the object the member was called on (Korvane returns nothing).
struct Self {};
// A QPoint result given to the script as a plain QPoint rather than a point.
struct PlainQPoint {};

template <int N>
py::object wrapBorrowed(void* object)
{
    if (!object)
        return py::none();
    return py::cast(H<N>(object, false, nullptr));
}

template <int N>
py::object wrapOwned(void* object)
{
    static_assert(handleClass(N).deleter != kNoSlot, "only classes with a deleter slot can own their objects");
    if (!object)
        return py::none();
    // If making the Python object fails, the handle still owns the object and frees it here.
    H<N> handle(object, true, deleterIn(handleClass(N).deleter));
    return py::cast(std::move(handle));
}

namespace binding {

template <class PyType, class HostType, ValueKind Kind, int Index = -1>
struct Passed {
    using Py = PyType;
    using Host = HostType;
    static ValueDesc desc() { return {Kind, Index}; }
};

// How a declared argument type arrives from Python and goes to Korvane.
template <class T>
struct Arg;
template <class T, ValueKind Kind>
struct SameArg : Passed<T, T, Kind> {
    static T host(T value) { return value; }
};
template <> struct Arg<int> : SameArg<int, ValueKind::Int> {};
template <> struct Arg<short> : SameArg<short, ValueKind::Short> {};
template <> struct Arg<unsigned> : SameArg<unsigned, ValueKind::Unsigned> {};
template <> struct Arg<bool> : SameArg<bool, ValueKind::Bool> {};
template <> struct Arg<double> : SameArg<double, ValueKind::Double> {};
template <> struct Arg<void*> : Passed<UntypedPointer, void*, ValueKind::Capsule> {
    static void* host(UntypedPointer pointer) { return pointer.ptr; }
};
template <class T, ValueKind Kind>
struct ValueArg : Passed<const T&, T, Kind> {
    static const T& host(const T& value) { return value; }
};
template <> struct Arg<QString> : ValueArg<QString, ValueKind::String> {};
template <> struct Arg<QStringList> : ValueArg<QStringList, ValueKind::StringList> {};
template <> struct Arg<QPoint> : ValueArg<QPoint, ValueKind::Point> {};
template <> struct Arg<QRect> : ValueArg<QRect, ValueKind::Rect> {};
template <> struct Arg<QColor> : ValueArg<QColor, ValueKind::Color> {};
template <int N>
struct Arg<Obj<N>> : Passed<H<N>&, void*, ValueKind::Handle, N> {
    static void* host(H<N>& handle) { return handle.ptr; }
};
template <int N>
struct Arg<OptObj<N>> : Passed<H<N>*, void*, ValueKind::OptionalHandle, N> {
    static void* host(H<N>* handle) { return handle ? handle->ptr : nullptr; }
};
template <> struct Arg<int*> : Passed<PyPointerInt&, int*, ValueKind::IntBox> {
    static int* host(PyPointerInt& box) { return box.ptr; }
};
template <> struct Arg<double*> : Passed<PyPointerDouble&, double*, ValueKind::DoubleBox> {
    static double* host(PyPointerDouble& box) { return box.ptr; }
};

// How a declared result type comes back from Korvane and goes to Python.
template <class T>
struct Result;
template <class PyType, class HostType, ValueKind Kind, int Index = -1>
struct Returned : Passed<PyType, HostType, Kind, Index> {
    template <class Fn, class... HostArgs>
    static PyType call(Fn function, HostArgs&&... args)
    {
        if constexpr (std::is_void_v<HostType>)
            function(std::forward<HostArgs>(args)...);
        else
            return PyType(function(std::forward<HostArgs>(args)...));
    }
};
template <> struct Result<void> : Returned<void, void, ValueKind::Void> {};
template <> struct Result<int> : Returned<int, int, ValueKind::Int> {};
template <> struct Result<short> : Returned<short, short, ValueKind::Short> {};
template <> struct Result<unsigned> : Returned<unsigned, unsigned, ValueKind::Unsigned> {};
template <> struct Result<bool> : Returned<bool, bool, ValueKind::Bool> {};
template <> struct Result<double> : Returned<double, double, ValueKind::Double> {};
template <> struct Result<QString> : Returned<QString, QString, ValueKind::String> {};
template <> struct Result<QStringList> : Returned<QStringList, QStringList, ValueKind::StringList> {};
template <> struct Result<QPoint> : Returned<PyPoint, QPoint, ValueKind::Point> {};
template <> struct Result<PlainQPoint> : Returned<QPoint, QPoint, ValueKind::PlainPoint> {};
template <> struct Result<QRect> : Returned<PyRect, QRect, ValueKind::Rect> {};
template <> struct Result<QColor> : Returned<QColor, QColor, ValueKind::Color> {};
template <int N, py::object (*Wrap)(void*), ValueKind Kind>
struct ObjectResult : Passed<py::object, void*, Kind, N> {
    template <class Fn, class... HostArgs>
    static py::object call(Fn function, HostArgs&&... args)
    {
        return Wrap(function(std::forward<HostArgs>(args)...));
    }
};
template <int N> struct Result<Borrowed<N>> : ObjectResult<N, &wrapBorrowed<N>, ValueKind::Borrowed> {};
template <int N> struct Result<Owned<N>> : ObjectResult<N, &wrapOwned<N>, ValueKind::Owned> {};

// The argument type that sets a property whose getter gives T.
template <class T> struct SetterOf { using type = T; };
template <int N> struct SetterOf<Borrowed<N>> { using type = Obj<N>; };
template <int N> struct SetterOf<Owned<N>> { using type = Obj<N>; };
template <> struct SetterOf<PlainQPoint> { using type = QPoint; };

// The object a member is called on: a handle passes its Korvane pointer, a
// point passes itself as a QPoint.
template <class T>
struct SelfArg;
template <int N>
struct SelfArg<H<N>> {
    using Py = H<N>&;
    using Host = void*;
    // An object whose create slot gave null has nothing for Korvane to work on.
    static void* host(H<N>& handle)
    {
        if (!handle.ptr)
            throw std::runtime_error(std::string("the ") + name() + " object is null: Korvane did not create it");
        return handle.ptr;
    }
    static const char* name() { return handleClass(N).name; }
    static constexpr bool isHandle = true;
};
template <>
struct SelfArg<PyPoint> {
    using Py = const PyPoint&;
    using Host = QPoint;
    static QPoint host(const PyPoint& point) { return point; }
    static const char* name() { return "point"; }
    static constexpr bool isHandle = false;
};

// The slot function as a member calls it: as it is, or with the interpreter
// lock released for the duration of the call (arguments are converted before
// and the result after, both with the lock held).
template <bool Unlocked>
struct Calling {
    template <class Fn>
    static Fn through(Fn function) { return function; }
};
template <>
struct Calling<true> {
    template <class R, class... A>
    static auto through(R (*function)(A...))
    {
        return [function](A... args) -> R {
            py::gil_scoped_release unlocked;
            return function(args...);
        };
    }
};

} // namespace binding

// Adds the members of one class of module Tessark, which module set-up has
// already created (with __bool__ for the handle classes). SelfType is the
// class's C++ type: H<N> for handle class N, or PyPoint.
template <class SelfType>
class Bind {
    using S = binding::SelfArg<SelfType>;
    template <class T> using Arg = binding::Arg<T>;
    template <class T> using Result = binding::Result<T>;

public:
    explicit Bind(py::module_& module) : m_class(module.attr(S::name())) {}

    // A constructor: calls create slot `slot` with the arguments, then reads the
    // class's deleter slot, and owns what the slot returned (null included).
    template <class... A>
    void init(int slot)
    {
        static_assert(S::isHandle, "only handle classes are created through Korvane");
        record(FormKind::Create, slot, "__init__", {Arg<A>::desc()...}, {});
        m_class.def(py::init([slot](typename Arg<A>::Py... args) {
            using Fn = void* (*)(typename Arg<A>::Host...);
            void* object = slotAs<Fn>(slot)(Arg<A>::host(args)...);
            return SelfType(object, true, deleterIn(handleClass(indexOf()).deleter));
        }));
    }

    // The class's deleter slot, in its place after the constructors.
    void deleter(int slot) { record(FormKind::Deleter, slot, "(deleter)", {}, {}); }

    // A method: slot receives the object's Korvane pointer, then the arguments.
    template <class Sig, class... Extra>
    void def(int slot, const char* name, const Extra&... extra)
    {
        defMethod<false>(static_cast<Sig*>(nullptr), slot, name, extra...);
    }

    // A method that keeps Korvane busy: the interpreter lock is released while its slot runs.
    template <class Sig, class... Extra>
    void defUnlocked(int slot, const char* name, const Extra&... extra)
    {
        defMethod<true>(static_cast<Sig*>(nullptr), slot, name, extra...);
    }

    // A static method: slot receives the arguments alone.
    template <class Sig, class... Extra>
    void defStatic(int slot, const char* name, const Extra&... extra)
    {
        defStaticMethod<false>(static_cast<Sig*>(nullptr), slot, name, extra...);
    }

    // A static method that keeps Korvane busy, like defUnlocked.
    template <class Sig, class... Extra>
    void defStaticUnlocked(int slot, const char* name, const Extra&... extra)
    {
        defStaticMethod<true>(static_cast<Sig*>(nullptr), slot, name, extra...);
    }

    // A method whose slot answers through out-values: it takes no arguments,
    // hands the slot the addresses of zeroed values of the declared types (int*
    // or double*) and returns the slot's result followed by the values, as a tuple.
    template <class Sig>
    void defOutValues(int slot, const char* name)
    {
        defOutMethod(static_cast<Sig*>(nullptr), slot, name);
    }

    // A read-write property: getter slot, then setter slot.
    template <class Get, class Set = typename binding::SetterOf<Get>::type>
    void property(int getSlot, int setSlot, const char* name)
    {
        record(FormKind::Get, getSlot, name, {}, Result<Get>::desc());
        record(FormKind::Set, setSlot, name, {Arg<Set>::desc()}, {});
        m_class.def_property(name, getter<Get>(getSlot), setter<Set>(setSlot));
    }

    template <class Get>
    void propertyReadOnly(int getSlot, const char* name)
    {
        record(FormKind::Get, getSlot, name, {}, Result<Get>::desc());
        m_class.def_property_readonly(name, getter<Get>(getSlot));
    }

    // A property of the class: its slots take no object pointer, and the
    // class object Python hands over is ignored.
    template <class Get, class Set = typename binding::SetterOf<Get>::type>
    void staticProperty(int getSlot, int setSlot, const char* name)
    {
        record(FormKind::StaticGet, getSlot, name, {}, Result<Get>::desc());
        record(FormKind::StaticSet, setSlot, name, {Arg<Set>::desc()}, {});
        py::cpp_function get([getSlot](const py::object&) -> typename Result<Get>::Py {
            using Fn = typename Result<Get>::Host (*)();
            return Result<Get>::call(slotAs<Fn>(getSlot));
        });
        py::cpp_function set([setSlot](const py::object&, typename Arg<Set>::Py value) {
            using Fn = void (*)(typename Arg<Set>::Host);
            slotAs<Fn>(setSlot)(Arg<Set>::host(value));
        });
        m_class.def_property_static(name, get, set);
    }

    // Slots of the block that no member uses.
    void reserved(int first, int last) { addForm({S::name(), "(reserved)", FormKind::Reserved, first, last, {}, {}}); }

    // The class itself, for members computed in the plug-in (they take no slot).
    py::class_<SelfType>& cls() { return m_class; }

private:
    static constexpr int indexOf()
    {
        if constexpr (S::isHandle)
            return handleIndex(static_cast<SelfType*>(nullptr));
        else
            return -1;
    }
    template <int N>
    static constexpr int handleIndex(H<N>*) { return N; }

    void record(FormKind kind, int slot, const char* name, std::vector<ValueDesc> params, ValueDesc result)
    {
        addForm({S::name(), name, kind, slot, -1, std::move(params), result});
    }

    template <bool Unlocked, class R, class... A, class... Extra>
    void defMethod(R (*)(A...), int slot, const char* name, const Extra&... extra)
    {
        using Call = binding::Calling<Unlocked>;
        if constexpr (std::is_same_v<R, Self>) {
            record(FormKind::Method, slot, name, {Arg<A>::desc()...}, {ValueKind::Self, -1});
            m_class.def(
                name,
                [slot](typename S::Py self, typename Arg<A>::Py... args) -> typename S::Py {
                    using Fn = void (*)(typename S::Host, typename Arg<A>::Host...);
                    Call::through(slotAs<Fn>(slot))(S::host(self), Arg<A>::host(args)...);
                    return self;
                },
                py::return_value_policy::reference, extra...);
        } else {
            record(FormKind::Method, slot, name, {Arg<A>::desc()...}, Result<R>::desc());
            m_class.def(
                name,
                [slot](typename S::Py self, typename Arg<A>::Py... args) -> typename Result<R>::Py {
                    using Fn = typename Result<R>::Host (*)(typename S::Host, typename Arg<A>::Host...);
                    return Result<R>::call(Call::through(slotAs<Fn>(slot)), S::host(self), Arg<A>::host(args)...);
                },
                extra...);
        }
    }

    template <class R, class... Out>
    void defOutMethod(R (*)(Out*...), int slot, const char* name)
    {
        static_assert(!std::is_void_v<R>, "the slot's result leads the tuple");
        record(FormKind::OutValues, slot, name, {Arg<Out*>::desc()...}, Result<R>::desc());
        m_class.def(name, [slot](typename S::Py self) {
            using Fn = typename Result<R>::Host (*)(typename S::Host, Out*...);
            std::tuple<Out...> values{};
            return std::apply(
                [&](Out&... value) {
                    typename Result<R>::Py result = Result<R>::call(slotAs<Fn>(slot), S::host(self), &value...);
                    return py::make_tuple(result, value...);
                },
                values);
        });
    }

    template <bool Unlocked, class R, class... A, class... Extra>
    void defStaticMethod(R (*)(A...), int slot, const char* name, const Extra&... extra)
    {
        using Call = binding::Calling<Unlocked>;
        record(FormKind::Static, slot, name, {Arg<A>::desc()...}, Result<R>::desc());
        m_class.def_static(
            name,
            [slot](typename Arg<A>::Py... args) -> typename Result<R>::Py {
                using Fn = typename Result<R>::Host (*)(typename Arg<A>::Host...);
                return Result<R>::call(Call::through(slotAs<Fn>(slot)), Arg<A>::host(args)...);
            },
            extra...);
    }

    template <class Get>
    static py::cpp_function getter(int slot)
    {
        return py::cpp_function([slot](typename S::Py self) -> typename Result<Get>::Py {
            using Fn = typename Result<Get>::Host (*)(typename S::Host);
            return Result<Get>::call(slotAs<Fn>(slot), S::host(self));
        });
    }

    template <class Set>
    static py::cpp_function setter(int slot)
    {
        return py::cpp_function([slot](typename S::Py self, typename Arg<Set>::Py value) {
            using Fn = void (*)(typename S::Host, typename Arg<Set>::Host);
            slotAs<Fn>(slot)(S::host(self), Arg<Set>::host(value));
        });
    }

    py::class_<SelfType> m_class;
};

} // namespace pyscript
