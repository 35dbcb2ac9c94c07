#include "bytereader.h"

namespace oa {

namespace {

// Out of line, so that a check that passes costs a comparison and no more.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void readPastEnd(qint64 n, qint64 pos, qint64 size)
{
    throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(n).arg(pos).arg(size));
}

} // namespace

void ByteReader::ensure(qint64 n) const
{
    if (Q_UNLIKELY(!has(pos, n)))
        readPastEnd(n, pos, size());
}

QString ByteReader::cstring()
{
    const qint64 start = pos;
    if (start < 0 || start >= size())
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    const char* base = bytes.constData();
    const void* zero = std::memchr(base + start, 0, size_t(size() - start));
    if (!zero) {
        pos = size();
        throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
    }
    const qint64 length = static_cast<const char*>(zero) - (base + start);
    pos = start + (length / 8) * 8 + 8;
    return QString::fromUtf8(base + start, length);
}

void ByteReader::peekFailed()
{
    throw OaError(QStringLiteral("peek past end of file"));
}

void ByteReader::packedIntFailed(const char* message, qint64 at)
{
    throw OaError(QString::fromLatin1(message).arg(at));
}

QList<std::pair<int, int>> ByteReader::packedPointArray(qint64 at, int count, bool orthogonal, bool verticalFirst) const
{
    QList<std::pair<int, int>> points;
    // Each value takes at least one byte, so the bytes left bound the list.
    points.reserve(qBound(qint64(0), qint64(count), qMax<qint64>(size() - at, 0) + 1));
    visitPackedPoints(at, count, orthogonal, verticalFirst, [&](int x, int y) {
        points.append({x, y});
        return true;
    });
    return points;
}

} // namespace oa
