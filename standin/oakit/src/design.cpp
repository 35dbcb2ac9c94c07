// Designs: opened from the cell views of a library, read from their primary
// file on first use, kept in memory from then on; pcell variants made by the
// registered evaluators; instances of the top block.
#include "kitinternal.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace oa {

using oakit::Kit;

namespace {

// The order library, cell, view matters: callers hand the list to Kit::enter and also build their
// error messages from args[0], args[1] and args[2].
std::vector<std::string> names(const oaScalarName& lib, const oaScalarName& cell, const oaScalarName& view)
{
    return {oakit::text(lib), oakit::text(cell), oakit::text(view)};
}

// A cell view the kit knows whose file is still there is taken as it is (a
// read opens masters by the thousand); otherwise the directory is read again.
oaCellView* findCellView(oaLib* lib, const oaScalarName& cell, const oaScalarName& view)
{
    // A cell view with an empty file name lives in memory only, as those made by oaDesign::open
    // with a view type or by seedDesign do. There is no file to look for, so it is accepted at
    // once.
    oaCellView* known = lib->impl().cellView(cell, view);
    if (known && (known->impl().file.isEmpty() || QFileInfo::exists(known->impl().file)))
        return known;
    lib->impl().scan(lib);
    // Looked up again by name, not taken from the earlier pointer, because the scan may have
    // changed what the library knows.
    return lib->impl().cellView(cell, view);
}

// Builds a design that nobody owns yet; the caller puts it into the slot that keeps it. Library,
// cell and view names are copied in, so the getters and error messages need not go back to the
// cell view. Pass withTopBlock as false when the caller is to make the block with oaBlock::create,
// which fails if there is one already.
std::unique_ptr<oaDesign> newDesign(oaLib* lib, oaCellView* cellView, bool withTopBlock = true)
{
    auto d = std::make_unique<oaDesign::Impl>();
    d->lib = lib;
    d->cellView = cellView;
    lib->getName(d->libName);
    cellView->getCell()->getName(d->cellName);
    cellView->getView()->getName(d->viewName);
    d->viewType = cellView->getView()->getViewType();
    d->file = cellView->impl().file;
    auto design = std::make_unique<oaDesign>(std::move(d));
    // The block keeps a pointer to its design, so the design has to exist first.
    if (withTopBlock)
        design->impl().topBlock = std::make_unique<oaBlock>(design.get(), std::make_unique<oaBlock::Impl>());
    return design;
}

// Counts openings. Only the step from 0 to 1 enters the design in openDesigns, so it stands there
// once however often it is opened. An 'r' opening leaves the mode alone: after 'a' and then 'r'
// the mode is still 'a', until the last close() sets it back to 'r'.
void markOpen(oaDesign* design, char mode)
{
    oaDesign::Impl& d = design->impl();
    if (d.openCount++ == 0)
        Kit::instance().openDesigns.push_back(design);
    if (mode != 'r')
        d.mode = mode;
}

} // namespace

// The design of the cell view, read from its file the first time.
oaDesign* oakit::designOf(oaLib* lib, oaCellView* cellView)
{
    // A reference to the slot in the cell view that owns the design. Every later call for this
    // cell view returns the same object, so pointers to it can be compared and kept.
    std::unique_ptr<oaDesign>& held = cellView->impl().design;
    if (!held) {
        std::unique_ptr<oaDesign> design = newDesign(lib, cellView);
        if (!cellView->impl().file.isEmpty())
            oakit::loadDesignFile(*design, cellView->impl().file);
        // Stored only after the file has been read. If loadDesignFile throws, the half-read design
        // is destroyed, the slot stays empty and the next call tries again.
        held = std::move(design);
    }
    return held.get();
}

