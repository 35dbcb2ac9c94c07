#include "bytereader.h"

#include "oastrings.h"

namespace oa {

namespace {

// Out of line, so that a check that passes costs a comparison and no more.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void readPastEnd(qint64 n, qint64 pos, qint64 size)
{
    throw OaError(QStringLiteral("read past end of file (need %1 at %2 of %3)").arg(n).arg(pos).arg(size));
}

[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void unterminatedString(qint64 start)
{
    throw OaError(QStringLiteral("unterminated string at offset %1").arg(start));
}

} // namespace

void ByteReader::ensure(qint64 n) const
{
    if (Q_UNLIKELY(!has(pos, n)))
        readPastEnd(n, pos, size());
}

QString ByteReader::cstring(TextBlocks* blocks)
{
    const qint64 start = pos;
    if (start < 0 || start >= size())
        unterminatedString(start);
    const StoredText text = storedTextAt(bytes.constData() + start, size() - start);
    if (text.length == size() - start) {
        pos = size();
        unterminatedString(start);
    }
    pos = start + (text.length / 8) * 8 + 8;
    // The same text either way; ASCII needs no decoding.
    if (!text.ascii)
        return QString::fromUtf8(text.bytes, text.length);
    return blocks ? blocks->ascii(text.bytes, text.length) : QString::fromLatin1(text.bytes, text.length);
}

void ByteReader::swapWords(void* words, std::size_t count)
{
    char* const bytes = static_cast<char*>(words);
    for (std::size_t i = 0; i < count; ++i) {
        quint32 word;
        std::memcpy(&word, bytes + 4 * i, sizeof word);
        word = qbswap(word);
        std::memcpy(bytes + 4 * i, &word, sizeof word);
    }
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
    const bool complete = visitPackedPoints(at, count, orthogonal, verticalFirst, [&](int x, int y) {
        points.append({x, y});
        return true;
    });
    // Only a value past the end stops this visit: the checked read gives its error.
    if (!complete) {
        qint64 length = 0;
        packedInt4(at, length);
    }
    return points;
}

} // namespace oa
