#pragma once

// Stand-in for the OpenAccess kit: texts, names, geometry, parameters,
// objects, properties, collections and the kit's exception. Only what the
// linked plug-in calls is declared here, under the names it calls.
//
// Classes whose state the stand-in keeps privately expose an opaque Impl:
// code that includes only these headers cannot reach it, so a plug-in that
// builds here uses nothing the kit does not offer.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace oa {

// The kit's base types.
typedef int oaInt4;
typedef unsigned oaUInt4;
typedef bool oaBoolean;
typedef unsigned oaLayerNum;

// ---------------------------------------------------------------------------
// Texts

class oaString {
public:
    oaString() = default;
    oaString(const char* text);
    oaString(const char* data, unsigned length);

    operator const char*() const { return m_text.c_str(); }
    unsigned getLength() const { return unsigned(m_text.size()); }
    bool isEmpty() const { return m_text.empty(); }
    bool operator==(const oaString& other) const { return m_text == other.m_text; }
    bool operator!=(const oaString& other) const { return m_text != other.m_text; }
    bool operator==(const char* other) const { return m_text == (other ? other : ""); }
    bool operator!=(const char* other) const { return !(*this == other); }
    // The position of the first `c`, or the length when there is none.
    oaUInt4 index(char c) const;

private:
    std::string m_text;
};

class oaByteArray {
public:
    oaByteArray() = default;
    oaByteArray(const unsigned char* data, unsigned count);

    unsigned getNumElements() const { return unsigned(m_bytes.size()); }
    const unsigned char* getElements() const { return m_bytes.data(); }
    unsigned char operator[](unsigned i) const { return m_bytes.at(i); }

private:
    std::vector<unsigned char> m_bytes;
};

// The kit's exception: every failing kit call throws one, with a message.
class oaException {
public:
    explicit oaException(const oaString& message) : m_msg(message) {}
    virtual ~oaException() = default;
    const oaString& getMsg() const { return m_msg; }

private:
    oaString m_msg;
};

// What kit programs catch beside oaException: the stand-in throws
// oaException only.
class oaError : public oaException {
public:
    using oaException::oaException;
};

class oaDMError : public oaError {
public:
    using oaError::oaError;
};

class oaCompatibilityError : public oaError {
public:
    using oaError::oaError;
};

// ---------------------------------------------------------------------------
// Name spaces and names. The stand-in has one name space, the native one,
// in which a name is its text.

class oaNameSpace {
public:
    virtual ~oaNameSpace() = default;
};

class oaNativeNS : public oaNameSpace {};

// Names read and written with angle brackets for bits and vectors (d<3>,
// d<0:7>), as most design tools write them.
class oaCdbaNS : public oaNameSpace {};

class oaScalarName {
public:
    oaScalarName() = default;
    oaScalarName(const oaNameSpace& ns, const char* text);

    void get(const oaNameSpace& ns, oaString& out) const;
    void get(oaString& out) const;
    bool isEmpty() const { return m_text.empty(); }
    bool operator==(const oaScalarName& other) const { return m_text == other.m_text; }
    bool operator!=(const oaScalarName& other) const { return m_text != other.m_text; }

private:
    std::string m_text;
};

class oaSimpleName {
public:
    oaSimpleName() = default;
    oaSimpleName(const oaNameSpace& ns, const char* text);

    void get(const oaNameSpace& ns, oaString& out) const;
    bool operator==(const oaSimpleName& other) const { return m_text == other.m_text; }

private:
    std::string m_text;
};

class oaName;

namespace oakit {

// One member of a name: a scalar name, one bit (base[index]) or a vector
// (base[start:stop] or base[start:stop:step]), repeated `repeat` times.
struct NameMember {
    enum Kind { Scalar, Bit, Vector };
    Kind kind = Scalar;
    std::string base;
    unsigned start = 0, stop = 0, step = 1;
    unsigned repeat = 1;
};

// The stand-in's view of a name, and a name made from members.
const std::vector<NameMember>& nameMembers(const oaName& name);
oaName makeName(std::vector<NameMember> members);

} // namespace oakit

class oaVectorName {
public:
    oaVectorName(const oaNameSpace& ns, const char* base, unsigned start, unsigned stop, unsigned step = 1);

