#pragma once

// The text dump, internal: the frame's shared context and one function per
// block or section family, each in the source file of its family.

#include "oadatabase.h"

#include <QTextStream>

#include <exception>
#include <initializer_list>
#include <optional>
#include <unordered_map>

namespace oa {

struct OaDatabasePrivate;

// A reference counted from 0 as the row number it points at.
inline QString refPlusOne(quint32 ref)
{
    return QString::number(quint64(ref) + 1);
}

// "ERROR  : <what>: <message>\n", the form every contained failure takes.
void writeErrorLine(QTextStream& out, const QString& what, const QString& message);

// Position of the first record for each key of a record list, so that a
// reference costs one lookup instead of a scan of the list.
class FirstPositionIndex {
public:
    template <typename Records, typename Key>
    FirstPositionIndex(const Records& records, Key key)
    {
        m_first.reserve(size_t(records.size()));
        for (qsizetype i = 0; i < records.size(); ++i)
            m_first.try_emplace(key(records[i]), i);
    }
    // The position, or -1 when no record has the key.
    qsizetype find(quint32 key) const
    {
        const auto it = m_first.find(key);
        return it == m_first.end() ? -1 : it->second;
    }

private:
    std::unordered_map<quint32, qsizetype> m_first;
};

// What every section writer gets, with the line conventions they share.
struct DumpContext {
    DumpContext(OaDatabasePrivate& database, QTextStream& stream, const DumpOptions& dumpOptions);

    OaDatabasePrivate& db;
    QTextStream& out;
    const DumpOptions& options;

    void separator();
    // "<name> : dataID 0x.., <rows> rows, <cols> columns" for the first object
    // table of `type`; nothing when there is none.
    void emptyTableLine(const QString& name, quint32 type);
    // The decoded technology names of one technology data type, when any.
    void techNameList(quint32 type);

    // What a section with an empty record list writes instead.
    enum class WhenEmpty {
        Nothing,
        TableLineInDesign, // the empty-table line, in design databases only
        TableLine,         // the empty-table line, in every database
    };
    // Begins a section of `count` records with the separator and
    // "<name> : <count>" and returns true; with no records writes what
    // `whenEmpty` says (the empty-table line of `tableType`) and returns false.
    bool beginSection(const QString& name, qsizetype count, WhenEmpty whenEmpty, quint32 tableType = 0);

    void errorLine(const QString& what, const QString& message) { writeErrorLine(out, what, message); }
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

    // Display names of references as every section shows them, as stored
    // (escape them before writing). Indexed on first use, so a dump costs
    // time linear in its records.
    // `ref` is a net's own number (NetRecord::index): empty for all ones,
    // else that net's name, else the name of the net at position ref - 1,
    // else "N__<ref>".
    QString netName(quint32 ref);
    // `ref` is a terminal's row counted from 0: empty for all ones, else the
    // name of the terminal numbered ref + 1, else of the one at position ref,
    // else "term <ref + 1>".
    QString termName(quint32 ref);
    // `ref` is a pin's own number (PinRecord::index): the first pin with that
    // number, else the pin at position ref - 1, else none.
    const PinRecord* pin(quint32 ref);

private:
    template <typename Decode>
    void decodeOnce(bool& failed, const char* what, Decode decode);
    bool m_shapesFailed = false;
    bool m_designFailed = false;
    bool m_tablesFailed = false;
    // Built from the decoded lists on first use; dropped when they change.
    std::optional<FirstPositionIndex> m_netsByIndex;
    std::optional<FirstPositionIndex> m_termsByIndex;
    std::optional<FirstPositionIndex> m_pinsByIndex;
};

// A section of one line (or a few) per record: the section beginning, then
// `write(ctx, record)` for each record in list order.
template <typename Record, typename Write>
void recordSection(DumpContext& ctx, const char* name, const QList<Record>& records, DumpContext::WhenEmpty whenEmpty,
    quint32 tableType, Write write)
{
    if (ctx.beginSection(QLatin1String(name), records.size(), whenEmpty, tableType))
        for (const Record& record : records)
            write(ctx, record);
}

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
// A box as "((x1,y1) (x2,y2))".
QString boxText(const ObjBox& box);
// A flag word (" top", ...) for each flag that is set, in order.
QString flagsText(std::initializer_list<std::pair<bool, const char*>> flags);
// A property or parameter as "<word> \"<name>\" (<sub type>): <value>", the
// sub type and value only when non-empty; no owner and no line end. `texts`
// are the texts of the record's lists.
QString propLineBody(const char* word, const PropRecord& prop, const RecordTexts& texts, const QString& subTypeName);
// One property on its own line under its owner: `indent` spaces, then the
// body as propLineBody("prop", ...) gives it.
void appendPropLine(QTextStream& out, const PropRecord& prop, const RecordTexts& texts, int indent);

// Container blocks.
void dumpFileLines(DumpContext& ctx);
void dumpHeaderBlock(DumpContext& ctx, bool withMetadata);
void dumpTocListing(DumpContext& ctx);
void dumpObjectTableListing(DumpContext& ctx);

// The object-table block: its heading and the table sections below, in the
// order the dump writes them.
void dumpObjectTableBlock(DumpContext& ctx);
// The file lines, the header block and the one section of `kind`.
void dumpOneSection(DumpContext& ctx, TableKind kind);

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
void dumpViaSection(DumpContext& ctx);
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

// The name a reference to a feature or figure group shows (`ref` a row
// counted from 0, not all ones): the named record at that position, else the
// first record numbered ref + 1 (named or not), else "<fallBack>#<ref + 1>".
template <typename Record>
class ReferencedName {
public:
    ReferencedName(const QList<Record>& records, const char* fallBack)
        : m_records(records), m_byIndex(records, [](const Record& r) { return r.index; }), m_fallBack(fallBack)
    {
    }
    QString at(quint32 ref) const
    {
        if (ref < quint64(m_records.size()) && !m_records[ref].name.isEmpty())
            return escapedText(m_records[ref].name);
        const qsizetype at = m_byIndex.find(ref + 1);
        if (at >= 0)
            return escapedText(m_records[at].name);
        return QLatin1String(m_fallBack) + QLatin1Char('#') + refPlusOne(ref);
    }

private:
    const QList<Record>& m_records;
    FirstPositionIndex m_byIndex;
    const char* m_fallBack;
};

} // namespace oa
