#pragma once

// Stand-in for the OpenAccess kit: the connectivity of a block. Nets carry a
// name (scalar, bus bit, bus or bundle), a signal type and a global flag;
// terminals lie on nets, pins belong to terminals, instance terminals join a
// terminal of an instance's master to a net. Figures join nets and pins
// through oaConnFig and oaPinFig.
//
// A net of several bits has single-bit members: the bit nets of that name in
// the block, made implicitly when the block has none of their name. Implicit
// objects are left out by the iterators' NotImplicit flags.

#include "oakit_design.h"

namespace oa {

enum oaSigTypeEnum : int {
    oacSignalSigType = 0,
    oacPowerSigType = 1,
    oacGroundSigType = 2,
    oacClockSigType = 3,
    oacTieoffSigType = 4,
    oacTieHiSigType = 5,
    oacTieLoSigType = 6,
    oacAnalogSigType = 7,
    oacScanSigType = 8,
    oacResetSigType = 9
};

class oaSigType {
public:
    oaSigType(oaSigTypeEnum value = oacSignalSigType) : m_value(value) {}
    operator oaSigTypeEnum() const { return m_value; }
    // "signal", "power", "ground", ...
    oaString getName() const;

private:
    oaSigTypeEnum m_value;
};

enum oaTermTypeEnum : int {
    oacInputTermType = 0,
    oacOutputTermType = 1,
    oacInputOutputTermType = 2,
    oacSwitchTermType = 3,
    oacJumperTermType = 4,
    oacUnusedTermType = 5,
    oacTristateTermType = 6
};

class oaTermType {
public:
    oaTermType(oaTermTypeEnum value = oacInputOutputTermType) : m_value(value) {}
    operator oaTermTypeEnum() const { return m_value; }
    // "input", "output", "inputOutput", ...
    oaString getName() const;

private:
    oaTermTypeEnum m_value;
};

// Iterator flags the stand-in looks at: the NotImplicit ones.
enum oaNetIterFlagsEnum : unsigned { oacNetIterAll = 0x1, oacNetIterNotImplicit = 0x20 };
enum oaTermIterFlagsEnum : unsigned { oacTermIterAllNotHidden = 0x1, oacTermIterNotImplicit = 0x10 };
enum oaInstTermIterFlagsEnum : unsigned { oacInstTermIterNotImplicit = 0x2 };

class oaTerm;
class oaInstTerm;
class oaBitNet;

namespace oakit {
// Makes an implicit net the explicit net of its name.
void promote(oaNet* net);
} // namespace oakit

class oaNet : public oaObject {
public:
    // A net of the name's kind: scalar, bus bit, bus or bundle. Throws when the
    // block has a net of that name.
    static oaNet* create(oaBlock* block, const oaName& name, oaSigType sigType = oacSignalSigType, bool isGlobal = false,
                         oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    static oaNet* find(const oaBlock* block, const oaName& name);

    oaBlock* getBlock() const { return m_block; }
    void getName(oaName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    unsigned getNumBits() const { return m_name.getNumBits(); }
    oaSigType getSigType() const { return m_sigType; }
    void setSigType(oaSigType sigType);
    bool isGlobal() const { return m_global; }
    void setGlobal(bool global);
    bool isImplicit() const { return m_implicit; }

    // The bit nets of a net of several bits, in bit order; the net itself for
    // one bit. Missing ones are made implicitly.
    oaCollection<oaBitNet> getSingleBitMembers() const;
    oaBitNet* getBit(unsigned index) const;
    oaCollection<oaTerm> getTerms(unsigned filter = 0) const;
    oaCollection<oaInstTerm> getInstTerms(unsigned filter = 0) const;
    oaCollection<oaConnFig> getFigs() const;

    // Removes the net; its terminals go with it, its figures and instance
    // terminals stay unconnected.
    void destroy();

    oaNet(oaTypeEnum type, oaBlock* block, const oaName& name, oaSigType sigType, bool global, bool implicit);

private:
    friend class oaConnFig;
    friend class oaFig;
    friend class oaTerm;
    friend class oaInstTerm;
    friend void oakit::promote(oaNet* net);
    oaBlock* m_block;
    oaName m_name;
    oaSigType m_sigType;
    bool m_global;
    bool m_implicit;
    std::vector<oaTerm*> m_terms;
    std::vector<oaInstTerm*> m_instTerms;
    std::vector<oaConnFig*> m_figs;
};

class oaBitNet : public oaNet {
public:
    using oaNet::oaNet;
};

class oaScalarNet : public oaBitNet {
public:
    using oaBitNet::oaBitNet;
};

class oaBusNetBit : public oaBitNet {
public:
    static oaBusNetBit* create(oaBlock* block, const oaScalarName& baseName, unsigned index,
                               oaSigType sigType = oacSignalSigType, bool isGlobal = false,
                               oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    using oaBitNet::oaBitNet;
};

// A bundle net; one of a single vector name is a bus net.
class oaBundleNet : public oaNet {
public:
    static oaBundleNet* find(const oaBlock* block, const oaBundleName& name);
    static oaBundleNet* create(oaBlock* block, const oaBundleName& name, oaSigType sigType = oacSignalSigType,
                               bool isGlobal = false, oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    using oaNet::oaNet;
};

class oaBusNet : public oaBundleNet {
public:
    using oaBundleNet::oaBundleNet;
};

namespace oakit {
// What the kit's two bus definitions share: a block's bus objects of one base
// name (bus nets and their bits, or bus terminals and theirs) and the range
// of bit indexes they cover. A definition comes with the first of them and is
// listed while any of them is left.
class BusDef : public oaObject {
public:
    oaBlock* getBlock() const { return m_block; }
    void getName(oaScalarName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    unsigned getMinIndex() const;
    unsigned getMaxIndex() const;
    unsigned getNumBits() const { return getMaxIndex() - getMinIndex() + 1; }

protected:
    BusDef(oaTypeEnum type, oaBlock* block, const oaScalarName& name);
    // The names of the definition's bus objects.
    virtual std::vector<oaName> memberNames() const = 0;

    oaBlock* m_block;
    oaScalarName m_name;
};
} // namespace oakit

class oaBusNetDef : public oakit::BusDef {
public:
    static oaBusNetDef* find(const oaBlock* block, const oaScalarName& name);
    oaCollection<oaBusNet> getBusNets() const;
    oaCollection<oaBusNetBit> getBusNetBits() const;

    oaBusNetDef(oaBlock* block, const oaScalarName& name);

private:
    std::vector<oaName> memberNames() const override;
};

class oaPin;

class oaTerm : public oaObject {
public:
    // A terminal of the name's kind on the net; the name's bit count must be
    // the net's. Throws when the block has a terminal of that name.
    static oaTerm* create(oaNet* net, const oaName& name, oaTermType termType = oacInputOutputTermType,
                          oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    static oaTerm* find(const oaBlock* block, const oaName& name);

    oaBlock* getBlock() const { return m_net->getBlock(); }
    void getName(oaName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    unsigned getNumBits() const { return m_name.getNumBits(); }
    oaNet* getNet(bool preferred = false) const;
    oaTermType getTermType() const { return m_termType; }
    void setTermType(oaTermType termType);
    bool isImplicit() const { return false; }
    oaCollection<oaPin> getPins() const;
    // Removes the terminal with its pins.
    void destroy();

    oaTerm(oaTypeEnum type, oaNet* net, const oaName& name, oaTermType termType);

private:
    friend class oaNet;
    friend class oaPin;
    oaNet* m_net;
    oaName m_name;
    oaTermType m_termType;
    std::vector<oaPin*> m_pins;
};

class oaBitTerm : public oaTerm {
public:
    using oaTerm::oaTerm;
};

class oaScalarTerm : public oaBitTerm {
public:
    using oaBitTerm::oaBitTerm;
};

class oaBusTermBit : public oaBitTerm {
public:
    static oaBusTermBit* create(oaNet* net, const oaScalarName& baseName, unsigned index,
                                oaTermType termType = oacInputOutputTermType,
                                oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    using oaBitTerm::oaBitTerm;
};

// A bundle terminal; one of a single vector name is a bus terminal.
class oaBundleTerm : public oaTerm {
public:
    static oaBundleTerm* find(const oaBlock* block, const oaBundleName& name);
    static oaBundleTerm* create(oaNet* net, const oaBundleName& name, oaTermType termType = oacInputOutputTermType,
                                oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    using oaTerm::oaTerm;
};

class oaBusTerm : public oaBundleTerm {
public:
    using oaBundleTerm::oaBundleTerm;
};

class oaBusTermDef : public oakit::BusDef {
public:
    static oaBusTermDef* find(const oaBlock* block, const oaScalarName& name);
    oaCollection<oaBusTerm> getBusTerms() const;
    oaCollection<oaBusTermBit> getBusTermBits() const;

    oaBusTermDef(oaBlock* block, const oaScalarName& name);

private:
    std::vector<oaName> memberNames() const override;
};

// The access direction is kept, not used.
class oaPin : public oaObject {
public:
    // A pin without a name.
    static oaPin* create(oaTerm* term, unsigned accessDir = 0);
    static oaPin* create(oaTerm* term, const oaString& name, unsigned accessDir = 0);
    static oaPin* find(const oaTerm* term, const oaString& name);

    oaTerm* getTerm() const { return m_term; }
    void getName(oaString& out) const { out = m_name; }
    oaCollection<oaPinFig> getFigs() const;
    // Removes the pin; its figures stay.
    void destroy();

    oaPin(oaTerm* term, const oaString& name);

private:
    friend class oaPinFig;
    friend class oaFig;
    friend class oaTerm;
    oaTerm* m_term;
    oaString m_name;
    std::vector<oaPinFig*> m_figs;
};

// A terminal of an instance's master, by name or by the master's terminal,
// joined to a net of the instance's block.
class oaInstTerm : public oaObject {
public:
    static oaInstTerm* create(oaNet* net, oaInst* inst, const oaName& termName,
                              oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);
    static oaInstTerm* create(oaNet* net, oaInst* inst, oaTerm* term,
                              oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock);

    oaInst* getInst() const { return m_inst; }
    oaNet* getNet(bool preferred = false) const;
    void getTermName(oaName& out) const { out = termName(); }
    void getTermName(const oaNameSpace& ns, oaString& out) const { termName().get(ns, out); }
    unsigned getNumBits() const { return termName().getNumBits(); }
    bool isImplicit() const { return false; }
    void destroy();

    oaInstTerm(oaInst* inst, const oaName& termName);
    // A connection read from a file, which names the master's terminal by
    // its position among the master's terminals: the name is taken from the
    // master when it is first asked for ("T__<position + 1>" without one).
    oaInstTerm(oaInst* inst, oaNet* net, unsigned masterTermPosition);
    // A connection read from a file whose instance header names the terminal.
    oaInstTerm(oaInst* inst, oaNet* net, const oaName& termName);

private:
    friend class oaNet;
    friend class oaInst;
    const oaName& termName() const;
    oaInst* m_inst;
    oaNet* m_net = nullptr;
    mutable oaName m_termName;
    mutable bool m_named = true;
    unsigned m_masterTermPosition = 0;
};

} // namespace oa