    void get(const oaNameSpace& ns, oaString& out) const;
    unsigned getStart() const { return m_member.start; }
    unsigned getStop() const { return m_member.stop; }
    unsigned getStep() const { return m_member.step; }

private:
    friend class oaBundleName;
    friend class oaName;
    oakit::NameMember m_member;
};

class oaVectorBitName {
public:
    oaVectorBitName(const oaNameSpace& ns, const char* base, unsigned index);

    void get(const oaNameSpace& ns, oaString& out) const;
    unsigned getIndex() const { return m_member.start; }

private:
    friend class oaBundleName;
    friend class oaName;
    oakit::NameMember m_member;
};

// A bundle: members, each repeated a number of times. Its text is the members
// joined by ",", a repeated one written "n*member".
class oaBundleName {
public:
    oaBundleName() = default;

    void append(const oaScalarName& name, unsigned repeat = 1);
    void append(const oaVectorName& name, unsigned repeat = 1);
    void append(const oaVectorBitName& name, unsigned repeat = 1);
    unsigned getNumMembers() const { return unsigned(m_members.size()); }
    void get(const oaNameSpace& ns, oaString& out) const;

private:
    friend class oaName;
    std::vector<oakit::NameMember> m_members;
};

// Any name: a scalar, a bit, a vector or a bundle. In the native name space
// bits and vectors are written with square brackets.
class oaName {
public:
    oaName() = default;
    oaName(const oaScalarName& name);
    oaName(const oaVectorBitName& name);
    oaName(const oaVectorName& name);
    oaName(const oaBundleName& name);

    void get(oaString& out) const;
    void get(const oaNameSpace& ns, oaString& out) const;
    // The number of bits the name names.
    unsigned getNumBits() const;
    bool operator==(const oaName& other) const;
    bool operator!=(const oaName& other) const { return !(*this == other); }

private:
    friend const std::vector<oakit::NameMember>& oakit::nameMembers(const oaName& name);
    friend oaName oakit::makeName(std::vector<oakit::NameMember> members);
    std::vector<oakit::NameMember> m_members;
};

// ---------------------------------------------------------------------------
// Geometry

class oaPoint {
public:
    oaPoint() = default;
    oaPoint(int x, int y) : m_x(x), m_y(y) {}
    int x() const { return m_x; }
    int y() const { return m_y; }
    int& x() { return m_x; }
    int& y() { return m_y; }
    bool operator==(const oaPoint& o) const { return m_x == o.m_x && m_y == o.m_y; }

private:
    int m_x = 0, m_y = 0;
};

// Points with an allocated size and a separate element count.
class oaPointArray {
public:
    oaPointArray() = default;
    explicit oaPointArray(unsigned size) : m_points(size) {}

    unsigned getSize() const { return unsigned(m_points.size()); }
    unsigned getNumElements() const { return m_count; }
    void setNumElements(unsigned count);
    void append(const oaPoint& point);
    const oaPoint& operator[](unsigned i) const { return m_points.at(i); }
    oaPoint& operator[](unsigned i) { return m_points.at(i); }

private:
    std::vector<oaPoint> m_points;
    unsigned m_count = 0;
};

class oaVector {
public:
    oaVector() = default;
    oaVector(int x, int y) : m_x(x), m_y(y) {}
    int x() const { return m_x; }
    int y() const { return m_y; }

private:
    int m_x = 0, m_y = 0;
};

enum oaOrientEnum : int { oacR0 = 0, oacR90 = 1, oacR180 = 2, oacR270 = 3, oacMY = 4, oacMYR90 = 5, oacMX = 6, oacMXR90 = 7 };

class oaOrient {
public:
    oaOrient(oaOrientEnum value = oacR0) : m_value(value) {}
    operator oaOrientEnum() const { return m_value; }
    // "R0", "R90", ..., "MXR90".
    const oaString& getName() const;

private:
    oaOrientEnum m_value;
};

class oaTransform;