namespace {

// Exact, where std::to_string keeps six decimals and would make 1e-6 and
// 1.4e-6 one value.
std::string exactText(double value)
{
    // "%a" writes the bits of the double in hexadecimal, so different finite values give different
    // text. The longest result, such as -0x1.fffffffffffffp+1023, has 24 characters and fits with
    // room to spare.
    char text[40];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// Turns a parameter list into the key under which a variant is kept. Every value field of each
// parameter goes in, whatever its type, with \x1f after each field but the last and \x1e closing
// the parameter. The order counts: the same parameters in another order give another key and so
// another variant.
std::string paramKey(const oaParamArray& params)
{
    std::string key;
    for (unsigned i = 0; i < params.getNumElements(); ++i) {
        const oaParam& p = params[i];
        oaString name, s, appType;
        p.getName(name);
        p.getStringVal(s);
        p.getAppType(appType);
        oaByteArray app;
        // The bytes are later added with their explicit length, since they may contain zeros that
        // would end a C string early.
        p.getAppVal(app);
        // The type is part of the key, so two parameters with the same name and the same stored
        // values but different types do not share a variant.
        key += oakit::text(name) + '\x1f' + std::to_string(int(p.getType())) + '\x1f' + std::to_string(p.getIntVal()) + '\x1f'
               + exactText(p.getFloatVal()) + '\x1f' + exactText(p.getDoubleVal()) + '\x1f' + oakit::text(s)
               + '\x1f' + std::to_string(p.getBooleanVal()) + '\x1f' + oakit::text(appType) + '\x1f'
               + std::string(reinterpret_cast<const char*>(app.getElements()), app.getNumElements()) + '\x1f'
               + std::to_string(p.getTimeVal()) + '\x1e';
    }
    return key;
}

// Returns the variant of a pcell master for one set of parameters, running the evaluator only the
// first time the set is asked for. The master owns its variants through the map, so a variant
// lives no longer than its master.
oaDesign* evaluateVariant(oaDesign* master, const oaParamArray& params)
{
    oaDesign::Impl& m = master->impl();
    // Indexing makes an empty slot for a new key, and the reference is used to fill it at the end.
    // An empty slot therefore means that no variant has been completed for these parameters.
    std::unique_ptr<oaDesign>& held = m.variants[paramKey(params)];
    if (held)
        return held.get();
    // The variant carries the master's library, cell and view names, and differs from it by
    // superMasterDesign and params. It gets a top block straight away, for the evaluator to draw
    // into.
    std::unique_ptr<oaDesign> variant = newDesign(m.lib, m.cellView);
    variant->impl().superMasterDesign = master;
    variant->impl().params = params;
    // The content comes from the evaluator and not from a file, so the design counts as loaded
    // from the start, like the others made in memory here.
    variant->impl().loaded = true;
    Kit& kit = Kit::instance();
    const std::string where = oakit::text(m.libName) + '/' + oakit::text(m.cellName) + '/' + oakit::text(m.viewName);
    const auto evaluator = kit.evaluators.find(m.evaluator);
    // A missing evaluator is reported, not thrown: the caller still gets a variant, with an empty
    // top block, and a read of a larger design can go on.
    if (evaluator == kit.evaluators.end()) {
        oakit::reportPcellError("no pcell evaluator \"" + m.evaluator + "\" for " + where);
    } else {
        try {
            evaluator->second(*master, params, *variant);
        } catch (const oaException& e) {
            // Only oaException is turned into a report. Anything else leaves the function before
            // the slot is filled, so the next request for these parameters evaluates again.
            oakit::reportPcellError("pcell evaluation of " + where + " failed: " + oakit::text(e.getMsg()));
        }
    }
    // Kept after a reported failure too. Asking again with the same parameters returns this
    // design, with whatever the evaluator drew before it failed, and does not report the error a
    // second time.
    held = std::move(variant);
    return held.get();
}

} // namespace

oaDesign::oaDesign(std::unique_ptr<Impl> impl)
    : oaObject(oacDesignType)
    , m_impl(std::move(impl))
{
}

oaDesign::~oaDesign()
{
    // A design can be destroyed while still open, for instance together with its cell view. Taking
    // it out of the list here keeps openDesigns free of dangling pointers.
    auto& open = Kit::instance().openDesigns;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    // Variants point back to this design through superMasterDesign, so they are destroyed first,
    // while it is still whole. Their own destructors take them out of openDesigns in the same way.
    m_impl->variants.clear();
}

// Opens a cell view that exists already. It has no view type to create one with, so a missing cell
// view gives null for 'r' and an error for 'a' and 'w'.
oaDesign* oaDesign::open(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view, char mode)
{
    std::vector<std::string> args = names(libName, cell, view);
    args.push_back(std::string(1, mode));
    // Called before any check, so that a call which is then refused has been passed to the kit as
    // well.
    Kit::instance().enter("oaDesign::open", args);
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaDesign::open: unknown mode ") + mode);
    oaLib* lib = oakit::requireLib(libName);
    oaCellView* cellView = findCellView(lib, cell, view);
    if (!cellView) {
        if (mode == 'r')
            return nullptr;
        oakit::fail("oaDesign::open: cannot create " + args[0] + '/' + args[1] + '/' + args[2] + " without a view type");
    }
    // Two openings of one cell view share one design object and differ only in the count and mode
    // that markOpen records.
    oaDesign* design = oakit::designOf(lib, cellView);
    markOpen(design, mode);
    return design;
}

// As the overload above, but 'a' and 'w' can make a missing cell view, given a view type and a
// writable library.
oaDesign* oaDesign::open(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view,
                         const oaViewType* viewType, char mode)
{
    std::vector<std::string> args = names(libName, cell, view);
    // Stays empty when viewType is null, so the argument list has five entries either way and the
    // mode is the last one.
    oaString typeName;
    if (viewType)
        viewType->getName(typeName);
    args.push_back(oakit::text(typeName));
    args.push_back(std::string(1, mode));
    Kit::instance().enter("oaDesign::open", args);
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string("oaDesign::open: unknown mode ") + mode);
    oaLib* lib = oakit::requireLib(libName);
    oaCellView* cellView = findCellView(lib, cell, view);
    if (!cellView) {
        if (mode == 'r')
            return nullptr;
        // From here on a cell view has to be made. Both conditions are checked before the library
        // is touched, so a refused call adds no cell, view or cell view.
        if (!viewType)
            oakit::fail("oaDesign::open: no view type for " + args[0] + '/' + args[1] + '/' + args[2]);
        if (lib->impl().readOnly)
            oakit::fail("oaDesign::open: library " + args[0] + " is read-only");
        auto d = std::make_unique<oaCellView::Impl>();
        d->cell = lib->impl().cell(lib, cell, true);
        // The const_cast is there because the library's view() takes a non-const view type, while
        // this function is given a const one.
        d->view = lib->impl().view(view, const_cast<oaViewType*>(viewType));
        lib->impl().cellViews.push_back(std::make_unique<oaCellView>(std::move(d)));
        // The library owns the cell view through a unique_ptr, so this pointer stays good when the
        // vector grows later.
        cellView = lib->impl().cellViews.back().get();
        // Filling the slot here makes designOf below return this design instead of building one.
        // It has no top block: getTopBlock() is null until the caller runs oaBlock::create.
        cellView->impl().design = newDesign(lib, cellView, false);
        cellView->impl().design->impl().loaded = true;
    }
    oaDesign* design = oakit::designOf(lib, cellView);
    markOpen(design, mode);
    return design;
}

// Opens a pcell with parameters, for reading. Only a super master is evaluated; for an ordinary
// design the parameters are ignored and the design itself is returned. A missing cell view gives
// null.
oaDesign* oaDesign::open(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view,
                         const oaParamArray& params)
{
    std::vector<std::string> args = names(libName, cell, view);
    // Only the number of parameters is passed on, not their values: three parameters give
    // "params=3".
    args.push_back("params=" + std::to_string(params.getNumElements()));
    Kit::instance().enter("oaDesign::open", args);
    oaLib* lib = oakit::requireLib(libName);
    oaCellView* cellView = findCellView(lib, cell, view);
    if (!cellView)
        return nullptr;
    oaDesign* design = oakit::designOf(lib, cellView);
    if (design->m_impl->superMaster)
        design = evaluateVariant(design, params);
    // For a super master it is the variant that is marked open, not the master. Opening twice with
    // equal parameters gives one variant with an open count of 2, which needs two calls of
    // close().
    markOpen(design, 'r');
    return design;
}

