/*
 * Turns a section's data ID into display text: the low byte picks a name from a fixed table, and
 * the top three bits each add a bracketed marker after it.
 */
#include "oatoc.h"

namespace oa {

QString dataIdName(quint64 dataId)
{
    static const char* const kNames[48] = {
        "TOC", "Header", "ID", "RevNum", "Flags", "TimeStamp", "LastSavedTime", "DataTblMap",
        "AppData", "AppObjectDefMap", "PreDM5StringTbl", "NameTbl", "PropTbl", "GroupTbl", "GroupMemTbl", "AvatarTbl",
        "ValueTbl", "ConstraintParamDefTbl", "ConstraintParamTbl", "ConstraintDefTbl", "ConstraintTbl",
        "ConstraintGroupTbl", "ConstraintGroupMemTbl", "Unknown", "ConstraintGroupHeaderTbl", "CreateTime",
        "FeatureTbl", "FeaturePolicyTbl", "DataModelRev", "SoftwareBuildInfo", "OperationTbl",
        "DataTblMapDM4FixedTbls", "DerivedLayerParamDefTbl", "DerivedLayerParamTbl", "Unknown",
        "DerivedLayerDefTbl", "DatabaseTbl", "IPADValid", "GroupDefTbl", "ConstraintGroupDefTbl", "EODMarker",
        "StringCompression", "ZFlags", "StringTbl", "PartitionTbl", "Unknown", "SegmentedSchemaRev", "TblTimeStamps"};

    QString suffix;
    if (dataId & (quint64(1) << 63))
        suffix += QStringLiteral(" [AppObject/AppDef]");
    if (dataId & (quint64(1) << 62))
        suffix += QStringLiteral(" [OccData]");
    if (dataId & (quint64(1) << 61))
        suffix += QStringLiteral(" [Partitioned]");

    // An ID with a bit set in its second byte is a data table, so 318 (0x13E) gives DataTable and
    // not a name looked up for 0x3E. A marker bit over a zero low byte counts as one too; without
    // that test, bit 63 alone would read as TOC.
    if ((dataId & 0xFF00) || (dataId >= (quint64(1) << 61) && (dataId & 0xFF) == 0))
        return QStringLiteral("DataTable") + suffix;
    const unsigned low = unsigned(dataId & 0xFF);
    return QString::fromLatin1(low < 48 ? kNames[low] : "Unknown") + suffix;
}

} // namespace oa
