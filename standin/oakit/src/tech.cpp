// Technologies: layers, physical layers and the foundry rules, in memory,
// read from the library's tech.db when the library has one.
#include "kitinternal.h"

#include "oadesignrecords.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace oa {

using oakit::Kit;

namespace {

// Only builds the path to tech.db in the library's directory; it does not look at the disk.
// Callers test the result with QFileInfo::isFile, so a directory of that name does not count as a
// technology.
QString techFile(const oaLib* lib)
{
    return QDir(oakit::qtPath(lib->impl().fullPath)).filePath(QStringLiteral("tech.db"));
}

// Mode letters are compared exactly, so 'R' or a zero byte fails. Callers run this before they
// touch the open count or the stored mode, so a refused mode leaves the technology as it was.
void checkMode(const char* call, char mode)
{
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string(call) + ": unknown mode " + mode);
}

// Doubles as the null check for the static calls: it is evaluated while the arguments for
// Kit::enter are built, so a null library fails before enter runs and before the caller's own code
// dereferences the pointer.
std::string libText(const oaLib* lib)
{
    if (!lib)
        oakit::fail("no library");
    return oakit::text(lib->impl().name);
}

} // namespace

oaTech::oaTech(std::unique_ptr<Impl> impl)
    : oaObject(oacTechType)
    , m_impl(std::move(impl))
{
}

// Defaulted here, where Impl is a complete type, because the unique_ptr that holds it must be able
// to delete it.
oaTech::~oaTech() = default;

namespace {

// The library whose technology a library uses: the one it is attached to,
// when the kit has that library open, else itself.
const oaLib* techLibrary(const oaLib* lib)
{
    // The attachment is followed for one step. With A attached to B and B attached to C, A uses
    // B's technology, not C's, and two libraries attached to each other cannot send this into a
    // loop.
    if (lib->impl().attachedTech.isEmpty())
        return lib;
    const Kit::Quiet quiet;
    const oaLib* attached = oaLib::find(lib->impl().attachedTech);
    return attached ? attached : lib;
}

} // namespace

// True as soon as the library holds a technology in memory, even with no tech.db on disk, which is
// the state right after create.
bool oaTech::exists(const oaLib* lib, bool local)
{
    Kit::instance().enter("oaTech::exists", {libText(lib), local ? "1" : "0"});
    // Replaced after enter has been given the name, so enter is told the library the caller asked
    // about and not the one it is attached to.
    lib = techLibrary(lib);
    return lib->impl().tech || QFileInfo(techFile(lib)).isFile();
}

// Stores the name without looking the library up. techLibrary resolves it again at each use, so
// the technology library may be opened later; until then the library falls back on its own
// technology.
void oaTech::attach(const oaLib* lib, const oaScalarName& techLibName)
{
    Kit::instance().enter("oaTech::attach", {libText(lib), oakit::text(techLibName)});
    if (techLibName.isEmpty())
        oakit::fail("oaTech::attach: no technology library");
    if (lib->impl().name == techLibName)
        oakit::fail("oaTech::attach: a library is not attached to itself");
    lib->impl().attachedTech = techLibName;
}

// Gives the name as attach stored it, whether or not that library is open. Without an attachment
// the caller's name is overwritten with the empty one.
void oaTech::getAttachment(const oaLib* lib, oaScalarName& techLibName)
{
    Kit::instance().enter("oaTech::getAttachment", {libText(lib)});
    techLibName = lib->impl().attachedTech;
}

// Loads the technology at the first open and hands out the same object afterwards, owned by the
// library it belongs to. With A attached to B, opening through A and then through B gives one
// pointer and an open count of 2. Returns null, not an error, when there is neither a held
// technology nor a tech.db.
oaTech* oaTech::open(const oaLib* lib, char mode)
{
    Kit::instance().enter("oaTech::open", {libText(lib), std::string(1, mode)});
    checkMode("oaTech::open", mode);
    lib = techLibrary(lib);
    // A reference to the library's own slot, so the assignment after loading is what makes the
    // library keep the technology.
    std::unique_ptr<oaTech>& held = lib->impl().tech;
    if (!held) {
        const QString file = techFile(lib);
        if (!QFileInfo(file).isFile())
            return nullptr;
        auto impl = std::make_unique<Impl>();
        // This is the library after the attachment was followed, so getLib and getLibName on the
        // result name the technology's owner, which may differ from the library passed to open.
        impl->lib = const_cast<oaLib*>(lib);
        auto tech = std::make_unique<oaTech>(std::move(impl));
        oakit::loadTechFile(*tech, file);
        // Moved into the slot after loading has finished: should loadTechFile throw, the slot
        // stays empty and the next open starts afresh instead of finding a half-read technology.
        held = std::move(tech);
    }
    ++held->m_impl->openCount;
    // There is one mode for all holders, and the latest open decides it: opening with 'a' and then
    // with 'r' leaves the technology read-only for both.
    held->m_impl->mode = mode;
    return held.get();
}

