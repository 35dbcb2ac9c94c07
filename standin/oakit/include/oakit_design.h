#pragma once

// Stand-in for the OpenAccess kit: designs, their top block, instances, pcell
// evaluators and via parameters. Designs live in memory; a view that has a
// file in its library directory is read through the native reader when it is
// first opened.

#include "oakit_figures.h"
#include "oakit_tech.h"

namespace oa {

class oaBlock;
class oaBusNetDef;
class oaBusTermDef;
class oaInst;
class oaInstTerm;
class oaNet;
class oaPin;
class oaTerm;
class oaVectorInst;
class oaVia;

class oaCellType {
public:
    explicit oaCellType(const char* name = "none") : m_name(name) {}
    oaString getName() const { return m_name; }

private:
    oaString m_name;
};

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
    // The design of a standard via with these parameters, drawn by the kit
    // from the definition on first use: cell the definition's name, view
    // "layout", library the technology's. Null when the definition gives no
    // drawable via (no cut size, no layers).
    static oaDesign* open(const oaStdViaDef* def, const oaViaParam& params);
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
    oaCellType getCellType() const;
    oaBlock* getTopBlock() const;
    // The technology of the design's library (or of the library it is
    // attached to), or null.
    oaTech* getTech() const;
    oaCollection<oaGroup> getGroups(unsigned filter = oacGroupIterNoDomain) const;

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
    oaCollection<oaVia> getVias() const;
    oaCollection<oaBoundary> getBoundaries() const;
    // The definitions of the block's buses, in the order of their first net or
    // terminal.
    oaCollection<oaBusNetDef> getBusNetDefs() const;
    oaCollection<oaBusTermDef> getBusTermDefs() const;
    // The box the block's file stores, else the box around its figures and
    // its placements' boxes.
    void getBBox(oaBox& out) const;
    // Units of the design's view type in its technology; 1000 per micron
    // without one.
    unsigned getDBUPerUU() const;
    oaUserUnitsType getUserUnits() const;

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
    void getName(const oaNameSpace& ns, oaString& out) const;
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

// Rows and columns of one master, dx and dy apart.
class oaArrayInst : public oaInst {
public:
    static oaArrayInst* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                               const oaScalarName& view, const oaScalarName& name, const oaTransform& transform,
                               int dx, int dy, unsigned numRows, unsigned numCols, const oaParamArray* params = nullptr,
                               oaPlacementStatusEnum status = oacNonePlacementStatus);
    // An array the kit names.
    static oaArrayInst* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                               const oaScalarName& view, const oaTransform& transform, int dx, int dy,
                               unsigned numRows, unsigned numCols, const oaParamArray* params = nullptr,
                               oaPlacementStatusEnum status = oacNonePlacementStatus);
    int getDX() const { return m_dx; }
    int getDY() const { return m_dy; }
    unsigned getNumRows() const { return m_rows; }
    unsigned getNumCols() const { return m_cols; }

    oaArrayInst(oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib, const oaScalarName& masterCell,
                const oaScalarName& masterView, const oaTransform& transform, int dx, int dy, unsigned rows,
                unsigned cols, const oaParamArray& params);

private:
    int m_dx, m_dy;
    unsigned m_rows, m_cols;
};

// One bit of a vector instance, named base[bit].
class oaVectorInstBit : public oaInst {
public:
    static oaVectorInstBit* create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                   const oaScalarName& view, const oaScalarName& baseName, unsigned bit,
                                   const oaTransform& transform, const oaParamArray* params = nullptr,
                                   oaBlockDomainVisibilityEnum visibility = oacInheritFromTopBlock,
                                   oaPlacementStatusEnum status = oacNonePlacementStatus);
    unsigned getBitIndex() const { return m_bit; }
    void getBaseName(oaScalarName& out) const { out = m_base; }

    oaVectorInstBit(oaBlock* block, const oaScalarName& baseName, unsigned bit, const oaScalarName& masterLib,
                    const oaScalarName& masterCell, const oaScalarName& masterView, const oaTransform& transform,
                    const oaParamArray& params);

private:
    oaScalarName m_base;
    unsigned m_bit;
};

// ---------------------------------------------------------------------------
// Vias

class oaVia : public oaRef {
public:
    void getViaDefName(oaString& out) const { out = m_defName; }
    // The definition the via is bound to; null for a via read from a file,
    // whose definition is looked up in the technology by name.
    oaViaDef* getViaDef() const { return m_def; }

protected:
    oaVia(oaTypeEnum type, oaBlock* block, oaViaDef* def, const oaString& defName, const oaScalarName& masterLib,
          const oaScalarName& masterCell, const oaScalarName& masterView, const oaTransform& transform);

private:
    oaViaDef* m_def;
    oaString m_defName;
};

class oaStdVia : public oaVia {
public:
    // With no parameters the via has the definition's.
    static oaStdVia* create(oaBlock* block, oaStdViaDef* def, const oaTransform& transform,
                            const oaViaParam* params = nullptr);
    void getViaParams(oaViaParam& out) const { out = m_params; }

    oaStdVia(oaBlock* block, oaViaDef* def, const oaString& defName, const oaTransform& transform,
             const oaViaParam& params);

private:
    oaViaParam m_params;
};

class oaCustomViaHeader {
public:
    oaCustomViaHeader(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view)
        : m_lib(lib), m_cell(cell), m_view(view)
    {
    }
    void getLibName(oaScalarName& out) const { out = m_lib; }
    void getCellName(oaScalarName& out) const { out = m_cell; }
    void getViewName(oaScalarName& out) const { out = m_view; }

private:
    oaScalarName m_lib, m_cell, m_view;
};

class oaCustomVia : public oaVia {
public:
    static oaCustomVia* create(oaBlock* block, oaCustomViaDef* def, const oaTransform& transform,
                               const oaParamArray* params = nullptr);
    const oaCustomViaHeader* getHeader() const { return &m_header; }
    void getParams(oaParamArray& out) const { out = m_params; }

    oaCustomVia(oaBlock* block, oaViaDef* def, const oaString& defName, const oaCustomViaHeader& header,
                const oaTransform& transform, const oaParamArray& params);

private:
    oaCustomViaHeader m_header;
    oaParamArray m_params;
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

} // namespace oa
