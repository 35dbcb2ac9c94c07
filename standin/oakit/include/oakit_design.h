#pragma once

// Stand-in for the OpenAccess kit: designs, their top block, instances, pcell
// evaluators and via parameters. Designs live in memory; a view that has a
// file in its library directory is read through the native reader when it is
// first opened.

#include "oakit_figures.h"

class oaBlock;
class oaInst;
class oaInstTerm;
class oaNet;
class oaPin;
class oaTerm;
class oaVectorInst;

enum oaBlockDomainVisibilityEnum : int { oacInheritFromTopBlock = 0, oacExcludeFromBlockDomain = 1 };
enum oaPlacementStatusEnum : int { oacNonePlacementStatus = 0, oacUnplacedPlacementStatus = 1 };
enum oaInstIterFlagsEnum : unsigned { oacInstIterNotImplicit = 0x2 };

class oaDesign : public oaObject {
public:
    // Mode 'r' gives null when the cell view does not exist. Throws for a
    // library the kit does not know and for a file it cannot read.
    static oaDesign* open(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view, char mode);
    // The variant of a pcell for these parameters, evaluated by the pcell's
    // evaluator (oaPcellLink) on first use; a design that is no pcell comes
    // back as it is.
    static oaDesign* open(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                          const oaParamArray& params);
    // A new cell view of that view type (mode 'w'); an existing one is opened
    // as it is, emptied in mode 'w'. The new design has no top block.
    static oaDesign* open(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view,
                          const oaViewType* viewType, char mode);
    static bool exists(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view);

    // Each open needs one close; the design's data stays in memory.
    void close();
    void save();
    char getMode() const;
    bool isOpen() const;

    oaLib* getLib() const;
    void getLibName(oaScalarName& out) const;
    void getCellName(oaScalarName& out) const;
    void getViewName(oaScalarName& out) const;
    void getLibName(const oaNameSpace& ns, oaString& out) const;
    void getCellName(const oaNameSpace& ns, oaString& out) const;
    void getViewName(const oaNameSpace& ns, oaString& out) const;
    oaViewType* getViewType() const;
    oaBlock* getTopBlock() const;

    bool isSuperMaster() const;
    bool isSubMaster() const;
    void getPcellEvaluatorName(oaString& out) const;
    // The pcell's parameters (defaults of a super-master, values of a
    // variant); the flags are accepted and change nothing here.
    void getParams(oaParamArray& out, unsigned flags = 0) const;

    struct Impl;
    Impl& impl() const { return *m_impl; }
    explicit oaDesign(std::unique_ptr<Impl> impl);
    ~oaDesign() override;

private:
    std::unique_ptr<Impl> m_impl;
};

class oaBlock : public oaObject {
public:
    // The design's top block; throws when it has one.
    static oaBlock* create(oaDesign* design, bool visibleToModule = true);

    oaDesign* getDesign() const { return m_design; }
    // In creation order. Filters: see oakit_connectivity.h.
    oaCollection<oaInst> getInsts(unsigned filter = 0) const;
    oaCollection<oaNet> getNets(unsigned filter = 0) const;
    oaCollection<oaTerm> getTerms(unsigned filter = 0) const;
    oaCollection<oaPin> getPins() const;
    oaCollection<oaShape> getShapes() const;

    struct Impl;
    Impl& impl() const { return *m_impl; }
    oaBlock(oaDesign* design, std::unique_ptr<Impl> impl);
    ~oaBlock() override;

private:
    oaDesign* m_design;
    std::unique_ptr<Impl> m_impl;
};

// A placed reference to a master design.
class oaRef : public oaPinFig {
public:
    void getOrigin(oaPoint& out) const { out = m_transform.offset(); }
    oaOrient getOrient() const { return m_transform.orient(); }
    void getTransform(oaTransform& out) const { out = m_transform; }
    // The master design when the kit can open it, else null.
    oaDesign* getMaster() const;
    // The stand-in knows no master extents: the box of the origin.
    void getBBox(oaBox& out) const override;

protected:
    oaRef(oaTypeEnum type, oaBlock* block, const oaScalarName& masterLib, const oaScalarName& masterCell,
          const oaScalarName& masterView, const oaTransform& transform);

    oaScalarName m_masterLib, m_masterCell, m_masterView;

private:
    oaTransform m_transform;
};

class oaInst : public oaRef {
public:
    static oaInst* find(const oaBlock* block, const oaSimpleName& name);

    void getName(oaSimpleName& out) const { out = m_name; }
    void getName(const oaNameSpace& ns, oaString& out) const { m_name.get(ns, out); }
    void getLibName(oaScalarName& out) const { out = m_masterLib; }
    void getCellName(oaScalarName& out) const { out = m_masterCell; }
    void getViewName(oaScalarName& out) const { out = m_masterView; }
    void getLibName(const oaNameSpace& ns, oaString& out) const { m_masterLib.get(ns, out); }
    void getCellName(const oaNameSpace& ns, oaString& out) const { m_masterCell.get(ns, out); }
    void getViewName(const oaNameSpace& ns, oaString& out) const { m_masterView.get(ns, out); }
    virtual unsigned getNumBits() const { return 1; }
    void getParams(oaParamArray& out) const { out = m_params; }
    oaCollection<oaInstTerm> getInstTerms(unsigned filter = 0) const;
    // Removes the instance with its instance terminals.
    void destroy();

protected:
    oaInst(oaTypeEnum type, oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib,
           const oaScalarName& masterCell, const oaScalarName& masterView, const oaPoint& origin, oaOrient orient,
           const oaParamArray& params = oaParamArray());

private:
    friend class oaInstTerm;
    oaSimpleName m_name;
    oaParamArray m_params;
    std::vector<oaInstTerm*> m_instTerms;
};