// Works on the library itself and does not follow its attachment, unlike open and exists. The new
// technology starts empty, in mode 'a' and counted as opened once, so the caller owes one close.
// The library owns it; the returned pointer is borrowed.
oaTech* oaTech::create(const oaLib* lib)
{
    Kit::instance().enter("oaTech::create", {libText(lib)});
    // Both places are checked, because a tech.db that nobody has opened yet is not in memory but
    // is still the library's technology.
    if (lib->impl().tech || QFileInfo(techFile(lib)).isFile())
        oakit::fail("library " + libText(lib) + " has a technology");
    auto impl = std::make_unique<Impl>();
    impl->lib = const_cast<oaLib*>(lib);
    impl->openCount = 1;
    impl->mode = 'a';
    lib->impl().tech = std::make_unique<oaTech>(std::move(impl));
    return lib->impl().tech.get();
}

// Changes the shared mode and leaves the open count alone, so it needs no close of its own.
void oaTech::reopen(char mode)
{
    Kit::instance().enter("oaTech::reopen", {libText(m_impl->lib), std::string(1, mode)});
    checkMode("oaTech::reopen", mode);
    if (m_impl->openCount <= 0)
        oakit::fail("oaTech::reopen: the technology is not open");
    m_impl->mode = mode;
}

// The mode outlasts close, which lowers the count and nothing else; a closed technology still
// reports the last mode it was given.
char oaTech::getMode() const
{
    return m_impl->mode;
}

void oaTech::getLibName(oaScalarName& out) const
{
    out = m_impl->lib->impl().name;
}

oaLib* oaTech::getLib() const
{
    return m_impl->lib;
}

// Physical and derived layers come together, in the order they were added. The collection is a
// snapshot of borrowed pointers: a layer added later is not in it, and the technology keeps
// ownership.
oaCollection<oaLayer> oaTech::getLayers() const
{
    Kit::instance().enter("oaTech::getLayers", {libText(m_impl->lib)});
    std::vector<oaLayer*> layers;
    for (const auto& layer : m_impl->layers)
        layers.push_back(layer.get());
    return oaCollection<oaLayer>(std::move(layers));
}

// Standard and custom definitions share one list, so callers tell them apart by type. As with
// getLayers, the result is a snapshot of borrowed pointers.
oaCollection<oaViaDef> oaTech::getViaDefs() const
{
    Kit::instance().enter("oaTech::getViaDefs", {libText(m_impl->lib)});
    std::vector<oaViaDef*> defs;
    for (const auto& def : m_impl->viaDefs)
        defs.push_back(def.get());
    return oaCollection<oaViaDef>(std::move(defs));
}

namespace {

// Units are keyed by the view type's name, not by its address. A null view type is accepted and
// looked up under the text of a fresh oaString.
std::string viewTypeName(const oaViewType* viewType)
{
    oaString name;
    if (viewType)
        viewType->getName(name);
    return oakit::text(name);
}

} // namespace

// Without an entry for the view type the answer is 1000 units per user unit; with getUserUnits'
// default of microns, one database unit is then a nanometre. The lookup uses find, so asking does
// not add an entry.
unsigned oaTech::getDBUPerUU(const oaViewType* viewType) const
{
    const auto it = m_impl->units.find(viewTypeName(viewType));
    return it == m_impl->units.end() ? 1000 : it->second.dbu;
}

oaUserUnitsType oaTech::getUserUnits(const oaViewType* viewType) const
{
    const auto it = m_impl->units.find(viewTypeName(viewType));
    return it == m_impl->units.end() ? oacMicron : it->second.userUnits;
}

