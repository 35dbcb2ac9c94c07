// Texts, names, geometry, parameters, objects and properties.
#include "kitinternal.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace oa {

// A null pointer becomes an empty text, because building a std::string from null is undefined.
oaString::oaString(const char* text)
    : m_text(text ? text : "")
{
}

// The length decides how much is taken, so zero bytes inside the data are kept. Null data gives an
// empty text whatever length is passed.
oaString::oaString(const char* data, unsigned length)
    : m_text(data ? std::string(data, length) : std::string())
{
}

oaUInt4 oaString::index(char c) const
{
    // find() gives npos for an absent character, and the minimum turns that into the text's
    // length. In "abc", 'b' gives 1 and 'x' gives 3, so callers test for a miss by comparing with
    // the length.
    return unsigned(std::min(m_text.find(c), m_text.size()));
}

// The count is added only to a non-null pointer, so null data makes the empty range from null to
// null even when count is not zero.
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

// The name space is ignored: a scalar name has no brackets to translate, so its text comes out as
// it was stored.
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

namespace {

// Builds the record shared by scalars, bits and vectors. The repeat count keeps its default here;
// the append() functions of oaBundleName set it afterwards on their own copy.
oakit::NameMember member(oakit::NameMember::Kind kind, const char* base, unsigned start = 0, unsigned stop = 0,
                         unsigned step = 1)
{
    oakit::NameMember m;
    m.kind = kind;
    m.base = base ? base : "";
    m.start = start;
    m.stop = stop;
    m.step = step;
    return m;
}

// The brackets of bits and vectors: square in the native name space, angle
// in the CDBA one.
struct Brackets {
    char open = '[', close = ']';
};

// Tells the name space by its dynamic type. Anything but oaCdbaNS gets the square default, so bit
// 3 of d reads d<3> in CDBA and d[3] elsewhere.
Brackets bracketsOf(const oaNameSpace& ns)
{
    return dynamic_cast<const oaCdbaNS*>(&ns) ? Brackets{'<', '>'} : Brackets{};
}

// Writes one member as text. A vector d from 0 to 7 gives d[0:7] with step 1 and d[0:7:2] with
// step 2; a repeat of 3 puts 3* in front, giving 3*d[0:7].
std::string memberText(const oakit::NameMember& m, Brackets b = {})
{
    std::string s = m.base;
    if (m.kind == oakit::NameMember::Bit)
        s += b.open + std::to_string(m.start) + b.close;
    else if (m.kind == oakit::NameMember::Vector)
        s += b.open + std::to_string(m.start) + ':' + std::to_string(m.stop)
             + (m.step != 1 ? ':' + std::to_string(m.step) : std::string()) + b.close;
    // The repeat prefix goes before the whole member and appears only above 1, so an unrepeated
    // member reads as its plain name.
    return m.repeat > 1 ? std::to_string(m.repeat) + '*' + s : s;
}

// Joins the members with commas in their stored order, for example a,2*b[0:3]. Without a bracket
// argument the text is in native form, which the comparison of names relies on.
std::string membersText(const std::vector<oakit::NameMember>& members, Brackets b = {})
{
    std::string s;
    for (const oakit::NameMember& m : members)
        s += (s.empty() ? "" : ",") + memberText(m, b);
    return s;
}

// Passes the length along, as the constructor taking only a pointer would stop at the first zero
// byte.
void setText(oaString& out, const std::string& text)
{
    out = oaString(text.data(), unsigned(text.size()));
}

} // namespace

// Start and stop are kept in the order given, so a descending range such as 7 to 0 is written
// [7:0] and not sorted.
oaVectorName::oaVectorName(const oaNameSpace&, const char* base, unsigned start, unsigned stop, unsigned step)
    : m_member(member(oakit::NameMember::Vector, base, start, stop, step))
{
}

void oaVectorName::get(const oaNameSpace& ns, oaString& out) const
{
    setText(out, memberText(m_member, bracketsOf(ns)));
}

// The index is stored as both start and stop, though the text of a bit uses only start.
oaVectorBitName::oaVectorBitName(const oaNameSpace&, const char* base, unsigned index)
    : m_member(member(oakit::NameMember::Bit, base, index, index))
{
}

void oaVectorBitName::get(const oaNameSpace& ns, oaString& out) const
{
    setText(out, memberText(m_member, bracketsOf(ns)));
}

// A scalar name holds plain text and no member record, so one is made from its native text. The
// other two overloads copy the record the name already has.
void oaBundleName::append(const oaScalarName& name, unsigned repeat)
{
    oaString s;
    name.get(s);
    m_members.push_back(member(oakit::NameMember::Scalar, s));
    // The repeat belongs to the entry just added to the bundle, so the same name can be appended
    // again with another count.
    m_members.back().repeat = repeat;
}

