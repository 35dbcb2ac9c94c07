#include "bytereader.h"

namespace oa {

void ByteReader::ensure(qint64 n) const
{
    if (!has(pos, n))
        throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(n).arg(pos).arg(size()));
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

qint32 ByteReader::packedInt4(qint64 at, qint64& length) const
{
    if (at < 0 || at >= size())
        throw OaError(QStringLiteral("packedInt4 out of range at %1").arg(at));
    const quint8 c = quint8(bytes.constData()[at]);
    const int n = (c >> 1) & 7;
    if (!has(at, n + 1))
        throw OaError(QStringLiteral("packedInt4 truncated at %1").arg(at));
    // Bits 5-7 of the first byte are magnitude bits 0-2; each further byte adds
    // 8 bits from bit 3 on. Bytes 5-7 are counted but carry nothing.
    quint32 magnitude = c >> 5;
    for (int i = 1; i <= n && i <= 4; ++i)
        magnitude |= quint32(quint8(bytes.constData()[at + i])) << (3 + 8 * (i - 1));
    quint32 value = (c & 0x10) ? 0u - magnitude : magnitude;
    if (c & 0x01)
        value *= 100u;
    length = n + 1;
    return qint32(value);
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