// Makes the design of a standard via from its definition and parameters. No cell view stands
// behind it: it is drawn on first use and kept by the technology, so it lives as long as that
// does.
oaDesign* oaDesign::open(const oaStdViaDef* def, const oaViaParam& params)
{
    oaString defName;
    if (def)
        def->getName(defName);
    Kit::instance().enter("oaDesign::open", {"stdVia", oakit::text(defName)});
    if (!def)
        oakit::fail("oaDesign::open: no via definition");
    // Without two layer numbers other than 0 and a cut of positive width and height there is
    // nothing to draw. That is answered with null, while a null definition is an error.
    if (def->getLayer1Num() == 0 || def->getLayer2Num() == 0 || params.getCutWidth() <= 0 || params.getCutHeight() <= 0)
        return nullptr;
    // Cut counts come from files: a damaged one must not draw billions of cuts.
    constexpr unsigned long long kMaxCuts = 1 << 20;
    // The cast comes before the product, since 65536 columns by 65536 rows would wrap to 0 in 32
    // bits and pass. A count of 0 is taken as 1. The limit is 1048576 cuts: 1024 by 1024 is
    // accepted, 1024 by 1025 makes 1049600 and fails.
    if ((unsigned long long)std::max(1u, params.getCutColumns()) * std::max(1u, params.getCutRows()) > kMaxCuts)
        oakit::fail("oaDesign::open: standard via " + oakit::text(defName) + " has more than " + std::to_string(kMaxCuts)
                    + " cuts");
    oaTech* tech = def->getTech();
    // The key joins the address of the definition with its parameters, so two definitions with
    // equal parameters still get separate designs.
    std::unique_ptr<oaDesign>& held = tech->impl().viaDesigns[{def, oakit::viaParamKey(params)}];
    if (!held) {
        auto d = std::make_unique<Impl>();
        d->lib = tech->getLib();
        tech->getLibName(d->libName);
        // The cell takes the name of the via definition and the view is called "layout", so the
        // name getters have something to return although the library has no such cell view on
        // account of this call.
        d->cellName = oaScalarName(oaNativeNS(), defName);
        d->viewName = oaScalarName(oaNativeNS(), "layout");
        d->viewType = oaViewType::get(oacMaskLayout);
        d->loaded = true;
        // Lets getTech() return the owning technology directly, without opening the one of the
        // library.
        d->viaTech = tech;
        held = std::make_unique<oaDesign>(std::move(d));
        held->m_impl->topBlock = std::make_unique<oaBlock>(held.get(), std::make_unique<oaBlock::Impl>());
        // Quiet covers the kit's own use of its public calls. It is held here while drawStdVia
        // fills the block, and the guard ends with this scope.
        const Kit::Quiet quiet;
        oakit::drawStdVia(*held->m_impl->topBlock, *static_cast<const oaStdViaDef*>(def), params);
    }
    markOpen(held.get(), 'r');
    return held.get();
}

// Unlike open(), this does not call requireLib: a library that is not open gives false. The first
// open library of that name decides the answer, and a cell view not known yet makes it read the
// directory again.
bool oaDesign::exists(const oaScalarName& libName, const oaScalarName& cell, const oaScalarName& view)
{
    Kit::instance().enter("oaDesign::exists", names(libName, cell, view));
    for (const auto& lib : Kit::instance().libs)
        if (lib->impl().open && lib->impl().name == libName)
            return findCellView(lib.get(), cell, view) != nullptr;
    return false;
}

void oaDesign::close()
{
    Kit::instance().enter("oaDesign::close", names(m_impl->libName, m_impl->cellName, m_impl->viewName));
    if (m_impl->openCount <= 0)
        oakit::fail("oaDesign::close: the design is not open");
    // Only the last close ends the opening: after two openings the first close() takes the count
    // from 2 to 1 and the mode stays. The design is not destroyed then either; its owner keeps it,
    // and the next open finds it in memory.
    if (--m_impl->openCount == 0) {
        auto& open = Kit::instance().openDesigns;
        open.erase(std::remove(open.begin(), open.end(), this), open.end());
        m_impl->mode = 'r';
    }
}

void oaDesign::save()
{
    Kit::instance().enter("oaDesign::save", names(m_impl->libName, m_impl->cellName, m_impl->viewName));
    if (m_impl->openCount <= 0 || m_impl->mode == 'r')
        oakit::fail("oaDesign::save: the design is not open for writing");
}

char oaDesign::getMode() const
{
    return m_impl->mode;
}

bool oaDesign::isOpen() const
{
    return m_impl->openCount > 0;
}

oaLib* oaDesign::getLib() const
{
    return m_impl->lib;
}

void oaDesign::getLibName(oaScalarName& out) const
{
    out = m_impl->libName;
}

void oaDesign::getCellName(oaScalarName& out) const
{
    out = m_impl->cellName;
}

void oaDesign::getViewName(oaScalarName& out) const
{
    out = m_impl->viewName;
}

void oaDesign::getLibName(const oaNameSpace& ns, oaString& out) const
{
    m_impl->libName.get(ns, out);
}

void oaDesign::getCellName(const oaNameSpace& ns, oaString& out) const
{
    m_impl->cellName.get(ns, out);
}

void oaDesign::getViewName(const oaNameSpace& ns, oaString& out) const
{
    m_impl->viewName.get(ns, out);
}

oaViewType* oaDesign::getViewType() const
{
    return m_impl->viewType;
}

// Null for a design newly made by open() with a view type, until oaBlock::create has been called.
// Callers have to allow for that.
oaBlock* oaDesign::getTopBlock() const
{
    return m_impl->topBlock.get();
}

oaCellType oaDesign::getCellType() const
{
    return oaCellType();
}

// The technology of a via design is the one that drew it; for the rest it is that of the library,
// or null if there is none.
oaTech* oaDesign::getTech() const
{
    if (m_impl->viaTech)
        return m_impl->viaTech;
    const Kit::Quiet quiet;
    oaTech* tech = oaTech::open(m_impl->lib, 'r');
    // Closed at once so that asking for the technology leaves its open count unchanged. The caller
    // gets a pointer only, without an opening of its own to close.
    if (tech)
        tech->close();
    return tech;
}

oaCollection<oaGroup> oaDesign::getGroups(unsigned) const
{
    std::vector<oaGroup*> groups;
    for (const auto& group : m_impl->groups)
        groups.push_back(group.get());
    return oaCollection<oaGroup>(std::move(groups));
}

