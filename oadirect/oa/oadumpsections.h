#pragma once

// The text dump, internal: the frame's shared context and one function per
// block or section family, each in the source file of its family.

#include "oadatabase.h"

#include <QTextStream>

namespace oa {

struct OaDatabasePrivate;

// What every section writer gets, with the line conventions they share.
struct DumpContext {
    OaDatabasePrivate& db;
    QTextStream& out;
    const DumpOptions& options;

    void separator();
    // "<name> : dataID 0x.., <rows> rows, <cols> columns" for the first object
    // table of `type`; nothing when there is none.
    void emptyTableLine(const QString& name, quint32 type);
    // The decoded technology names of one technology data type, when any.
    void techNameList(quint32 type);
};

// Byte counts as "500 B", "1.50 KiB", "1.00 MiB", "1.00 GiB".
QString fmtBytes(unsigned long long bytes);
// Seconds since the epoch as "2021-03-04T05:06:07Z UTC  (raw N)"; 0 and all
// ones are "(unset)".
QString fmtTime(unsigned long long seconds);

// Container blocks.
void dumpFileLines(DumpContext& ctx);
void dumpHeaderBlock(DumpContext& ctx, bool withMetadata);
void dumpTocListing(DumpContext& ctx);
void dumpObjectTableListing(DumpContext& ctx);

// Object-table block sections, in the order the dump writes them.
void dumpLayerHeaderSections(DumpContext& ctx);     // LPPHeader, LayerHeader
void dumpPropAndParamSections(DumpContext& ctx);    // Prop, DesignParam/TechParam, pcell definitions
void dumpHierarchySections(DumpContext& ctx);       // Module, Block, Occurrence
void dumpConnectivitySections(DumpContext& ctx);    // Net, Guide, Term, InstTerm, Pin
void dumpGroupSections(DumpContext& ctx);           // Group, GroupDef, ConnectDef
void dumpBoundarySections(DumpContext& ctx);        // pr-boundary, Boundary
void dumpVectorAndGlobalSections(DumpContext& ctx); // VectorInstDef, GlobalMem
void dumpBlockageAndFeatureSections(DumpContext& ctx); // Blockage, Feature(Policy), FigGroup(Mem)
void dumpTechSections(DumpContext& ctx);            // technology databases only
void dumpUnlistedTables(DumpContext& ctx);          // object tables no section has shown

// Sections written whatever the options.
void dumpInstanceSection(DumpContext& ctx);
void dumpShapeSection(DumpContext& ctx);
void dumpManagedFilesBlock(DumpContext& ctx); // design databases only
void dumpStringTableBlock(DumpContext& ctx);

// Writes the whole report.
void dumpAll(OaDatabasePrivate& db, QTextStream& out, const DumpOptions& options);

// Reaches the private state of a database for the dump entry points.
class OaDatabaseDumper {
public:
    static void dump(const OaDatabase& database, QTextStream& out, const DumpOptions& options);
    static void dumpSection(const OaDatabase& database, QTextStream& out, TableKind kind,
        const DumpOptions& options);
};

} // namespace oa
