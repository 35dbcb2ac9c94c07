#pragma once

// Records of technology databases: what the table decoder fills for them.

#include "oadesignrecords.h"

#include <QString>

namespace oa {

// One name row of a technology table (layers, purposes, every name list).
struct TechNameRecord {
    quint32 index = 0; // row position + 1
    qint32 number = 0; // layer or purpose number; 0 when the row has none
    QString name;
};

// One live physical layer row.
struct TechPhysicalLayerRecord {
    quint32 layerNumber = 0;
    QString name;
    qint32 mask = -1;
    quint8 material = 0;
    quint8 prefRoutingDir = 0;
    qint32 minWidth = 100;   // until a constraint sets it
    qint32 minSpacing = 100; // until a constraint sets it
};

// Database units per user unit of one view type.
struct TechViewUnitsRecord {
    QString viewType;
    quint32 dbu = 0;
    quint8 userUnit = 0;
};

// A standard via definition.
struct TechStdViaDefRecord {
    QString name;
    quint32 layer1 = 0;
    quint32 layer2 = 0;
    ViaParamRecord params;
};

// A via specification: two layers and a value reference.
struct TechViaSpecRecord {
    quint32 index = 0;
    quint32 layer1 = 0xFFFFFFFFu;
    quint32 layer2 = 0xFFFFFFFFu;
    quint32 valueRef = 0xFFFFFFFFu;
};

struct TechValueRecord {};
struct TechConstraintRecord {};
struct TechMemLinkRecord {};
struct TechFeatureRecord {};
struct TechFeaturePolicyRecord {};

} // namespace oa
