/*
 * Keeps the process-wide list of member records and checks that the classes use their slots
 * without gaps or strays. addForm appends to the list and surface exposes it; checkSlotUse groups
 * the records it is given by class and hands each group that uses a slot to checkClass, which
 * walks it with a counter of the slot due next. The order of the records therefore matters: a
 * class's block must be recorded in rising slot order. The two name functions at the end turn
 * kinds into text.
 */
#include "surface.h"

#include "classtable.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace pyscript {

namespace {

// Built at first use, so a record can be added even while other files' static objects are being
// initialised.
std::vector<MemberForm>& forms()
{
    static std::vector<MemberForm> list;
    return list;
}

std::string formName(const MemberForm& form)
{
    return form.className + "." + form.name;
}

// Both slot and name must match: a header slot of another class gives false here, and checkClass
// then judges it as an ordinary slot.
bool ownsHeaderSlot(const std::string& className, int slot)
{
    for (const HeaderSlotOwner& owner : kHeaderSlotOwners)
        if (owner.slot == slot && className == owner.className)
            return true;
    return false;
}

// Checks one class's forms; appends problems to `problems`.
void checkClass(const std::string& className, const std::vector<const MemberForm*>& classForms, std::string& problems)
{
    // A class without a handle index has no block. Its counter value is never compared, because
    // any record outside its header slots is reported at once.
    const int n = handleIndexOf(className.c_str());
    int expected = n >= 0 ? handleClass(n).first : kApiSlotCount;
    std::set<int> headerSlotsUsed;
    auto problem = [&problems](const std::string& text) { problems += text + "\n"; };

    for (const MemberForm* form : classForms) {
        if (form->slot < 0)
            continue;
        // Header slots lie outside the counted sequence, so they may be recorded at any position
        // and leave `expected` alone; the set catches a second use. A Reserved record goes on to
        // the block check instead.
        if (ownsHeaderSlot(className, form->slot) && form->kind != FormKind::Reserved) {
            if (!headerSlotsUsed.insert(form->slot).second)
                problem(formName(*form) + " uses header slot " + std::to_string(form->slot) + " a second time");
            continue;
        }
        // With a block 100-105 and records for 100, 101 and 103, the third arrives while
        // `expected` is 102 and is reported as out of sequence. The check of this class stops
        // there, since the records after a gap would mostly repeat the same complaint.
        if (n < 0 || form->slot != expected) {
            const bool inBlock = n >= 0 && form->slot >= handleClass(n).first && form->slot <= handleClass(n).last;
            problem(inBlock ? formName(*form) + " uses slot " + std::to_string(form->slot) + " where slot " +
                                  std::to_string(expected) + " comes next (a member is missing or extra before it)"
                            : formName(*form) + " uses slot " + std::to_string(form->slot) +
                                  ", which does not belong to class " + className);
            return;
        }
        if (form->kind == FormKind::Deleter && form->slot != handleClass(n).deleter) {
            problem(formName(*form) + " declares deleter slot " + std::to_string(form->slot) + " but the deleter of " +
                    className + " is slot " + std::to_string(handleClass(n).deleter));
            return;
        }
        // A reserved range counts its last slot too: 110 to 114 makes 115 the next slot due.
        expected = (form->kind == FormKind::Reserved ? form->lastSlot : form->slot) + 1;
    }
    // Finds members missing at the tail, which the loop cannot notice: if block 100-105 ends with
    // a record for 103, `expected` is 104 instead of 106.
    if (n >= 0 && expected != handleClass(n).last + 1)
        problem(className + " binds its block " + std::to_string(handleClass(n).first) + "-" +
                std::to_string(handleClass(n).last) + " only up to slot " + std::to_string(expected - 1));
    for (const HeaderSlotOwner& owner : kHeaderSlotOwners)
        if (className == owner.className && !headerSlotsUsed.count(owner.slot))
            problem(className + " does not bind its header slot " + std::to_string(owner.slot));
}

} // namespace

// The reference is to the live list, so a later addForm or clearSurface can invalidate iterators
// and element pointers taken from it.
const std::vector<MemberForm>& surface()
{
    return forms();
}

void addForm(MemberForm form)
{
    forms().push_back(std::move(form));
}

void clearSurface()
{
    forms().clear();
}

std::string checkSlotUse(const std::vector<MemberForm>& allForms)
{
    std::vector<std::string> order;
    // The map sorts by class name, so `order` separately keeps first appearance and the problem
    // lines follow definition order. The stored pointers refer into `allForms`, which must stay
    // unchanged during the check.
    std::map<std::string, std::vector<const MemberForm*>> byClass;
    for (const MemberForm& form : allForms) {
        auto& list = byClass[form.className];
        if (list.empty())
            order.push_back(form.className);
        list.push_back(&form);
    }
    std::string problems;
    for (const std::string& className : order) {
        const auto& classForms = byClass[className];
        const bool callsKorvane = std::any_of(classForms.begin(), classForms.end(),
                                              [](const MemberForm* form) { return form->slot >= 0; });
        if (callsKorvane)
            checkClass(className, classForms, problems);
    }
    return problems;
}

const char* formKindName(FormKind kind)
{
    switch (kind) {
    case FormKind::Bool: return "bool";
    case FormKind::Create: return "init";
    case FormKind::Deleter: return "deleter";
    case FormKind::Method: return "method";
    case FormKind::OutValues: return "method out";
    case FormKind::Static: return "static";
    case FormKind::Get: return "get";
    case FormKind::Set: return "set";
    case FormKind::StaticGet: return "static get";
    case FormKind::StaticSet: return "static set";
    case FormKind::Reserved: return "reserved";
    }
    return "?";
}

std::string valueKindName(const ValueDesc& value)
{
    // Looked up only for a valid index; a handle kind left at -1 yields an empty class name.
    const std::string cls = value.handleIndex >= 0 ? handleClass(value.handleIndex).name : "";
    switch (value.kind) {
    case ValueKind::Void: return "void";
    case ValueKind::Int: return "int";
    case ValueKind::Short: return "short";
    case ValueKind::Unsigned: return "unsigned";
    case ValueKind::Bool: return "bool";
    case ValueKind::Double: return "double";
    case ValueKind::String: return "QString";
    case ValueKind::StringList: return "QStringList";
    case ValueKind::Point: return "point";
    case ValueKind::PlainPoint: return "QPoint";
    case ValueKind::Rect: return "rect";
    case ValueKind::Color: return "QColor";
    case ValueKind::Handle: return cls;
    case ValueKind::OptionalHandle: return cls + " or None";
    case ValueKind::IntBox: return "pointerInt";
    case ValueKind::DoubleBox: return "pointerDouble";
    case ValueKind::Capsule: return "capsule";
    case ValueKind::Borrowed: return cls + " (borrowed)";
    case ValueKind::Owned: return cls + " (owned)";
    case ValueKind::Self: return "self";
    }
    return "?";
}

} // namespace pyscript
