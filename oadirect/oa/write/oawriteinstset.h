#pragma once

// The instance-set classification: which of the instance-set shapes that
// OpenAccess writes with fixed tables a design's instances have. Mode 0 means
// none; the instance tables are then built from the records.

#include "oawriterecords.h"

#include <QList>
#include <QString>

namespace oa {

enum class SdkInstMode : quint8 {
    None = 0,
    NamedScalar = 1,
    UnnamedScalar = 2,
    Array = 3,
    Multi3 = 4,
    Vector = 5,
    VectorBit = 6,
    SameMaster2 = 7,
    SameMaster8 = 8,
    SameMaster3 = 9,
    SameMasterLarge = 10,
    MultiMasterLarge = 11,
};

// A pure function of the instances, the emptiness of the nets, terminals,
// pins, instance terminals and boundaries, and the cell name.
SdkInstMode classifySdkInst(
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, const QString& cellName);

// The UTF-8 length of "lib.cell.view" plus its terminating zero byte.
quint64 sdkEstimateLcvLen(const WriteInstRecord& instance);

// The master key: library, cell and view joined by U+001F.
QString masterKey(const WriteInstRecord& instance);

} // namespace oa