void oaBundleName::append(const oaVectorName& name, unsigned repeat)
{
    m_members.push_back(name.m_member);
    m_members.back().repeat = repeat;
}

void oaBundleName::append(const oaVectorBitName& name, unsigned repeat)
{
    m_members.push_back(name.m_member);
    m_members.back().repeat = repeat;
}

void oaBundleName::get(const oaNameSpace& ns, oaString& out) const
{
    setText(out, membersText(m_members, bracketsOf(ns)));
}

// Every kind of name ends up as a list of members; a scalar, bit or vector becomes a list of one,
// and a bundle brings its whole list.
oaName::oaName(const oaScalarName& name)
{
    oaString s;
    name.get(s);
    m_members.push_back(member(oakit::NameMember::Scalar, s));
}

oaName::oaName(const oaVectorBitName& name)
    : m_members{name.m_member}
{
}

oaName::oaName(const oaVectorName& name)
    : m_members{name.m_member}
{
}

oaName::oaName(const oaBundleName& name)
    : m_members(name.m_members)
{
}

void oaName::get(oaString& out) const
{
    setText(out, membersText(m_members));
}

void oaName::get(const oaNameSpace& ns, oaString& out) const
{
    setText(out, membersText(m_members, bracketsOf(ns)));
}

// Adds up the bits of all members, each multiplied by its repeat. Scalars and single bits span
// one.
unsigned oaName::getNumBits() const
{
    unsigned bits = 0;
    for (const oakit::NameMember& m : m_members) {
        // The smaller end is subtracted from the larger because the values are unsigned and a
        // range may descend. Then d[0:7:2] gives 7 / 2 + 1 = 4 bits (0, 2, 4, 6), and 2*d[7:0]
        // gives 8 * 2 = 16. A step of zero counts as 1 to avoid a division by zero.
        const unsigned span = m.kind == oakit::NameMember::Vector
                                  ? (m.start <= m.stop ? m.stop - m.start : m.start - m.stop) / (m.step ? m.step : 1) + 1
                                  : 1;
        bits += span * m.repeat;
    }
    return bits;
}

bool oaName::operator==(const oaName& other) const
{
    // Names are equal when their native texts are, whatever the kind of their members: a scalar
    // spelled d[3] equals bit 3 of d. The order of members counts, so a,b differs from b,a.
    return membersText(m_members) == membersText(other.m_members);
}

namespace oakit {

// Gives the rest of the kit the private member list. The reference is into the name itself, so it
// must not outlive it.
const std::vector<NameMember>& nameMembers(const oaName& name)
{
    return name.m_members;
}

oaName makeName(std::vector<NameMember> members)
{
    oaName name;
    name.m_members = std::move(members);
    return name;
}

} // namespace oakit

// ---------------------------------------------------------------------------
// Geometry

const oaString& oaOrient::getName() const
{
    // The table is indexed by the enum value, so its order must follow the enum's. The mask keeps
    // the index within the eight entries, and being static, the names stay valid for the returned
    // reference.
    static const oaString names[] = {"R0", "R90", "R180", "R270", "MY", "MYR90", "MX", "MXR90"};
    return names[unsigned(m_value) & 7];
}

namespace {

// A point placed by a transform: rotated or mirrored about the origin, then
// moved. Sums are taken in 64 bits and clamped, as a placed box of a huge
// master must not wrap around.
oaPoint placed(const oaPoint& p, const oaTransform& xform)
{
    // Widening comes before the negations below, since negating INT_MIN would overflow an int.
    const qint64 x = p.x(), y = p.y();
    qint64 px = x, py = y;
    // The combined cases mirror first and rotate by 90 degrees after. The point (3, 1) goes to
    // (-1, 3) under R90, to (-1, -3) under MYR90 and to (1, 3) under MXR90.
    switch (oaOrientEnum(xform.orient())) {
    case oacR0: break;
    case oacR90: px = -y; py = x; break;
    case oacR180: px = -x; py = -y; break;
    case oacR270: px = y; py = -x; break;
    case oacMY: px = -x; break;
    case oacMYR90: px = -y; py = -x; break;
    case oacMX: py = -y; break;
    case oacMXR90: px = y; py = x; break;
    }
    const auto clamp = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN, INT_MAX)); };
    return oaPoint(clamp(px + xform.xOffset()), clamp(py + xform.yOffset()));
}

} // namespace

