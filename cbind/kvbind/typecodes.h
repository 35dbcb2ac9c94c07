/*
 * Maps C++ types to the registry's type codes at compile time and picks the matching host reader
 * or writer from the code. code_of compares types, type_code keeps its answer as a constant, and
 * read_arg and write_result branch on that constant, so each instantiation contains just the one
 * host call for its type. A type without a code stops the build rather than being converted.
 */
#pragma once

#include "MacroBindingHost.h"

#include <cstdint>
#include <type_traits>

namespace kvbind {

// Depends on T so that the static_assert in an else branch fails only when that branch is
// instantiated, not whenever the header is read.
template <class T>
inline constexpr bool unsupported_type = false;

// Bindings are written only with these types; a C function that uses another
// one (size_t, time_t, long, FILE*) is bound through a wrapper that does not.
template <class T>
constexpr std::int32_t code_of()
{
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    // The comparisons are exact: long matches neither int nor long long, even where it has the
    // same size, and char* is refused since its pointee is not a class. Pointee drops const, so
    // const std::tm* is accepted like std::tm*.
    if constexpr (std::is_void_v<T>)
        return MacroBindingVoid;
    else if constexpr (std::is_same_v<T, bool>)
        return MacroBindingBool;
    else if constexpr (std::is_same_v<T, int>)
        return MacroBindingInt;
    else if constexpr (std::is_same_v<T, long long>)
        return MacroBindingInt64;
    else if constexpr (std::is_same_v<T, double>)
        return MacroBindingDouble;
    else if constexpr (std::is_same_v<T, const char*>)
        return MacroBindingString;
    else if constexpr (std::is_same_v<T, void*>)
        return MacroBindingPointer;
    else if constexpr (std::is_same_v<T, const void*> || (std::is_pointer_v<T> && std::is_class_v<Pointee>))
        return MacroBindingOtherPointer;
    else
        static_assert(unsupported_type<T>, "no macro type code for this type: bind a wrapper that uses int, "
                                           "long long, double, const char*, void* or a struct pointer");
}

template <class T>
inline constexpr std::int32_t type_code = code_of<T>();

// Reads argument `index` of the call with the host reader of T's type code.
template <class T>
T read_arg(MacroBindingHost* host, MacroBindingCall* call, std::int32_t index)
{
    constexpr std::int32_t code = type_code<T>;
    if constexpr (code == MacroBindingBool)
        return host->argBool(call, index);
    else if constexpr (code == MacroBindingInt)
        return host->argInt(call, index);
    else if constexpr (code == MacroBindingInt64)
        return host->argInt64(call, index);
    else if constexpr (code == MacroBindingDouble)
        return host->argDouble(call, index);
    else if constexpr (code == MacroBindingString)
        return host->argString(call, index);
    else if constexpr (code == MacroBindingPointer || code == MacroBindingOtherPointer)
        return static_cast<T>(host->argPointer(call, index));
    else
        static_assert(unsupported_type<T>, "a parameter cannot be void");
}

// Hands a result back with the host writer of R's type code.
template <class R>
void write_result(MacroBindingHost* host, MacroBindingCall* call, R value)
{
    // A struct pointer or const void* can be read as a parameter but not written as a result:
    // MacroBindingOtherPointer has no branch here, so instantiating this for one does not compile.
    constexpr std::int32_t code = type_code<R>;
    if constexpr (code == MacroBindingBool)
        host->returnBool(call, value);
    else if constexpr (code == MacroBindingInt)
        host->returnInt(call, value);
    else if constexpr (code == MacroBindingInt64)
        host->returnInt64(call, value);
    else if constexpr (code == MacroBindingDouble)
        host->returnDouble(call, value);
    else if constexpr (code == MacroBindingString)
        host->returnString(call, value);
    else if constexpr (code == MacroBindingPointer)
        host->returnPointer(call, value);
    else
        static_assert(unsupported_type<R>, "the registry has no writer for this result type");
}

} // namespace kvbind
