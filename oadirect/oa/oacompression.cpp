/*
 * Inflates compressed database images and sections held in memory. A chunk's two sizes come from
 * readChunkHeader, and inflateChunkAt checks them before it allocates, then charges the
 * InflateBudget that the chunks of one call share. For a whole-database file the end of the Header
 * section is looked up in the image, and the chunk stream behind it is replaced by its inflated
 * bytes. inflateCompressedBody picks the scheme for a loaded database; it has to run before the
 * body is read, because it changes fileData, reader and, for the per-member scheme, toc.
 */
#include "oacompression.h"

#include "bytereader.h"
#include "oachunk.h"
#include "oadatabaseprivate.h"

#include <zlib.h>

namespace oa {

namespace {

constexpr quint64 kMaxChunkBytes = 0x80000000ull;
// Deflate cannot expand data by more than about 1032:1; a chunk that claims
// more is damaged, and allocating for it would only waste memory.
constexpr quint64 kMaxDeflateRatio = 1032;
// Lets short chunks pass the ratio test: 10 zlib bytes may claim 10 * 1032 + 4096 = 14416 bytes.
// It also gives tiny files a usable budget.
constexpr quint64 kRatioSlack = 4096;
// What one load may inflate in all: a multiple of the file that real
// databases stay far below (whole designs compress a few times, not a hundred)
// and an absolute ceiling. Every chunk may still be near deflate's limit, but
// not all of them: a small crafted file cannot claim gigabytes.
constexpr qint64 kMaxInflatedMultiple = 256;
constexpr qint64 kMaxInflatedTotal = qint64(2) << 30;

} // namespace

InflateBudget InflateBudget::forImage(qint64 imageSize)
{
    // The size is compared with the quotient, 2 GiB / 256 = 8 MiB, so the product cannot overflow.
    // A file of 1,000,000 bytes gets 256,000,000 + 4096 bytes.
    const qint64 byMultiple = imageSize > kMaxInflatedTotal / kMaxInflatedMultiple
        ? kMaxInflatedTotal
        : imageSize * kMaxInflatedMultiple + qint64(kRatioSlack);
    // Needed at exactly 8 MiB, where the product is already 2 GiB and the slack would lift it over
    // the ceiling.
    const qint64 limit = qMin(byMultiple, kMaxInflatedTotal);
    return InflateBudget{limit, limit};
}

bool readChunkHeader(const QByteArray& image, qint64 offset, bool swap, quint64& uncompressedSize,
    quint64& compressedSize)
{
    if (offset < 0 || offset > image.size() - 16)
        return false;
    const ByteReader reader(image, swap);
    // Rounding up can move past the last place where a header fits, hence the second test: in a
    // 20-byte image offset 3 passes the first, becomes 8 and fails against 4. The caller's offset
    // is not changed, so it should be aligned already if it also goes to inflateChunkAt.
    const qint64 at = alignUp8(offset);
    if (at > image.size() - 16)
        return false;
    uncompressedSize = reader.peekU8(at);
    compressedSize = reader.peekU8(at + 8);
    return true;
}

bool inflateChunkAt(const QByteArray& image, qint64 offset, quint64 uncompressedSize, quint64 compressedSize,
    QByteArray& output, QString& error, InflateBudget& budget)
{
    if (uncompressedSize >= kMaxChunkBytes) {
        error = QStringLiteral("compressed chunk uncompressed size too large");
        return false;
    }
    if (!chunkFits(offset, compressedSize, image.size())) {
        error = QStringLiteral("truncated zlib chunk at offset %1").arg(offset);
        return false;
    }
    // Comes after chunkFits, which has bounded compressedSize by the image size, so the
    // multiplication cannot wrap.
    if (uncompressedSize > compressedSize * kMaxDeflateRatio + kRatioSlack) {
        error = QStringLiteral("compressed chunk at offset %1 declares %2 bytes from %3 compressed bytes")
                    .arg(offset)
                    .arg(uncompressedSize)
                    .arg(compressedSize);
        return false;
    }
    if (qint64(uncompressedSize) > budget.remaining) {
        error = QStringLiteral("inflated data would exceed the limit for this file (%1 bytes) at offset %2")
                    .arg(budget.limit)
                    .arg(offset);
        return false;
    }
    output.resize(qsizetype(uncompressedSize));
    // Goes in as the room in output and comes back as the number of bytes written.
    uLongf produced = uLongf(uncompressedSize);
    const int rc = uncompress(reinterpret_cast<Bytef*>(output.data()), &produced,
        reinterpret_cast<const Bytef*>(image.constData() + offset + 16), uLong(compressedSize));
    // A stream that ends early still returns Z_OK, so the length is compared too; the message then
    // shows zerr=0.
    if (rc != Z_OK || produced != uncompressedSize) {
        error = QStringLiteral("zlib uncompress failed at offset %1 (zerr=%2)").arg(offset).arg(rc);
        output.clear();
        return false;
    }
    budget.remaining -= qint64(uncompressedSize);
    return true;
}

namespace {

bool inflateStream(const QByteArray& image, qint64 start, bool swap, QByteArray& output, QString& error,
    InflateBudget& budget)
{
    output.clear();
    if (start < 0 || start >= image.size()) {
        error = QStringLiteral("compressed body start out of range");
        return false;
    }
    qint64 p = alignUp8(start);
    QByteArray chunk;
    while (p <= image.size() - 16) {
        quint64 u = 0, c = 0;
        if (!readChunkHeader(image, p, swap, u, c) || c == 0)
            break; // end marker
        if (!inflateChunkAt(image, p, u, c, chunk, error, budget))
            return false;
        output.append(chunk);
        // With c = 20 the step is 36 rounded up to 40. Spans are multiples of 8, so p stays
        // aligned, as inflateChunkAt needs: it reads the zlib bytes at exactly offset + 16.
        p += chunkSpan(c); // c >= 1, so the stream always moves on
    }
    if (output.isEmpty()) {
        error = QStringLiteral("no compressed chunks decoded");
        return false;
    }
    return true;
}

} // namespace

bool decompressOaChunkStream(const QByteArray& image, qint64 start, bool swap, QByteArray& output, QString& error)
{
    InflateBudget budget = InflateBudget::forImage(image.size());
    return inflateStream(image, start, swap, output, error, budget);
}

bool decompressWholeDatabaseBody(QByteArray& image, bool swap, quint32 zFlags, QString& error)
{
    if (!zFlagsIndicateCompression(zFlags)) {
        error = QStringLiteral("database is not compressed");
        return false;
    }
    if (zSchemaFromFlags(zFlags) != 1) {
        error = QStringLiteral("not a whole-database compressed file");
        return false;
    }

    // Find the end of the Header section in the file's own TOC.
    qint64 headerEnd = -1;
    try {
        ByteReader reader(image, swap, 16);
        const quint32 capacity = reader.readU4();
        if (capacity == 0) {
            error = QStringLiteral("missing file TOC");
            return false;
        }
        const quint32 count = reader.readU4();
        if (count == 0 || count > capacity)
            return false;
        const qint64 ids = 24;
        // Three arrays of u64 follow each other, each `count` long and not `capacity`: with 3
        // entries the IDs start at 24, the offsets at 48 and the sizes at 72.
        const qint64 offsets = ids + 8 * qint64(count);
        const qint64 sizes = offsets + 8 * qint64(count);
        for (quint32 i = 0; i < count; ++i) {
            const quint64 id = reader.peekU8(ids + 8 * qint64(i));
            const quint64 offset = reader.peekU8(offsets + 8 * qint64(i));
            const quint64 size = reader.peekU8(sizes + 8 * qint64(i));
            if (id == DataId::Header && offset != kAbsentOffset && size != 0) {
                headerEnd = toPos(saturatingEnd(offset, size));
                break;
            }
        }
    } catch (const OaError& e) {
        error = e.message();
        return false;
    }
    if (headerEnd < 0) {
        error = QStringLiteral("missing database header section");
        return false;
    }

    // Inflated into a separate buffer, so that a failure leaves image as it was.
    QByteArray body;
    if (!decompressOaChunkStream(image, headerEnd, swap, body, error))
        return false;
    image.truncate(headerEnd);
    image.append(body);
    return true;
}

bool decompressPerMemberDatabaseBody(QByteArray& image, bool swap, quint32 zFlags, QList<TocEntry>& toc,
    QString& error)
{
    if (!zFlagsIndicateCompression(zFlags)) {
        error = QStringLiteral("database is not compressed");
        return false;
    }
    // Only the low byte selects the scheme: flags 0x100 mean compressed per member, 0x101
    // whole-database, and 0 not compressed at all.
    if (zSchemaFromFlags(zFlags) != 0) {
        error = QStringLiteral("not a per-member compressed file");
        return false;
    }
    return decompressPerMemberSections(image, swap, toc, error);
}

bool decompressOaMemberSection(const QByteArray& image, qint64 start, qint64 length, bool swap, QByteArray& output,
    QString& error)
{
    output.clear();
    if (start < 0 || length <= 0 || length > image.size() - start) {
        error = QStringLiteral("section out of range");
        return false;
    }
    struct EmbeddedChunk {
        qint64 offset;
        qint64 span;
        QByteArray bytes;
    };
    QList<EmbeddedChunk> chunks;
    InflateBudget budget = InflateBudget::forImage(image.size());
    const qint64 end = start + length;
    // The smallest chunk takes 24 bytes: 16 of header and 1 to 8 of zlib data with padding.
    if (length >= 24) {
        qint64 k = 0;
        for (;;) {
            const qint64 h = alignUp8(start + k);
            quint64 u = 0, c = 0;
            if (h > end - 16 || !readChunkHeader(image, h, swap, u, c))
                break;
            // Moves on by one 8-byte step unless a chunk inflates below, which sets k to the first
            // byte behind that chunk.
            k += 8;
            if (u != 0 && c != 0 && chunkFits(h, c, end) && chunkSpan(c) <= end - h) {
                QByteArray bytes;
                // Plain bytes can look like a chunk header, so a failed attempt is no error and
                // the scan goes on.
                QString ignored;
                if (inflateChunkAt(image, h, u, c, bytes, ignored, budget)) {
                    chunks.append({h, chunkSpan(c), bytes});
                    k = h + chunkSpan(c) - start;
                }
            }
            if (k + 24 > length)
                break;
        }
    }
    // Chunks were accepted only if their span ends inside the section, so this holds just when
    // start is a multiple of 8 and the span equals length. A 40-byte section holding one chunk of
    // 20 zlib bytes passes; at 48 bytes the same chunk does not.
    if (chunks.size() == 1 && chunks[0].offset == alignUp8(start) && chunks[0].span >= length) {
        output = chunks[0].bytes;
        return true;
    }
    error = chunks.isEmpty()
        ? QStringLiteral("no compressed chunks in section at %1").arg(start)
        : QStringLiteral("per-member section at %1 has embedded compression (not supported inline)").arg(start);
    return false;
}

bool looksLikeOaCompressedStream(const QByteArray& image, qint64 start, qint64 length, bool swap)
{
    if (start < 0 || length < 24 || length > image.size() - start)
        return false;
    const qint64 h = alignUp8(start);
    quint64 u = 0, c = 0;
    if (!readChunkHeader(image, h, swap, u, c))
        return false;
    // Judges the sizes alone, with the same upper limit on u as inflateChunkAt. Nothing is
    // inflated, so true does not promise that the chunk decodes.
    return c > 0 && c <= quint64(length) && u > 0 && u <= 0x7FFFFFFFull && chunkFits(h, c, start + length);
}

bool OaDatabasePrivate::inflateCompressedBody()
{
    if (!compressed)
        return bodyInflated;
    if (bodyInflated)
        return true;
    const quint32 z = zFlags.value_or(0);
    QString message;
    bool ok = false;
    if (wholeDatabaseCompressed)
        ok = decompressWholeDatabaseBody(fileData, byteSwapOnRead, z, message);
    else if (perMemberCompressed)
        ok = decompressPerMemberDatabaseBody(fileData, byteSwapOnRead, z, toc, message);
    else
        message = QStringLiteral("unsupported compression schema %1").arg(zSchemaFromFlags(z));
    // loadData does not look at the result: the file stays valid, with bodyInflated still false.
    if (!ok) {
        stringTableError = message;
        return false;
    }
    // The image has been replaced or rewritten, so the reader must be made anew on the present
    // bytes.
    reader = ByteReader(fileData, byteSwapOnRead);
    bodyInflated = true;
    return true;
}

} // namespace oa
