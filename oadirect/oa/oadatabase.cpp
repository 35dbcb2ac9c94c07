/*
 * Loads a database file or memory image into OaDatabasePrivate and serves its content through
 * OaDatabase. A load resets the state, parses header and table of contents, inflates a compressed
 * body, checks the sections and then reads strings and the data table map; only the header, the
 * table of contents and the section check can make the parsing fail. Record lists are decoded on
 * first use in groups (shapes, design, tables, connectivity), each with a flag that is set once
 * its decoder has returned. The accessors return references into this shared state, so another
 * load ends their validity.
 */
#include "oadatabase.h"

#include "oadatabaseprivate.h"
#include "oadesigndecoder.h"
#include "oaregularfile.h"
#include "oashapedecoder.h"
#include "oatabledecoder.h"

#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace oa {

namespace {

// Each group names the kinds that one decoder run fills together, so asking for one of them
// decodes the whole group.
constexpr quint32 kShapeGroup = quint32(TableKind::Shape) | quint32(TableKind::LayerHeader)
    | quint32(TableKind::LppHeader);
constexpr quint32 kDesignGroup = quint32(TableKind::Inst);
constexpr quint32 kTableGroup = quint32(TableKind::Prop) | quint32(TableKind::Module) | quint32(TableKind::Block)
    | quint32(TableKind::Occurrence) | quint32(TableKind::Term) | quint32(TableKind::TechLayer)
    | quint32(TableKind::TechPurpose) | quint32(TableKind::Boundary);
// Decoded with the tables where asked for with them, else after them.
constexpr quint32 kConnectivityGroup = quint32(TableKind::Net) | quint32(TableKind::InstTerm);

bool isSingleKindOf(TableKind kind, quint32 group)
{
    // v & (v - 1) clears the lowest set bit, so it is 0 for a single kind: 0x800 & 0x7FF = 0.
    // Shape with LayerHeader, 0x8040, leaves 0x8000 and is refused.
    const quint32 v = quint32(kind);
    return v != 0 && (v & (v - 1)) == 0 && (v & group) != 0;
}

} // namespace

QString tableKindName(TableKind kind)
{
    // There is no default label, so a compiler can warn when a new enumerator has no name here.
    switch (kind) {
    case TableKind::Header: return QStringLiteral("Header");
    case TableKind::Toc: return QStringLiteral("Toc");
    case TableKind::ObjectTableMap: return QStringLiteral("ObjectTableMap");
    case TableKind::ObjectTableBlocks: return QStringLiteral("ObjectTableBlocks");
    case TableKind::Strings: return QStringLiteral("Strings");
    case TableKind::LppHeader: return QStringLiteral("LppHeader");
    case TableKind::LayerHeader: return QStringLiteral("LayerHeader");
    case TableKind::Prop: return QStringLiteral("Prop");
    case TableKind::Module: return QStringLiteral("Module");
    case TableKind::Block: return QStringLiteral("Block");
    case TableKind::Occurrence: return QStringLiteral("Occurrence");
    case TableKind::Net: return QStringLiteral("Net");
    case TableKind::Term: return QStringLiteral("Term");
    case TableKind::InstTerm: return QStringLiteral("InstTerm");
    case TableKind::Inst: return QStringLiteral("Inst");
    case TableKind::Shape: return QStringLiteral("Shape");
    case TableKind::TechLayer: return QStringLiteral("TechLayer");
    case TableKind::TechPurpose: return QStringLiteral("TechPurpose");
    case TableKind::UndecodedTables: return QStringLiteral("UndecodedTables");
    case TableKind::Boundary: return QStringLiteral("Boundary");
    }
    return QStringLiteral("Unknown");
}

int oaDumpAbiVersion()
{
    return 2;
}

// ---- loading ---------------------------------------------------------------

bool OaDatabasePrivate::loadData(const QByteArray& data, const QString& filePath)
{
    // Has to come first: it may replace the whole object, the path and bytes stored next included.
    startAfresh();
    path = filePath;
    // QByteArray shares its bytes, so this copies nothing; inflating later detaches from the
    // caller's array.
    fileData = data;
    reader = ByteReader(fileData, false);

    try {
        parseHeader();
        parseToc();
    } catch (const OaError& e) {
        error = e.message();
        return false;
    }
    // Set before the optional steps, whose errors do not clear it; only the section check below
    // takes it back.
    valid = true;

    // Later steps never fail the load: each keeps what it read before an error.
    try {
        parseMetadata();
    } catch (const OaError&) {
    }
    // Runs before the section check and the string table, which read the inflated bytes. If it
    // fails, the check is skipped and the load still succeeds.
    if (compressed)
        inflateCompressedBody();
    // A file cut short would otherwise load as a design missing its tables,
    // and saving it again would lose what the cut left unread.
    if (!compressed || bodyInflated) {
        try {
            checkSectionsInFile();
        } catch (const OaError& e) {
            valid = false;
            error = e.message();
            return false;
        }
    }
    try {
        parseStringTable();
    } catch (const OaError& e) {
        stringTableError = e.message();
    }
    try {
        parseDataTblMap();
    } catch (const OaError&) {
    }
    return true;
}

