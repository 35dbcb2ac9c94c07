#pragma once

#include "oaerror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace oa {

class TextBlocks;

// Rounds a position up to the next multiple of 8. Positions outside
// [0, INT64_MAX - 7] are returned unchanged (a later bounds check rejects them).
inline qint64 alignUp8(qint64 p)
{
    return p >= 0 && p <= std::numeric_limits<qint64>::max() - 7 ? (p + 7) & ~qint64(7) : p;
}

// A 64-bit file offset as a buffer position; offsets beyond the signed range
// become -1, which every bounds check rejects.
inline qint64 toPos(quint64 offset)
{
    return offset > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(offset);
}

// offset + size without wrapping: the sum, or the largest value when it would wrap.
inline quint64 saturatingEnd(quint64 offset, quint64 size)
{
    return size > std::numeric_limits<quint64>::max() - offset ? std::numeric_limits<quint64>::max() : offset + size;
}

// a + b for positions, or -1 when the sum would overflow (every bounds check
// rejects -1).
inline qint64 posAdd(qint64 a, qint64 b)
{
    qint64 sum;
    return __builtin_add_overflow(a, b, &sum) ? -1 : sum;
}

// The end of `size` bytes from `start`, saturated at the largest position
// (sizes come from the file and may be anything).
inline qint64 endAfter(qint64 start, quint64 size)
{
    const quint64 room = quint64(std::numeric_limits<qint64>::max() - qMax<qint64>(start, 0));
    return size > room ? std::numeric_limits<qint64>::max() : start + qint64(size);
}

// The bytes from `start` to `end`, none when `end` comes first: the size of a
// column that no column follows, which runs to the end of what holds it.
inline quint64 bytesBetween(qint64 start, qint64 end)
{
    return quint64(qMax<qint64>(end - start, 0));
}

// What a packed integer's first byte says of it: the bytes of the loaded
// word that belong to it and the factor that applies its sign (bit 4) and
// x100 flag (bit 0) at once: in wrapping 32-bit arithmetic negating is a
// product too.
struct PackedIntForm {
    quint64 valueBytes;
    quint32 signScale;
};

// A packed integer's length in bytes, from its first byte.
constexpr quint32 packedIntLength(quint64 first)
{
    return quint32((first >> 1) & 7) + 1;
}

constexpr PackedIntForm packedIntForm(quint32 first)
{
    const quint32 length = packedIntLength(first);
    const quint32 scale = (first & 0x01) ? 100u : 1u;
    return {length == 8 ? ~quint64(0) : (quint64(1) << (8 * length)) - 1, (first & 0x10) ? 0u - scale : scale};
}

// The forms of all 256 first bytes, for the reads that take a value's bytes
// in one load.
struct PackedIntForms {
    PackedIntForm byFirst[256];
    constexpr const PackedIntForm& operator[](quint64 first) const { return byFirst[first]; }
};

constexpr PackedIntForms makePackedIntForms()
{
    PackedIntForms forms{};
    for (quint32 first = 0; first < 256; ++first)
        forms.byFirst[first] = packedIntForm(first);
    return forms;
}

inline constexpr PackedIntForms kPackedIntForms = makePackedIntForms();

// The cursor through which all parsing reads. It owns every bounds check: no
// read touches memory outside `bytes`, and a failed check raises OaError with
// the position. Sequential reads apply the file's byte order (`swap`); the raw
// 16/32-bit peeks return machine order.
struct ByteReader {
    QByteArray bytes; // shared with the database; never modified here
    qint64 pos = 0;
    bool swap = false;

    ByteReader() = default;
    ByteReader(QByteArray data, bool swapBytes, qint64 position = 0)
        : bytes(std::move(data)), pos(position), swap(swapBytes)
    {
    }

    qint64 size() const { return bytes.size(); }

    // Succeeds when n bytes are available at pos; otherwise raises
    // "read past end of file (need n at pos of size)".
    void ensure(qint64 n) const;

