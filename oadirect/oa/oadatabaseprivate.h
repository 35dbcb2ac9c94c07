#pragma once

#include "bytereader.h"
#include "oadatabase.h"
#include "oapcell.h"
#include "oatablelists.h"
#include "oatabletypemap.h"

#include <array>
#include <optional>

namespace oa {

// DataModelRev metadata: data-model revision and a build text.
struct DataModelRevInfo {
    quint16 revision = 0;
    QString build;
};

// SoftwareBuildInfo metadata: who wrote the file.
struct SoftwareBuildInfo {
    quint16 appModelRev = 0;
    quint16 kitModelRev = 0;
    quint16 apiMinor = 0;
    quint16 kitRel = 0;
    QString appVersion;
    QString kitVersion;
    QString platform;
};

// The whole state of one database. Value-initialised on construction and
// again at the start of every load.
struct OaDatabasePrivate {
    ByteReader reader;
    QByteArray fileData; // the file, or the inflated image after inflation
    QString path;
    QString error;
    bool valid = false;
    bool byteSwapOnRead = false;
    quint16 databaseId = 0;
    quint16 schemaRevision = 0;
    quint64 tocStart = 0;
    quint32 tocCapacity = 0;
    quint32 tocCount = 0;
    QList<TocEntry> toc;
    // For each data ID below kIndexedDataIds (the container's own sections,
    // which a load looks up one by one), one more than the position of its
    // first entry in toc; 0 when toc has none.
    static constexpr quint64 kIndexedDataIds = 64;
    std::array<quint32, kIndexedDataIds> firstEntryOfId{};

    // Header-body metadata; each absent unless its section was read whole.
    std::optional<quint32> zFlags;
    std::optional<DataModelRevInfo> dataModelRev;
    std::optional<SoftwareBuildInfo> softwareBuildInfo;
    std::optional<quint32> flags;
    std::optional<quint32> timeStamp;
    std::optional<quint64> createTime;
    std::optional<quint64> lastSavedTime;
    std::optional<quint32> segmentedSchemaRev;

    bool compressed = false;
    bool bodyInflated = false;
    bool wholeDatabaseCompressed = false;
    bool perMemberCompressed = false;

    bool hasDataTableMap = false;
    TableTypeMap objectTableTypes; // TOC data ID -> object-table type
    QList<ObjTable> objectTables;  // parsed on first use (parseObjectTables)
    bool objectTablesParsed = false;

    ShapeList shapes;
    InstanceList instances;
    QList<ViaRecord> vias;
    QList<LppHeaderRecord> lppHeaders;
    QList<LayerHeaderRecord> layerHeaders;
    TableLists tables;

    bool shapesDecoded = false;
    bool designDecoded = false;
    bool tablesDecoded = false;
    bool connectivityDecoded = false; // the nets and instance terminals, with the tables or after them

    bool stringsParsed = false;
    QString stringTableError;
    quint64 stringTableBytes = 0;
    StringList strings;

    CiranovaPcellInfo ciranovaPcell;
    bool ciranovaTried = false;
    SkillPcellInfo skillPcell;
    bool skillTried = false;

    bool written = false; // a load has set this state

    // Loading, in order (each step in its own source file).
    // Every load starts from a clean state.
    void startAfresh();
    bool loadData(const QByteArray& data, const QString& path);
    // Why the first four bytes of a file are no database's magic number;
    // empty when they are one (in either byte order).
    static QString magicError(quint32 rawMagic);
    void parseHeader();
    void parseToc();
    void parseMetadata();
    // Throws when a section of the table of contents ends past the bytes the
    // file holds (inflated, for a compressed one): a cut-off file.
    void checkSectionsInFile() const;
    void checkSectionInFile(const TocEntry& entry) const;
    bool inflateCompressedBody();
    void parseStringTable();
    void parseDataTblMap();
    void parseDataTblMapCompressedDesign();
    // Gives each TOC entry the type the map gives its data ID.
    void typeTocEntries();
    // Parsed on first use rather than in the load, as are the two pcell
    // answers: reading shapes or instances needs none of them, and they
    // took a third of a small file's load.
    void parseObjectTables();
    void decodeCiranovaPcell();
    void decodeSkillPcell();

    // TOC lookups. The first entry of `dataId`, or null.
    const TocEntry* find(quint64 dataId) const;
    bool readU4Section(quint64 dataId, quint32& out);
    bool readU8Section(quint64 dataId, quint64& out);

    // Lazy decoding of the groups; each runs its decoder at most once.
    // The design decoder writes the listings `listings` asks for, none
    // without. The tables' decode leaves the nets and instance terminals for
    // later where `part` asks, and decodes them alone when next asked for
    // all: their records join those already read, whose texts stay valid.
    void decodeShapes();
    void decodeDesign();
    void decodeDesign(const DumpOptions& listings);
    void decodeTables(TablePart part = TablePart::All)
    {
        // Inline: every record list's accessor asks first.
        if (!tablesDecoded || (part == TablePart::All && !connectivityDecoded))
            runTableDecoder(part);
    }
    void runTableDecoder(TablePart part);
    // The tables' records, all decoded first where no decode has run: one
    // that left the nets and instance terminals out does not bring them in.
    const TableLists& decodedTables()
    {
        if (!tablesDecoded)
            runTableDecoder(TablePart::All);
        return tables;
    }
    bool canDecode() const { return hasDataTableMap && stringsParsed; }
};

} // namespace oa
