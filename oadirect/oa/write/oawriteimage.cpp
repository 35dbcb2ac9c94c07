#include "oawriteimage.h"

#include "oaerror.h"
#include "oatoc.h"
#include "oawritereplacedfile.h"
#include "oawritestrings.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#endif

namespace oa {

namespace {

constexpr quint32 kMagic = 0x01234567u;
constexpr quint32 kMinTocCapacity = 129;
constexpr qint64 kTocIdsOffset = 24;

// The pieces of the header body, relative to its first byte.
struct HeaderPiece {
    quint64 id;
    quint64 offset;
    quint64 size;
};
constexpr HeaderPiece kHeaderPieces[] = {
    {DataId::ZFlags, 0, 4},
    {DataId::DataModelRev, 4, 28},
    {DataId::SoftwareBuildInfo, 32, 72},
    {DataId::Flags, 104, 4},
    {DataId::TimeStamp, 108, 4},
    {DataId::CreateTime, 112, 12},
    {DataId::LastSavedTime, 124, 8},
    {37, kAbsentOffset, 0}, // IPADValid
    {DataId::DataTblMap, 132, 1172},
    {DataId::DataTblMapDM4FixedTbls, 1304, 108},
    {DataId::HeaderRelativeTable, 1412, 4},
};

// A saved image is written in pieces of this size, each handed on to the
// disk as soon as it is in the page cache: the final sync then waits for
// the last piece only, not for the whole file, which it would write after
// the copying.
constexpr qint64 kWritebackPieceBytes = qint64(8) << 20;

// Starts writing `length` bytes of the open file from `offset` to disk,
// without waiting for them. Advice only: where the system refuses, the
// commit's sync writes them all.
void startWriteback(const QFileDevice& file, qint64 offset, qint64 length)
{
#if defined(Q_OS_LINUX)
    (void)sync_file_range(file.handle(), offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(file);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

} // namespace

QList<quint64> designTocIds(const DesignContents& c)
{
    QList<quint64> ids{DataId::Header};
    for (const HeaderPiece& p : kHeaderPieces)
        ids.append(p.id);
    ids.append({DataId::PreDM5StringTbl, DataId::NameTbl});
    if (c.props)
        ids.append(12);
    if (c.nets)
        ids.append(257);
    if (c.globalNets)
        ids.append(316);
    if (c.terms)
        ids.append(259);
    ids.append(268);
    if (c.shapes)
        ids.append({269, 270, 271});
    if (c.instances)
        ids.append({261, 263});
    if (c.vectorDefs)
        ids.append(264);
    if (c.instTerms)
        ids.append(265);
    if (c.pins)
        ids.append(273);
    if (c.boundaries)
        ids.append(282);
    ids.append({306, 307, DataId::EODMarker});
    return ids;
}

DesignImage::DesignImage(QList<quint64> tocIds, quint16 schemaRevision, qint64 saveTime, qint64 sizeHint)
    : m_ids(std::move(tocIds))
    , m_offsets(m_ids.size(), 0)
    , m_sizes(m_ids.size(), 0)
{
    m_w.reserve(sizeHint);
    const quint32 n = quint32(m_ids.size());
    m_w.u32(kMagic);
    m_w.u16(0);
    m_w.u16(schemaRevision);
    m_w.u64(0);
    m_w.u32(qMax(n, kMinTocCapacity));
    m_w.u32(n);
    m_w.zeros(24 * qint64(qMax(n, kMinTocCapacity)));
    m_w.zeros(4);
    const qint64 bodyAt = m_w.size();
    const QByteArray body = buildHeaderBody(saveTime);
    m_w.append(body);
    setEntry(DataId::Header, quint64(bodyAt), quint64(body.size()));
    for (const HeaderPiece& p : kHeaderPieces)
        setEntry(p.id, p.offset, p.size);
}

void DesignImage::place(quint64 id, const QByteArray& bytes)
{
    const qint64 offset = m_w.size();
    m_w.append(bytes);
    record(id, offset);
}

void DesignImage::placeAligned(quint64 id, const QByteArray& bytes)
{
    place(id, bytes);
    m_w.align(8);
}

void DesignImage::record(quint64 id, qint64 offset)
{
    setEntry(id, quint64(offset), quint64(m_w.size() - offset));
}

void DesignImage::setEntry(quint64 id, quint64 offset, quint64 size)
{
    const qsizetype i = m_ids.indexOf(id);
    if (i < 0)
        throw OaError(QStringLiteral("section %1 is missing from the table of contents").arg(id));
    m_offsets[i] = offset;
    m_sizes[i] = size;
}

QByteArray DesignImage::finish()
{
    const qint64 n = m_ids.size();
    for (qint64 i = 0; i < n; ++i) {
        m_w.patch64(kTocIdsOffset + 8 * i, m_ids[i]);
        m_w.patch64(kTocIdsOffset + 8 * (n + i), m_offsets[i]);
        m_w.patch64(kTocIdsOffset + 8 * (2 * n + i), m_sizes[i]);
    }
    return m_w.take();
}

bool saveDesignImage(const QString& path, const QByteArray& image, QString& error)
{
    // Saving replaces the file: a device or pipe in its place (or behind a
    // link) would become a regular file.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        error = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    // A directory that cannot be made shows up as the open failure below.
    QDir().mkpath(target.absolutePath());
    ReplacedFile replaced(path);
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile can lose the tail of a short write
    // (full disk) in its final flush and still commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = QStringLiteral("cannot open %1 for writing: %2").arg(path, file.errorString());
        return false;
    }
    // A short write is repeated: the call that then fails sets the error
    // with the system's reason (a full disk), which the short one does not.
    qint64 written = 0;
    while (written < image.size()) {
        const qint64 n =
            file.write(image.constData() + written, std::min(image.size() - written, kWritebackPieceBytes));
        if (n <= 0)
            break;
        startWriteback(file, written, n);
        written += n;
    }
    if (written != image.size() || !file.commit()) {
        const QString reason = file.error() != QFileDevice::NoError
            ? file.errorString()
            : QStringLiteral("%1 of %2 bytes written").arg(written).arg(image.size());
        error = QStringLiteral("short write to %1: %2").arg(path, reason);
        file.cancelWriting();
        return false;
    }
    replaced.releaseInBackground();
    return true;
}

} // namespace oa