    // Whether `n` bytes lie inside the buffer at `at` (no exception).
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && n <= size() - at; }

    void alignTo8() { pos = alignUp8(pos); }

    quint16 readU2()
    {
        ensure(2);
        const quint16 v = load<quint16>(pos);
        pos += 2;
        return v;
    }
    quint32 readU4()
    {
        ensure(4);
        const quint32 v = load<quint32>(pos);
        pos += 4;
        return v;
    }
    // 64-bit values sit at multiples of 8 counted from the buffer start.
    quint64 readU8()
    {
        alignTo8();
        ensure(8);
        const quint64 v = load<quint64>(pos);
        pos += 8;
        return v;
    }
    qint32 readI4() { return qint32(readU4()); }
    double readF8()
    {
        const quint64 bits = readU8();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // One NUL-terminated UTF-8 text; advances by whole 8-byte units counted
    // from where the text starts. An ASCII text is made in `blocks` when given.
    QString cstring(TextBlocks* blocks = nullptr);

    // Machine byte order, `swap` not applied; "peek past end of file" when out
    // of range. The peeks are inline: decoders call them once per field.
    quint32 peekRawU4(qint64 at) const { return checkedLoad<quint32>(at, false); }
    quint16 peekRawU2(qint64 at) const { return checkedLoad<quint16>(at, false); }
    // The 8 bytes at `at` as a double, `swap` applied.
    double peekRawF8(qint64 at) const
    {
        const quint64 bits = checkedLoad<quint64>(at, swap);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Fields the format always stores little-endian, whatever `swap` says;
    // "peek past end of file" when out of range.
    quint32 peekLeU4(qint64 at) const { return qFromLittleEndian(peekRawU4(at)); }
    quint16 peekLeU2(qint64 at) const { return qFromLittleEndian(peekRawU2(at)); }
    // File byte order (`swap` applied), without moving pos.
    quint32 peekU4(qint64 at) const { return checkedLoad<quint32>(at, swap); }
    quint64 peekU8(qint64 at) const { return checkedLoad<quint64>(at, swap); }
    quint8 peekU1(qint64 at) const { return checkedLoad<quint8>(at, false); }
    // `count` 64-bit values from `at` into `out`, `swap` applied, after one
    // bounds check for them all: "peek past end of file" when out of range.
    void peekU8s(qint64 at, qint64 count, quint64* out) const
    {
        if (Q_UNLIKELY(count < 0 || count > size() / 8 || !has(at, 8 * count)))
            peekFailed();
        std::memcpy(out, raw() + at, size_t(8 * count));
        if (Q_UNLIKELY(swap))
            for (qint64 i = 0; i < count; ++i)
                out[i] = qbswap(out[i]);
    }

    // Packed integer at `at`: `length` receives the bytes it occupies.
    // Inline: point arrays are read a value at a time.
    qint32 packedInt4(qint64 at, qint64& length) const
    {
        if (Q_UNLIKELY(!packedInt4Fits(at)))
            packedIntFailed(at < 0 || at >= size() ? "packedInt4 out of range at %1" : "packedInt4 truncated at %1",
                at);
        const char* p = raw() + at;
        const quint8 c = quint8(p[0]);
        const int n = int(packedIntLength(c)) - 1;
        // Bits 5-7 of the first byte are magnitude bits 0-2; each further byte
        // adds 8 bits from bit 3 on. Bytes 5-7 are counted but carry nothing.
        quint32 magnitude = c >> 5;
        for (int i = 1; i <= n && i <= 4; ++i)
            magnitude |= quint32(quint8(p[i])) << (3 + 8 * (i - 1));
        quint32 value = (c & 0x10) ? 0u - magnitude : magnitude;
        if (c & 0x01)
            value *= 100u;
        length = n + 1;
        return qint32(value);
    }
    // Whether a packed integer starts at `at` and ends inside the buffer.
    bool packedInt4Fits(qint64 at) const
    {
        return at >= 0 && at < size() && has(at, packedIntLength(quint8(raw()[at])));
    }
    // The most bytes one packed integer occupies.
    static constexpr qint64 kMaxPackedIntBytes = 8;
    // packedInt4 for `at` with kMaxPackedIntBytes bytes readable from it: the
    // bytes a value may take come in one load, and the first byte's entry in
    // a table gives the bytes that belong to it and its sign and scale, so
    // that no step depends on a branch. The length is worked out from the
    // first byte rather than looked up: the next value's load waits on it,
    // and a shift and a mask take less time than a load.
    qint32 packedInt4Wide(qint64 at, qint64& length) const
    {
        quint64 word;
        std::memcpy(&word, raw() + at, sizeof word);
        word = qFromLittleEndian(word);
        length = packedIntLength(word);
        const PackedIntForm& form = kPackedIntForms[word & 0xFF];
        // The value's bytes from bit 5 on are the magnitude; bytes after the
        // fourth further one land above bit 31 and drop out with the narrowing.
        return qint32(quint32((word & form.valueBytes) >> 5) * form.signScale);
    }
    // `out`, a block of 32-bit words (a box), from `at` in file byte order,
    // after one bounds check; false, and `out` untouched, when they do not
    // all lie in the buffer. Copied as one block, so that a caller storing
    // it whole does not wait on a load of four separate words.
    template <typename Words>
    bool tryPeekWords(qint64 at, Words& out) const
    {
        static_assert(std::is_trivially_copyable_v<Words> && sizeof(Words) % 4 == 0, "a block of words");
        if (!has(at, qint64(sizeof out)))
            return false;
        std::memcpy(&out, raw() + at, sizeof out);
        if (Q_UNLIKELY(swap))
            swapWords(&out, sizeof out / 4);
        return true;
    }
    // `count` packed points from `at` (absolute first point, then deltas).
    QList<std::pair<int, int>> packedPointArray(qint64 at, int count, bool orthogonal, bool verticalFirst) const;
    // The same points handed one by one to `visit(x, y)`, which returns false
    // to stop early; true when all `count` points were visited. A value that
    // runs past the end stops it too, without an error: the searches for
    // point arrays try many positions near the end of damaged files, and an
    // exception per try would cost more than the whole decode. `at` is left
    // after the last value read, or at the one that does not fit.
    template <typename Visit>
    bool visitPackedPoints(qint64& at, int count, bool orthogonal, bool verticalFirst, Visit&& visit) const;

private:
    // The buffer itself, null when empty (every read is bounds-checked first);
    // unlike constData() it has no static fallback for the compiler to warn
    // about once the peeks are inlined. data_ptr() neither detaches nor
    // writes; Qt 6.4 only offers it non-const.
    const char* raw() const { return const_cast<QByteArray&>(bytes).data_ptr().data(); }
    template <typename T>
    T load(qint64 at) const
    {
        T v;
        std::memcpy(&v, raw() + at, sizeof v);
        return swap ? qbswap(v) : v;
    }
    // The value at `at`, byte-swapped when `swapped`; the peeks' bounds check.
    template <typename T>
    T checkedLoad(qint64 at, bool swapped) const
    {
        if (Q_UNLIKELY(!has(at, sizeof(T))))
            peekFailed();
        T v;
        std::memcpy(&v, raw() + at, sizeof v);
        return swapped ? qbswap(v) : v;
    }
    // Swaps each of `count` words at `words` in place.
    static void swapWords(void* words, std::size_t count);
    [[noreturn]] static void peekFailed();
    [[noreturn]] static void packedIntFailed(const char* message, qint64 at);
};

template <typename Visit>
bool ByteReader::visitPackedPoints(qint64& at, int count, bool orthogonal, bool verticalFirst, Visit&& visit) const
{
    if (count <= 0)
        return true;
    // The position is kept in a local, so that the visitor's stores cannot
    // make it go through memory.
    qint64 p = at;
    qint64 length = 0;
    // Positions below `roomy` have a longest value's bytes before the end, so
    // one unsigned comparison stands for every check; the last few bytes and
    // bad positions take the checked read. A value that does not fit reads
    // as 0 and stays where it is; the point it belongs to is not visited.
    const quint64 roomy = quint64(qMax<qint64>(size() - kMaxPackedIntBytes + 1, 0));
    bool ranOut = false;
    auto next = [&]() {
        quint32 v = 0;
        if (Q_LIKELY(quint64(p) < roomy)) {
            v = quint32(packedInt4Wide(p, length));
        } else if (packedInt4Fits(p)) {
            v = quint32(packedInt4(p, length));
        } else {
            ranOut = true;
            return v;
        }
        p += length;
        return v;
    };
    // Additions wrap in 32 bits.
    quint32 x = next();
    quint32 y = next();
    bool complete = !ranOut && visit(int(x), int(y));
    bool stepY = verticalFirst;
    for (int i = 1; i < count && complete; ++i) {
        if (orthogonal) {
            if (stepY)
                y += next();
            else
                x += next();
            stepY = !stepY;
        } else {
            x += next();
            y += next();
        }
        complete = !ranOut && visit(int(x), int(y));
    }
    at = p;
    return complete;
}

} // namespace oa
