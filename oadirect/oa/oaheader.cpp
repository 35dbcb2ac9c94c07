// File header, table of contents and header-body metadata.

#include "oadatabaseprivate.h"

namespace oa {

namespace {

constexpr quint32 kMagic = 0x01234567u;
constexpr quint32 kMagicSwapped = 0x67452301u;
constexpr quint32 kMaxTocEntries = 4000000;
// Magic, database type, schema revision, TOC start, capacity and count.
constexpr qint64 kFileHeaderSize = 24;
// The most units the header's texts are given at once.
constexpr quint64 kMostHeaderTextUnits = 512;

// Out of line, so that the check of every section stays a comparison.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void sectionPastEnd(const TocEntry& e, quint64 fileSize)
{
    throw OaError(QStringLiteral("truncated file: section %1 (%2), %3 bytes at offset %4, ends past the "
                                 "end of the file (%5 bytes)")
                      .arg(dataIdName(e.dataId))
                      .arg(e.dataId)
                      .arg(e.size)
                      .arg(e.offset)
                      .arg(fileSize));
}

} // namespace

QString OaDatabasePrivate::magicError(quint32 rawMagic)
{
    if (rawMagic == kMagic || rawMagic == kMagicSwapped)
        return {};
    return QStringLiteral("bad magic 0x%1 (not an OpenAccess database)").arg(rawMagic, 8, 16, QLatin1Char('0'));
}

void OaDatabasePrivate::parseHeader()
{
    if (fileData.size() < 8)
        throw OaError(QStringLiteral("file too small to be an OA database (%1 bytes)").arg(fileData.size()));
    const quint32 magic = reader.peekRawU4(0);
    if (const QString bad = magicError(magic); !bad.isEmpty())
        throw OaError(bad);
    byteSwapOnRead = magic == kMagicSwapped;
    reader.swap = byteSwapOnRead;
    reader.pos = 4;
    databaseId = reader.readU2();
    schemaRevision = reader.readU2();
}

void OaDatabasePrivate::parseToc()
{
    if (reader.size() < kFileHeaderSize)
        throw OaError(QStringLiteral("truncated file: the file header of %1 bytes ends past the end of the file "
                                     "(%2 bytes)")
                          .arg(kFileHeaderSize)
                          .arg(reader.size()));
    reader.pos = 8;
    tocStart = reader.readU8();
    tocCapacity = reader.readU4();
    toc.clear();
    firstEntryOfId = {};
    // A database always lists its sections; a zeroed table of contents is what
    // an interrupted save leaves behind, and loading it would show an empty
    // design as if nothing were wrong.
    if (tocCapacity == 0)
        throw OaError(QStringLiteral("empty table of contents (interrupted or incomplete save)"));
    const quint32 n = reader.readU4();
    if (n > tocCapacity || n > kMaxTocEntries)
        throw OaError(QStringLiteral("implausible TOC entry count (%1)").arg(n));
    if (n == 0)
        throw OaError(QStringLiteral("empty table of contents (interrupted or incomplete save)"));
    tocCount = n;
    if (reader.size() - reader.pos < 24 * qint64(n))
        throw OaError(QStringLiteral("truncated file: the table of contents of %1 entries ends past the end of the "
                                     "file (%2 bytes)")
                          .arg(n)
                          .arg(reader.size()));

    // Three arrays of n 64-bit values (data IDs, offsets, sizes), read in
    // place: the check above holds them all.
    const qint64 ids = alignUp8(reader.pos);
    const qint64 offsets = ids + 8 * qint64(n);
    const qint64 sizes = offsets + 8 * qint64(n);
    toc = QList<TocEntry>(n);
    TocEntry* entries = toc.data();
    for (quint32 i = 0; i < n; ++i) {
        TocEntry& e = entries[i];
        e.dataId = reader.peekU8(ids + 8 * qint64(i));
        e.offset = reader.peekU8(offsets + 8 * qint64(i));
        e.size = reader.peekU8(sizes + 8 * qint64(i));
        e.empty = e.offset == kAbsentOffset || e.size == 0;
        if (e.dataId < kIndexedDataIds && !firstEntryOfId[e.dataId])
            firstEntryOfId[e.dataId] = i + 1;
    }

    const TocEntry* header = find(DataId::Header);
    if (!header || header->empty)
        return;
    // Every other section is found through the header: it must be whole.
    checkSectionInFile(*header);
    const quint64 h = header->offset;
    const quint64 s = header->size;

    quint32 z = 0;
    for (const TocEntry& e : toc) {
        if (e.dataId == DataId::ZFlags && e.offset != kAbsentOffset) {
            reader.pos = toPos(saturatingEnd(h, e.offset));
            z = reader.readU4();
            break;
        }
    }
    wholeDatabaseCompressed = z != 0 && (z & 0xFF) == 1;
    perMemberCompressed = z != 0 && (z & 0xFF) == 0;

    for (TocEntry& e : toc) {
        if (e.empty || e.dataId == DataId::Header)
            continue;
        if (isHeaderMetadataId(e.dataId)) {
            e.offset += h;
            e.inHeaderBody = true;
        } else if (wholeDatabaseCompressed) {
            // The inflated body starts at the end of the header section; two
            // tables still count from the header's start.
            if (e.dataId == DataId::DataTblMapDM4FixedTbls || e.dataId == DataId::HeaderRelativeTable)
                e.offset += h;
            else
                e.offset += h + s;
        } else if (e.offset < s) {
            e.offset += h;
            e.inHeaderBody = true;
        }
    }
}

void OaDatabasePrivate::checkSectionsInFile() const
{
    for (const TocEntry& e : toc)
        checkSectionInFile(e);
}

void OaDatabasePrivate::checkSectionInFile(const TocEntry& e) const
{
    const quint64 fileSize = quint64(fileData.size());
    if (!e.empty && saturatingEnd(e.offset, e.size) > fileSize)
        sectionPastEnd(e, fileSize);
}

void OaDatabasePrivate::parseMetadata()
{
    if (toc.isEmpty())
        return;
    quint32 u4 = 0;
    quint64 u8 = 0;

    if (readU4Section(DataId::ZFlags, u4)) {
        zFlags = u4;
        compressed = u4 != 0;
    }
    const TocEntry* revision = find(DataId::DataModelRev);
    const TocEntry* build = find(DataId::SoftwareBuildInfo);
    const auto sizeOf = [](const TocEntry* e) { return e && !e->empty ? e->size : 0; };
    // The header's texts share one allocation, sized by the sections that
    // hold them; a text running past them (a damaged file) is made apart.
    TextBlocks texts(qsizetype(qMin(saturatingEnd(sizeOf(revision), sizeOf(build)), kMostHeaderTextUnits)));
    if (sizeOf(revision)) {
        reader.pos = toPos(revision->offset);
        DataModelRevInfo info;
        info.revision = reader.readU2();
        info.build = reader.cstring(&texts);
        dataModelRev = info;
    }
    if (sizeOf(build)) {
        reader.pos = toPos(build->offset);
        SoftwareBuildInfo info;
        info.appModelRev = reader.readU2();
        info.kitModelRev = reader.readU2();
        info.apiMinor = reader.readU2();
        info.kitRel = reader.readU2();
        info.appVersion = reader.cstring(&texts);
        info.kitVersion = reader.cstring(&texts);
        info.platform = reader.cstring(&texts);
        softwareBuildInfo = info;
    }
    if (readU4Section(DataId::Flags, u4))
        flags = u4;
    if (readU4Section(DataId::TimeStamp, u4))
        timeStamp = u4;
    if (readU8Section(DataId::CreateTime, u8))
        createTime = u8;
    if (readU8Section(DataId::LastSavedTime, u8))
        lastSavedTime = u8;
    if (readU4Section(DataId::SegmentedSchemaRev, u4))
        segmentedSchemaRev = u4;
}

} // namespace oa
