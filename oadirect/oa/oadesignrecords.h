#pragma once

// Records of the instance/via group: what the design decoder fills, and the
// vocabularies and standard-via geometry that go with them.

#include "oageometry.h"

#include <QString>

namespace oa {

// One decoded instance.
struct InstRecord {
    qint32 row = -1;         // row in the Inst table, 0-based (properties refer to it); deleted rows are not listed
    QString name;            // "I__<row>" when unnamed
    ObjPoint origin;
    quint8 orientation = 0;  // 0-15 as stored; 0-7 meaningful
    quint8 subType = 1;      // 0 array, 1 scalar, 2 vector, 3 vector bit
    QString libName;
    QString cellName;
    QString viewName;
    bool isArray = false;    // array attributes were found
    qint32 dx = 0;
    qint32 dy = 0;
    quint32 rows = 0;
    quint32 cols = 0;
    qint32 vectorDefIndex = -1;
    qint32 vectorStart = -1;
    qint32 vectorStop = -1;
    qint32 vectorBit = -1;
    qint32 headerIndex = -1; // 1-based row of the instance header naming the master
    QString decodeError;     // why an attribute of the instance could not be decoded, or empty
};

// A via parameter set: 22 consecutive 32-bit words as stored.
struct ViaParamRecord {
    ObjPoint layer1Enc;
    ObjPoint layer2Enc;
    ObjPoint implant1Enc;
    ObjPoint implant2Enc;
    ObjPoint layer1Offset;
    ObjPoint layer2Offset;
    ObjPoint cutSpacing;
    ObjPoint originOffset;
    quint32 cutWidth = 0;
    quint32 cutHeight = 0;
    quint32 cutLayer = 0;
    quint32 cutColumns = 1;
    quint32 cutRows = 1;
    quint32 setMask = 0xFFFFFFFFu; // which parameters the record sets itself (ViaParamBit)
};

// Bits of ViaParamRecord::setMask.
namespace ViaParamBit {
constexpr quint32 Layer1Enc = 0x2;
constexpr quint32 Layer2Enc = 0x4;
constexpr quint32 OriginOffset = 0x8;
constexpr quint32 Implant1Enc = 0x10;
constexpr quint32 Implant2Enc = 0x20;
constexpr quint32 Layer1Offset = 0x40;
constexpr quint32 Layer2Offset = 0x80;
constexpr quint32 CutColumns = 0x100;
constexpr quint32 CutRows = 0x200;
constexpr quint32 CutSpacing = 0x400;
constexpr quint32 CutLayer = 0x800;
constexpr quint32 CutWidth = 0x1000;
constexpr quint32 CutHeight = 0x2000;
} // namespace ViaParamBit

// One decoded via: a standard via (sub type 0, named by its definition) or a
// custom via (sub type 1, an instance of a library/cell/view master). Its
// header decides which: a header that names a master is a custom via's.
struct ViaRecord {
    QString name; // "V__<row>" when unnamed
    ObjPoint origin;
    quint8 orientation = 0;
    quint8 subType = 1; // 0 standard via; 1 custom
    QString libName;
    QString cellName;
    QString viewName;
    QString viaDefName;
    qint32 paramIndex = -1; // 1-based parameter set
    bool hasParams = false; // params holds the via's own set
    ViaParamRecord params;
    qint32 headerIndex = -1; // 1-based row of the via header it names
    QString decodeError;     // why the via could not be decoded (then it names nothing), or empty
};

// The transform name of an orientation code ("" for R0 and codes above 7).
QString orientDumpName(quint8 code);
// "array", "scalar", "vector", "vectorBit"; "inst" for other codes.
QString instSubTypeName(quint8 code);

// A box of standard-via geometry; the same layout as ObjBox.
struct StdViaBox {
    qint32 x1 = 0;
    qint32 y1 = 0;
    qint32 x2 = 0;
    qint32 y2 = 0;

    friend bool operator==(const StdViaBox& a, const StdViaBox& b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
};

// Copies every parameter that `via` does not set itself from the definition's
// defaults; cut counts of 0 become 1. The set mask stays as it was.
void mergeViaParamDefaults(ViaParamRecord& via, const ViaParamRecord& defaults);
// The box around all cuts, centred on the origin offset.
StdViaBox computeStdViaCutBBox(const ViaParamRecord& params);
// A box grown by an enclosure on each side, then shifted by an offset.
StdViaBox expandStdViaLayerBox(const StdViaBox& box, const ObjPoint& enclosure, const ObjPoint& offset);
// Whether the cut at (row, column) exists: always, no cut pattern is stored.
bool stdViaCutPatternBit(const ViaParamRecord& params, quint32 row, quint32 column);

} // namespace oa
