// Texts, names, geometry, parameters, objects and properties.
#include "kitinternal.h"

#include <cstring>

oaString::oaString(const char* text)
    : m_text(text ? text : "")
{
}

oaString::oaString(const char* data, unsigned length)
    : m_text(data ? std::string(data, length) : std::string())
{
}

oaByteArray::oaByteArray(const unsigned char* data, unsigned count)
    : m_bytes(data, data + (data ? count : 0))
{
}

// ---------------------------------------------------------------------------
// Names

oaScalarName::oaScalarName(const oaNameSpace&, const char* text)
    : m_text(text ? text : "")
{
}

void oaScalarName::get(const oaNameSpace&, oaString& out) const
{
    out = oaString(m_text.data(), unsigned(m_text.size()));
}

void oaScalarName::get(oaString& out) const
{
    get(oaNativeNS(), out);
}

oaSimpleName::oaSimpleName(const oaNameSpace&, const char* text)
    : m_text(text ? text : "")
{
}

void oaSimpleName::get(const oaNameSpace&, oaString& out) const
{
    out = oaString(m_text.data(), unsigned(m_text.size()));
}

oaVectorName::oaVectorName(const oaNameSpace&, const char* base, unsigned start, unsigned stop, unsigned step)
    : m_base(base ? base : "")
    , m_start(start)
    , m_stop(stop)
    , m_step(step)
{
}

void oaVectorName::get(const oaNameSpace&, oaString& out) const
{
    std::string s = m_base + '<' + std::to_string(m_start) + ':' + std::to_string(m_stop);
    if (m_step != 1)
        s += ':' + std::to_string(m_step);
    out = (s + '>').c_str();
}

oaVectorBitName::oaVectorBitName(const oaNameSpace&, const char* base, unsigned index)
    : m_base(base ? base : "")
    , m_index(index)
{
}

void oaVectorBitName::get(const oaNameSpace&, oaString& out) const
{
    out = (m_base + '<' + std::to_string(m_index) + '>').c_str();
}

void oaBundleName::appendText(const oaString& member, unsigned repeat)
{
    const std::string s = oakit::text(member);
    m_members.push_back(repeat > 1 ? std::to_string(repeat) + '*' + s : s);
}

void oaBundleName::append(const oaScalarName& name, unsigned repeat)
{
    oaString s;
    name.get(s);
    appendText(s, repeat);
}

void oaBundleName::append(const oaVectorName& name, unsigned repeat)
{
    oaString s;
    name.get(oaNativeNS(), s);
    appendText(s, repeat);
}

void oaBundleName::append(const oaVectorBitName& name, unsigned repeat)
{
    oaString s;
    name.get(oaNativeNS(), s);
    appendText(s, repeat);
}

void oaBundleName::get(const oaNameSpace&, oaString& out) const
{
    std::string s;
    for (const std::string& member : m_members)
        s += (s.empty() ? "" : ",") + member;
    out = s.c_str();
}

namespace {

template <class Name>
std::string nameText(const Name& name)
{
    oaString s;
    name.get(oaNativeNS(), s);
    return oakit::text(s);
}

} // namespace

oaName::oaName(const oaScalarName& name)
    : m_text(nameText(name))
{
}

oaName::oaName(const oaVectorBitName& name)
    : m_text(nameText(name))
{
}

oaName::oaName(const oaVectorName& name)
    : m_text(nameText(name))
{
}

oaName::oaName(const oaBundleName& name)
    : m_text(nameText(name))
{
}

void oaName::get(oaString& out) const
{
    out = oaString(m_text.data(), unsigned(m_text.size()));
}

void oaName::get(const oaNameSpace&, oaString& out) const
{
    get(out);
}

// ---------------------------------------------------------------------------
// Geometry

void oaPointArray::setNumElements(unsigned count)
{
    if (count > m_points.size())
        m_points.resize(count);
    m_count = count;
}

void oaPointArray::append(const oaPoint& point)
{
    if (m_count == m_points.size())
        m_points.push_back(point);
    else
        m_points[m_count] = point;
    ++m_count;
}

// ---------------------------------------------------------------------------
// Parameters

oaParam::oaParam(const oaString& name, int value)
    : m_name(name)
{
    setIntVal(value);
}

oaParam::oaParam(const oaString& name, float value)
    : m_name(name)
{
    setFloatVal(value);
}

oaParam::oaParam(const oaString& name, double value)
    : m_name(name)
{
    setDoubleVal(value);
}

oaParam::oaParam(const oaString& name, const oaString& value)
    : m_name(name)
{
    setStringVal(value);
}

oaParam::oaParam(const oaString& name, const oaString& appType, const oaByteArray& value)
    : m_name(name)
{
    setAppVal(appType, value);
}

void oaParam::setIntVal(int value)
{
    m_type = oacIntParamType;
    m_int = value;
}

