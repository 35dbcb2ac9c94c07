/*
 * Maps object-table type codes and text font codes to names. A caller with a database type enters
 * at dataTypeNameForDb, which picks a vocabulary, and nameIn then resolves the code in the shared
 * list or in that vocabulary. The position of a name in its array is its code, directly or after
 * an offset of 12, so an entry inserted or removed in the middle renames those after it.
 */
#include "oatypecodes.h"

#include <iterator>

namespace oa {

namespace {

const char* const kCommon[] = {"Prop", "Group", "GroupMem", "Avatar", "Value", "ConstraintParamDef",
    "ConstraintParam", "ConstraintDef", "Constraint", "ConstraintGroup", "ConstraintGroupMem",
    "ConstraintGroupHeader"};

// Code 12 is Net here, Layer in kTech, Cell in kLib and Feature in kDm, so such a code means
// nothing without its database kind.
const char* const kDesign[] = {"Net", "BusNetDef", "Term", "BusTermDef", "InstHeader", "ModuleInstHeader",
    "Inst", "VectorInstDef", "InstTerm", "ConnectDef", "Assignment", "Occurrence", "LPPHeader", "LayerHeader",
    "Shape", "Route", "Pin", "TDLink", "DesignParam", "Marker", "TrackPattern", "MarkerMem", "RowHeader", "Row",
    "Cluster", "Boundary", "Steiner", "ScanChain", "ScanChainInst", "ScanChainSet", "ViaHeader", "GCellPattern",
    "CMap", "CMapLP", "GCell", "DesignViaParam", "AnalysisPoint", "AnalysisOpPoint", "OpPointHeader", "Blockage",
    "Guide", "ParasiticNetwork", "Node", "Device", "SubNetwork", "SubNetworkMem", "ReducedModel", "Elmore",
    "PoleResidue", "Block", "Module", "OccHeader", "Via", "SegStyle", "OccShape", "HierPath", "AnalysisPtSet",
    "DetailedNetwork", "Global", "GlobalMem", "OccGlobalMem", "Feature", "FeaturePolicy", "FigGroup",
    "FigGroupMem", "GroupDef", "ConstraintGroupDef", "DesignViaVariant", "DesignViaVariantHeader"};

const char* const kTech[] = {"Layer", "Purpose", "SiteDef", "ViaDef", "OpPoint", "AnalysisLib", "ViaSpec",
    "Feature", "FeaturePolicy", "TechHeader", "TechLayerHeader", "TechViaDefHeader", "DerivedLayerParamDef",
    "DerivedLayerParam", "DerivedLayerDef", "GroupDef", "ConstraintGroupDef", "TechParam", "TechViaVariant",
    "TechViaVariantHeader", "TechViaParam"};

const char* const kLib[] = {"Cell", "View", "CellView", "DMFile", "Feature", "FeaturePolicy", "GroupDef"};

const char* const kDm[] = {"Feature", "FeaturePolicy", "GroupDef"};

// Codes 12 and up index `own`; the common codes and the two specials are shared.
template <size_t N>
QString nameIn(const char* const (&own)[N], quint32 code)
{
    if (code == 0xFFFFFFFEu)
        return QStringLiteral("AppObject/Avatar");
    if (code == 0xFFFFFFFFu)
        return QStringLiteral("Database");
    if (code < std::size(kCommon))
        return QString::fromLatin1(kCommon[code]);
    // Relies on the test above: for code 3 the unsigned subtraction would wrap to a huge value. In
    // the design list code 26 gives 14, Shape; in the library list 19 gives 7, one past its end,
    // and falls through to type#19.
    const quint32 i = code - quint32(std::size(kCommon));
    if (i < N)
        return QString::fromLatin1(own[i]);
    return QStringLiteral("type#%1").arg(code);
}

} // namespace

QString designDataTypeName(quint32 code) { return nameIn(kDesign, code); }
QString techDataTypeName(quint32 code) { return nameIn(kTech, code); }
QString libDataTypeName(quint32 code) { return nameIn(kLib, code); }
QString dmDataTypeName(quint32 code) { return nameIn(kDm, code); }

QString dataTypeNameForDb(quint16 dbType, quint32 code)
{
    // Wafer and Session have no vocabulary of their own and take the design one through the
    // default.
    switch (dbType) {
    case DbType::DmData: return dmDataTypeName(code);
    case DbType::Lib: return libDataTypeName(code);
    case DbType::Tech: return techDataTypeName(code);
    default: return designDataTypeName(code);
    }
}

const QString& fontName(quint8 code)
{
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned.
    static const QString names[kFontCount] = {QStringLiteral("euroStyle"), QStringLiteral("gothic"),
        QStringLiteral("math"), QStringLiteral("roman"), QStringLiteral("script"), QStringLiteral("stick"),
        QStringLiteral("fixed"), QStringLiteral("swedish"), QStringLiteral("milSpec")};
    return names[code];
}

int fontCodeOf(const QString& name)
{
    for (quint8 code = 0; code < kFontCount; ++code) {
        if (name == fontName(code))
            return code;
    }
    return -1;
}

} // namespace oa
