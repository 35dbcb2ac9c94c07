// Technologies: layers, physical layers and the foundry rules, in memory,
// read from the library's tech.db when the library has one.
#include "kitinternal.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using oakit::Kit;

namespace {

QString techFile(const oaLib* lib)
{
    return QDir(oakit::qtPath(lib->impl().fullPath)).filePath(QStringLiteral("tech.db"));
}

void checkMode(const char* call, char mode)
{
    if (mode != 'r' && mode != 'a' && mode != 'w')
        oakit::fail(std::string(call) + ": unknown mode " + mode);
}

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

oaTech::~oaTech() = default;

bool oaTech::exists(const oaLib* lib, bool local)
{
    Kit::instance().enter("oaTech::exists", {libText(lib), local ? "1" : "0"});
    return lib->impl().tech || QFileInfo(techFile(lib)).isFile();
}

oaTech* oaTech::open(const oaLib* lib, char mode)
{
    Kit::instance().enter("oaTech::open", {libText(lib), std::string(1, mode)});
    checkMode("oaTech::open", mode);
    std::unique_ptr<oaTech>& held = lib->impl().tech;
    if (!held) {
        const QString file = techFile(lib);
        if (!QFileInfo(file).isFile())
            return nullptr;
        auto impl = std::make_unique<Impl>();
        impl->lib = const_cast<oaLib*>(lib);
        auto tech = std::make_unique<oaTech>(std::move(impl));
        oakit::loadTechFile(*tech, file);
        held = std::move(tech);
    }
    ++held->m_impl->openCount;
    held->m_impl->mode = mode;
    return held.get();
}

oaTech* oaTech::create(const oaLib* lib)
{
    Kit::instance().enter("oaTech::create", {libText(lib)});
    if (lib->impl().tech || QFileInfo(techFile(lib)).isFile())
        oakit::fail("library " + libText(lib) + " has a technology");
    auto impl = std::make_unique<Impl>();
    impl->lib = const_cast<oaLib*>(lib);
    impl->openCount = 1;
    impl->mode = 'a';
    lib->impl().tech = std::make_unique<oaTech>(std::move(impl));
    return lib->impl().tech.get();
}

void oaTech::reopen(char mode)
{
    Kit::instance().enter("oaTech::reopen", {libText(m_impl->lib), std::string(1, mode)});
    checkMode("oaTech::reopen", mode);
    if (m_impl->openCount <= 0)
        oakit::fail("oaTech::reopen: the technology is not open");
    m_impl->mode = mode;
}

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

oaCollection<oaLayer> oaTech::getLayers() const
{
    Kit::instance().enter("oaTech::getLayers", {libText(m_impl->lib)});
    std::vector<oaLayer*> layers;
    for (const auto& layer : m_impl->layers)
        layers.push_back(layer.get());
    return oaCollection<oaLayer>(std::move(layers));
}

void oaTech::save()
{
    Kit::instance().enter("oaTech::save", {libText(m_impl->lib)});
    if (m_impl->openCount <= 0 || m_impl->mode == 'r')
        oakit::fail("oaTech::save: the technology is not open for writing");
}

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
    if (std::any_of(layers.begin(), layers.end(), [&](const auto& l) { return l->getNumber() == number; }))
        oakit::fail("layer " + std::to_string(number) + " exists");
    layers.push_back(std::make_unique<oaPhysicalLayer>(tech, name, number, material, maskNumber));
    return static_cast<oaPhysicalLayer*>(layers.back().get());
}

oaString oaMaterial::getName() const
{
    static const char* const names[] = {"other",    "nWell", "pWell", "nDiff", "pDiff",            "nImplant",  "pImplant",
                                        "poly",     "cut",   "metal", "contactlessMetal", "diffusion", "recognition"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : names[0];
}

oaString oaPrefRoutingDir::getName() const
{
    static const char* const names[] = {"notApplicable", "none", "horizontal", "vertical", "leftDiag", "rightDiag"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : names[0];
}

// ---------------------------------------------------------------------------
// Constraints

const oaConstraintGroupDef* oaConstraintGroupDef::get(oaConstraintGroupTypeEnum type)
{
    static const oaConstraintGroupDef foundry(oacFoundryConstraintGroupType);
    if (type != oacFoundryConstraintGroupType)
        oakit::fail("unknown constraint group type " + std::to_string(int(type)));
    return &foundry;
}

const oaLayerConstraintDef* oaLayerConstraintDef::get(oaLayerConstraintTypeEnum type)
{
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

oaLayer* addDerivedLayer(oaTech* tech, const std::string& name, unsigned number)
{
    tech->impl().layers.push_back(std::make_unique<oaLayer>(tech, name.c_str(), number));
    return tech->impl().layers.back().get();
}

void setLayerConstraint(oaTech* tech, unsigned layerNumber, oaLayerConstraintTypeEnum type, int value)
{
    std::unique_ptr<oaConstraintGroup>& group = tech->impl().foundry;
    if (!group)
        group = std::make_unique<oaConstraintGroup>(oaConstraintGroupDef::get(oacFoundryConstraintGroupType));
    const oaLayerConstraintDef* def = oaLayerConstraintDef::get(type);
    auto& constraints = group->impl().constraints;
    constraints.erase(std::remove_if(constraints.begin(), constraints.end(),
                                     [&](const auto& c) { return c->getLayerNumber() == layerNumber && c->getDef() == def; }),
                      constraints.end());
    constraints.push_back(std::make_unique<oaLayerConstraint>(layerNumber, def, std::make_unique<oaIntValue>(value)));
}

} // namespace oakit