void OaDatabasePrivate::startAfresh()
{
    // Nothing of an earlier file (tables, decoded lists, pcell answers)
    // survives into this one. A state no load has written to is clean
    // already, and making a new one costs more than a small file's load.
    if (written)
        *this = OaDatabasePrivate();
    // Set after the reset, which overwrites this flag with the rest.
    written = true;
}

const TocEntry* OaDatabasePrivate::find(quint64 dataId) const
{
    if (dataId < kIndexedDataIds) {
        // The index stores position + 1, so that 0 can mean "no entry": a value of 5 stands for
        // toc[4]. Larger IDs are searched one by one below. The pointer returned points into toc
        // and ends with any change to that list.
        const quint32 plusOne = firstEntryOfId[dataId];
        return plusOne ? toc.constData() + (plusOne - 1) : nullptr;
    }
    for (const TocEntry& e : toc)
        if (e.dataId == dataId)
            return &e;
    return nullptr;
}

bool OaDatabasePrivate::readU4Section(quint64 dataId, quint32& out)
{
    // An absent or empty section gives false and leaves `out` as it was, so the caller's preset
    // value stands. A successful read moves the shared reader's position.
    const TocEntry* e = find(dataId);
    if (!e || e->empty)
        return false;
    reader.pos = toPos(e->offset);
    out = reader.readU4();
    return true;
}

bool OaDatabasePrivate::readU8Section(quint64 dataId, quint64& out)
{
    const TocEntry* e = find(dataId);
    if (!e || e->empty)
        return false;
    reader.pos = toPos(e->offset);
    out = reader.readU8(); // aligns to 8 first
    return true;
}

void OaDatabasePrivate::decodeCiranovaPcell()
{
    if (ciranovaTried)
        return;
    // Set before the attempt, so that one that fails is not repeated on each query.
    ciranovaTried = true;
    tryDecodeCiranovaPcell(*this, &ciranovaPcell);
}

void OaDatabasePrivate::decodeSkillPcell()
{
    if (skillTried)
        return;
    skillTried = true;
    tryDecodeSkillPcell(*this, &skillPcell);
}

// ---- lazy decoding ---------------------------------------------------------
// A decoder that raises OaError leaves the group undecoded and its lists as
// they were; the error goes to the caller.

void OaDatabasePrivate::decodeShapes()
{
    // When canDecode() refuses, the flag stays false: the lists remain as they are and a later
    // call asks again.
    if (shapesDecoded || !canDecode())
        return;
    OaShapeDecoder decoder;
    decoder.decode(fileData, byteSwapOnRead, toc, strings);
    // The results are taken over only after decode() has returned, and the flag comes last. An
    // OaError thrown above therefore leaves both untouched, and the next call tries again.
    shapes = std::move(decoder.shapes);
    lppHeaders = std::move(decoder.lppHeaders);
    layerHeaders = std::move(decoder.layerHeaders);
    shapesDecoded = true;
}

void OaDatabasePrivate::decodeDesign()
{
    decodeDesign(DumpOptions());
}

void OaDatabasePrivate::decodeDesign(const DumpOptions& listings)
{
    // The listing options count only in the call that does the decoding; once the design is
    // decoded they have no effect.
    if (designDecoded || !canDecode())
        return;
    OaDesignDecoder decoder;
    decoder.listInstanceColumns = listings.listInstanceColumns;
    decoder.listInstanceRows = listings.listInstanceRows;
    decoder.decode(fileData, byteSwapOnRead, toc, strings);
    instances = std::move(decoder.instances);
    vias = std::move(decoder.vias);
    designDecoded = true;
}

