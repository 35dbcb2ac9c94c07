// Nets, terminals, pins and instance terminals of a block.
#include "kitinternal.h"

namespace oa {

using oakit::Kit;
using oakit::NameMember;

namespace oakit {

std::string text(const oaName& name)
{
    oaString out;
    name.get(out);
    return text(out);
}

std::string nameOf(const oaNet* net)
{
    // A null net gives the word null rather than failing, so callers such as createTerm and
    // oaInstTerm::create can pass the name to enter before they check the pointer.
    if (!net)
        return "null";
    oaName name;
    net->getName(name);
    return text(name);
}

std::string nameOf(const oaTerm* term)
{
    if (!term)
        return "null";
    oaName name;
    term->getName(name);
    return text(name);
}

void promote(oaNet* net)
{
    net->m_implicit = false;
}

oaBlock* requireBlock(const char* call, const oaBlock* block)
{
    // The find functions take a const block but hand out nets and terminals that can be changed,
    // so the const is dropped here once the pointer is known to be set.
    if (!block)
        fail(std::string(call) + ": no block");
    return const_cast<oaBlock*>(block);
}

} // namespace oakit

namespace {

enum class NameKind { Scalar, Bit, Vector, Bundle };

NameKind kindOf(const oaName& name)
{
    const std::vector<NameMember>& members = oakit::nameMembers(name);
    // A name of several members, a repeated member or no member at all is a bundle; a lone
    // unrepeated member decides by its own kind.
    if (members.size() != 1 || members[0].repeat != 1)
        return NameKind::Bundle;
    switch (members[0].kind) {
    case NameMember::Scalar: return NameKind::Scalar;
    case NameMember::Bit: return NameKind::Bit;
    case NameMember::Vector: return NameKind::Vector;
    }
    return NameKind::Bundle;
}

// A bundle of one vector name is a bus.
NameKind kindFor(const oaName& name, bool bundle)
{
    const NameKind kind = kindOf(name);
    // With bundle set, a lone scalar or bit still becomes a bundle. Without it the name's own kind
    // stands.
    return bundle && kind != NameKind::Vector ? NameKind::Bundle : kind;
}

// Each bit a name names, as a one-bit name, in order.
std::vector<oaName> bitNames(const oaName& name)
{
    std::vector<oaName> bits;
    for (const NameMember& m : oakit::nameMembers(name)) {
        std::vector<NameMember> once;
        if (m.kind == NameMember::Vector) {
            // A step of 0 counts as 1, which also keeps the division below from dividing by zero.
            const unsigned step = m.step ? m.step : 1;
            // span is the number of steps, one less than the number of bits, which is why the loop
            // runs to k <= span. From 7 to 0 by 2 it is 7 / 2 = 3, giving bits 7, 5, 3 and 1; the
            // remainder is cut off, so the stop index is not always reached.
            const unsigned span = (m.start <= m.stop ? m.stop - m.start : m.start - m.stop) / step;
            for (unsigned k = 0; k <= span; ++k) {
                NameMember bit = m;
                bit.kind = NameMember::Bit;
                // Counting follows the direction of the range. k * step is at most the distance
                // between start and stop, so the subtraction cannot drop below zero.
                bit.start = bit.stop = m.start <= m.stop ? m.start + k * step : m.start - k * step;
                bit.repeat = 1;
                once.push_back(bit);
            }
        } else {
            NameMember single = m;
            single.repeat = 1;
            once.push_back(single);
        }
        // The whole run is repeated, not each bit in turn: bits 0 and 1 with a repeat of 2 come
        // out as 0, 1, 0, 1. A repeat of 0 adds nothing.
        for (unsigned r = 0; r < m.repeat; ++r)
            for (const NameMember& bit : once)
                bits.push_back(oakit::makeName({bit}));
    }
    return bits;
}

// The block's net or terminal of that name, through its index by name.
template <class T>
T* findNamed(const std::unordered_map<std::string, T*>& index, const oaName& name)
{
    const auto it = index.find(oakit::text(name));
    return it == index.end() ? nullptr : it->second;
}

void requireName(const char* call, const oaName& name)
{
    oaString text;
    name.get(text);
    if (text.isEmpty())
        oakit::fail(std::string(call) + ": no name");
}

// Displays of an object's attributes go with the object.
void dropDisplaysOf(oaBlock* block, const oaObject* object)
{
    auto& shapes = block->impl().shapes;
    // The displays are gathered first and destroyed afterwards, so no destroy runs while the loop
    // is still walking the block's shapes.
    std::vector<oaShape*> displays;
    for (const auto& shape : shapes)
        if (auto* display = dynamic_cast<oaTextDisplay*>(shape.get()); display && display->getObject() == object)
            displays.push_back(display);
    for (oaShape* display : displays)
        display->destroy();
}

oaNet* makeNet(oaBlock* block, const oaName& name, oaSigType sigType, bool global, bool implicit, bool bundle)
{
    auto& nets = block->impl().nets;
    std::unique_ptr<oaNet> net;
    // Later finds and the bus definitions tell nets apart by dynamic_cast, so the class chosen
    // here decides where the net shows up.
    switch (kindFor(name, bundle)) {
    case NameKind::Scalar:
        net = std::make_unique<oaScalarNet>(oacScalarNetType, block, name, sigType, global, implicit);
        break;
    case NameKind::Bit:
        net = std::make_unique<oaBusNetBit>(oacBusNetBitType, block, name, sigType, global, implicit);
        break;
    case NameKind::Vector:
        net = std::make_unique<oaBusNet>(oacBusNetType, block, name, sigType, global, implicit);
        break;
    case NameKind::Bundle:
        net = std::make_unique<oaBundleNet>(oacBundleNetType, block, name, sigType, global, implicit);
        break;
    }
    oaNet* made = oaBlock::Impl::keep(nets, std::move(net));
    // The block owns the net through nets, and netIndex holds a plain pointer under the name's
    // text. The two are filled together here and emptied together in oaNet::destroy; an entry left
    // behind would point at a deleted net.
    block->impl().netIndex[oakit::text(name)] = made;
    return made;
}

oaNet* createNet(const char* call, oaBlock* block, const oaName& name, oaSigType sigType, bool global, bool bundle)
{
    Kit::instance().enter(call, {oakit::text(name)});
    oakit::requireBlock(call, block);
    requireName(call, name);
    // Names are unique among a block's nets, with one exception: a net that getSingleBitMembers
    // made implicitly gives way to an explicit create. It is changed in place, so pointers to it,
    // such as those handed out as members of a bus, still hold.
    if (oaNet* existing = findNamed(block->impl().netIndex, name)) {
        if (!existing->isImplicit())
            oakit::fail(std::string(call) + ": the block has a net " + oakit::text(name));
        // An implicit bit net becomes the net asked for.
        oakit::Kit::Quiet quiet;
        // Both setters enter calls of their own, which the Quiet above covers.
        existing->setSigType(sigType);
        existing->setGlobal(global);
        oakit::promote(existing);
        return existing;
    }
    return makeNet(block, name, sigType, global, false, bundle);
}

} // namespace

// ---------------------------------------------------------------------------
// Nets

oaNet::oaNet(oaTypeEnum type, oaBlock* block, const oaName& name, oaSigType sigType, bool global, bool implicit)
    : oaObject(type)
    , m_block(block)
    , m_name(name)
    , m_sigType(sigType)
    , m_global(global)
    , m_implicit(implicit)
{
}

oaNet* oaNet::create(oaBlock* block, const oaName& name, oaSigType sigType, bool isGlobal, oaBlockDomainVisibilityEnum)
{
    return createNet("oaNet::create", block, name, sigType, isGlobal, false);
}

oaNet* oaNet::find(const oaBlock* block, const oaName& name)
{
    Kit::instance().enter("oaNet::find", {oakit::text(name)});
    return findNamed(oakit::requireBlock("oaNet::find", block)->impl().netIndex, name);
}

void oaNet::setSigType(oaSigType sigType)
{
    Kit::instance().enter("oaNet::setSigType", {oakit::nameOf(this), std::to_string(int(oaSigTypeEnum(sigType)))});
    m_sigType = sigType;
}

void oaNet::setGlobal(bool global)
{
    Kit::instance().enter("oaNet::setGlobal", {oakit::nameOf(this), global ? "true" : "false"});
    m_global = global;
}

oaCollection<oaBitNet> oaNet::getSingleBitMembers() const
{
    std::vector<oaBitNet*> members;
    // A one-bit net that is itself an oaBitNet is its own single member, so nothing is looked up
    // or made.
    if (auto* self = dynamic_cast<oaBitNet*>(const_cast<oaNet*>(this)); self && getNumBits() == 1) {
        members.push_back(self);
        return oaCollection<oaBitNet>(std::move(members));
    }
    // Bits are looked up by name in the block, and one that has no net yet gets an implicit net
    // with this net's signal type and global false. A const call can thus add nets to the block. A
    // bit that occurs twice in the name is made at its first place and found at its second, so the
    // list holds the same net twice.
    for (const oaName& bit : bitNames(m_name)) {
        oaNet* net = findNamed(m_block->impl().netIndex, bit);
        if (!net)
            net = makeNet(m_block, bit, m_sigType, false, true, false);
        // Names from bitNames have a single unrepeated scalar or bit member, so makeNet builds an
        // oaScalarNet or an oaBusNetBit here, which the unchecked cast relies on.
        members.push_back(static_cast<oaBitNet*>(net));
    }
    return oaCollection<oaBitNet>(std::move(members));
}

oaBitNet* oaNet::getBit(unsigned index) const
{
    // index is a position in the net's name, not a bus index: in a bus running from 7 to 0,
    // getBit(0) is bit 7. Missing bit nets are made on the way, even if the index then turns out
    // too large.
    const oaCollection<oaBitNet> members = getSingleBitMembers();
    if (index >= members.getCount())
        oakit::fail("oaNet::getBit: no bit " + std::to_string(index) + " in " + oakit::nameOf(this));
    return members.items()[index];
}

oaCollection<oaTerm> oaNet::getTerms(unsigned) const
{
    return oaCollection<oaTerm>(m_terms);
}

oaCollection<oaInstTerm> oaNet::getInstTerms(unsigned) const
{
    return oaCollection<oaInstTerm>(m_instTerms);
}

oaCollection<oaConnFig> oaNet::getFigs() const
{
    return oaCollection<oaConnFig>(m_figs);
}

void oaNet::destroy()
{
    Kit::instance().enter("oaNet::destroy", {oakit::nameOf(this)});
    {
        oakit::Kit::Quiet quiet;
        // Each terminal unlinks itself from m_terms as it is destroyed, so the loop walks a copy.
        // The terminals must go before the net does, since oaTerm::destroy reaches through m_net.
        for (oaTerm* term : std::vector<oaTerm*>(m_terms))
            term->destroy();
    }
    // Instance terminals and figures outlive the net and are left unconnected. With m_net null,
    // oaInstTerm::destroy knows to skip the net's list.
    for (oaInstTerm* instTerm : m_instTerms)
        instTerm->m_net = nullptr;
    for (oaConnFig* fig : m_figs)
        fig->m_net = nullptr;
    dropDisplaysOf(m_block, this);
    // The index entry must go while the object still exists, because its key is read from the
    // net's own name. drop comes last, and no member may be touched after it.
    m_block->impl().netIndex.erase(oakit::nameOf(this));
    oaBlock::Impl::drop(m_block->impl().nets, this); // deletes this
}

oaBusNetBit* oaBusNetBit::create(oaBlock* block, const oaScalarName& baseName, unsigned index, oaSigType sigType,
                                 bool isGlobal, oaBlockDomainVisibilityEnum)
{
    oaString base;
    baseName.get(base);
    // Base and index are joined into a one-bit name. If a bus has already made that bit
    // implicitly, createNet finds it under the same text and hands it back as an explicit net.
    const oaName name(oaVectorBitName(oaNativeNS(), base, index));
    return static_cast<oaBusNetBit*>(createNet("oaBusNetBit::create", block, name, sigType, isGlobal, false));
}

oaBundleNet* oaBundleNet::find(const oaBlock* block, const oaBundleName& name)
{
    Kit::instance().enter("oaBundleNet::find", {oakit::text(oaName(name))});
    // The index covers nets of all kinds, so the name of a net that is no bundle gives null here,
    // the same as an unknown name.
    return dynamic_cast<oaBundleNet*>(findNamed(oakit::requireBlock("oaBundleNet::find", block)->impl().netIndex, oaName(name)));
}

oaBundleNet* oaBundleNet::create(oaBlock* block, const oaBundleName& name, oaSigType sigType, bool isGlobal,
                                 oaBlockDomainVisibilityEnum)
{
    // This test comes before createNet, so a name without members fails before enter is called.
    if (name.getNumMembers() == 0)
        oakit::fail("oaBundleNet::create: no name");
    return static_cast<oaBundleNet*>(createNet("oaBundleNet::create", block, oaName(name), sigType, isGlobal, true));
}

// ---------------------------------------------------------------------------
// Terminals

namespace {

oaTerm* createTerm(const char* call, oaNet* net, const oaName& name, oaTermType termType, bool bundle)
{
    Kit::instance().enter(call, {oakit::text(name), oakit::nameOf(net)});
    if (!net)
        oakit::fail(std::string(call) + ": no net");
    requireName(call, name);
    oaBlock* block = net->getBlock();
    // Terminal names are unique within the block, and there is no implicit terminal to take over
    // as there is for nets.
    if (findNamed(block->impl().termIndex, name))
        oakit::fail(std::string(call) + ": the block has a terminal " + oakit::text(name));
    // A terminal needs as many bits as its net: one of bits 3 to 0 needs a net of 4 bits. The
    // checks all come before the object is built, because its constructor already links it into
    // the net's list.
    if (name.getNumBits() != net->getNumBits())
        oakit::fail(std::string(call) + ": " + oakit::text(name) + " and its net " + oakit::nameOf(net)
                    + " differ in bits");
    std::unique_ptr<oaTerm> term;
    switch (kindFor(name, bundle)) {
    case NameKind::Scalar: term = std::make_unique<oaScalarTerm>(oacScalarTermType, net, name, termType); break;
    case NameKind::Bit: term = std::make_unique<oaBusTermBit>(oacBusTermBitType, net, name, termType); break;
    case NameKind::Vector: term = std::make_unique<oaBusTerm>(oacBusTermType, net, name, termType); break;
    case NameKind::Bundle: term = std::make_unique<oaBundleTerm>(oacBundleTermType, net, name, termType); break;
    }
    oaTerm* made = oaBlock::Impl::keep(block->impl().terms, std::move(term));
    // termIndex must keep step with terms, just as netIndex does with nets; oaTerm::destroy
    // removes the terminal from both.
    block->impl().termIndex[oakit::text(name)] = made;
    return made;
}

} // namespace

oaTerm::oaTerm(oaTypeEnum type, oaNet* net, const oaName& name, oaTermType termType)
    : oaObject(type)
    , m_net(net)
    , m_name(name)
    , m_termType(termType)
{
    // The net's list holds plain pointers, while the block owns the terminal. oaTerm::destroy
    // takes the entry out again.
    net->m_terms.push_back(this);
}

oaTerm* oaTerm::create(oaNet* net, const oaName& name, oaTermType termType, oaBlockDomainVisibilityEnum)
{
    return createTerm("oaTerm::create", net, name, termType, false);
}

oaTerm* oaTerm::find(const oaBlock* block, const oaName& name)
{
    Kit::instance().enter("oaTerm::find", {oakit::text(name)});
    return findNamed(oakit::requireBlock("oaTerm::find", block)->impl().termIndex, name);
}

oaNet* oaTerm::getNet(bool) const
{
    return m_net;
}

void oaTerm::setTermType(oaTermType termType)
{
    Kit::instance().enter("oaTerm::setTermType", {oakit::nameOf(this), std::to_string(int(oaTermTypeEnum(termType)))});
    m_termType = termType;
}

oaCollection<oaPin> oaTerm::getPins() const
{
    return oaCollection<oaPin>(m_pins);
}

void oaTerm::destroy()
{
    Kit::instance().enter("oaTerm::destroy", {oakit::nameOf(this)});
    oaBlock* block = getBlock();
    {
        oakit::Kit::Quiet quiet;
        // Pins unlink themselves from m_pins when destroyed, so a copy is walked.
        for (oaPin* pin : std::vector<oaPin*>(m_pins))
            pin->destroy();
    }
    dropDisplaysOf(block, this);
    oakit::unlink(m_net->m_terms, this);
    // The key comes from the terminal's own name, so this must happen before drop deletes it.
    block->impl().termIndex.erase(oakit::nameOf(this));
    oaBlock::Impl::drop(block->impl().terms, this); // deletes this
}

oaBusTermBit* oaBusTermBit::create(oaNet* net, const oaScalarName& baseName, unsigned index, oaTermType termType,
                                   oaBlockDomainVisibilityEnum)
{
    oaString base;
    baseName.get(base);
    const oaName name(oaVectorBitName(oaNativeNS(), base, index));
    return static_cast<oaBusTermBit*>(createTerm("oaBusTermBit::create", net, name, termType, false));
}

oaBundleTerm* oaBundleTerm::find(const oaBlock* block, const oaBundleName& name)
{
    Kit::instance().enter("oaBundleTerm::find", {oakit::text(oaName(name))});
    return dynamic_cast<oaBundleTerm*>(
        findNamed(oakit::requireBlock("oaBundleTerm::find", block)->impl().termIndex, oaName(name)));
}

oaBundleTerm* oaBundleTerm::create(oaNet* net, const oaBundleName& name, oaTermType termType,
                                   oaBlockDomainVisibilityEnum)
{
    if (name.getNumMembers() == 0)
        oakit::fail("oaBundleTerm::create: no name");
    return static_cast<oaBundleTerm*>(createTerm("oaBundleTerm::create", net, oaName(name), termType, true));
}

// ---------------------------------------------------------------------------
// Pins

oaPin::oaPin(oaTerm* term, const oaString& name)
    : oaObject(oacPinType)
    , m_term(term)
    , m_name(name)
{
    term->m_pins.push_back(this);
}

oaPin* oaPin::create(oaTerm* term, unsigned accessDir)
{
    // An empty name skips the duplicate check in the other create, so a terminal can have several
    // unnamed pins.
    return create(term, oaString(), accessDir);
}

oaPin* oaPin::create(oaTerm* term, const oaString& name, unsigned)
{
    Kit::instance().enter("oaPin::create", {oakit::nameOf(term), oakit::text(name)});
    if (!term)
        oakit::fail("oaPin::create: no terminal");
    if (!name.isEmpty()) {
        // find enters a call of its own, and Quiet covers that inner call.
        const oakit::Kit::Quiet quiet;
        if (find(term, name))
            oakit::fail("oaPin::create: the terminal has a pin " + oakit::text(name));
    }
    return oaBlock::Impl::keep(term->getBlock()->impl().pins, std::make_unique<oaPin>(term, name));
}

oaPin* oaPin::find(const oaTerm* term, const oaString& name)
{
    Kit::instance().enter("oaPin::find", {oakit::nameOf(term), oakit::text(name)});
    if (!term)
        oakit::fail("oaPin::find: no terminal");
    // The walk covers this terminal's pins alone, so two terminals may each have a pin of the same
    // name. An empty name finds the first unnamed pin.
    for (oaPin* pin : term->m_pins)
        if (pin->m_name == name)
            return pin;
    return nullptr;
}

oaCollection<oaPinFig> oaPin::getFigs() const
{
    return oaCollection<oaPinFig>(m_figs);
}

void oaPin::destroy()
{
    Kit::instance().enter("oaPin::destroy", {oakit::text(m_name)});
    // Pin figures outlive the pin, so their pointers to it are cleared before it is deleted.
    for (oaPinFig* fig : m_figs)
        fig->m_pin = nullptr;
    oakit::unlink(m_term->m_pins, this);
    oaBlock::Impl::drop(m_term->getBlock()->impl().pins, this); // deletes this
}

// ---------------------------------------------------------------------------
// Instance terminals

oaInstTerm::oaInstTerm(oaInst* inst, const oaName& termName)
    : oaObject(oacInstTermType)
    , m_inst(inst)
    , m_termName(termName)
{
    // This constructor links to the instance and leaves the net to the caller: oaInstTerm::create
    // sets m_net and adds the entry to the net's list itself. The two constructors below that take
    // a net do both.
    inst->m_instTerms.push_back(this);
}

oaInstTerm* oaInstTerm::create(oaNet* net, oaInst* inst, const oaName& termName, oaBlockDomainVisibilityEnum)
{
    Kit::instance().enter("oaInstTerm::create", {oakit::nameOf(net), oakit::text(termName)});
    if (!inst)
        oakit::fail("oaInstTerm::create: no instance");
    requireName("oaInstTerm::create", termName);
    oaBlock* block = inst->getBlock();
    // A null net is allowed and gives an unconnected instance terminal; a net that is given must
    // share the instance's block.
    if (net && net->getBlock() != block)
        oakit::fail("oaInstTerm::create: the net lies in another block");
    // The comparison goes through termName(), so terminals known just by position are given their
    // names first, and a clash with one of them is found too.
    for (const oaInstTerm* existing : inst->m_instTerms)
        if (existing->termName() == termName)
            oakit::fail("oaInstTerm::create: the instance has a terminal " + oakit::text(termName));
    oaInstTerm* instTerm = oaBlock::Impl::keep(block->impl().instTerms, std::make_unique<oaInstTerm>(inst, termName));
    instTerm->m_net = net;
    if (net)
        net->m_instTerms.push_back(instTerm);
    return instTerm;
}

oaInstTerm* oaInstTerm::create(oaNet* net, oaInst* inst, oaTerm* term, oaBlockDomainVisibilityEnum visibility)
{
    // The terminal supplies just its name; the instance terminal keeps no pointer to it.
    if (!term)
        oakit::fail("oaInstTerm::create: no terminal");
    oaName name;
    term->getName(name);
    return create(net, inst, name, visibility);
}

oaNet* oaInstTerm::getNet(bool) const
{
    return m_net;
}

void oaInstTerm::destroy()
{
    Kit::instance().enter("oaInstTerm::destroy", {oakit::text(termName())});
    // An unconnected instance terminal has no net list to leave, but all three constructors put it
    // in its instance's list, so that unlinking needs no test.
    if (m_net)
        oakit::unlink(m_net->m_instTerms, this);
    oakit::unlink(m_inst->m_instTerms, this);
    oaBlock::Impl::drop(m_inst->getBlock()->impl().instTerms, this); // deletes this
}

// The terminal is known here by its position in the master, counted from 0. With m_named false,
// termName() works out the name when it is first asked for.
oaInstTerm::oaInstTerm(oaInst* inst, oaNet* net, unsigned masterTermPosition)
    : oaObject(oacInstTermType)
    , m_inst(inst)
    , m_net(net)
    , m_named(false)
    , m_masterTermPosition(masterTermPosition)
{
    if (net)
        net->m_instTerms.push_back(this);
    inst->m_instTerms.push_back(this);
}

oaInstTerm::oaInstTerm(oaInst* inst, oaNet* net, const oaName& termName)
    : oaObject(oacInstTermType)
    , m_inst(inst)
    , m_net(net)
    , m_termName(termName)
{
    if (net)
        net->m_instTerms.push_back(this);
    inst->m_instTerms.push_back(this);
}

const oaName& oaInstTerm::termName() const
{
    if (m_named)
        return m_termName;
    // The flag is set before the lookup, so the name is worked out once and a failed attempt is
    // not repeated.
    m_named = true;
    // The numbered name is the fallback and counts from 1: position 0 gives T__1. It stands if
    // there is no master, no top block or too few terminals, and is overwritten when the master's
    // terminal is found. The position indexes the terms of the master's top block, so it depends
    // on the order of that list.
    m_termName = oaScalarName(oaNativeNS(), ("T__" + std::to_string(m_masterTermPosition + 1)).c_str());
    const Kit::Quiet quiet;
    try {
        // The master's terminal by its name, bus terminals with their bits.
        if (const oaDesign* master = m_inst->getMaster())
            if (const oaBlock* block = master->getTopBlock())
                if (m_masterTermPosition < block->impl().terms.size())
                    block->impl().terms[m_masterTermPosition]->getName(m_termName);
    } catch (const oaException&) {
        // A master the kit cannot read leaves the number.
    }
    return m_termName;
}

oaString oaSigType::getName() const
{
    // The table is indexed by the enum's value, so its order must follow the enum. The cast to
    // unsigned turns a negative value into a very large one, so one test catches both ends, and
    // values out of range read as signal.
    static const char* const names[] = {"signal", "power", "ground", "clock", "tieOff", "tieHi", "tieLo", "analog", "scan", "reset"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : "signal";
}

oaString oaTermType::getName() const
{
    // Values outside the table, negative or from 7 up, read as inputOutput.
    static const char* const names[] = {"input", "output", "inputOutput", "switch", "jumper", "unused", "tristate"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : "inputOutput";
}

} // namespace oa
