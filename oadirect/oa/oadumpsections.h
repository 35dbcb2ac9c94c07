#pragma once

// The text dump, internal: the frame's shared context and one function per
// block or section family, each in the source file of its family.

#include "oadatabase.h"

#include <QTextStream>

#include <exception>

namespace oa {

struct OaDatabasePrivate;

// What every section writer gets, with the line conventions they share.
struct DumpContext {
    DumpContext(OaDatabasePrivate& database, QTextStream& stream, const DumpOptions& dumpOptions)
        : db(database), out(stream), options(dumpOptions)
    {
    }

    OaDatabasePrivate& db;
    QTextStream& out;
    const DumpOptions& options;

    void separator();
    // "<name> : dataID 0x.., <rows> rows, <cols> columns" for the first object
    // table of `type`; nothing when there is none.
    void emptyTableLine(const QString& name, quint32 type);
    // The decoded technology names of one technology data type, when any.
    void techNameList(quint32 type);

    // "ERROR  : <what>: <message>", the form every contained failure takes.
    void errorLine(const QString& what, const QString& message);
    // Runs one section writer. A failure inside it (a decode that raises, or
    // memory running out) becomes an error line where it happened and the
    // dump goes on with the next section.
    template <typename Write>
    void section(const QString& what, Write write);

    // The lazy decodes the dump starts. Each group is tried at most once per
    // dump: a group that fails gives one error line and is then left alone,
    // so later sections show what was decoded before.
    void decodeShapes();
    void decodeDesign();
    void decodeTables();

private:
    template <typename Decode>
    void decodeOnce(bool& failed, const char* what, Decode decode);
    bool m_shapesFailed = false;
    bool m_designFailed = false;
    bool m_tablesFailed = false;
};

// Byte counts as "500 B", "1.50 KiB", "1.00 MiB", "1.00 GiB".
QString fmtBytes(unsigned long long bytes);
// Seconds since the epoch as "2021-03-04T05:06:07Z UTC  (raw N)"; 0 and all
// ones are "(unset)".
QString fmtTime(unsigned long long seconds);
// A name, text or path as the dump prints it: unchanged unless it holds a
// control character or an undecodable byte. Then those are escaped (\n, \r,
// \t, \xHH for other C0 controls, DEL and undecodable bytes, \uHHHH for C1
// controls and stray surrogates) and backslashes are doubled, so the escaped
// form reads back unambiguously.
QString escapedText(const QString& text);
// Message of an exception caught by the dump (OaError derives from
// std::exception).
QString exceptionText(const std::exception& e);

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

// Writes the whole report. Never throws: see DumpContext::section.
void dumpAll(OaDatabasePrivate& db, QTextStream& out, const DumpOptions& options);

// Reaches the private state of a database for the dump entry points.
class OaDatabaseDumper {
public:
    static void dump(const OaDatabase& database, QTextStream& out, const DumpOptions& options);
    static void dumpSection(const OaDatabase& database, QTextStream& out, TableKind kind,
        const DumpOptions& options);
};

template <typename Write>
void DumpContext::section(const QString& what, Write write)
{
    try {
        write();
    } catch (const std::exception& e) {
        errorLine(what, exceptionText(e));
    }
}

} // namespace oa
