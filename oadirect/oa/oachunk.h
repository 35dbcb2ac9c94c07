#pragma once

// Chunk reading shared by the two compression schemes (internal).

#include <QByteArray>
#include <QString>

namespace oa {

// How many inflated bytes one load may still produce. A small hostile file
// cannot make the reader allocate more than this.
struct InflateBudget {
    qint64 remaining = 0;
    qint64 limit = 0; // the whole budget, for messages
    static InflateBudget forImage(qint64 imageSize);
};

// The two size fields of the chunk header at `offset`; false when 16 bytes are
// not there.
bool readChunkHeader(const QByteArray& image, qint64 offset, bool swap, quint64& uncompressedSize,
    quint64& compressedSize);

// Inflates the chunk at `offset` into `output` (exactly `uncompressedSize`
// bytes) and charges the budget.
bool inflateChunkAt(const QByteArray& image, qint64 offset, quint64 uncompressedSize, quint64 compressedSize,
    QByteArray& output, QString& error, InflateBudget& budget);

// 16 header bytes plus the zlib bytes, rounded up to 8. Valid for sizes that
// inflateChunkAt has checked against the image.
inline qint64 chunkSpan(quint64 compressedSize)
{
    return (qint64(compressedSize) + 16 + 7) & ~qint64(7);
}

// Whether a chunk of `compressedSize` zlib bytes at `offset` fits before `end`.
inline bool chunkFits(qint64 offset, quint64 compressedSize, qint64 end)
{
    return offset >= 0 && end - offset >= 16 && compressedSize <= quint64(end - offset - 16);
}

} // namespace oa