class oaScalarInst : public oaInst {
public:
    static oaScalarInst* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                const oaScalarName& view, const oaScalarName& name, const oaTransform& transform,
                                const oaParamArray* params = nullptr,
                                oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock,
                                oaPlacementStatusEnum status = oacNonePlacementStatus);
    // An instance the kit names ("I__<n>").
    static oaScalarInst* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                const oaScalarName& view, const oaTransform& transform,
                                const oaParamArray* params = nullptr,
                                oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock,
                                oaPlacementStatusEnum status = oacNonePlacementStatus);

    oaScalarInst(oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib,
                 const oaScalarName& masterCell, const oaScalarName& masterView, const oaPoint& origin,
                 oaOrient orient, const oaParamArray& params = oaParamArray());
};

class oaVectorInstDef;

// The bits start to stop of one name: base[start:stop].
class oaVectorInst : public oaInst {
public:
    static oaVectorInst* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                const oaScalarName& view, const oaScalarName& baseName, unsigned start, unsigned stop,
                                const oaTransform& transform, const oaParamArray* params = nullptr,
                                oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock,
                                oaPlacementStatusEnum status = oacNonePlacementStatus);
    unsigned getStart() const { return m_start; }
    unsigned getStop() const { return m_stop; }
    unsigned getNumBits() const override { return (m_start <= m_stop ? m_stop - m_start : m_start - m_stop) + 1; }
    oaVectorInstDef* getDef() const { return m_def; }

    oaVectorInst(oaBlock* block, oaVectorInstDef* def, const oaScalarName& baseName, unsigned start, unsigned stop,
                 const oaScalarName& masterLib, const oaScalarName& masterCell, const oaScalarName& masterView,
                 const oaTransform& transform, const oaParamArray& params);

private:
    oaVectorInstDef* m_def;
    unsigned m_start, m_stop;
};

// The vector instances of one base name.
class oaVectorInstDef : public oaObject {
public:
    static oaVectorInstDef* find(const oaBlock* block, const oaScalarName& name);
    void getName(oaScalarName& out) const { out = m_name; }
    oaCollection<oaVectorInst> getVectorInsts() const;

    oaVectorInstDef(oaBlock* block, const oaScalarName& name);

private:
    friend class oaVectorInst;
    friend class oaInst;
    oaBlock* m_block;
    oaScalarName m_name;
    std::vector<oaVectorInst*> m_insts;
};

// An evaluator of pcells, known to the kit under its name.
class oaPcellLink {
public:
    static oaPcellLink* find(const oaString& name);
    void getName(oaString& out) const { out = m_name; }

    explicit oaPcellLink(const oaString& name) : m_name(name) {}

private:
    oaString m_name;
};

// The parameters of a standard via.
class oaViaParam {
public:
    int getCutWidth() const { return m_cutWidth; }
    int getCutHeight() const { return m_cutHeight; }
    unsigned getCutLayer() const { return m_cutLayer; }
    unsigned getCutColumns() const { return m_cutColumns; }
    unsigned getCutRows() const { return m_cutRows; }
    oaVector getCutSpacing() const { return m_cutSpacing; }
    oaVector getLayer1Enc() const { return m_layer1Enc; }
    oaVector getLayer2Enc() const { return m_layer2Enc; }
    oaVector getImplant1Enc() const { return m_implant1Enc; }
    oaVector getImplant2Enc() const { return m_implant2Enc; }
    oaVector getLayer1Offset() const { return m_layer1Offset; }
    oaVector getLayer2Offset() const { return m_layer2Offset; }
    oaVector getOriginOffset() const { return m_originOffset; }

    void setCutWidth(int value) { m_cutWidth = value; }
    void setCutHeight(int value) { m_cutHeight = value; }
    void setCutLayer(unsigned value) { m_cutLayer = value; }
    void setCutColumns(unsigned value) { m_cutColumns = value; }
    void setCutRows(unsigned value) { m_cutRows = value; }
    void setCutSpacing(const oaVector& value) { m_cutSpacing = value; }
    void setLayer1Enc(const oaVector& value) { m_layer1Enc = value; }
    void setLayer2Enc(const oaVector& value) { m_layer2Enc = value; }
    void setImplant1Enc(const oaVector& value) { m_implant1Enc = value; }
    void setImplant2Enc(const oaVector& value) { m_implant2Enc = value; }
    void setLayer1Offset(const oaVector& value) { m_layer1Offset = value; }
    void setLayer2Offset(const oaVector& value) { m_layer2Offset = value; }
    void setOriginOffset(const oaVector& value) { m_originOffset = value; }

private:
    int m_cutWidth = 0, m_cutHeight = 0;
    unsigned m_cutLayer = 0, m_cutColumns = 1, m_cutRows = 1;
    oaVector m_cutSpacing, m_layer1Enc, m_layer2Enc, m_implant1Enc, m_implant2Enc, m_layer1Offset, m_layer2Offset,
        m_originOffset;
};