bool oaDesign::isSuperMaster() const
{
    return m_impl->superMaster;
}

bool oaDesign::isSubMaster() const
{
    return m_impl->superMasterDesign != nullptr;
}

// A variant holds no evaluator name of its own, so the question goes to its super master. An
// ordinary design answers with its own field.
void oaDesign::getPcellEvaluatorName(oaString& out) const
{
    const oaDesign* master = m_impl->superMasterDesign ? m_impl->superMasterDesign : this;
    out = master->m_impl->evaluator.c_str();
}

// For a super master these are the defaults given to makePcell; for a variant, the parameters it
// was opened with.
void oaDesign::getParams(oaParamArray& out, unsigned) const
{
    out = m_impl->params;
}

// ---------------------------------------------------------------------------
// Blocks and instances

oaBlock::oaBlock(oaDesign* design, std::unique_ptr<Impl> impl)
    : oaObject(oacBlockType)
    , m_design(design)
    , m_impl(std::move(impl))
{
}

oaBlock::~oaBlock() = default;

// A design has at most one top block. A second call is an error and does not replace the first,
// since that would destroy everything drawn in it and leave pointers to it hanging.
oaBlock* oaBlock::create(oaDesign* design, bool)
{
    Kit::instance().enter("oaBlock::create");
    if (!design)
        oakit::fail("oaBlock::create: no design");
    std::unique_ptr<oaBlock>& top = design->impl().topBlock;
    if (top)
        oakit::fail("oaBlock::create: the design has a top block");
    top = std::make_unique<oaBlock>(design, std::make_unique<Impl>());
    return top.get();
}

namespace {

// The objects, for the caller to walk with oaIter.
template <class T, class U>
oaCollection<T> collect(const std::vector<std::unique_ptr<U>>& objects)
{
    // A list of plain pointers, copied at the time of the call. Objects added later do not show up
    // in it, and the block remains the owner, so an object destroyed during a walk leaves a dead
    // pointer in the list.
    std::vector<T*> items;
    items.reserve(objects.size());
    for (const auto& object : objects)
        items.push_back(object.get());
    return oaCollection<T>(std::move(items));
}

// Nets and terminals; with skipImplicit, those made implicitly are left out.
template <class T, class U>
oaCollection<T> collect(const std::vector<std::unique_ptr<U>>& objects, bool skipImplicit)
{
    std::vector<T*> items;
    for (const auto& object : objects)
        if (!skipImplicit || !object->isImplicit())
            items.push_back(object.get());
    return oaCollection<T>(std::move(items));
}

} // namespace

oaCollection<oaInst> oaBlock::getInsts(unsigned) const
{
    return collect<oaInst>(m_impl->insts);
}

oaCollection<oaNet> oaBlock::getNets(unsigned filter) const
{
    // The masked bit becomes a bool, and this second argument picks the overload that can leave
    // out implicit nets. With the bit clear, all nets are returned.
    return collect<oaNet>(m_impl->nets, filter & oacNetIterNotImplicit);
}

oaCollection<oaTerm> oaBlock::getTerms(unsigned filter) const
{
    return collect<oaTerm>(m_impl->terms, filter & oacTermIterNotImplicit);
}

oaCollection<oaPin> oaBlock::getPins() const
{
    return collect<oaPin>(m_impl->pins);
}

oaCollection<oaShape> oaBlock::getShapes() const
{
    return collect<oaShape>(m_impl->shapes);
}

oaCollection<oaVia> oaBlock::getVias() const
{
    return collect<oaVia>(m_impl->vias);
}

oaCollection<oaBoundary> oaBlock::getBoundaries() const
{
    return collect<oaBoundary>(m_impl->boundaries);
}

namespace {

// The box of what a block holds: its shapes, instances and vias.
oaBox contentBox(const oaBlock::Impl& block)
{
    // Tells whether a figure has been added yet. Without it the starting zeros would count as a
    // point: a single shape from 10 to 20 would give 0 to 20. A block with no figures gives the
    // box (0, 0, 0, 0).
    bool any = false;
    int left = 0, bottom = 0, right = 0, top = 0;
    const auto add = [&](const oaFig& fig) {
        oaBox box;
        fig.getBBox(box);
        left = any ? std::min(left, box.left()) : box.left();
        bottom = any ? std::min(bottom, box.bottom()) : box.bottom();
        right = any ? std::max(right, box.right()) : box.right();
        top = any ? std::max(top, box.top()) : box.top();
        // Set only after all four sides are done, as each of them asks whether this is the first
        // figure.
        any = true;
    };
    for (const auto& shape : block.shapes)
        add(*shape);
    for (const auto& inst : block.insts)
        add(*inst);
    for (const auto& via : block.vias)
        add(*via);
    return oaBox(left, bottom, right, top);
}

// The boxes of the blocks measured during one outermost measurement: a
// master placed many times is measured once, and a block met again while it
// is being measured (a design placed inside itself, directly or through
// others) has no box there instead of being measured without end.
class BlockBoxes {
public:
    static std::optional<oaBox> of(const oaBlock& block)
    {
        // A stored box is the answer as it stands: nothing is measured, and no table is needed.
        if (block.impl().storedBBox)
            return block.impl().storedBBox;
        // Used only if no measurement is running on this thread. Nested calls, which come through
        // contentBox and oaRef::getBBox, find s_current set and share the table of the outermost
        // call.
        BlockBoxes outermost;
        const bool outer = !s_current;
        if (outer)
            s_current = &outermost;
        // Clears s_current on every way out, exceptions included, so it cannot point to a table
        // that is gone. It is declared after the table and is therefore destroyed before it.
        const struct Reset {
            bool outer;
            ~Reset()
            {
                if (outer)
                    s_current = nullptr;
            }
        } reset{outer};
        // An entry is either a finished box or nullopt for a block still being measured; both are
        // returned as they are.
        if (const auto known = s_current->m_boxes.find(&block); known != s_current->m_boxes.end())
            return known->second;
        // Entered before the content is measured, which is what stops a loop. Say a block has a
        // shape (0, 0, 10, 10) and an instance of itself at (50, 50): the instance finds nullopt
        // here, counts as the point (50, 50), and the block's box becomes (0, 0, 50, 50).
        s_current->m_boxes.emplace(&block, std::nullopt);
        const oaBox box = contentBox(block.impl());
        // Looked up afresh, because nested measurements may have added entries meanwhile, and a
        // rehash would have made an iterator from before invalid.
        s_current->m_boxes[&block] = box;
        return box;
    }

private:
    std::unordered_map<const oaBlock*, std::optional<oaBox>> m_boxes; // none while being measured
    // One pointer per thread, so measurements on different threads do not see each other's
    // unfinished entries. Null means that none is running.
    static thread_local BlockBoxes* s_current;
};

thread_local BlockBoxes* BlockBoxes::s_current = nullptr;

} // namespace

