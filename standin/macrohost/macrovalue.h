#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace kvmacro {

// A value of the macro language as the stand-in registry passes it to and from
// bound functions: a number, a text, a null, a raw pointer or an object made by
// a bound constructor.
class MacroValue {
public:
    enum class Kind { Void, Bool, Int, Int64, Double, Text, Null, Pointer, Object };

    MacroValue() = default; // void
    static MacroValue boolean(bool value);
    static MacroValue integer(int value);
    static MacroValue int64(long long value);
    static MacroValue real(double value);
    static MacroValue text(std::string value);
    static MacroValue null();
    static MacroValue pointer(void* value); // null stays a Null value
    static MacroValue object(void* value, std::int32_t classId);

    // A command-line argument read as a parameter of this type code: numbers in
    // decimal, "NULL" for a null text or pointer, other pointers only as a text
    // to read (code 7). False with a message when the text does not fit.
    static bool fromText(const std::string& text, std::int32_t typeCode, MacroValue* value, std::string* error);

    Kind kind() const { return m_kind; }
    bool asBool() const { return m_int != 0; }
    long long asInt() const { return m_int; }
    double asDouble() const { return m_double; }
    const std::string& asText() const { return m_text; }
    char* textBuffer() { return m_text.data(); } // writable, terminated
    void* asPointer() const { return m_pointer; }
    std::int32_t classId() const { return m_classId; }

    // As kvhost prints it: decimal, shortest round-trip doubles, true/false,
    // the text itself, NULL, 0x-hex pointers, <object 0x... of class N>.
    std::string toString() const;

    bool operator==(const MacroValue& other) const;
    bool operator!=(const MacroValue& other) const { return !(*this == other); }

private:
    static MacroValue make(Kind kind, long long number = 0, double real = 0);

    Kind m_kind = Kind::Void;
    long long m_int = 0; // Bool, Int, Int64
    double m_double = 0;
    std::string m_text;
    void* m_pointer = nullptr; // Pointer, Object
    std::int32_t m_classId = 0;
};

inline std::ostream& operator<<(std::ostream& out, const MacroValue& value)
{
    return out << value.toString();
}

// The name of a type code as listings show it ("int", "text", ...).
const char* typeCodeName(std::int32_t typeCode);

} // namespace kvmacro