// Requires a positive open count and a mode other than 'r'. A technology fresh from create meets
// both, while one whose opens have all been closed fails even if its last mode was 'a'.
void oaTech::save()
{
    Kit::instance().enter("oaTech::save", {libText(m_impl->lib)});
    if (m_impl->openCount <= 0 || m_impl->mode == 'r')
        oakit::fail("oaTech::save: the technology is not open for writing");
}

// Gives back one open. The technology stays in its library at a count of zero, so pointers to it
// and its layers remain valid and the next open skips loading. After two opens, reopen and save
// still work after the first close and fail after the second.
void oaTech::close()
{
    Kit::instance().enter("oaTech::close", {libText(m_impl->lib)});
    if (m_impl->openCount <= 0)
        oakit::fail("oaTech::close: the technology is not open");
    --m_impl->openCount;
}

// ---------------------------------------------------------------------------
// Layers

oaLayer::oaLayer(oaTech* tech, const oaString& name, unsigned number)
    : oaLayer(oacLayerType, tech, name, number)
{
}

// Lets a derived class pass its own type. That type is what oaPhysicalLayer::find relies on before
// it casts, so a class must not pass another class's type here.
oaLayer::oaLayer(oaTypeEnum type, oaTech* tech, const oaString& name, unsigned number)
    : oaObject(type)
    , m_tech(tech)
    , m_name(name)
    , m_number(number)
{
}

oaPhysicalLayer::oaPhysicalLayer(oaTech* tech, const oaString& name, unsigned number, oaMaterial material,
                                 unsigned maskNumber)
    : oaLayer(oacPhysicalLayerType, tech, name, number)
    , m_mask(maskNumber)
    , m_material(material)
{
}

// Matches number and type together, because a derived layer may carry the same number. The type
// check is also what makes the static_cast valid. Null means that no physical layer has the
// number.
oaPhysicalLayer* oaPhysicalLayer::find(const oaTech* tech, unsigned number)
{
    Kit::instance().enter("oaPhysicalLayer::find", {std::to_string(number)});
    if (!tech)
        oakit::fail("oaPhysicalLayer::find: no technology");
    for (const auto& layer : tech->impl().layers)
        if (layer->getNumber() == number && layer->getType() == oacPhysicalLayerType)
            return static_cast<oaPhysicalLayer*>(layer.get());
    return nullptr;
}

oaPhysicalLayer* oaPhysicalLayer::create(oaTech* tech, const oaString& name, unsigned number, oaMaterial material,
                                         unsigned maskNumber)
{
    Kit::instance().enter("oaPhysicalLayer::create", {oakit::text(name), std::to_string(number)});
    if (!tech)
        oakit::fail("oaPhysicalLayer::create: no technology");
    auto& layers = tech->impl().layers;
    // The number must be unused among all layers, derived ones included: after addDerivedLayer
    // with number 80, creating physical layer 80 fails. Names are not compared.
    if (std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l->getNumber() == number; }))
        oakit::fail("layer " + std::to_string(number) + " exists");
    layers.push_back(std::make_unique<oaPhysicalLayer>(tech, name, number, material, maskNumber));
    return static_cast<oaPhysicalLayer*>(layers.back().get());
}