void oaBlock::getBBox(oaBox& out) const
{
    // No box, as for a block asked about in the middle of its own measurement, becomes a default
    // oaBox.
    out = BlockBoxes::of(*this).value_or(oaBox());
}

// Asks the technology for the value of this view type. Without a technology it is 1000 units per
// user unit, which goes with the micron that getUserUnits() falls back to.
unsigned oaBlock::getDBUPerUU() const
{
    const oaTech* tech = m_design->getTech();
    return tech ? tech->getDBUPerUU(m_design->getViewType()) : 1000;
}

oaUserUnitsType oaBlock::getUserUnits() const
{
    const oaTech* tech = m_design->getTech();
    return tech ? tech->getUserUnits(m_design->getViewType()) : oaUserUnitsType(oacMicron);
}

// A reference keeps the names of its master, not a pointer. It can therefore be made before the
// master exists, and finds it once it does.
oaRef::oaRef(oaTypeEnum type, oaBlock* block, const oaScalarName& masterLib, const oaScalarName& masterCell,
             const oaScalarName& masterView, const oaTransform& transform)
    : oaPinFig(type, block)
    , m_masterLib(masterLib)
    , m_masterCell(masterCell)
    , m_masterView(masterView)
    , m_transform(transform)
{
}

// Finds the master by name at each call and reads it from its file if need be, so it can throw.
// Null means that the library or the cell view was not found. The open count of the master is not
// raised, so the caller has nothing to close.
oaDesign* oaRef::getMaster() const
{
    Kit::instance().enter("oaRef::getMaster", names(m_masterLib, m_masterCell, m_masterView));
    // Placed after enter(), so this call itself is passed to the kit as usual and only the lookups
    // inside it are quiet.
    const Kit::Quiet quiet;
    oaLib* lib = oaLib::find(m_masterLib);
    if (!lib)
        return nullptr;
    oaCellView* cellView = findCellView(lib, m_masterCell, m_masterView);
    return cellView ? oakit::designOf(lib, cellView) : nullptr;
}

// The master's box placed by the transform; the origin alone when the master
// cannot be opened or is being measured already (a design placed inside
// itself).
void oaRef::getBBox(oaBox& out) const
{
    // The fallback is written first; each way out below that finds no box simply leaves it in
    // place.
    out = oaBox(m_transform.offset(), m_transform.offset());
    const Kit::Quiet quiet;
    const oaDesign* master = nullptr;
    try {
        master = getMaster();
    } catch (const oaException&) {
        // A master that cannot be read must not stop the measurement of the whole block around it.
        return;
    }
    const oaBlock* block = master ? master->getTopBlock() : nullptr;
    if (std::optional<oaBox> placed = block ? BlockBoxes::of(*block) : std::nullopt) {
        // Transforms the copy held here; the table keeps the box in the master's own coordinates
        // for other placements. With no rotation and an offset of (100, 50), a master box of (0,
        // 0, 10, 20) becomes (100, 50, 110, 70).
        placed->transform(m_transform);
        out = *placed;
    }
}

oaInst::oaInst(oaTypeEnum type, oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib,
               const oaScalarName& masterCell, const oaScalarName& masterView, const oaPoint& origin, oaOrient orient,
               const oaParamArray& params)
    : oaRef(type, block, masterLib, masterCell, masterView, oaTransform(origin, orient))
    , m_name(name)
    , m_params(params)
{
}

// A vector instance's name is a vector name, written in the brackets of the
// name space asked for (I5[3:0] natively, I5<3:0> in CDBA form).
void oaInst::getName(const oaNameSpace& ns, oaString& out) const
{
    if (const auto* vector = dynamic_cast<const oaVectorInst*>(this)) {
        // The base name comes from the definition shared by the vector instances and the range
        // from this one. m_name cannot serve here: it holds the native spelling as one plain name,
        // with the brackets already in it.
        oaScalarName base;
        vector->getDef()->getName(base);
        oaVectorName(ns, oakit::text(base).c_str(), vector->getStart(), vector->getStop()).get(ns, out);
        return;
    }
    m_name.get(ns, out);
}

oaScalarInst::oaScalarInst(oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib,
                           const oaScalarName& masterCell, const oaScalarName& masterView, const oaPoint& origin,
                           oaOrient orient, const oaParamArray& params)
    : oaInst(oacScalarInstType, block, name, masterLib, masterCell, masterView, origin, orient, params)
{
}

// Compares whole names in the order the instances were added, so the search time grows with the
// block. A missing name gives null; a null block is an error.
oaInst* oaInst::find(const oaBlock* block, const oaSimpleName& name)
{
    oaString text;
    name.get(oaNativeNS(), text);
    Kit::instance().enter("oaInst::find", {oakit::text(text)});
    if (!block)
        oakit::fail("oaInst::find: no block");
    for (const auto& inst : block->impl().insts)
        if (inst->m_name == name)
            return inst.get();
    return nullptr;
}

oaCollection<oaInstTerm> oaInst::getInstTerms(unsigned) const
{
    return oaCollection<oaInstTerm>(m_instTerms);
}

