#pragma once

// Records of the table group (properties, hierarchy, connectivity, groups,
// boundaries and the other design tables): what the table decoder fills.

#include "oageometry.h"

#include <QList>
#include <QString>

namespace oa {

struct PropRecord {};
struct ParamRecord {};
struct ModuleRecord {};
struct BlockRecord {};
struct OccurrenceRecord {};
struct NetRecord {};
struct TermRecord {};
struct InstTermRecord {};
struct PinRecord {};
struct GroupRecord {};
struct GroupMemRecord {};
struct GroupDefRecord {};
struct ConnectDefRecord {};
struct VectorInstDefRecord {};
struct GlobalMemRecord {};
struct BlockageRecord {};
struct GuideRecord {};
struct FeatureRecord {};
struct FeaturePolicyRecord {};
struct FigGroupRecord {};
struct FigGroupMemRecord {};
struct AppObjectTableRecord {};
struct AppDefRecord {};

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

} // namespace oa