void oaBox::transform(const oaTransform& xform)
{
    // Two opposite corners are enough because every orientation keeps the sides parallel to the
    // axes. They may swap roles, so the minimum and maximum sort them again: the box (0, 0) to (2,
    // 1) under R90 gives corners (0, 0) and (-1, 2), hence the box (-1, 0) to (0, 2).
    const oaPoint a = placed(m_ll, xform);
    const oaPoint b = placed(m_ur, xform);
    *this = oaBox(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

void oaPointArray::setNumElements(unsigned count)
{
    // Storage only grows. A smaller count hides the points beyond it without erasing them, and
    // raising the count again brings them back, so m_count and not the vector's size says how many
    // points there are.
    if (count > m_points.size())
        m_points.resize(count);
    m_count = count;
}

void oaPointArray::append(const oaPoint& point)
{
    // Slots left over from a lowered count are overwritten before the vector grows. With five
    // points stored and the count set to 2, the new point goes to index 2 and the count becomes 3.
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
    // The constructors go through the setters, so the type tag and the field holding the value are
    // always set together.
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

// Each setter changes the type tag and its own field only. A value set earlier under another type
// stays in its field, so the tag must be consulted before reading one.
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

oaString oaParamType::getName() const
{
    // Indexed by the enum value, so the order must match the parameter type enum. The unsigned
    // comparison also catches negative values, and anything out of range gives an empty name.
    static const char* const names[] = {"intParam", "floatParam", "stringParam", "appParam", "doubleParam", "booleanParam", "timeParam"};
    return unsigned(m_value) < std::size(names) ? names[m_value] : "";
}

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
    case oacDoublePropType: return "DoubleProp";
    case oacBooleanPropType: return "BooleanProp";
    case oacArcType: return "Arc";
    case oacDonutType: return "Donut";
    case oacDotType: return "Dot";
    case oacEllipseType: return "Ellipse";
    case oacLineType: return "Line";
    case oacPathType: return "Path";
    case oacPathSegType: return "PathSeg";
    case oacPolygonType: return "Polygon";
    case oacRectType: return "Rect";
    case oacTextType: return "Text";
    case oacEvalTextType: return "EvalText";
    case oacPropDisplayType: return "PropDisplay";
    case oacAttrDisplayType: return "AttrDisplay";
    case oacTextOverrideType: return "TextOverride";
    case oacInstPropDisplayType: return "InstPropDisplay";
    case oacInstAttrDisplayType: return "InstAttrDisplay";
    case oacScalarNetType: return "ScalarNet";
    case oacBusNetBitType: return "BusNetBit";
    case oacBusNetType: return "BusNet";
    case oacBundleNetType: return "BundleNet";
    case oacScalarTermType: return "ScalarTerm";
    case oacBusTermBitType: return "BusTermBit";
    case oacBusTermType: return "BusTerm";
    case oacBundleTermType: return "BundleTerm";
    case oacBusNetDefType: return "BusNetDef";
    case oacBusTermDefType: return "BusTermDef";
    case oacPinType: return "Pin";
    case oacInstTermType: return "InstTerm";
    case oacVectorInstType: return "VectorInst";
    case oacVectorInstDefType: return "VectorInstDef";
    case oacLibDMDataType: return "LibDMData";
    case oacDMFileType: return "DMFile";
    case oacFloatPropType: return "FloatProp";
    case oacTimePropType: return "TimeProp";
    case oacEnumPropType: return "EnumProp";
    case oacHierPropType: return "HierProp";
    case oacCellViewDMDataType: return "CellViewDMData";
    case oacVectorInstBitType: return "VectorInstBit";
    case oacPRBoundaryType: return "PRBoundary";
    case oacAreaBoundaryType: return "AreaBoundary";
    case oacSnapBoundaryType: return "SnapBoundary";
    case oacClusterBoundaryType: return "ClusterBoundary";
    case oacGroupType: return "Group";
    case oacStdViaDefType: return "StdViaDef";
    case oacCustomViaDefType: return "CustomViaDef";
    case oacStdViaType: return "StdVia";
    case oacCustomViaType: return "CustomVia";
    case oacArrayInstType: return "ArrayInst";
    }
    // Reached by a value that has no case above; a new object type has an empty name until it gets
    // one.
    return "";
}

// The object is registered while its base part is being built, so the kit gets a pointer whose
// derived members do not exist yet and can only store it at this point.
oaObject::oaObject(oaTypeEnum type)
    : m_type(type)
    , m_id(oakit::Kit::instance().registerObject(this))
{
}

oaObject::~oaObject()
{
    // Properties are objects with ids of their own. Clearing them here makes them unregister
    // before their owner; left to the member's own destruction, they would go after it. Nested
    // properties go the same way, through the destructor of the property holding them.
    m_props.clear();
    oakit::Kit::instance().unregisterObject(m_id);
}

// Collects the pointers present at the time of the call. The properties still belong to this
// object, so a pointer in the collection dangles once its property is destroyed.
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

// Hands the new property to its owner's list and returns a borrowed pointer of the exact type,
// valid until destroy() or the owner's end. Names are not compared, so a second property of the
// same name is added after the first.
template <class P>
P* oaProp::attach(std::unique_ptr<P> prop)
{
    // Taken before the move, which leaves the unique pointer null.
    P* raw = prop.get();
    raw->m_owner->m_props.push_back(std::move(prop));
    return raw;
}

void oaProp::destroy()
{
    // The name is read here, while the property still exists.
    oakit::Kit::instance().enter("oaProp::destroy", {oakit::text(m_name)});
    auto& props = m_owner->m_props;
    for (auto it = props.begin(); it != props.end(); ++it)
        if (it->get() == this) {
            // Nothing may touch a member or the iterator after this, so the function returns at
            // once.
            props.erase(it); // deletes this
            return;
        }
}

namespace {

// Runs first in every create function, before the property is built, so that a null owner leaves
// no object registered. attach() follows the owner pointer without a check of its own and depends
// on this one.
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
    // The byte count is passed on, so zero bytes in the value do not cut the text short.
    out = oaString(reinterpret_cast<const char*>(m_value.getElements()), m_value.getNumElements());
}

oaDoubleProp::oaDoubleProp(oaObject* owner, const oaString& name, double value)
    : oaProp(oacDoublePropType, owner, name)
    , m_value(value)
{
}

oaDoubleProp* oaDoubleProp::create(oaObject* owner, const oaString& name, double value)
{
    checkOwner("oaDoubleProp::create", owner, name);
    return attach(std::unique_ptr<oaDoubleProp>(new oaDoubleProp(owner, name, value)));
}

void oaDoubleProp::getValue(oaString& out) const
{
    char text[32];
    // Fifteen digits hide the rounding noise of a double: 0.1 prints as 0.1, where seventeen would
    // give 0.10000000000000001. The longest finite result, such as -1.23456789012345e-308, takes
    // 22 characters, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%.15g", m_value);
    out = text;
}

oaBooleanProp::oaBooleanProp(oaObject* owner, const oaString& name, bool value)
    : oaProp(oacBooleanPropType, owner, name)
    , m_value(value)
{
}

oaBooleanProp* oaBooleanProp::create(oaObject* owner, const oaString& name, bool value)
{
    checkOwner("oaBooleanProp::create", owner, name);
    return attach(std::unique_ptr<oaBooleanProp>(new oaBooleanProp(owner, name, value)));
}

void oaBooleanProp::getValue(oaString& out) const
{
    out = m_value ? "true" : "false";
}

oaFloatProp::oaFloatProp(oaObject* owner, const oaString& name, float value)
    : oaProp(oacFloatPropType, owner, name)
    , m_value(value)
{
}

oaFloatProp* oaFloatProp::create(oaObject* owner, const oaString& name, float value)
{
    checkOwner("oaFloatProp::create", owner, name);
    return attach(std::unique_ptr<oaFloatProp>(new oaFloatProp(owner, name, value)));
}

// Eight significant digits, as the native reader writes floats.
void oaFloatProp::getValue(oaString& out) const
{
    // Widening a float exposes its rounding error: 0.1f becomes about 0.10000000149, which eight
    // digits bring back to 0.1. The temporary byte array lives until the end of the statement,
    // long enough for the text to be copied.
    out = QString::number(double(m_value), 'g', 8).toLatin1().constData();
}

oaTimeProp::oaTimeProp(oaObject* owner, const oaString& name, unsigned value)
    : oaProp(oacTimePropType, owner, name)
    , m_value(value)
{
}

oaTimeProp* oaTimeProp::create(oaObject* owner, const oaString& name, unsigned value)
{
    checkOwner("oaTimeProp::create", owner, name);
    return attach(std::unique_ptr<oaTimeProp>(new oaTimeProp(owner, name, value)));
}

void oaTimeProp::getValue(oaString& out) const
{
    out = oakit::timeText(m_value).c_str();
}

// The value is held as plain text and is not checked against a set of permitted names.
oaEnumProp::oaEnumProp(oaObject* owner, const oaString& name, const oaString& value)
    : oaProp(oacEnumPropType, owner, name)
    , m_value(value)
{
}

oaEnumProp* oaEnumProp::create(oaObject* owner, const oaString& name, const oaString& value)
{
    checkOwner("oaEnumProp::create", owner, name);
    return attach(std::unique_ptr<oaEnumProp>(new oaEnumProp(owner, name, value)));
}

// Carries no value of its own. Being an object, it can be passed as the owner to the create
// functions, which is how properties are nested under it.
oaHierProp::oaHierProp(oaObject* owner, const oaString& name)
    : oaProp(oacHierPropType, owner, name)
{
}

oaHierProp* oaHierProp::create(oaObject* owner, const oaString& name)
{
    checkOwner("oaHierProp::create", owner, name);
    return attach(std::unique_ptr<oaHierProp>(new oaHierProp(owner, name)));
}

} // namespace oa