void oaInst::destroy()
{
    oaString name;
    m_name.get(oaNativeNS(), name);
    Kit::instance().enter("oaInst::destroy", {oakit::text(name)});
    {
        const Kit::Quiet quiet;
        // Walks a copy of the list, so the loop stays valid even if destroying a terminal changes
        // m_instTerms.
        for (oaInstTerm* instTerm : std::vector<oaInstTerm*>(m_instTerms))
            instTerm->destroy();
    }
    removeFromNet();
    removeFromPin();
    // Fetched while the object still exists, since the last steps work on the block's lists.
    oaBlock* block = getBlock();
    if (auto* vector = dynamic_cast<oaVectorInst*>(this)) {
        oaVectorInstDef* def = vector->getDef();
        oakit::unlink(def->m_insts, vector);
        // The definition goes with its last vector instance, so no empty definition stays behind
        // in the block.
        if (def->m_insts.empty())
            oaBlock::Impl::drop(block->impl().vectorInstDefs, def);
    }
    // The drop has to come last, as no member of this object may be touched after it.
    block->impl().contentChanged();
    oaBlock::Impl::drop(block->impl().insts, this); // deletes this
}

namespace {

oaParamArray paramsOrNone(const oaParamArray* params)
{
    return params ? *params : oaParamArray();
}

// The common last step of the create functions for instances: checks the name, then hands
// ownership to the block and returns the plain pointer. The argument call is the name of the
// public function, used in the error message.
template <class I>
I* keepInst(const char* call, oaBlock* block, std::unique_ptr<I> inst)
{
    oaSimpleName name;
    inst->getName(name);
    {
        const Kit::Quiet quiet;
        // Checked before the block is changed. When the name is taken, fail() leaves the function,
        // the unique_ptr destroys the new instance and the block is as it was.
        if (oaInst::find(block, name)) {
            oaString text;
            name.get(oaNativeNS(), text);
            oakit::fail(std::string(call) + ": the block has an instance " + oakit::text(text));
        }
    }
    block->impl().contentChanged();
    return oaBlock::Impl::keep(block->impl().insts, std::move(inst));
}

// The next name "I__<n>" the block has no instance of.
oaSimpleName kitInstName(oaBlock* block)
{
    // The counter moves on with each name tried and is not turned back here, so a number once used
    // is not tried again after its instance is destroyed. If it stands at 0 and the block already
    // has an I__0, the result is I__1 and the counter ends at 2.
    const Kit::Quiet quiet;
    oaSimpleName name;
    do
        name = oaSimpleName(oaNativeNS(), ("I__" + std::to_string(block->impl().namedInsts++)).c_str());
    while (oaInst::find(block, name));
    return name;
}

// Turns a getter with an output argument into a function that returns the name, so that it can be
// used in the initialiser list of oaCustomVia. The parameter type also picks the right overload of
// the getter.
oaScalarName headerName(const oaCustomViaHeader& header, void (oaCustomViaHeader::*get)(oaScalarName&) const)
{
    oaScalarName name;
    (header.*get)(name);
    return name;
}

} // namespace

oaScalarInst* oaScalarInst::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                   const oaScalarName& view, const oaScalarName& name, const oaTransform& transform,
                                   const oaParamArray* params, oaBlockDomainVisibilityEnum, oaPlacementStatusEnum)
{
    std::vector<std::string> args = names(lib, cell, view);
    args.push_back(oakit::text(name));
    Kit::instance().enter("oaScalarInst::create", args);
    oakit::requireBlock("oaScalarInst::create", block);
    if (name.isEmpty())
        oakit::fail("oaScalarInst::create: no name");
    // Instances hold an oaSimpleName, so the scalar name given by the caller is carried over as
    // text.
    oaString text;
    name.get(text);
    return keepInst("oaScalarInst::create", block,
                    std::make_unique<oaScalarInst>(block, oaSimpleName(oaNativeNS(), text), lib, cell, view,
                                                   transform.offset(), transform.orient(), paramsOrNone(params)));
}

// The overload without a name takes the next free one from kitInstName. The block is checked first
// because kitInstName uses it before keepInst does.
oaScalarInst* oaScalarInst::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                   const oaScalarName& view, const oaTransform& transform, const oaParamArray* params,
                                   oaBlockDomainVisibilityEnum, oaPlacementStatusEnum)
{
    Kit::instance().enter("oaScalarInst::create", names(lib, cell, view));
    oakit::requireBlock("oaScalarInst::create", block);
    return keepInst("oaScalarInst::create", block,
                    std::make_unique<oaScalarInst>(block, kitInstName(block), lib, cell, view, transform.offset(),
                                                   transform.orient(), paramsOrNone(params)));
}

oaVectorInst::oaVectorInst(oaBlock* block, oaVectorInstDef* def, const oaScalarName& baseName, unsigned start,
                           unsigned stop, const oaScalarName& masterLib, const oaScalarName& masterCell,
                           const oaScalarName& masterView, const oaTransform& transform, const oaParamArray& params)
    : oaInst(oacVectorInstType, block, oaSimpleName(oaNativeNS(), [&] {
                 // The base class needs the finished name before any member of this class is set,
                 // so it is built in place from the arguments. Base name I5 with start 3 and stop
                 // 0 gives I5[3:0].
                 oaString text;
                 oaVectorName(oaNativeNS(), oakit::text(baseName).c_str(), start, stop).get(oaNativeNS(), text);
                 return oakit::text(text);
             }().c_str()),
             masterLib, masterCell, masterView, transform.offset(), transform.orient(), params)
    , m_def(def)
    , m_start(start)
    , m_stop(stop)
{
}

