#pragma once

// Records of the instance/via group: what the design decoder fills.

#include "oageometry.h"

#include <QString>

namespace oa {

// One decoded instance.
struct InstRecord {
    QString name;            // "I__<row>" when unnamed
    ObjPoint origin;
    quint8 orientation = 0;  // 0-15 as stored; 0-7 meaningful
    quint8 subType = 1;      // 0 array, 1 scalar, 2 vector, 3 vector bit
    QString libName;
    QString cellName;
    QString viewName;
    bool isArray = false;
    qint32 dx = 0;
    qint32 dy = 0;
    quint32 rows = 0;
    quint32 cols = 0;
    qint32 vectorDefIndex = -1;
    qint32 vectorStart = -1;
    qint32 vectorStop = -1;
    qint32 vectorBit = -1;
    qint32 headerIndex = -1; // 1-based row of the instance header naming the master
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
    quint32 setMask = 0xFFFFFFFFu; // which parameters the record sets itself
};

// One decoded via.
struct ViaRecord {
    QString name; // "V__<row>" when unnamed
    ObjPoint origin;
    quint8 orientation = 0;
    quint8 subType = 1; // 0 standard via; anything else custom
    QString libName;
    QString cellName;
    QString viewName;
    QString viaDefName;
    qint32 paramIndex = -1; // 1-based parameter set
    bool hasParams = false;
    ViaParamRecord params;
};

} // namespace oa