oaString oaMaterial::getName() const
{
    // Indexed by the material's value, so the order must follow the enumeration. Through the
    // unsigned cast a negative value becomes huge and, like any value from 13 up, yields "other";
    // value 9 gives "metal".
    static const char* const names[] = {"other",    "nWell", "pWell", "nDiff", "pDiff",            "nImplant",  "pImplant",
                                        "poly",     "cut",   "metal", "contactlessMetal", "diffusion", "recognition"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : names[0];
}

oaString oaPrefRoutingDir::getName() const
{
    // Same scheme as oaMaterial::getName: value 3 gives "vertical", while -1 or 6 falls outside
    // the six entries and gives "notApplicable".
    static const char* const names[] = {"notApplicable", "none", "horizontal", "vertical", "leftDiag", "rightDiag"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : names[0];
}

// ---------------------------------------------------------------------------
// Via definitions

oaViaDef::oaViaDef(oaTypeEnum type, oaTech* tech, const oaString& name, unsigned layer1, unsigned layer2)
    : oaObject(type)
    , m_tech(tech)
    , m_name(name)
    , m_layer1(layer1)
    , m_layer2(layer2)
{
}

// Searches standard and custom definitions alike, so one name cannot serve both kinds;
// checkNewViaDef builds on that.
oaViaDef* oaViaDef::find(const oaTech* tech, const oaString& name)
{
    Kit::instance().enter("oaViaDef::find", {oakit::text(name)});
    if (!tech)
        oakit::fail("oaViaDef::find: no technology");
    for (const auto& def : tech->impl().viaDefs) {
        oaString n;
        def->getName(n);
        if (n == name)
            return def.get();
    }
    return nullptr;
}

namespace {

// The checks shared by both create functions. It also calls Kit::enter in their name, so they must
// not do so themselves. The null check has to come before getMode, which dereferences the
// technology.
void checkNewViaDef(const char* call, oaTech* tech, const oaString& name)
{
    Kit::instance().enter(call, {oakit::text(name)});
    if (!tech)
        oakit::fail(std::string(call) + ": no technology");
    if (tech->getMode() == 'r')
        oakit::fail(std::string(call) + ": the technology is open for reading");
    if (name.isEmpty())
        oakit::fail(std::string(call) + ": no name");
    // oaViaDef::find goes through Kit::enter itself; the guard is held while this internal lookup
    // runs and ends with the function.
    const Kit::Quiet quiet;
    if (oaViaDef::find(tech, name))
        oakit::fail(std::string(call) + ": the technology has a via definition " + oakit::text(name));
}

// Turns an absent layer into number 0, which drawStdVia reads as no implant. An implant that
// really sits on layer 0 would therefore not be drawn.
unsigned layerNumber(const oaPhysicalLayer* layer)
{
    return layer ? layer->getNumber() : 0;
}

} // namespace

oaStdViaDef::oaStdViaDef(oaTech* tech, const oaString& name, unsigned layer1, unsigned layer2, const oaViaParam& params,
                         unsigned implant1, unsigned implant2)
    : oaViaDef(oacStdViaDefType, tech, name, layer1, layer2)
    , m_params(params)
    , m_implant1(implant1)
    , m_implant2(implant2)
{
}

// The two layers are required, the implants may be null and are then stored as 0. Layers are kept
// by number, not by pointer.
oaStdViaDef* oaStdViaDef::create(oaTech* tech, const oaString& name, const oaPhysicalLayer* layer1,
                                 const oaPhysicalLayer* layer2, const oaViaParam& params,
                                 const oaPhysicalLayer* implant1, const oaPhysicalLayer* implant2)
{
    checkNewViaDef("oaStdViaDef::create", tech, name);
    if (!layer1 || !layer2)
        oakit::fail("oaStdViaDef::create: a standard via needs two layers");
    tech->impl().viaDefs.push_back(std::make_unique<oaStdViaDef>(tech, name, layer1->getNumber(), layer2->getNumber(),
                                                                 params, layerNumber(implant1), layerNumber(implant2)));
    return static_cast<oaStdViaDef*>(tech->impl().viaDefs.back().get());
}

oaCustomViaDef::oaCustomViaDef(oaTech* tech, const oaString& name, const oaScalarName& lib, const oaScalarName& cell,
                               const oaScalarName& view, unsigned layer1, unsigned layer2)
    : oaViaDef(oacCustomViaDefType, tech, name, layer1, layer2)
    , m_lib(lib)
    , m_cell(cell)
    , m_view(view)
{
}

// Unlike a standard via, either layer may be null and is stored as 0. The library, cell and view
// are kept as names, without checking that such a view exists.
oaCustomViaDef* oaCustomViaDef::create(oaTech* tech, const oaString& name, const oaScalarName& lib,
                                       const oaScalarName& cell, const oaScalarName& view,
                                       const oaPhysicalLayer* layer1, const oaPhysicalLayer* layer2)
{
    checkNewViaDef("oaCustomViaDef::create", tech, name);
    tech->impl().viaDefs.push_back(
        std::make_unique<oaCustomViaDef>(tech, name, lib, cell, view, layerNumber(layer1), layerNumber(layer2)));
    return static_cast<oaCustomViaDef*>(tech->impl().viaDefs.back().get());
}

namespace oakit {

// Writes all 13 parameters in a fixed order, so two sets give the same key exactly when their
// values agree. The separators keep neighbours apart: (1,23) becomes "1/23;" and (12,3) becomes
// "12/3;". The casts give the mixed number types one common type for the loop.
std::string viaParamKey(const oaViaParam& p)
{
    std::string key;
    for (const oaVector& v : {p.getLayer1Enc(), p.getLayer2Enc(), p.getImplant1Enc(), p.getImplant2Enc(),
                              p.getLayer1Offset(), p.getLayer2Offset(), p.getCutSpacing(), p.getOriginOffset()})
        key += std::to_string(v.x()) + '/' + std::to_string(v.y()) + ';';
    for (long long n : {(long long)p.getCutWidth(), (long long)p.getCutHeight(), (long long)p.getCutLayer(),
                        (long long)p.getCutColumns(), (long long)p.getCutRows()})
        key += std::to_string(n) + ';';
    return key;
}

// The cut array centred on the origin offset, the two layers around it with
// their enclosures and offsets, the implants around those, on purpose 0: the
// boxes an enclosure makes empty are left out, the cuts never.
void drawStdVia(oaBlock& block, const oaStdViaDef& def, const oaViaParam& params)
{
    const oa::ViaParamRecord p = toViaParamRecord(params);
    const auto draw = [&](unsigned layer, const oa::StdViaBox& b) {
        // Both extents must be positive, so a box of zero width or one turned inside out by
        // negative enclosures creates no rectangle.
        if (b.x2 > b.x1 && b.y2 > b.y1)
            oaRect::create(&block, layer, 0, oaBox(b.x1, b.y1, b.x2, b.y2));
    };
    const oa::StdViaBox cuts = oa::computeStdViaCutBBox(p);
    const oa::StdViaBox layer1 = oa::expandStdViaLayerBox(cuts, p.layer1Enc, p.layer1Offset);
    const oa::StdViaBox layer2 = oa::expandStdViaLayerBox(cuts, p.layer2Enc, p.layer2Offset);
    draw(def.getLayer1Num(), layer1);
    draw(def.getLayer2Num(), layer2);
    // A count of zero is drawn as one, so a via has at least one cut.
    const quint32 columns = std::max(1u, p.cutColumns), rows = std::max(1u, p.cutRows);
    // Distance from one cut's left edge to the next. With width 100 and spacing 50 the cuts start
    // at 0, 150 and 300 from the array's left edge; a negative spacing counts as 0, so cuts touch
    // but do not overlap. The arithmetic is 64-bit, as the product of index and step could exceed
    // an int.
    const qint64 stepX = qint64(p.cutWidth) + std::max(0, p.cutSpacing.x);
    const qint64 stepY = qint64(p.cutHeight) + std::max(0, p.cutSpacing.y);
    for (quint32 r = 0; r < rows; ++r)
        for (quint32 c = 0; c < columns; ++c) {
            const qint64 x = cuts.x1 + c * stepX, y = cuts.y1 + r * stepY;
            oaRect::create(&block, p.cutLayer, 0, oaBox(int(x), int(y), int(x + p.cutWidth), int(y + p.cutHeight)));
        }
    // Each implant grows from its own layer's box, which already contains that layer's offset, so
    // no further offset is passed. The box is used even when it was empty and not drawn itself.
    if (def.getImplant1Num() != 0)
        draw(def.getImplant1Num(), oa::expandStdViaLayerBox(layer1, p.implant1Enc, {}));
    if (def.getImplant2Num() != 0)
        draw(def.getImplant2Num(), oa::expandStdViaLayerBox(layer2, p.implant2Enc, {}));
}

} // namespace oakit

// ---------------------------------------------------------------------------
// Constraints

const oaConstraintGroupDef* oaConstraintGroupDef::get(oaConstraintGroupTypeEnum type)
{
    // One shared object for the whole program: oaConstraintGroup::find compares definitions by
    // address, so every caller must receive this same one.
    static const oaConstraintGroupDef foundry(oacFoundryConstraintGroupType);
    if (type != oacFoundryConstraintGroupType)
        oakit::fail("unknown constraint group type " + std::to_string(int(type)));
    return &foundry;
}

const oaLayerConstraintDef* oaLayerConstraintDef::get(oaLayerConstraintTypeEnum type)
{
    // Static for the same reason as the group definition: oaLayerConstraint::find and
    // setLayerConstraint compare these addresses.
    static const oaLayerConstraintDef minWidth(oacMinWidth), minSpacing(oacMinSpacing);
    switch (type) {
    case oacMinWidth: return &minWidth;
    case oacMinSpacing: return &minSpacing;
    }
    oakit::fail("unknown layer constraint type " + std::to_string(int(type)));
}

oaConstraintGroup::oaConstraintGroup(const oaConstraintGroupDef* def)
    : m_def(def)
    , m_impl(std::make_unique<Impl>())
{
}

oaConstraintGroup::~oaConstraintGroup() = default;

// A technology has a single group, the foundry one. Null means that no constraint was ever set or
// that the group has another definition; a missing technology or definition is an error instead.
oaConstraintGroup* oaConstraintGroup::find(const oaConstraintGroupDef* def, const oaTech* tech)
{
    Kit::instance().enter("oaConstraintGroup::find");
    if (!tech || !def)
        oakit::fail("oaConstraintGroup::find: no technology or definition");
    oaConstraintGroup* group = tech->impl().foundry.get();
    return group && group->getDef() == def ? group : nullptr;
}

oaLayerConstraint::oaLayerConstraint(unsigned layerNumber, const oaLayerConstraintDef* def, std::unique_ptr<oaValue> value)
    : oaConstraint(std::move(value))
    , m_layer(layerNumber)
    , m_def(def)
{
}

// Returns the constraint for this layer and definition, or null if the layer has none. The pointer
// stays the group's, and is valid until setLayerConstraint replaces that constraint.
oaLayerConstraint* oaLayerConstraint::find(const oaConstraintGroup* group, unsigned layerNumber,
                                           const oaLayerConstraintDef* def, int)
{
    Kit::instance().enter("oaLayerConstraint::find", {std::to_string(layerNumber)});
    if (!group)
        oakit::fail("oaLayerConstraint::find: no constraint group");
    for (const auto& c : group->impl().constraints)
        if (c->getLayerNumber() == layerNumber && c->getDef() == def)
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Test control

namespace oakit {

// Appends without checking the number, so it can repeat an existing one. The layer has the plain
// layer type, which keeps oaPhysicalLayer::find from returning it.
oaLayer* addDerivedLayer(oaTech* tech, const std::string& name, unsigned number)
{
    tech->impl().layers.push_back(std::make_unique<oaLayer>(tech, name.c_str(), number));
    return tech->impl().layers.back().get();
}

// Sets or replaces a rule, creating the foundry group at the first use. Setting the minimum width
// of layer 10 to 100 and then to 120 leaves one constraint, of value 120.
void setLayerConstraint(oaTech* tech, unsigned layerNumber, oaLayerConstraintTypeEnum type, int value)
{
    std::unique_ptr<oaConstraintGroup>& group = tech->impl().foundry;
    if (!group)
        group = std::make_unique<oaConstraintGroup>(oaConstraintGroupDef::get(oacFoundryConstraintGroupType));
    const oaLayerConstraintDef* def = oaLayerConstraintDef::get(type);
    auto& constraints = group->impl().constraints;
    // The old constraint is removed first, as find returns the first match and would otherwise
    // keep giving the old value. The replacement goes to the end, and pointers to the removed
    // constraint are dangling from here on.
    constraints.erase(std::remove_if(constraints.begin(), constraints.end(),
                                     [&](const auto& c) { return c->getLayerNumber() == layerNumber && c->getDef() == def; }),
                      constraints.end());
    constraints.push_back(std::make_unique<oaLayerConstraint>(layerNumber, def, std::make_unique<oaIntValue>(value)));
}

// The key has to be the name that the view type's getName gives, or getDBUPerUU and getUserUnits
// will not find the entry. A second call for the same name overwrites the first.
void setViewUnits(oaTech* tech, const std::string& viewType, unsigned dbuPerUU, oaUserUnitsTypeEnum userUnits)
{
    tech->impl().units[viewType] = {dbuPerUU, userUnits};
}

} // namespace oakit

} // namespace oa
