#pragma once

// Records of technology databases: what the table decoder fills for them.
// Numbering as in oatablerecords.h: `index` counts rows from 1, references
// count from 0 with kNoRef for none.

#include "oadesignrecords.h"
#include "oatablerecords.h"

#include <QString>

namespace oa {

// One name row of a technology table (layers, purposes, every name list).
struct TechNameRecord {
    quint32 index = 0; // row position + 1
    qint32 number = 0; // layer or purpose number; 0 when the row has none
    QString name;      // never empty
};

// One live physical layer row.
struct TechPhysicalLayerRecord {
    quint32 layerNumber = 0;
    QString name;
    qint32 mask = -1;          // -1 when the file gives none
    quint8 material = 0;       // material code as stored
    quint8 prefRoutingDir = 0; // 3-bit routing direction code
    qint32 minWidth = 100;     // until a minWidth constraint sets it
    qint32 minSpacing = 100;   // until a minSpacing constraint sets it
};

// Database units per user unit of one view type.
struct TechViewUnitsRecord {
    QString viewType; // maskLayout, schematic, schematicSymbol, netlist, oaHierDesign
    quint32 dbu = 0;  // 1 to 1,000,000
    quint8 userUnit = 0;
};

// A standard via definition.
struct TechStdViaDefRecord {
    QString name;       // never empty
    quint32 layer1 = 0; // layer numbers; 0 when the row gives none
    quint32 layer2 = 0;
    ViaParamRecord params; // the definition's parameters, or the default record
};

// A via specification: two layers and a value reference.
struct TechViaSpecRecord {
    quint32 index = 0;
    quint32 layer1 = kNoRef;   // layer number as stored
    quint32 layer2 = kNoRef;   // layer number as stored
    quint32 valueRef = kNoRef; // as stored: the value's id, counted from 1
};

// One value of the Value table with its payload as display text.
struct TechValueRecord {
    quint32 index = 0;
    quint8 subType = 0; // valueSubTypeName
    QString text;       // empty when no payload was found
};

// One constraint: a definition and a value.
struct TechConstraintRecord {
    quint32 index = 0;
    QString name; // for layer rules the layer's name; may be empty
    quint32 defRef = kNoRef;
    quint32 valueRef = kNoRef;
};

// One constraint-group member.
struct TechMemLinkRecord {
    quint32 index = 0;
    quint32 object = kNoRef;
    quint32 objectType = kNoRef;
    quint32 group = kNoRef;
};

struct TechFeatureRecord {
    quint32 index = 0;
    quint32 featureId = 0;
    QString name; // "feature#<id>" when the table names none
};

struct TechFeaturePolicyRecord {
    quint32 index = 0;
    quint32 feature = kNoRef;
    quint32 operation = kNoRef;
};

// "boolean", "int" ... "intRangeArray2D"; "valueSubType#<code>" from 30 on.
QString valueSubTypeName(quint8 code);

} // namespace oa