// Makes a vector instance and ties it to the definition of its base name, which is made on demand.
// I5[3:0] and I5[7:4] are two instances with one definition, I5.
oaVectorInst* oaVectorInst::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                   const oaScalarName& view, const oaScalarName& baseName, unsigned start,
                                   unsigned stop, const oaTransform& transform, const oaParamArray* params,
                                   oaBlockDomainVisibilityEnum, oaPlacementStatusEnum)
{
    std::vector<std::string> args = names(lib, cell, view);
    args.push_back(oakit::text(baseName));
    args.push_back(std::to_string(start));
    args.push_back(std::to_string(stop));
    Kit::instance().enter("oaVectorInst::create", args);
    oakit::requireBlock("oaVectorInst::create", block);
    if (baseName.isEmpty())
        oakit::fail("oaVectorInst::create: no name");
    oaVectorInstDef* def = nullptr;
    {
        const Kit::Quiet quiet;
        def = oaVectorInstDef::find(block, baseName);
    }
    // Remembered for the error path: only a definition made by this call may be dropped again, as
    // an older one still serves other instances.
    const bool newDef = !def;
    if (newDef)
        def = oaBlock::Impl::keep(block->impl().vectorInstDefs, std::make_unique<oaVectorInstDef>(block, baseName));
    try {
        oaVectorInst* inst = keepInst("oaVectorInst::create", block,
                                      std::make_unique<oaVectorInst>(block, def, baseName, start, stop, lib, cell, view,
                                                                     transform, paramsOrNone(params)));
        // Entered only once the block has accepted the instance; oaInst::destroy undoes this link
        // later.
        def->m_insts.push_back(inst);
        return inst;
    } catch (...) {
        // If the name was taken, the new definition has no instances. Nothing else would remove
        // it, because destroy() drops a definition only along with its last instance.
        if (newDef)
            oaBlock::Impl::drop(block->impl().vectorInstDefs, def);
        throw;
    }
}

oaVectorInstDef::oaVectorInstDef(oaBlock* block, const oaScalarName& name)
    : oaObject(oacVectorInstDefType)
    , m_block(block)
    , m_name(name)
{
}

// Searches by base name alone, without a range. Null means that the block has no vector instance
// of that name yet.
oaVectorInstDef* oaVectorInstDef::find(const oaBlock* block, const oaScalarName& name)
{
    Kit::instance().enter("oaVectorInstDef::find", {oakit::text(name)});
    for (const auto& def : oakit::requireBlock("oaVectorInstDef::find", block)->impl().vectorInstDefs)
        if (def->m_name == name)
            return def.get();
    return nullptr;
}

oaCollection<oaVectorInst> oaVectorInstDef::getVectorInsts() const
{
    return oaCollection<oaVectorInst>(m_insts);
}

oaPcellLink* oaPcellLink::find(const oaString& name)
{
    Kit& kit = Kit::instance();
    kit.enter("oaPcellLink::find", {oakit::text(name)});
    const auto it = kit.links.find(oakit::text(name));
    // The kit keeps ownership of the link; an unknown name gives null, not an error.
    return it == kit.links.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------------------
// Arrays and vector bits

oaArrayInst::oaArrayInst(oaBlock* block, const oaSimpleName& name, const oaScalarName& masterLib,
                         const oaScalarName& masterCell, const oaScalarName& masterView, const oaTransform& transform,
                         int dx, int dy, unsigned rows, unsigned cols, const oaParamArray& params)
    : oaInst(oacArrayInstType, block, name, masterLib, masterCell, masterView, transform.offset(), transform.orient(),
             params)
    , m_dx(dx)
    , m_dy(dy)
    , m_rows(rows)
    , m_cols(cols)
{
}

// An array is one instance with one name in the block, whatever its number of rows and columns;
// these and the spacings are only stored with it.
oaArrayInst* oaArrayInst::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                 const oaScalarName& view, const oaScalarName& name, const oaTransform& transform,
                                 int dx, int dy, unsigned numRows, unsigned numCols, const oaParamArray* params,
                                 oaPlacementStatusEnum)
{
    std::vector<std::string> args = names(lib, cell, view);
    args.push_back(oakit::text(name));
    Kit::instance().enter("oaArrayInst::create", args);
    oakit::requireBlock("oaArrayInst::create", block);
    if (name.isEmpty())
        oakit::fail("oaArrayInst::create: no name");
    oaString text;
    name.get(text);
    return keepInst("oaArrayInst::create", block,
                    std::make_unique<oaArrayInst>(block, oaSimpleName(oaNativeNS(), text), lib, cell, view, transform, dx,
                                                  dy, numRows, numCols, paramsOrNone(params)));
}

// As for scalar instances, the block is checked before kitInstName uses it.
oaArrayInst* oaArrayInst::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                 const oaScalarName& view, const oaTransform& transform, int dx, int dy,
                                 unsigned numRows, unsigned numCols, const oaParamArray* params, oaPlacementStatusEnum)
{
    Kit::instance().enter("oaArrayInst::create", names(lib, cell, view));
    oakit::requireBlock("oaArrayInst::create", block);
    return keepInst("oaArrayInst::create", block,
                    std::make_unique<oaArrayInst>(block, kitInstName(block), lib, cell, view, transform, dx, dy,
                                                  numRows, numCols, paramsOrNone(params)));
}

oaVectorInstBit::oaVectorInstBit(oaBlock* block, const oaScalarName& baseName, unsigned bit,
                                 const oaScalarName& masterLib, const oaScalarName& masterCell,
                                 const oaScalarName& masterView, const oaTransform& transform,
                                 const oaParamArray& params)
    : oaInst(oacVectorInstBitType, block, oaSimpleName(oaNativeNS(), [&] {
                 // Built in place for the same reason as in oaVectorInst: base name I5 and bit 2
                 // give I5[2].
                 oaString text;
                 oaVectorBitName(oaNativeNS(), oakit::text(baseName).c_str(), bit).get(oaNativeNS(), text);
                 return oakit::text(text);
             }().c_str()),
             masterLib, masterCell, masterView, transform.offset(), transform.orient(), params)
    , m_base(baseName)
    , m_bit(bit)
{
}

// A single bit keeps its base name and number itself. It is not entered in an oaVectorInstDef, so
// getVectorInsts() does not list it and destroying it leaves the definitions alone.
oaVectorInstBit* oaVectorInstBit::create(oaBlock* block, const oaScalarName& lib, const oaScalarName& cell,
                                         const oaScalarName& view, const oaScalarName& baseName, unsigned bit,
                                         const oaTransform& transform, const oaParamArray* params,
                                         oaBlockDomainVisibilityEnum, oaPlacementStatusEnum)
{
    std::vector<std::string> args = names(lib, cell, view);
    args.push_back(oakit::text(baseName));
    args.push_back(std::to_string(bit));
    Kit::instance().enter("oaVectorInstBit::create", args);
    oakit::requireBlock("oaVectorInstBit::create", block);
    if (baseName.isEmpty())
        oakit::fail("oaVectorInstBit::create: no name");
    return keepInst("oaVectorInstBit::create", block,
                    std::make_unique<oaVectorInstBit>(block, baseName, bit, lib, cell, view, transform,
                                                      paramsOrNone(params)));
}

