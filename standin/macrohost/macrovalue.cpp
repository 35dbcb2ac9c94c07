/*
 * Builds, parses, prints and compares the tagged values that pass between callers and bound
 * functions. The factories rest on make, which sets the kind and the numbers and leaves the other
 * fields at their defaults; text, pointer and object then add their payload. Parsing chooses the
 * factory from the parameter's type code, so the same text can become a number, a text or a null.
 * Printing and comparing switch on the kind and look only at the fields that kind uses.
 */
#include "macrovalue.h"

#include "MacroBindingHost.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kvmacro {

MacroValue MacroValue::make(Kind kind, long long number, double real)
{
    MacroValue v;
    v.m_kind = kind;
    v.m_int = number;
    v.m_double = real;
    return v;
}

MacroValue MacroValue::boolean(bool value)
{
    return make(Kind::Bool, value);
}

MacroValue MacroValue::integer(int value)
{
    return make(Kind::Int, value);
}

MacroValue MacroValue::int64(long long value)
{
    return make(Kind::Int64, value);
}

MacroValue MacroValue::real(double value)
{
    return make(Kind::Double, 0, value);
}

MacroValue MacroValue::text(std::string value)
{
    MacroValue v = make(Kind::Text);
    v.m_text = std::move(value);
    return v;
}

MacroValue MacroValue::null()
{
    return make(Kind::Null);
}

MacroValue MacroValue::pointer(void* value)
{
    // A null address changes the kind, so pointer(nullptr) equals null(); as a Pointer it would
    // not, since operator== compares kinds first.
    if (!value)
        return null();
    MacroValue v = make(Kind::Pointer);
    v.m_pointer = value;
    return v;
}

MacroValue MacroValue::object(void* value, std::int32_t classId)
{
    // Unlike pointer(), a null address keeps the Object kind and its class id. The value holds
    // only the address and frees nothing.
    MacroValue v = make(Kind::Object);
    v.m_pointer = value;
    v.m_classId = classId;
    return v;
}

namespace {

template <class Number>
bool parseWhole(const std::string& text, Number* value)
{
    // from_chars succeeds on a valid prefix: for "12x" it yields 12 and stops at the x. Comparing
    // r.ptr with end refuses such leftovers, while out-of-range numbers fail through r.ec.
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, *value);
    return r.ec == std::errc() && r.ptr == end && !text.empty();
}

} // namespace

bool MacroValue::fromText(const std::string& text, std::int32_t typeCode, MacroValue* value, std::string* error)
{
    // The match is exact, so "null" stays an ordinary text. The number and bool codes do not
    // consult it and refuse "NULL" as unreadable.
    const bool isNull = text == "NULL";
    switch (typeCode) {
    case MacroBindingBool:
        if (text == "true" || text == "1" || text == "false" || text == "0") {
            *value = boolean(text == "true" || text == "1");
            return true;
        }
        *error = "\"" + text + "\" is not true, false, 1 or 0";
        return false;
    case MacroBindingInt: {
        int n = 0;
        if (parseWhole(text, &n)) {
            *value = integer(n);
            return true;
        }
        *error = "\"" + text + "\" is not a 32-bit integer";
        return false;
    }
    case MacroBindingInt64: {
        long long n = 0;
        if (parseWhole(text, &n)) {
            *value = int64(n);
            return true;
        }
        *error = "\"" + text + "\" is not a 64-bit integer";
        return false;
    }
    case MacroBindingDouble: {
        double d = 0;
        if (parseWhole(text, &d)) {
            *value = real(d);
            return true;
        }
        *error = "\"" + text + "\" is not a number";
        return false;
    }
    // The factory needs its class name here because the parameter `text` hides it. "0" remains a
    // text under this code, whereas both pointer codes turn it into a null.
    case MacroBindingString:
        *value = isNull ? null() : MacroValue::text(text);
        return true;
    case MacroBindingPointer:
        if (isNull || text == "0") {
            *value = null();
            return true;
        }
        // A writable pointer from the command line could only be an address
        // in this process picked at random.
        *error = "a writable pointer can only be given as NULL";
        return false;
    case MacroBindingOtherPointer:
        *value = isNull || text == "0" ? null() : MacroValue::text(text);
        return true;
    default:
        *error = "type code " + std::to_string(typeCode) + " has no argument form";
        return false;
    }
}

std::string MacroValue::toString() const
{
    char buffer[64];
    switch (m_kind) {
    case Kind::Void:
        return "void";
    case Kind::Bool:
        return m_int ? "true" : "false";
    case Kind::Int:
    case Kind::Int64:
        return std::to_string(m_int);
    case Kind::Double: {
        // to_chars writes no terminator, so the string is cut at r.ptr. The shortest form of 12.0
        // is "12", which prints like the integer 12.
        const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, m_double);
        return std::string(buffer, r.ptr);
    }
    case Kind::Text:
        return m_text;
    case Kind::Null:
        return "NULL";
    case Kind::Pointer:
        std::snprintf(buffer, sizeof buffer, "%p", m_pointer);
        return buffer;
    case Kind::Object:
        std::snprintf(buffer, sizeof buffer, "<object %p of class %d>", m_pointer, int(m_classId));
        return buffer;
    }
    return {};
}

bool MacroValue::operator==(const MacroValue& other) const
{
    // Kinds must match before contents count: integer(1), int64(1) and boolean(true) all store 1
    // in m_int and still differ.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Void:
    case Kind::Null:
        return true;
    case Kind::Bool:
    case Kind::Int:
    case Kind::Int64:
        return m_int == other.m_int;
    case Kind::Double:
        // NaN is unequal to itself under ==, so the isnan test is what lets a NaN value equal its
        // own copy.
        return m_double == other.m_double || (std::isnan(m_double) && std::isnan(other.m_double));
    case Kind::Text:
        return m_text == other.m_text;
    case Kind::Pointer:
        return m_pointer == other.m_pointer;
    case Kind::Object:
        return m_pointer == other.m_pointer && m_classId == other.m_classId;
    }
    return false;
}

const char* typeCodeName(std::int32_t typeCode)
{
    switch (typeCode) {
    case MacroBindingVoid: return "void";
    case MacroBindingBool: return "bool";
    case MacroBindingInt: return "int";
    case MacroBindingInt64: return "int64";
    case MacroBindingDouble: return "double";
    case MacroBindingString: return "text";
    case MacroBindingPointer: return "pointer";
    case MacroBindingOtherPointer: return "other pointer";
    default: return "unknown";
    }
}

} // namespace kvmacro