class oaBox {
public:
    oaBox() = default;
    oaBox(int left, int bottom, int right, int top) : m_ll(left, bottom), m_ur(right, top) {}
    oaBox(const oaPoint& lowerLeft, const oaPoint& upperRight) : m_ll(lowerLeft), m_ur(upperRight) {}
    int left() const { return m_ll.x(); }
    int bottom() const { return m_ll.y(); }
    int right() const { return m_ur.x(); }
    int top() const { return m_ur.y(); }
    const oaPoint& lowerLeft() const { return m_ll; }
    const oaPoint& upperRight() const { return m_ur; }
    unsigned getWidth() const { return unsigned(m_ur.x() - m_ll.x()); }
    unsigned getHeight() const { return unsigned(m_ur.y() - m_ll.y()); }
    void getCenter(oaPoint& out) const { out = oaPoint((left() + right()) / 2, (bottom() + top()) / 2); }
    void set(int left, int bottom, int right, int top) { *this = oaBox(left, bottom, right, top); }
    // The box placed by the transform: its corners moved, kept lower-left to
    // upper-right.
    void transform(const oaTransform& xform);

private:
    oaPoint m_ll, m_ur;
};

enum oaTextAlignEnum : int {
    oacUpperLeftTextAlign = 0,
    oacCenterLeftTextAlign = 1,
    oacLowerLeftTextAlign = 2,
    oacUpperCenterTextAlign = 3,
    oacCenterCenterTextAlign = 4,
    oacLowerCenterTextAlign = 5,
    oacUpperRightTextAlign = 6,
    oacCenterRightTextAlign = 7,
    oacLowerRightTextAlign = 8
};

class oaTextAlign {
public:
    oaTextAlign(oaTextAlignEnum value = oacUpperLeftTextAlign) : m_value(value) {}
    operator oaTextAlignEnum() const { return m_value; }

private:
    oaTextAlignEnum m_value;
};

// A placement: an offset and an orientation.
class oaTransform {
public:
    oaTransform() = default;
    oaTransform(const oaPoint& offset, oaOrient orient = oacR0) : m_offset(offset), m_orient(orient) {}
    explicit oaTransform(oaOrient orient) : m_orient(orient) {}
    int xOffset() const { return m_offset.x(); }
    int yOffset() const { return m_offset.y(); }
    const oaPoint& offset() const { return m_offset; }
    oaOrient orient() const { return m_orient; }

private:
    oaPoint m_offset;
    oaOrient m_orient;
};

// ---------------------------------------------------------------------------
// Parameters

enum oaParamTypeEnum : int {
    oacIntParamType = 0,
    oacFloatParamType = 1,
    oacStringParamType = 2,
    oacAppParamType = 3,
    oacDoubleParamType = 4,
    oacBooleanParamType = 5,
    oacTimeParamType = 6
};

class oaParamType {
public:
    oaParamType(oaParamTypeEnum value) : m_value(value) {}
    operator oaParamTypeEnum() const { return m_value; }
    // "intParam", "floatParam", ...
    oaString getName() const;

private:
    oaParamTypeEnum m_value;
};

class oaParam {
public:
    oaParam() = default;
    oaParam(const oaString& name, int value);
    oaParam(const oaString& name, float value);
    oaParam(const oaString& name, double value);
    oaParam(const oaString& name, const oaString& value);
    oaParam(const oaString& name, const oaString& appType, const oaByteArray& value);

    void getName(oaString& out) const { out = m_name; }
    void setName(const oaString& name) { m_name = name; }
    oaParamTypeEnum getType() const { return m_type; }

    int getIntVal() const { return m_int; }
    float getFloatVal() const { return m_float; }
    double getDoubleVal() const { return m_double; }
    void getStringVal(oaString& out) const { out = m_string; }
    bool getBooleanVal() const { return m_bool; }
    void getAppType(oaString& out) const { out = m_appType; }
    void getAppVal(oaByteArray& out) const { out = m_app; }
    unsigned getTimeVal() const { return m_time; }

    // Each setter also makes the parameter of its type.
    void setIntVal(int value);
    void setFloatVal(float value);
    void setDoubleVal(double value);
    void setStringVal(const oaString& value);
    void setBooleanVal(bool value);
    void setAppVal(const oaString& appType, const oaByteArray& value);
    void setTimeVal(unsigned value);

private:
    oaString m_name;
    oaParamTypeEnum m_type = oacIntParamType;
    int m_int = 0;
    float m_float = 0;
    double m_double = 0;
    oaString m_string, m_appType;
    oaByteArray m_app;
    bool m_bool = false;
    unsigned m_time = 0;
};

