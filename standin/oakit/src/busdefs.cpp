// Bus definitions: a block's bus nets and bus net bits, or bus terminals and
// bus terminal bits, gathered by base name.
#include "kitinternal.h"

namespace oa {

using oakit::Kit;
using oakit::NameMember;

namespace {

// The one member of a bus or bus-bit name; none for other names.
const NameMember* busMember(const oaName& name)
{
    // Callers keep the oaName alive while they use the result, because it points into the list
    // that nameMembers returns by reference. A name with several members, or a single member with
    // a repeat other than 1, gives null.
    const std::vector<NameMember>& members = oakit::nameMembers(name);
    if (members.size() != 1 || members[0].repeat != 1
        || (members[0].kind != NameMember::Vector && members[0].kind != NameMember::Bit))
        return nullptr;
    return &members[0];
}

std::string baseOf(const oaScalarName& name)
{
    oaString text;
    name.get(text);
    return oakit::text(text);
}

// The nets or terminals of type T among a block's, bus objects of that base.
template <class T, class Held>
std::vector<T*> busObjects(const std::vector<std::unique_ptr<Held>>& held, const std::string& base)
{
    std::vector<T*> found;
    for (const auto& object : held) {
        oaName name;
        object->getName(name);
        const NameMember* member = busMember(name);
        // The cast picks the type asked for: oaBusNet or oaBusNetBit leaves just that kind, while
        // T as oaNet or oaTerm lets buses and bits through together, which memberNames relies on.
        // The member test then drops scalars and bundles, and the base must match exactly.
        if (auto* typed = dynamic_cast<T*>(object.get()); typed && member && member->base == base)
            found.push_back(typed);
    }
    return found;
}

template <class T>
std::vector<oaName> namesOf(const std::vector<T*>& objects)
{
    std::vector<oaName> names;
    for (const T* object : objects) {
        oaName name;
        object->getName(name);
        names.push_back(name);
    }
    return names;
}

// The definitions of the buses among a block's nets or terminals, in the
// order of their first bus object; each made on first sight.
template <class Def, class Held>
std::vector<Def*> busDefs(oaBlock* block, const std::vector<std::unique_ptr<Held>>& held,
                          std::vector<std::unique_ptr<Def>>& defs)
{
    // listed is built afresh on each call from the objects now in the block, while defs keeps the
    // definitions made so far. A definition whose last bus object is gone is left out here but
    // stays in defs, and is listed again if a bus of that base reappears. Bit 0 of a, a bus b and
    // bit 1 of a list a, then b.
    std::vector<Def*> listed;
    for (const auto& object : held) {
        oaName name;
        object->getName(name);
        const NameMember* member = busMember(name);
        if (!member)
            continue;
        const oaScalarName base(oaNativeNS(), member->base.c_str());
        const auto sameBase = [&](const auto& def) {
            oaScalarName defName;
            def->getName(defName);
            return defName == base;
        };
        if (std::any_of(listed.begin(), listed.end(), sameBase))
            continue;
        const auto made = std::find_if(defs.begin(), defs.end(), sameBase);
        listed.push_back(made != defs.end() ? made->get()
                                            : oaBlock::Impl::keep(defs, std::make_unique<Def>(block, base)));
    }
    return listed;
}

template <class Def>
Def* findDef(const std::vector<Def*>& defs, const oaScalarName& name)
{
    const auto it = std::find_if(defs.begin(), defs.end(), [&](const Def* def) {
        oaScalarName defName;
        def->getName(defName);
        return defName == name;
    });
    return it == defs.end() ? nullptr : *it;
}

} // namespace

namespace oakit {

BusDef::BusDef(oaTypeEnum type, oaBlock* block, const oaScalarName& name)
    : oaObject(type)
    , m_block(block)
    , m_name(name)
{
}

unsigned BusDef::getMinIndex() const
{
    // ~0u stands for no index seen yet, and turns into 0 at the end when no member is found. A
    // vector can run downwards, so start and stop are both looked at: a bus from 7 to 0 and a lone
    // bit 9 give 0 here and 9 in getMaxIndex.
    unsigned low = ~0u;
    for (const oaName& name : memberNames())
        if (const NameMember* m = busMember(name))
            low = std::min({low, m->start, m->kind == NameMember::Vector ? m->stop : m->start});
    return low == ~0u ? 0 : low;
}

unsigned BusDef::getMaxIndex() const
{
    unsigned high = 0;
    for (const oaName& name : memberNames())
        if (const NameMember* m = busMember(name))
            high = std::max({high, m->start, m->kind == NameMember::Vector ? m->stop : m->start});
    return high;
}

} // namespace oakit

oaBusNetDef::oaBusNetDef(oaBlock* block, const oaScalarName& name)
    : BusDef(oacBusNetDefType, block, name)
{
}

oaBusNetDef* oaBusNetDef::find(const oaBlock* block, const oaScalarName& name)
{
    Kit::instance().enter("oaBusNetDef::find", {baseOf(name)});
    // Quiet starts after enter and lasts to the end of the call, so it covers the nested
    // getBusNetDefs work but not the entry of find itself.
    const Kit::Quiet quiet;
    // The search runs over the current list, so a base with no bus net or bit in the block gives
    // null. Building that list may add definitions to the block, even when the name sought is not
    // found.
    return findDef(oakit::requireBlock("oaBusNetDef::find", block)->getBusNetDefs().items(), name);
}

oaCollection<oaBusNet> oaBusNetDef::getBusNets() const
{
    return oaCollection<oaBusNet>(busObjects<oaBusNet>(m_block->impl().nets, baseOf(m_name)));
}

oaCollection<oaBusNetBit> oaBusNetDef::getBusNetBits() const
{
    return oaCollection<oaBusNetBit>(busObjects<oaBusNetBit>(m_block->impl().nets, baseOf(m_name)));
}

std::vector<oaName> oaBusNetDef::memberNames() const
{
    return namesOf(busObjects<oaNet>(m_block->impl().nets, baseOf(m_name)));
}

oaBusTermDef::oaBusTermDef(oaBlock* block, const oaScalarName& name)
    : BusDef(oacBusTermDefType, block, name)
{
}

oaBusTermDef* oaBusTermDef::find(const oaBlock* block, const oaScalarName& name)
{
    Kit::instance().enter("oaBusTermDef::find", {baseOf(name)});
    const Kit::Quiet quiet;
    return findDef(oakit::requireBlock("oaBusTermDef::find", block)->getBusTermDefs().items(), name);
}

oaCollection<oaBusTerm> oaBusTermDef::getBusTerms() const
{
    return oaCollection<oaBusTerm>(busObjects<oaBusTerm>(m_block->impl().terms, baseOf(m_name)));
}

oaCollection<oaBusTermBit> oaBusTermDef::getBusTermBits() const
{
    return oaCollection<oaBusTermBit>(busObjects<oaBusTermBit>(m_block->impl().terms, baseOf(m_name)));
}

std::vector<oaName> oaBusTermDef::memberNames() const
{
    return namesOf(busObjects<oaTerm>(m_block->impl().terms, baseOf(m_name)));
}

oaCollection<oaBusNetDef> oaBlock::getBusNetDefs() const
{
    // The cast is needed because a definition keeps a non-const block pointer. New definitions are
    // stored in m_impl->busNetDefs, so this const getter can grow the block's state.
    return oaCollection<oaBusNetDef>(busDefs(const_cast<oaBlock*>(this), m_impl->nets, m_impl->busNetDefs));
}

oaCollection<oaBusTermDef> oaBlock::getBusTermDefs() const
{
    return oaCollection<oaBusTermDef>(busDefs(const_cast<oaBlock*>(this), m_impl->terms, m_impl->busTermDefs));
}

} // namespace oa
