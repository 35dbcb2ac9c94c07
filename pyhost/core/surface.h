#pragma once

// The surface of module Tessark as the binding frame declared it: one record
// per member form, in definition order. Module set-up checks from it that each
// bound class uses exactly its slots; tests walk it to call every member.

#include <string>
#include <vector>

namespace pyscript {

// OutValues: a method without arguments whose slot writes through the
// pointers of `params`; it returns the slot's result and those values.
enum class FormKind { Bool, Create, Deleter, Method, OutValues, Static, Get, Set, StaticGet, StaticSet, Reserved };

// What crosses the table for one parameter or result.
enum class ValueKind {
    Void,
    Int,
    Short,
    Unsigned,
    Bool,
    Double,
    String,
    StringList,
    Point,      // QPoint parameter; a `point` result
    PlainPoint, // a QPoint result
    Rect,       // QRect parameter; a `rect` result
    Color,
    Handle,         // object of a handle class (parameter, never None)
    OptionalHandle, // object of a handle class or None
    IntBox,         // pointerInt, passed as its int*
    DoubleBox,      // pointerDouble, passed as its double*
    Capsule,        // untyped pointer
    Borrowed,       // result: an object Korvane keeps
    Owned,          // result: an object made for the script
    Self,           // result: the object the member was called on
};

struct ValueDesc {
    ValueKind kind = ValueKind::Void;
    int handleIndex = -1; // for the handle kinds
};

struct MemberForm {
    std::string className;
    std::string name;
    FormKind kind = FormKind::Method;
    int slot = -1; // -1: calls nothing (__bool__)
    int lastSlot = -1; // Reserved: the end of the reserved range
    std::vector<ValueDesc> params; // after the object the member is called on
    ValueDesc result;
};

// Forms recorded so far, in definition order.
const std::vector<MemberForm>& surface();
void addForm(MemberForm form);
void clearSurface();

// Checks that every class with at least one slot-calling form uses exactly its
// block, slot after slot in definition order (reserved slots declared in
// place), plus its own header slots, and no slot of another class. Classes
// that so far define only __bool__ are shells and are skipped. Returns an
// empty string when all is well, otherwise one line per problem.
std::string checkSlotUse(const std::vector<MemberForm>& forms);

const char* formKindName(FormKind kind);
std::string valueKindName(const ValueDesc& value);

} // namespace pyscript