class oaParamArray {
public:
    oaParamArray() = default;
    unsigned getNumElements() const { return unsigned(m_params.size()); }
    void append(const oaParam& param) { m_params.push_back(param); }
    const oaParam& operator[](unsigned i) const { return m_params.at(i); }
    oaParam& operator[](unsigned i) { return m_params.at(i); }

private:
    std::vector<oaParam> m_params;
};

// ---------------------------------------------------------------------------
// Object types, objects and collections

// Type codes that callers compare with; the other objects of the stand-in
// carry codes of its own choosing.
enum oaTypeEnum : int {
    oacArcType = 11,
    oacDonutType = 12,
    oacDotType = 13,
    oacEllipseType = 14,
    oacLineType = 15,
    oacPathType = 16,
    oacPathSegType = 17,
    oacPolygonType = 18,
    oacRectType = 19,
    oacTextType = 20,
    oacEvalTextType = 21,
    oacPropDisplayType = 22,
    oacAttrDisplayType = 23,
    oacTextOverrideType = 24,
    oacInstPropDisplayType = 25,
    oacInstAttrDisplayType = 26,
    oacStdViaType = 43,
    oacCustomViaType = 44,
    oacArrayInstType = 49,
    oacScalarNetType = 57,
    oacBusTermType = 60,
    oacScalarTermType = 62,
    oacLibDefType = 250,
    oacLibDefListRefType = 251,
    // The stand-in's own codes.
    oacLibDefListType = 1001,
    oacLibType,
    oacCellType,
    oacViewType,
    oacCellViewType,
    oacCellDMDataType,
    oacDesignType,
    oacBlockType,
    oacScalarInstType,
    oacTechType,
    oacLayerType,
    oacPhysicalLayerType,
    oacStringPropType,
    oacIntPropType,
    oacAppPropType,
    oacDoublePropType,
    oacBooleanPropType,
    oacBusNetBitType,
    oacBusNetType,
    oacBundleNetType,
    oacBusTermBitType,
    oacBundleTermType,
    oacPinType,
    oacInstTermType,
    oacVectorInstType,
    oacVectorInstDefType,
    oacLibDMDataType,
    oacDMFileType,
    oacFloatPropType,
    oacTimePropType,
    oacEnumPropType,
    oacHierPropType,
    oacCellViewDMDataType,
    oacVectorInstBitType,
    oacPRBoundaryType,
    oacAreaBoundaryType,
    oacSnapBoundaryType,
    oacClusterBoundaryType,
    oacGroupType,
    oacStdViaDefType,
    oacCustomViaDefType,
    oacBusNetDefType,
    oacBusTermDefType,
};

class oaType {
public:
    oaType(oaTypeEnum value) : m_value(value) {}
    operator oaTypeEnum() const { return m_value; }
    oaString getName() const;

private:
    oaTypeEnum m_value;
};

class oaProp;

