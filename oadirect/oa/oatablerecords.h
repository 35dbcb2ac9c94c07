#pragma once

// Records of the table group (properties, hierarchy, connectivity, groups,
// boundaries and the other design tables): what the table decoder fills.
//
// Numbering, the same in every record of this group and of the technology
// records:
// - `index` is the row's id: its position in its table counted from 1.
// - A reference to another record is that record's row counted from 0 (its
//   `index` - 1), with kNoRef meaning none. A caller that needs the id adds 1.
// - Net references are the exception the file itself makes: instance
//   terminals and guides store the net's id (counted from 1), and the records
//   keep it as stored. Each such field says so.
//
// The small fields of a record come before its texts where that leaves no
// padding: a table keeps one record per row. The records of the largest
// tables (properties, parameters, nets, terminals, instance terminals) hold
// their texts as positions among their lists' texts (RecordText).

#include "oageometry.h"
#include "oarecordtexts.h"

#include <QList>
#include <QString>

namespace oa {

// "No record" in every reference field.
constexpr quint32 kNoRef = 0xFFFFFFFFu;

// ---- properties and parameters ---------------------------------------------

// One property: name, value type, value text and owner.
struct PropRecord {
    quint32 index = 0;
    RecordText name;
    RecordText value;            // strings come in double quotes; may be empty
    RecordText appType;          // an application value's type name ("ILList"); empty for other values
    quint32 ownerIndex = kNoRef; // owner's row counted from 0 (a shape's ShapeView::index)
    quint32 ownerType = kNoRef;  // object-table type of the owner in the database's own numbering
    quint8 subType = 255;        // value type (propSubTypeName); 255 only when never filled
};

// One design or technology parameter; the fields of a property, with
// paramSubTypeName giving the value type. The owner type comes from the
// parameter's owner kind: design 47 DesignViaParam, 16 InstHeader, 42
// ViaHeader; technology 30 TechViaVariant.
struct ParamRecord : PropRecord {
};

QString propSubTypeName(quint8 code);  // "int" ... "enum"; empty above 12
QString propSdkTypeName(quint8 code);  // "IntProp" ... "EnumProp"; empty above 12
QString paramSubTypeName(quint8 code); // "int" ... "time"; empty above 6

// ---- hierarchy -------------------------------------------------------------

struct ModuleRecord {
    quint32 index = 0;
    QString name; // "M__<index>" when unnamed
    quint32 firstOccurrence = kNoRef;
    QString origin1;
    QString origin2;
    QString origin3;
    QString origName;
    quint32 timeStamp = 0;     // 0 when the table has none for the row
    quint32 origTimeStamp = 0; // 0 when none
    bool top = false;
    bool visibleToBlock = false;
};

struct BlockRecord {
    quint32 index = 0;
    ObjBox bbox; // all 0 when none was read
    QString eeqMaster;
    bool top = false;             // row 0 of its table
    bool visibleToModule = false; // row 0 while some module is top
};

struct OccurrenceRecord {
    quint32 index = 0;
    quint32 module = kNoRef;
    QString moduleName; // the module's name, or "M__<module + 1>"
    quint32 next = kNoRef;
    quint32 occInstHeader = kNoRef;
    quint32 firstInst = kNoRef;
    quint32 firstNet = kNoRef;
    bool top = false;
    bool inTop = false;
    bool inBlock = false;
    bool inModule = false;
};

// ---- connectivity ----------------------------------------------------------

struct NetRecord {
    quint32 index = 0;
    quint32 firstTerm = kNoRef; // the terminal's row counted from 0
    RecordText name;            // "N__<index>" when unnamed; never empty
    quint8 subType = 3;         // netSubTypeName
    quint8 sigType = 0;         // sigTypeName
    bool inBlock = false;
    bool inModule = false;
    bool isGlobal = false; // a global member refers to this net
};

struct TermRecord {
    quint32 index = 0;
    quint8 subType = 3;  // termSubTypeName
    quint8 termType = 0; // termTypeName
    bool valid = true;   // every decoded terminal
    bool reserved = false;
    RecordText name; // "T__<index>" when unnamed; never empty
};

struct InstTermRecord {
    quint32 index = 0;
    quint32 inst = kNoRef; // the instance's row in the Inst table, counted from 0 (InstRecord::row)
    quint32 net = kNoRef;  // as stored: the net's id (NetRecord::index), counted from 1
    quint32 term = kNoRef; // the terminal's position: in its header's names, else the master's terminal row
    RecordText termName;   // the terminal's name from the instance header, or empty where it keeps none
    quint8 subType = 0;    // instTermSubTypeName
    bool implicit = false;
    bool inBlock = false;
    bool inModule = false;
};

struct PinRecord {
    quint32 index = 0;
    quint32 term = kNoRef; // the terminal's row counted from 0 (TermRecord::index - 1)
    QString name;          // may be empty
};

QString netSubTypeName(quint8 code);      // bundle, bus, busBit, scalar; else "net"
QString termSubTypeName(quint8 code);     // the same codes; else "term"
QString sigTypeName(quint8 code);         // signal ... reset; else "sigType"
QString termTypeName(quint8 code);        // input ... tristate; else "termType"
QString instTermSubTypeName(quint8 code); // ref, pos, multiBitRef, multiBitPos; else "instTerm"

// ---- groups ----------------------------------------------------------------

struct GroupRecord {
    quint32 index = 0;
    QString name; // never empty
    quint32 groupDef = kNoRef;
    quint32 firstMem = kNoRef;
};

struct GroupMemRecord {
    quint32 index = 0;
    quint32 group = kNoRef;
    quint32 object = kNoRef;     // the member's row in its own table
    quint32 objectType = kNoRef; // object-table type of the member, as stored
};

struct GroupDefRecord {
    quint32 index = 0;
    quint32 kind = kNoRef; // 0 flat, 1 hier, 2 set
    QString name;          // may be empty
};

struct ConnectDefRecord {
    quint32 index = 0;
    quint32 net = kNoRef;
    QString lookupName;  // may be empty
    QString defaultName; // may be empty
};

// "flat", "hier", "set"; empty for kNoRef; any other kind in decimal.
QString groupDefKindName(quint32 kind);

// ---- boundaries ------------------------------------------------------------

// One boundary: a named outline stored as a box, or a box with points.
struct BoundaryRecord {
    quint32 index = 0; // row position + 1
    QString name;
    ObjBox bbox;            // as read, also when it is no valid box; 0 without a box
    bool bboxValid = false; // a box was read and x2 >= x1, y2 >= y1
    quint8 subType = 0;     // 0 area, 1 place-and-route, 2 snap, 3 cluster
    QList<ObjPoint> points; // stored points, or the corners of a valid box
    bool hasPoints = false;
    bool storedPoints = false; // points came from the file, not from the box
};

// Whether a boundary is the place-and-route boundary.
inline bool isPrBoundary(const BoundaryRecord& boundary)
{
    return boundary.subType == 1;
}

QString boundarySubTypeName(quint8 subType); // area, pr, snap, cluster; empty above 3
// The outline: the stored points, else the corners of a valid box, else empty.
QList<ObjPoint> boundaryPolygon(const BoundaryRecord& boundary);
// Whether the outline is the axis-parallel rectangle of the box.
bool boundaryIsRectangle(const BoundaryRecord& boundary);

// ---- other design tables ---------------------------------------------------

struct VectorInstDefRecord {
    quint32 index = 0;
    QString name;
    quint32 rangeStart = kNoRef;
    quint32 rangeEnd = kNoRef;
};

struct GlobalMemRecord {
    quint32 index = 0;
    quint32 global = kNoRef;
    quint32 object = kNoRef;     // a net's row counted from 0
    quint32 objectType = kNoRef; // 12 (Net) when object is set
};

struct BlockageRecord {
    quint32 index = 0;
    quint8 subType = 0;
    ObjBox bbox;
    bool bboxValid = false;
};

struct GuideRecord {
    quint32 index = 0;
    ObjPoint beginPoint;
    ObjPoint endPoint;
    quint32 layerHeader1 = kNoRef; // layer-header rows counted from 0
    quint32 layerHeader2 = kNoRef;
    quint32 net = kNoRef; // the net's id (NetRecord::index), counted from 1
};

struct FeatureRecord {
    quint32 index = 0;
    quint32 featureId = 0;
    QString name;
    quint32 dataModelRev = kNoRef;
    quint32 firstPolicy = kNoRef;
};

struct FeaturePolicyRecord {
    quint32 index = 0;
    quint32 feature = kNoRef;
    quint32 operation = kNoRef; // 1 open, 2 openInAppend, 3 openInEditable, 4 save
    quint32 kitRev1 = kNoRef;
    quint32 kitRev2 = kNoRef;
    quint32 action = kNoRef; // 1 means not permitted
    quint32 next = kNoRef;
};

struct FigGroupRecord {
    quint32 index = 0;
    QString name;
    ObjPoint origin;
    bool hasOrigin = false;
    ObjBox bbox;
    bool bboxValid = false; // read; no order test
    quint32 firstMem = kNoRef;
    bool ordered = false;
};

struct FigGroupMemRecord {
    quint32 index = 0;
    quint32 objectType = kNoRef;
    quint32 object = kNoRef;
    quint32 figGroup = kNoRef;
    quint32 next = kNoRef;
};

// ---- application objects ---------------------------------------------------

struct AppObjectRowRecord {
    quint32 index = 0;
    QString text; // may be empty
};

// One application object table: name, declared rows and the rows kept (all
// of up to 64 declared rows; otherwise the first 16 and those with a text).
struct AppObjectTableRecord {
    QString name;
    quint32 rowCount = 0;
    QList<AppObjectRowRecord> rows;
};

// One application extension definition.
struct AppDefRecord {
    QString name; // never empty
    quint32 dbType = 0;
    quint32 dataType = 0;
    quint8 type = 0;   // value type 0-10
    quint8 domain = 0; // bits 4-5 of the flags byte
    bool appObject = false;
};

} // namespace oa

// Record lists grow, move and drop rows by moving bytes: every field is a
// plain value, a QString or a QList, none of which refers to its own address.
Q_DECLARE_TYPEINFO(oa::PropRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ParamRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ModuleRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::BlockRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::OccurrenceRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::NetRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::TermRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::InstTermRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::PinRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::GroupRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::GroupMemRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::GroupDefRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::ConnectDefRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::BoundaryRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::VectorInstDefRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::GlobalMemRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::BlockageRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::GuideRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::FeatureRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::FeaturePolicyRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::FigGroupRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::FigGroupMemRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::AppObjectRowRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::AppObjectTableRecord, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(oa::AppDefRecord, Q_RELOCATABLE_TYPE);