void oaParam::setFloatVal(float value)
{
    m_type = oacFloatParamType;
    m_float = value;
}

void oaParam::setDoubleVal(double value)
{
    m_type = oacDoubleParamType;
    m_double = value;
}

void oaParam::setStringVal(const oaString& value)
{
    m_type = oacStringParamType;
    m_string = value;
}

void oaParam::setBooleanVal(bool value)
{
    m_type = oacBooleanParamType;
    m_bool = value;
}

void oaParam::setAppVal(const oaString& appType, const oaByteArray& value)
{
    m_type = oacAppParamType;
    m_appType = appType;
    m_app = value;
}

void oaParam::setTimeVal(unsigned value)
{
    m_type = oacTimeParamType;
    m_time = value;
}

// ---------------------------------------------------------------------------
// Objects

oaString oaType::getName() const
{
    switch (m_value) {
    case oacLibDefType: return "LibDef";
    case oacLibDefListRefType: return "LibDefListRef";
    case oacLibDefListType: return "LibDefList";
    case oacLibType: return "Lib";
    case oacCellType: return "Cell";
    case oacViewType: return "View";
    case oacCellViewType: return "CellView";
    case oacCellDMDataType: return "CellDMData";
    case oacDesignType: return "Design";
    case oacBlockType: return "Block";
    case oacScalarInstType: return "ScalarInst";
    case oacTechType: return "Tech";
    case oacLayerType: return "Layer";
    case oacPhysicalLayerType: return "PhysicalLayer";
    case oacStringPropType: return "StringProp";
    case oacIntPropType: return "IntProp";
    case oacAppPropType: return "AppProp";
    }
    return "";
}

oaObject::oaObject(oaTypeEnum type)
    : m_type(type)
    , m_id(oakit::Kit::instance().registerObject(this))
{
}

oaObject::~oaObject()
{
    m_props.clear();
    oakit::Kit::instance().unregisterObject(m_id);
}

oaCollection<oaProp> oaObject::getProps() const
{
    std::vector<oaProp*> props;
    for (const auto& prop : m_props)
        props.push_back(prop.get());
    return oaCollection<oaProp>(std::move(props));
}

// ---------------------------------------------------------------------------
// Properties

oaProp::oaProp(oaTypeEnum type, oaObject* owner, const oaString& name)
    : oaObject(type)
    , m_owner(owner)
    , m_name(name)
{
}

template <class P>
P* oaProp::attach(std::unique_ptr<P> prop)
{
    P* raw = prop.get();
    raw->m_owner->m_props.push_back(std::move(prop));
    return raw;
}

void oaProp::destroy()
{
    oakit::Kit::instance().enter("oaProp::destroy", {oakit::text(m_name)});
    auto& props = m_owner->m_props;
    for (auto it = props.begin(); it != props.end(); ++it)
        if (it->get() == this) {
            props.erase(it); // deletes this
            return;
        }
}

namespace {

void checkOwner(const char* call, oaObject* owner, const oaString& name)
{
    oakit::Kit::instance().enter(call, {oakit::text(name)});
    if (!owner)
        oakit::fail(std::string(call) + ": no owner");
}

} // namespace

oaStringProp::oaStringProp(oaObject* owner, const oaString& name, const oaString& value)
    : oaProp(oacStringPropType, owner, name)
    , m_value(value)
{
}

oaStringProp* oaStringProp::create(oaObject* owner, const oaString& name, const oaString& value)
{
    checkOwner("oaStringProp::create", owner, name);
    return attach(std::unique_ptr<oaStringProp>(new oaStringProp(owner, name, value)));
}

oaIntProp::oaIntProp(oaObject* owner, const oaString& name, int value)
    : oaProp(oacIntPropType, owner, name)
    , m_value(value)
{
}

oaIntProp* oaIntProp::create(oaObject* owner, const oaString& name, int value)
{
    checkOwner("oaIntProp::create", owner, name);
    return attach(std::unique_ptr<oaIntProp>(new oaIntProp(owner, name, value)));
}

void oaIntProp::getValue(oaString& out) const
{
    out = std::to_string(m_value).c_str();
}

oaAppProp::oaAppProp(oaObject* owner, const oaString& name, const oaString& appType, const oaByteArray& value)
    : oaProp(oacAppPropType, owner, name)
    , m_appType(appType)
    , m_value(value)
{
}

oaAppProp* oaAppProp::create(oaObject* owner, const oaString& name, const oaString& appType,
                             const oaByteArray& value)
{
    checkOwner("oaAppProp::create", owner, name);
    return attach(std::unique_ptr<oaAppProp>(new oaAppProp(owner, name, appType, value)));
}

void oaAppProp::getValue(oaString& out) const
{
    out = oaString(reinterpret_cast<const char*>(m_value.getElements()), m_value.getNumElements());
}