void OaDatabasePrivate::runTableDecoder(TablePart part)
{
    if (!canDecode())
        return;
    // The first call decodes the tables, with or without connectivity as `part` says. If a later
    // call asks for all, only the missing connectivity is added; other calls do nothing.
    if (!tablesDecoded) {
        OaTableDecoder decoder;
        decoder.decode(fileData, byteSwapOnRead, databaseId, toc, strings, part);
        tables = std::move(decoder.lists);
        tablesDecoded = true;
        connectivityDecoded = part == TablePart::All;
        // The connectivity pass still to come works on these same lists, and by then a caller may
        // hold references that text() returned.
        if (!connectivityDecoded)
            tables.texts.keepInPlace();
    } else if (part == TablePart::All && !connectivityDecoded) {
        // Works directly on `tables` instead of moving in a new set, so the lists decoded earlier
        // are kept.
        OaTableDecoder decoder;
        decoder.decodeConnectivity(fileData, byteSwapOnRead, databaseId, toc, strings, tables);
        connectivityDecoded = true;
    }
}

// ---- facade ----------------------------------------------------------------

OaDatabase::OaDatabase()
    : d(std::make_unique<OaDatabasePrivate>())
{
}

// Defined here because the header only declares OaDatabasePrivate, and unique_ptr needs the
// complete type to delete it.
OaDatabase::~OaDatabase() = default;

// Ends a load before parsing: a clean state holding only the path and the reason.
static bool failLoad(OaDatabasePrivate& d, const QString& path, const QString& error)
{
    d.startAfresh();
    d.path = path;
    d.error = error;
    return false;
}

namespace {

// A file that is no database is refused by its first bytes, not after
// reading all of it (it may be huge): this much is read before they are asked.
constexpr qint64 kReadBeforeMagic = qint64(1) << 20;

// Full: the wanted number of bytes is held. Ended: the file stopped before that, which is the
// normal end of a complete read. Failed: a read reported an error.
enum class ReadOn { Full, Ended, Failed };

// Reads `file` on into `data` until it holds `upTo` bytes or the file ends.
// Room for `expected` bytes (the file's size) is taken at once, the bytes
// read where they go; past it, a small read finds the end, or the part of
// a file that grew meanwhile (or that gives no size, as some system files).
ReadOn readOn(RegularFile& file, QByteArray& data, qint64 upTo, qint64 expected)
{
    char beyond[4096];
    while (data.size() < upTo) {
        const qint64 held = data.size();
        qint64 got;
        // For a 3 MiB file the first call of load() makes room for 1 MiB and the second for all 3.
        // Then held equals expected, and the small read below returns 0 and gives Ended.
        if (held < expected) {
            data.resize(qMin(upTo, expected));
            got = file.read(data.data() + held, data.size() - held);
            // Cuts off the room that a short read did not fill. The qMax keeps an error result of
            // -1 from taking a byte of what was held before.
            data.truncate(held + qMax<qint64>(got, 0));
        } else {
            got = file.read(beyond, qMin<qint64>(sizeof beyond, upTo - held));
            if (got > 0)
                data.append(beyond, got);
        }
        if (got <= 0)
            return got == 0 ? ReadOn::Ended : ReadOn::Failed;
    }
    return ReadOn::Full;
}

} // namespace

bool OaDatabase::load(const QString& path)
{
    // The bytes are read straight into the image, in as few reads as the size allows.
    RegularFile file;
    QString failure;
    switch (file.open(path, &failure)) {
    case FileOpening::Opened:
        break;
    case FileOpening::NotRegular:
        return failLoad(*d, path, QStringLiteral("not a regular file"));
    case FileOpening::Failed:
        return failLoad(*d, path, QStringLiteral("cannot open: %1").arg(failure));
    }
    const qint64 size = file.size();
    QByteArray data;
    ReadOn read;
    try {
        read = readOn(file, data, kReadBeforeMagic, size);
        // With fewer than 4 bytes there is no magic to test, and loadData gets the short image as
        // it is.
        if (read != ReadOn::Failed && data.size() >= 4) {
            quint32 magic = 0;
            std::memcpy(&magic, data.constData(), 4);
            if (const QString bad = OaDatabasePrivate::magicError(magic); !bad.isEmpty())
                return failLoad(*d, path, bad);
        }
        // Ended would mean that the first call already holds the whole file. After Full the rest
        // is read with no upper bound, until the file ends.
        if (read == ReadOn::Full)
            read = readOn(file, data, std::numeric_limits<qsizetype>::max(), size);
    } catch (const std::bad_alloc&) {
        return failLoad(*d, path, QStringLiteral("out of memory reading the file"));
    }
    if (read == ReadOn::Failed)
        return failLoad(*d, path, QStringLiteral("cannot read: %1").arg(file.errorString()));
    return loadData(data, path);
}

bool OaDatabase::loadData(const QByteArray& data, const QString& path)
{
    try {
        return d->loadData(data, path);
    } catch (const std::bad_alloc&) {
        // OaDatabasePrivate::loadData handles OaError but not a failed allocation. failLoad then
        // drops the half-built state, so nothing of it can be queried.
        return failLoad(*d, path, QStringLiteral("out of memory while loading the database"));
    }
}

