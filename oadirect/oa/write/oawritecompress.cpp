/*
 * Shrinks a complete database image held in memory. The table of contents is checked first, then
 * used to cut the image at the end of the header section and at the end marker. Two map ranges of
 * the header become one zlib chunk inside a shorter header, and the bytes up to the marker become
 * a second stream. Once the pieces are joined, each table entry is recomputed from the old image
 * and patched into the new one.
 */
#include "oawritecompress.h"

#include "oatoc.h"
#include "oawritebytes.h"

#include <QtEndian>

#include <zlib.h>

namespace oa {

namespace {

// The map extraction reads up to byte 1308 + 104 = 1412 of the header.
constexpr qint64 kMinHeaderSize = 1412;
constexpr qint64 kSlimHeaderSize = 484;
constexpr qint64 kSlimChunkRoom = 480; // the slim header before its last word
constexpr quint32 kSlimHeaderWord = 0x101;
// Uncompressed length of the map chunk, 4 + 1168 + 4 + 104. It is stored in the slim header, so it
// must change together with buildCompressedDbDataBlob.
constexpr quint64 kChunkSize = 1280;
constexpr quint16 kCompressedSchemaRevision = 100;

// Does no bounds check: callers must first establish that at + 8 lies within the buffer.
quint64 u64At(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint64>(b.constData() + at);
}

quint32 u32At(const QByteArray& b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// zlib's compress at its default level; the zlib code on failure.
int deflateAll(const QByteArray& in, QByteArray& out)
{
    // compressBound gives the worst case, so the output has room; compress then sets length to the
    // real size.
    uLongf length = compressBound(uLong(in.size()));
    out.resize(qsizetype(length));
    const int code = compress(reinterpret_cast<Bytef*>(out.data()), &length,
        reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()));
    if (code == Z_OK)
        out.resize(qsizetype(length));
    return code;
}

// The TOC entry of a section after compression: header pieces keep their
// places, the map pieces point into the chunk, everything else into the
// uncompressed body.
void rewriteEntry(quint64 id, quint64& offset, quint64& size, quint64 headerEnd, quint64 eodAt)
{
    // The header still starts at the same place, so only its size changes.
    if (id == DataId::Header) {
        size = kSlimHeaderSize;
        return;
    }
    if (offset == kAbsentOffset || isHeaderMetadataId(id))
        return;
    switch (id) {
    case DataId::DataTblMap: offset = 0; size = 1172; break;
    case DataId::DataTblMapDM4FixedTbls: offset = 1172; size = 104; break;
    case DataId::EODMarker: offset = eodAt; break;
    case DataId::HeaderRelativeTable: offset = 480; size = 4; break;
    // The body begins with a 4-byte zero word: a section that started right at headerEnd moves to
    // 4, one 100 bytes further on to 104.
    default: offset = offset - headerEnd + 4; break;
    }
}

} // namespace

QByteArray buildCompressedDbDataBlob(const QByteArray& header)
{
    ByteWriter w;
    w.u32(0);
    // Header bytes 1300 to 1307 are not carried over; a single all-ones word separates the two
    // ranges.
    w.append(QByteArrayView(header).sliced(132, 1168));
    w.u32(0xFFFFFFFFu);
    w.append(QByteArrayView(header).sliced(1308, 104));
    return w.take();
}

bool compressWholeDatabaseBuffer(QByteArray& image, QString& error)
{
    const qint64 size = image.size();
    if (size <= 23) {
        error = QStringLiteral("buffer too small to compress");
        return false;
    }
    const quint32 capacity = u32At(image, 16);
    const quint64 count = u32At(image, 20);
    if (count == 0 || count > capacity) {
        error = QStringLiteral("cannot parse TOC for compression");
        return false;
    }
    if (24 + 24 * count > quint64(size)) {
        error = QStringLiteral("TOC overruns buffer");
        return false;
    }
    // After 24 fixed bytes come three arrays of 64-bit values: ids, offsets, sizes. Their stride
    // is count, not capacity.
    auto idAt = [&](quint64 i) { return u64At(image, qint64(24 + 8 * i)); };
    auto offsetAt = [&](quint64 i) { return u64At(image, qint64(24 + 8 * (count + i))); };
    auto sizeAt = [&](quint64 i) { return u64At(image, qint64(24 + 8 * (2 * count + i))); };
    qint64 header = -1, eod = -1;
    for (quint64 i = 0; i < count; ++i) {
        if (idAt(i) == DataId::Header)
            header = qint64(i);
        else if (idAt(i) == DataId::EODMarker)
            eod = qint64(i);
    }
    if (header < 0 || sizeAt(header) == 0) {
        error = QStringLiteral("missing header section");
        return false;
    }
    const quint64 h0 = offsetAt(header);
    const quint64 hs = sizeAt(header);
    if (hs < quint64(kMinHeaderSize)) {
        error = QStringLiteral("header too small for DataTblMap/DM4 extract");
        return false;
    }
    const quint64 h1 = h0 + hs;
    // Comparing with the space left after h0 also catches sizes for which h0 + hs would wrap.
    if (h0 > quint64(size) || hs > quint64(size) - h0) {
        error = QStringLiteral("header runs past end of buffer");
        return false;
    }
    const quint64 e0 = eod < 0 ? 0 : offsetAt(eod);
    // The marker's four bytes are copied later, so they must fit. The size is at least 48 by now,
    // so the subtraction cannot wrap.
    if (eod < 0 || e0 == 0 || e0 < h1 || e0 > quint64(size) - 4) {
        error = QStringLiteral("missing or invalid EOD for compression");
        return false;
    }

    QByteArray chunk;
    const QByteArray headerBytes = image.mid(qint64(h0), qint64(hs));
    if (const int code = deflateAll(buildCompressedDbDataBlob(headerBytes), chunk); code != Z_OK) {
        error = QStringLiteral("zlib compress DataTblMap failed (zerr=%1)").arg(code);
        return false;
    }
    ByteWriter slim;
    slim.u32(kSlimHeaderWord);
    slim.append(QByteArrayView(headerBytes).sliced(4, 128));
    slim.u64(kChunkSize);
    slim.u64(quint64(chunk.size()));
    slim.append(chunk);
    // The fields before the chunk take 4 + 128 + 8 + 8 = 148 bytes, which leaves at most 332 for
    // the chunk.
    if (slim.size() > kSlimChunkRoom) {
        error = QStringLiteral("in-header DataTblMap chunk overflows slim header (%1 B)").arg(slim.size());
        return false;
    }
    slim.zeros(kSlimChunkRoom - slim.size());
    slim.u32(0xFFFFFFFFu);

    ByteWriter body;
    body.u32(0);
    body.append(QByteArrayView(image).sliced(qint64(h1), qint64(e0 - h1)));
    const QByteArray bodyBytes = body.take();
    QByteArray compressedBody;
    if (const int code = deflateAll(bodyBytes, compressedBody); code != Z_OK) {
        error = QStringLiteral("zlib compress body failed (zerr=%1)").arg(code);
        return false;
    }

    ByteWriter out;
    // With h0 a multiple of 8, the 24 covers 4 bytes of padding, two 8-byte lengths and the 4-byte
    // marker.
    out.reserve(qint64(h0) + kSlimHeaderSize + 24 + compressedBody.size());
    out.append(QByteArrayView(image).first(qint64(h0)));
    out.append(slim.view());
    out.align(8);
    out.u64(quint64(bodyBytes.size()));
    out.u64(quint64(compressedBody.size()));
    out.append(compressedBody);
    const quint64 eodAt = quint64(out.size());
    out.append(QByteArrayView(image).sliced(qint64(e0), 4));

    QByteArray result = out.take();
    qToLittleEndian<quint16>(kCompressedSchemaRevision, result.data() + 6);
    for (quint64 i = 0; i < count; ++i) {
        quint64 offset = offsetAt(i);
        quint64 length = sizeAt(i);
        rewriteEntry(idAt(i), offset, length, h1, eodAt);
        qToLittleEndian(offset, result.data() + 24 + 8 * (count + i));
        qToLittleEndian(length, result.data() + 24 + 8 * (2 * count + i));
    }
    // The loop above still reads the old entries through image, so the swap has to come last.
    image = std::move(result);
    error.clear();
    return true;
}

} // namespace oa
