#pragma once

// Helpers shared by the binding plug-ins: a binding table is a function taking
// a kvbind::module, written with module::constant, module::function and
// module::class_ (ctor, method, field). Each registration comes with its type
// codes, a context and the invoker that reads the macro's arguments back,
// calls the bound function and hands its result to Korvane.
#include "invokers.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace kvbind {

template <class T>
class class_builder;

// A binding table's view of Korvane's registry. Every registration gets a
// context of its own; the type-code array is reused from one registration to
// the next (Korvane copies it).
class module {
public:
    explicit module(MacroBindingHost* host) : m_host(host) {}

    MacroBindingHost* host() const { return m_host; }

    module& constant(const char* name, const char* text)
    {
        m_host->define(name, text);
        return *this;
    }

    module& constant(const char* name, int value)
    {
        const std::string text = std::to_string(value);
        m_host->define(name, text.c_str());
        return *this;
    }

    // `fn` is a plain function or a lambda without captures.
    template <class F>
    module& function(const char* name, F fn)
    {
        return bind_function(name, +fn);
    }

    template <class T>
    class_builder<T> class_(const char* name);

    // The codes of A in parameter order, or null when there are none.
    template <class... A>
    const std::int32_t* codes()
    {
        m_codes = {type_code<A>...};
        return m_codes.empty() ? nullptr : m_codes.data();
    }

private:
    template <class R, class... A>
    module& bind_function(const char* name, R (*fn)(A...))
    {
        auto* context = new_context<R (*)(A...)>(m_host, fn, 0);
        m_host->registerFunction(name, type_code<R>, std::int32_t(sizeof...(A)), codes<A...>(), &invoke_free<R, A...>,
                                 context);
        return *this;
    }

    MacroBindingHost* m_host;
    std::vector<std::int32_t> m_codes;
};

// Registers the constructors and members of one class; made by module::class_.
template <class T>
class class_builder {
public:
    class_builder(module& m, std::int32_t classId) : m_module(m), m_classId(classId) {}

    std::int32_t class_id() const { return m_classId; }

    template <class... A>
    class_builder& ctor()
    {
        auto* context = new_context<std::nullptr_t>(host(), nullptr, m_classId);
        host()->registerConstructor(m_classId, std::int32_t(sizeof...(A)), m_module.codes<A...>(), &invoke_ctor<T, A...>,
                                    context);
        return *this;
    }

    template <class R, class C, class... A>
    class_builder& method(const char* name, R (C::*fn)(A...))
    {
        static_assert(std::is_base_of_v<C, T>, "member function of another class");
        auto* context = new_context<R (T::*)(A...)>(host(), fn, m_classId);
        return member<R, A...>(name, &invoke_method<T, R, A...>, context);
    }

    template <class R, class C, class... A>
    class_builder& method(const char* name, R (C::*fn)(A...) const)
    {
        static_assert(std::is_base_of_v<C, T>, "member function of another class");
        auto* context = new_context<R (T::*)(A...) const>(host(), fn, m_classId);
        return member<R, A...>(name, &invoke_method_const<T, R, A...>, context);
    }

    // A field is a getter and a setter of one name, the getter first.
    template <class F, class C>
    class_builder& field(const char* name, F C::*data)
    {
        static_assert(!std::is_function_v<F>, "use method() for member functions");
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        // A text read from a call is valid only during that call.
        static_assert(!std::is_same_v<F, const char*>, "text fields cannot be stored");
        member<F>(name, &invoke_field_get<T, F>, new_context<F T::*>(host(), data, m_classId));
        return member<void, F>(name, &invoke_field_set<T, F>, new_context<F T::*>(host(), data, m_classId));
    }

private:
    MacroBindingHost* host() const { return m_module.host(); }

    template <class R, class... A>
    class_builder& member(const char* name, MacroBindingInvoker invoker, void* context)
    {
        host()->registerMember(m_classId, name, type_code<R>, std::int32_t(sizeof...(A)), m_module.codes<A...>(),
                               invoker, context, 0);
        return *this;
    }

    module& m_module;
    std::int32_t m_classId;
};

template <class T>
class_builder<T> module::class_(const char* name)
{
    return class_builder<T>(*this, m_host->registerClass(name, sizeof(T), &destroy<T>));
}

} // namespace kvbind