bool OaDatabase::valid() const { return d->valid; }
const QString& OaDatabase::error() const { return d->error; }
QString OaDatabase::path() const { return d->path; }
quint16 OaDatabase::databaseId() const { return d->databaseId; }
quint16 OaDatabase::schemaRevision() const { return d->schemaRevision; }
bool OaDatabase::byteSwapOnRead() const { return d->byteSwapOnRead; }
qint64 OaDatabase::fileSize() const { return d->fileData.size(); }
const QList<TocEntry>& OaDatabase::toc() const { return d->toc; }
bool OaDatabase::hasDataTableMap() const { return d->hasDataTableMap; }
const QList<ObjTable>& OaDatabase::objectTables() const
{
    // Parsing from a const method works because d is a pointer, and const does not reach the
    // object it points to.
    d->parseObjectTables();
    return d->objectTables;
}
const QHash<quint64, quint32>& OaDatabase::objectTableTypes() const { return d->objectTableTypes.hash(); }
bool OaDatabase::stringsParsed() const { return d->stringsParsed; }
const QString& OaDatabase::stringTableError() const { return d->stringTableError; }
const StringList& OaDatabase::strings() const { return d->strings; }
const OaDatabasePrivate& OaDatabase::state() const { return *d; }

void OaDatabase::decode(TableKind kind)
{
    decode(TableKinds(kind));
}

void OaDatabase::decode(TableKinds kinds)
{
    // Every requested group is tried: a damaged table in one does not cost the
    // caller the others. The first format error is raised afterwards.
    const quint32 v = quint32(kinds.toInt());
    // Keeps the first error only; later ones are dropped, though their groups stay undecoded too.
    std::optional<OaError> failure;
    // Runs a step when any requested kind lies in its group. Kinds such as Header or Strings are
    // in no group, so they start nothing here.
    auto run = [&](quint32 group, const auto& step) {
        if (!(v & group))
            return;
        try {
            step();
        } catch (const OaError& e) {
            if (!failure)
                failure = e;
        }
    };
    run(kShapeGroup, [this] { d->decodeShapes(); });
    run(kDesignGroup, [this] { d->decodeDesign(); });
    // One run serves both groups. Asking for Term alone leaves nets and instance terminals for
    // later, while Term with Net (0x1800) decodes everything in one pass.
    run(kTableGroup | kConnectivityGroup, [&] {
        d->decodeTables((v & kConnectivityGroup) ? TablePart::All : TablePart::AllButConnectivity);
    });
    if (failure)
        throw *failure;
}

bool OaDatabase::isDecoded(TableKind kind) const
{
    if (isSingleKindOf(kind, kShapeGroup))
        return d->shapesDecoded;
    if (isSingleKindOf(kind, kDesignGroup))
        return d->designDecoded;
    if (isSingleKindOf(kind, kTableGroup))
        return d->tablesDecoded;
    if (isSingleKindOf(kind, kConnectivityGroup))
        return d->connectivityDecoded;
    // Reached by the kinds outside the four groups, which no decoder fills, but also by any
    // combination of kinds, so ask about one kind at a time.
    return true;
}