// A snapshot of objects, walked with oaIter. Destroying the object just
// returned by the iterator is safe.
template <class T>
class oaCollection {
public:
    oaCollection() = default;
    explicit oaCollection(std::vector<T*> items) : m_items(std::move(items)) {}
    unsigned getCount() const { return unsigned(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const std::vector<T*>& items() const& { return m_items; }
    // A temporary collection hands over its items, so that a loop over
    // getX().items() walks live data.
    std::vector<T*> items() && { return std::move(m_items); }

private:
    std::vector<T*> m_items;
};

template <class T>
class oaIter {
public:
    explicit oaIter(const oaCollection<T>& collection) : m_items(collection.items()) {}
    T* getNext() { return m_next < m_items.size() ? m_items[m_next++] : nullptr; }
    void reset() { m_next = 0; }

private:
    std::vector<T*> m_items;
    std::size_t m_next = 0;
};

class oaObject {
public:
    explicit oaObject(oaTypeEnum type);
    virtual ~oaObject();
    oaObject(const oaObject&) = delete;
    oaObject& operator=(const oaObject&) = delete;

    oaType getType() const { return m_type; }
    oaCollection<oaProp> getProps() const;

    // The stand-in's number for this object (live objects only); the Tcl
    // layer names objects by it.
    unsigned long long kitId() const { return m_id; }

private:
    friend class oaProp;
    oaTypeEnum m_type;
    unsigned long long m_id;
    std::vector<std::unique_ptr<oaProp>> m_props;
};

// ---------------------------------------------------------------------------
// Properties

class oaProp : public oaObject {
public:
    void getName(oaString& out) const { out = m_name; }
    // The value as text.
    virtual void getValue(oaString& out) const = 0;
    oaObject* getOwner() const { return m_owner; }
    void destroy();

protected:
    oaProp(oaTypeEnum type, oaObject* owner, const oaString& name);
    // Hands the new property to its owner, which keeps it.
    template <class P>
    static P* attach(std::unique_ptr<P> prop);

private:
    oaObject* m_owner;
    oaString m_name;
};

class oaStringProp : public oaProp {
public:
    static oaStringProp* create(oaObject* owner, const oaString& name, const oaString& value);
    void getValue(oaString& out) const override { out = m_value; }

private:
    oaStringProp(oaObject* owner, const oaString& name, const oaString& value);
    oaString m_value;
};

class oaIntProp : public oaProp {
public:
    static oaIntProp* create(oaObject* owner, const oaString& name, int value);
    void getValue(oaString& out) const override;
    int getValue() const { return m_value; }

private:
    oaIntProp(oaObject* owner, const oaString& name, int value);
    int m_value;
};

// Application data: a type name and bytes. Its text value is the bytes.
class oaAppProp : public oaProp {
public:
    static oaAppProp* create(oaObject* owner, const oaString& name, const oaString& appType, const oaByteArray& value);
    void getValue(oaString& out) const override;
    void getValue(oaByteArray& out) const { out = m_value; }
    void getAppType(oaString& out) const { out = m_appType; }

private:
    oaAppProp(oaObject* owner, const oaString& name, const oaString& appType, const oaByteArray& value);
    oaString m_appType;
    oaByteArray m_value;
};

class oaDoubleProp : public oaProp {
public:
    static oaDoubleProp* create(oaObject* owner, const oaString& name, double value);
    void getValue(oaString& out) const override;
    double getValue() const { return m_value; }

private:
    oaDoubleProp(oaObject* owner, const oaString& name, double value);
    double m_value;
};

// Its text value is "true" or "false".
class oaBooleanProp : public oaProp {
public:
    static oaBooleanProp* create(oaObject* owner, const oaString& name, bool value);
    void getValue(oaString& out) const override;
    bool getValue() const { return m_value; }

private:
    oaBooleanProp(oaObject* owner, const oaString& name, bool value);
    bool m_value;
};

class oaFloatProp : public oaProp {
public:
    static oaFloatProp* create(oaObject* owner, const oaString& name, float value);
    void getValue(oaString& out) const override;
    float getValue() const { return m_value; }

private:
    oaFloatProp(oaObject* owner, const oaString& name, float value);
    float m_value;
};

// A time in seconds since 1970; its text is the time in UTC, as the kit
// writes times ("Mon Jan  2 15:04:05 2006").
class oaTimeProp : public oaProp {
public:
    static oaTimeProp* create(oaObject* owner, const oaString& name, unsigned value);
    void getValue(oaString& out) const override;
    unsigned getValue() const { return m_value; }

private:
    oaTimeProp(oaObject* owner, const oaString& name, unsigned value);
    unsigned m_value;
};

// One of a list of texts; its value is the text chosen.
class oaEnumProp : public oaProp {
public:
    static oaEnumProp* create(oaObject* owner, const oaString& name, const oaString& value);
    void getValue(oaString& out) const override { out = m_value; }

private:
    oaEnumProp(oaObject* owner, const oaString& name, const oaString& value);
    oaString m_value;
};

// A property that holds properties (its getProps()); its text is "oaHierProp".
class oaHierProp : public oaProp {
public:
    static oaHierProp* create(oaObject* owner, const oaString& name);
    void getValue(oaString& out) const override { out = "oaHierProp"; }

private:
    oaHierProp(oaObject* owner, const oaString& name);
};

} // namespace oa