// ---------------------------------------------------------------------------
// Vias

oaVia::oaVia(oaTypeEnum type, oaBlock* block, oaViaDef* def, const oaString& defName, const oaScalarName& masterLib,
             const oaScalarName& masterCell, const oaScalarName& masterView, const oaTransform& transform)
    : oaRef(type, block, masterLib, masterCell, masterView, transform)
    , m_def(def)
    , m_defName(defName)
{
}

// The three master names stay empty, since a standard via is drawn from its definition and
// parameters and not taken from a cell view.
oaStdVia::oaStdVia(oaBlock* block, oaViaDef* def, const oaString& defName, const oaTransform& transform,
                   const oaViaParam& params)
    : oaVia(oacStdViaType, block, def, defName, oaScalarName(), oaScalarName(), oaScalarName(), transform)
    , m_params(params)
{
}

oaStdVia* oaStdVia::create(oaBlock* block, oaStdViaDef* def, const oaTransform& transform, const oaViaParam* params)
{
    oaString name;
    if (def)
        def->getName(name);
    Kit::instance().enter("oaStdVia::create", {oakit::text(name)});
    oakit::requireBlock("oaStdVia::create", block);
    if (!def)
        oakit::fail("oaStdVia::create: no definition");
    oaViaParam effective;
    // The definition's own parameters are used when the caller gives none. Given parameters
    // replace the whole set; the two are not merged.
    def->getParams(effective);
    block->impl().contentChanged();
    return oaBlock::Impl::keep(block->impl().vias,
                               std::make_unique<oaStdVia>(block, def, name, transform, params ? *params : effective));
}

// The names in the header also become the master names of the reference, so getMaster() leads to
// the cell view that the via is drawn in.
oaCustomVia::oaCustomVia(oaBlock* block, oaViaDef* def, const oaString& defName, const oaCustomViaHeader& header,
                         const oaTransform& transform, const oaParamArray& params)
    : oaVia(oacCustomViaType, block, def, defName, headerName(header, &oaCustomViaHeader::getLibName),
            headerName(header, &oaCustomViaHeader::getCellName), headerName(header, &oaCustomViaHeader::getViewName),
            transform)
    , m_header(header)
    , m_params(params)
{
}

oaCustomVia* oaCustomVia::create(oaBlock* block, oaCustomViaDef* def, const oaTransform& transform,
                                 const oaParamArray* params)
{
    oaString name;
    if (def)
        def->getName(name);
    Kit::instance().enter("oaCustomVia::create", {oakit::text(name)});
    oakit::requireBlock("oaCustomVia::create", block);
    if (!def)
        oakit::fail("oaCustomVia::create: no definition");
    oaScalarName lib, cell, view;
    def->getLibName(lib);
    def->getCellName(cell);
    def->getViewName(view);
    // Vias have no instance name to check, so they go straight into the block's list and do not
    // pass through keepInst.
    block->impl().contentChanged();
    return oaBlock::Impl::keep(block->impl().vias,
                               std::make_unique<oaCustomVia>(block, def, name, oaCustomViaHeader(lib, cell, view),
                                                             transform, paramsOrNone(params)));
}

// ---------------------------------------------------------------------------
// Test control

namespace oakit {

// Puts a design into an open library without a file, for tests. It comes with a top block, unlike
// one made by oaDesign::open. It is not marked open: its count is 0 until it is opened in the
// usual way.
oaDesign* seedDesign(const std::string& libName, const std::string& cell, const std::string& view,
                     const std::string& viewType)
{
    Kit::instance().log("seedDesign", {libName, cell, view, viewType});
    oaLib* lib = nullptr;
    for (const auto& l : Kit::instance().libs)
        if (l->impl().open && text(l->impl().name) == libName)
            lib = l.get();
    if (!lib)
        fail("seedDesign: library " + libName + " is not open");
    oaViewType* type = oaViewType::find(viewType.c_str());
    if (!type)
        fail("seedDesign: unknown view type " + viewType);
    // The search may read the directory again, so a cell view that exists only on disk so far also
    // counts as existing.
    if (findCellView(lib, scalarName(cell), scalarName(view)))
        fail("seedDesign: " + libName + '/' + cell + '/' + view + " exists");
    auto d = std::make_unique<oaCellView::Impl>();
    d->cell = lib->impl().cell(lib, scalarName(cell), true);
    d->view = lib->impl().view(scalarName(view), type);
    lib->impl().cellViews.push_back(std::make_unique<oaCellView>(std::move(d)));
    oaCellView* cellView = lib->impl().cellViews.back().get();
    // With the slot filled, a later open finds this design in memory and reads no file.
    cellView->impl().design = newDesign(lib, cellView);
    cellView->impl().design->impl().loaded = true;
    return cellView->impl().design.get();
}

// Makes the design a super master, so that opening it with parameters goes through
// evaluateVariant. The evaluator is looked up by name only when a variant is made, so it can be
// registered after this call.
void makePcell(oaDesign* design, const std::string& evaluator, const oaParamArray& defaults)
{
    oaDesign::Impl& d = design->impl();
    d.superMaster = true;
    d.evaluator = evaluator;
    d.params = defaults;
}

// Adds an instance straight to the block's list, without the name check of keepInst. The name has
// to be new to the block, because oaInst::find returns the first match. The master need not exist
// yet.
oaScalarInst* addInstance(oaDesign* design, const std::string& name, const std::string& masterLib,
                          const std::string& masterCell, const std::string& masterView, oaPoint origin, oaOrient orient)
{
    oaBlock* block = design->getTopBlock();
    if (!block)
        fail("addInstance: the design has no top block");
    auto inst = std::make_unique<oaScalarInst>(block, oaSimpleName(oaNativeNS(), name.c_str()), scalarName(masterLib),
                                               scalarName(masterCell), scalarName(masterView), origin, orient);
    // Taken before the move, which leaves inst empty.
    oaScalarInst* raw = inst.get();
    block->impl().insts.push_back(std::move(inst));
    return raw;
}

} // namespace oakit

} // namespace oa