const QList<LppHeaderRecord>& OaDatabase::lppHeaders() const { d->decodeShapes(); return d->lppHeaders; }
const QList<LayerHeaderRecord>& OaDatabase::layerHeaders() const { d->decodeShapes(); return d->layerHeaders; }
const ShapeList& OaDatabase::shapes() const { d->decodeShapes(); return d->shapes; }
const InstanceList& OaDatabase::instances() const { d->decodeDesign(); return d->instances; }
const QList<ViaRecord>& OaDatabase::vias() const { d->decodeDesign(); return d->vias; }
const QList<PropRecord>& OaDatabase::props() const { return d->decodedTables().props; }
quint32 OaDatabase::unlistedPropRows() const { return d->decodedTables().unlistedPropRows; }
const QList<ModuleRecord>& OaDatabase::modules() const { return d->decodedTables().modules; }
const QList<BlockRecord>& OaDatabase::blocks() const { return d->decodedTables().blocks; }
const QList<OccurrenceRecord>& OaDatabase::occurrences() const { return d->decodedTables().occurrences; }
// Nets and instance terminals call decodeTables() and not decodedTables() as their neighbours do,
// because they need the connectivity part as well.
const QList<NetRecord>& OaDatabase::nets() const { d->decodeTables(); return d->tables.nets; }
const QList<TermRecord>& OaDatabase::terms() const { return d->decodedTables().terms; }
const QList<InstTermRecord>& OaDatabase::instTerms() const { d->decodeTables(); return d->tables.instTerms; }
const QList<VectorInstDefRecord>& OaDatabase::vectorInstDefs() const { return d->decodedTables().vectorInstDefs; }
const QList<ParamRecord>& OaDatabase::params() const { return d->decodedTables().params; }
const QString& OaDatabase::text(RecordText at) const { return d->tables.text(at); }
const RecordTexts& OaDatabase::texts() const { return d->tables.texts; }
const QList<PinRecord>& OaDatabase::pins() const { return d->decodedTables().pins; }
const QList<BoundaryRecord>& OaDatabase::boundaries() const { return d->decodedTables().boundaries; }
const QList<TechNameRecord>& OaDatabase::techLayers() const { return d->decodedTables().techLayers; }
const QList<TechNameRecord>& OaDatabase::techPurposes() const { return d->decodedTables().techPurposes; }
const QList<TechPhysicalLayerRecord>& OaDatabase::techPhysicalLayers() const
{
    return d->decodedTables().techPhysicalLayers;
}
const QList<TechViewUnitsRecord>& OaDatabase::techViewUnits() const { return d->decodedTables().techViewUnits; }
const QList<TechStdViaDefRecord>& OaDatabase::techStdViaDefs() const
{
    return d->decodedTables().techStdViaDefs;
}
const QStringList& OaDatabase::techReferences() const
{
    return d->decodedTables().techReferences;
}
const QList<TechConstraintRecord>& OaDatabase::techConstraints() const
{
    return d->decodedTables().techConstraints;
}
const QList<TechValueRecord>& OaDatabase::techValues() const { return d->decodedTables().techValues; }
const QList<AppDefRecord>& OaDatabase::appDefs() const { return d->decodedTables().appDefs; }

bool OaDatabase::techDbuForViewType(const QString& viewType, unsigned int* dbu, unsigned char* userUnit) const
{
    if (!dbu || !userUnit)
        return false;
    const QString wanted = viewType.trimmed();
    for (const TechViewUnitsRecord& units : d->decodedTables().techViewUnits) {
        // An entry with 0 units is passed over, so a later one for the same view type can still
        // match. Case is ignored, as are spaces around the wanted name. Without a match both
        // outputs keep their values.
        if (units.dbu != 0 && units.viewType.compare(wanted, Qt::CaseInsensitive) == 0) {
            *dbu = units.dbu;
            *userUnit = units.userUnit;
            return true;
        }
    }
    return false;
}

const TechStdViaDefRecord* OaDatabase::findStdViaDef(const QString& name) const
{
    const QString wanted = name.trimmed();
    // The first match wins. The pointer leads into the decoded list, so it must not be kept across
    // another load; null means no such definition.
    for (const TechStdViaDefRecord& def : d->decodedTables().techStdViaDefs)
        if (def.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

QString OaDatabase::pcellEvaluatorName() const
{
    d->decodeCiranovaPcell();
    if (d->ciranovaPcell.valid && !d->ciranovaPcell.evaluator.isEmpty())
        return d->ciranovaPcell.evaluator;
    // Reached only when the first decoder gave no valid result or no evaluator name, so the first
    // one wins if both would answer.
    d->decodeSkillPcell();
    if (d->skillPcell.valid && !d->skillPcell.evaluator.isEmpty())
        return d->skillPcell.evaluator;
    return QString();
}

QString OaDatabase::pcellPythonClass() const
{
    d->decodeCiranovaPcell();
    return d->ciranovaPcell.valid ? d->ciranovaPcell.pythonClass : QString();
}

BoundaryRecord OaDatabase::prBoundary() const
{
    const QList<BoundaryRecord>& all = d->decodedTables().boundaries;
    auto hasOutline = [](const BoundaryRecord& b) { return b.bboxValid || b.hasPoints; };
    // Two passes in order of preference: first a PR boundary that has an outline, then any
    // boundary that has one. A PR boundary with neither box nor points is thus passed over for
    // another kind.
    for (const BoundaryRecord& b : all)
        if (isPrBoundary(b) && hasOutline(b))
            return b;
    for (const BoundaryRecord& b : all)
        if (hasOutline(b))
            return b;
    return BoundaryRecord();
}

bool OaDatabase::hasPrBoundary() const
{
    // Also true when prBoundary() fell back to a boundary of another kind, so it tells that an
    // outline exists, not which kind it is.
    const BoundaryRecord b = prBoundary();
    return b.bboxValid || b.hasPoints;
}

} // namespace oa
