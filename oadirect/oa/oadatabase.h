#pragma once

// The native OpenAccess reader: one OaDatabase per database file. load() reads
// the whole file and parses the container eagerly; the record lists are decoded
// lazily, each group at most once. OaError can leave decode(), the record
// accessors and the dump entry points (never load()), so callers catch it
// around their database work.

#include "oadesignrecords.h"
#include "oaerror.h"
#include "oageometry.h"
#include "oainstancelist.h"
#include "oashapelist.h"
#include "oastrings.h"
#include "oatablerecords.h"
#include "oatechrecords.h"
#include "oatoc.h"
#include "oatypecodes.h"

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class QTextStream;

namespace oa {

// The kinds of content a caller can ask for.
enum class TableKind : quint32 {
    Header = 0x1,
    Toc = 0x2,
    ObjectTableMap = 0x4,
    ObjectTableBlocks = 0x8,
    Strings = 0x10,
    LppHeader = 0x20,
    LayerHeader = 0x40,
    Prop = 0x80,
    Module = 0x100,
    Block = 0x200,
    Occurrence = 0x400,
    Net = 0x800,
    Term = 0x1000,
    InstTerm = 0x2000,
    Inst = 0x4000,
    Shape = 0x8000,
    TechLayer = 0x10000,
    TechPurpose = 0x20000,
    UndecodedTables = 0x40000,
    Boundary = 0x80000,
};
using TableKinds = QFlags<TableKind>;

// Name of a single kind; "Unknown" for any other value (combinations included).
QString tableKindName(TableKind kind);

// What the text dump writes besides the header block.
struct DumpOptions {
    bool includeToc = false;     // table-of-contents listing
    bool includeStrings = false; // string-table block
    bool includeTables = false;  // object-table listing and the object-table block
    bool sortStrings = false;    // string listing sorted by text instead of by offset
    // Listings to standard error as the instances decode, for a file that
    // decodes wrongly (oadump turns them on from OADUMP_DEBUG_INSTTOC and
    // OADUMP_DEBUG_INSTROWS).
    bool listInstanceColumns = false; // the Inst and InstHeader tables' column offsets and sizes
    bool listInstanceRows = false;    // a line per Inst table row: its status, flags and references
};

// One object table: its data ID, type and what its member table of contents says.
struct ObjTable {
    quint64 dataId = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint32 usedRows = 0;       // value behind member 2
    quint32 member3Value = 0;   // value behind member 3
    bool hasMemberToc = false;  // usedRows and memberIds are meaningful
    QList<quint64> memberIds;   // member IDs 5 and above (the columns), ascending
};

struct OaDatabasePrivate;

class OaDatabase {
public:
    OaDatabase();
    ~OaDatabase();
    OaDatabase(const OaDatabase&) = delete;
    OaDatabase& operator=(const OaDatabase&) = delete;

    // Reads and parses the file. True when its header and table of contents
    // parsed; otherwise false with the reason in error(). A second load starts
    // from a clean state.
    bool load(const QString& path);
    // The same for a file image already in memory; `path` is only recorded.
    bool loadData(const QByteArray& data, const QString& path = QString());

    bool valid() const;
    const QString& error() const;

    QString path() const;
    quint16 databaseId() const;
    quint16 schemaRevision() const;
    bool byteSwapOnRead() const;
    qint64 fileSize() const; // after inflation, the inflated size
    const QList<TocEntry>& toc() const;
    bool hasDataTableMap() const;
    // These two are made on first call, like the record lists below: not to
    // be called from two threads at once.
    const QList<ObjTable>& objectTables() const;
    const QHash<quint64, quint32>& objectTableTypes() const;
    bool stringsParsed() const;
    const QString& stringTableError() const;
    const StringList& strings() const;

    void decode(TableKind kind);
    void decode(TableKinds kinds);
    bool isDecoded(TableKind kind) const;

    // Record lists; each decodes its group first (once).
    const QList<LppHeaderRecord>& lppHeaders() const;
    const QList<LayerHeaderRecord>& layerHeaders() const;
    const ShapeList& shapes() const;
    const InstanceList& instances() const;
    const QList<ViaRecord>& vias() const;
    const QList<PropRecord>& props() const;
    // Property rows the file holds but props() does not list (see TableLists).
    quint32 unlistedPropRows() const;
    const QList<ModuleRecord>& modules() const;
    const QList<BlockRecord>& blocks() const;
    const QList<OccurrenceRecord>& occurrences() const;
    const QList<NetRecord>& nets() const;
    const QList<TermRecord>& terms() const;
    const QList<InstTermRecord>& instTerms() const;
    const QList<VectorInstDefRecord>& vectorInstDefs() const;
    const QList<ParamRecord>& params() const;
    // The text a record of props(), params(), nets(), terms() or instTerms()
    // holds, and all of those texts; valid while those lists are. They decode
    // nothing: a record comes from lists already decoded.
    const QString& text(RecordText at) const;
    const RecordTexts& texts() const;
    const QList<PinRecord>& pins() const;
    const QList<BoundaryRecord>& boundaries() const;
    const QList<TechNameRecord>& techLayers() const;
    const QList<TechNameRecord>& techPurposes() const;
    const QList<TechPhysicalLayerRecord>& techPhysicalLayers() const;
    const QList<TechViewUnitsRecord>& techViewUnits() const;
    const QList<TechStdViaDefRecord>& techStdViaDefs() const;
    // The library names of the technologies a technology references, in
    // stored order (a technology without layers of its own takes them there).
    const QStringList& techReferences() const;
    const QList<TechConstraintRecord>& techConstraints() const;
    const QList<TechValueRecord>& techValues() const;
    const QList<AppDefRecord>& appDefs() const;

    // Technology and pcell queries.
    bool techDbuForViewType(const QString& viewType, unsigned int* dbu, unsigned char* userUnit) const;
    const TechStdViaDefRecord* findStdViaDef(const QString& name) const;
    QString pcellEvaluatorName() const;
    QString pcellPythonClass() const;
    bool hasPrBoundary() const;
    BoundaryRecord prBoundary() const;

    // Text dump.
    QString dumpText(const DumpOptions& options) const;
    void dump(QTextStream& stream, const DumpOptions& options) const;
    QString dumpSection(TableKind kind, const DumpOptions& options) const;
    void dumpSection(QTextStream& stream, TableKind kind, const DumpOptions& options) const;

    // The parsed state, read-only, for the dump and for tests; its layout is
    // internal to the codec, and only they include its header.
    const OaDatabasePrivate& state() const;

private:
    friend class OaDatabaseDumper;
    std::unique_ptr<OaDatabasePrivate> d;
};

// The dump/record interface version the plug-in checks at initialisation.
int oaDumpAbiVersion();

} // namespace oa

Q_DECLARE_OPERATORS_FOR_FLAGS(oa::TableKinds)
