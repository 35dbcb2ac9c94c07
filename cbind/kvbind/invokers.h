#pragma once

#include "typecodes.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kvbind {

// One per registration, handed to Korvane as the registration's context and
// found again as the first member of every call frame. Korvane may call an
// invoker at any time after registering it, so contexts are never freed.
template <class Target>
struct binding_context {
    MacroBindingHost* host;
    Target target;          // function, member function or data member pointer
    std::int32_t class_id;  // registerClass's id; 0 for free functions
};

// Constructors have no target of their own.
using constructor_context = binding_context<std::nullptr_t>;

// A context for one registration. It is never freed: Korvane may call the
// invoker at any time after registering it.
template <class Target>
binding_context<Target>* new_context(MacroBindingHost* host, Target target, std::int32_t classId)
{
    auto* context = new binding_context<Target>{host, target, classId};
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(context); // kept on purpose, not leaked
#endif
    return context;
}

template <class Target>
binding_context<Target>* context_of(MacroBindingCall* call)
{
    return static_cast<binding_context<Target>*>(call->context);
}

// Reads every argument in index order, from 0 up (a braced list is evaluated
// left to right).
template <class... A, std::size_t... I>
std::tuple<A...> read_args([[maybe_unused]] MacroBindingHost* host, [[maybe_unused]] MacroBindingCall* call,
                           std::index_sequence<I...>)
{
    return std::tuple<A...>{read_arg<A>(host, call, static_cast<std::int32_t>(I))...};
}

// Calls `fn` with the arguments read from the call and reports its result.
template <class R, class... A, class Fn>
void call_and_report(MacroBindingHost* host, MacroBindingCall* call, Fn&& fn)
{
    std::tuple<A...> args = read_args<A...>(host, call, std::index_sequence_for<A...>{});
    if constexpr (std::is_void_v<R>) {
        std::apply(fn, args);
        host->returnVoid(call);
    } else {
        write_result<R>(host, call, std::apply(fn, args));
    }
}

template <class R, class... A>
void invoke_free(MacroBindingCall* call)
{
    auto* context = context_of<R (*)(A...)>(call);
    call_and_report<R, A...>(context->host, call, context->target);
}

// Objects are allocated with ::operator new and built in place, so that a
// constructor whose argument read throws frees exactly the storage it took.
template <class T>
void destroy(void* object)
{
    if (!object)
        return;
    static_cast<T*>(object)->~T();
    ::operator delete(object);
}

template <class T, class... A>
void invoke_ctor(MacroBindingCall* call)
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned classes are not supported");
    auto* context = context_of<std::nullptr_t>(call);
    MacroBindingHost* host = context->host;
    void* storage = ::operator new(sizeof(T));
    T* object = nullptr;
    try {
        std::tuple<A...> args = read_args<A...>(host, call, std::index_sequence_for<A...>{});
        object = std::apply(
            [storage](A... a) {
                // Plain structs without a constructor are aggregate-initialised;
                // without arguments that is value-initialisation (all zero).
                if constexpr (std::is_constructible_v<T, A...>)
                    return new (storage) T(a...);
                else
                    return new (storage) T{a...};
            },
            args);
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
    host->returnObject(call, object, context->class_id, true);
}

// Members called without an object report no value and read no argument.
template <class T, class R, class... A>
void invoke_method(MacroBindingCall* call)
{
    auto* context = context_of<R (T::*)(A...)>(call);
    MacroBindingHost* host = context->host;
    T* self = static_cast<T*>(host->selfPointer(call));
    if (!self) {
        host->returnVoid(call);
        return;
    }
    call_and_report<R, A...>(host, call, [self, context](A... a) -> R { return (self->*(context->target))(a...); });
}

template <class T, class R, class... A>
void invoke_method_const(MacroBindingCall* call)
{
    auto* context = context_of<R (T::*)(A...) const>(call);
    MacroBindingHost* host = context->host;
    const T* self = static_cast<const T*>(host->selfPointer(call));
    if (!self) {
        host->returnVoid(call);
        return;
    }
    call_and_report<R, A...>(host, call, [self, context](A... a) -> R { return (self->*(context->target))(a...); });
}

template <class T, class F>
void invoke_field_get(MacroBindingCall* call)
{
    auto* context = context_of<F T::*>(call);
    MacroBindingHost* host = context->host;
    const T* self = static_cast<const T*>(host->selfPointer(call));
    if (!self) {
        host->returnVoid(call);
        return;
    }
    write_result<F>(host, call, self->*(context->target));
}

// Without an object the setter ends at once, without reporting anything.
template <class T, class F>
void invoke_field_set(MacroBindingCall* call)
{
    auto* context = context_of<F T::*>(call);
    MacroBindingHost* host = context->host;
    T* self = static_cast<T*>(host->selfPointer(call));
    if (!self)
        return;
    self->*(context->target) = read_arg<F>(host, call, 0);
    host->returnVoid(call);
}

} // namespace kvbind
