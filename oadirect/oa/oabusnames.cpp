// Bus and bus-bit names: records of packed numbers. A bus-bit record is the
// bit, then the base name; a bus record the first and last bit and the step,
// then the base name. Each number starts with a byte whose low four bits say
// how it is stored: bit 0 marks the number zero (stored as the byte 0x01),
// bits 1 and 2 count the bytes that follow; the number is the byte's high
// four bits, then the following bytes, least significant first. A base name
// is 4 x its string key + 2.

#include "oabusnames.h"

#include <QStringBuilder>

#include <charconv>
#include <iterator>
#include <optional>

namespace oa {

namespace {

constexpr quint32 kZeroFlag = 0x1;
constexpr quint32 kUnknownLengthBit = 0x8;
constexpr quint32 kNameTag = 2;

constexpr quint64 kKindMember = 256;
constexpr quint64 kPackedMember = 258;
constexpr qint64 kPackedUsedAt = 4;
constexpr qint64 kPackedDataAt = 20;
constexpr quint32 kMarkerMin = 0xC0000000u;

class PackedReader {
public:
    PackedReader(const QByteArray& bytes, qsizetype at) : m_bytes(bytes), m_at(at) {}

    std::optional<quint32> next()
    {
        if (m_at < 0 || m_at >= m_bytes.size())
            return std::nullopt;
        const quint32 first = quint8(m_bytes[m_at]);
        const quint32 tag = first & 0xF;
        const qsizetype more = qsizetype(tag >> 1);
        if ((tag & kUnknownLengthBit) || m_bytes.size() - m_at - 1 < more)
            return std::nullopt;
        quint32 value = first >> 4;
        for (qsizetype i = 0; i < more; ++i)
            value |= quint32(quint8(m_bytes[m_at + 1 + i])) << (4 + 8 * i);
        m_at += 1 + more;
        // The zero mark was only ever seen on zero; any other value under it
        // is left unread rather than guessed (a sign?).
        if ((tag & kZeroFlag) && value != 0)
            return std::nullopt;
        return value;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at;
};

// `base` and then "<first:last>" or "<bit>" for the `count` numbers: made in
// one allocation, and without QString::arg, which would take markers such as
// "%1" in the name for its own. `base` is a QString or the Latin-1 bytes of one.
template <typename Base>
QString withBits(const Base& base, const quint32* numbers, int count)
{
    char bits[2 * 10 + 3]; // two 32-bit numbers, '<', ':' and '>'
    char* end = bits;
    *end++ = '<';
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            *end++ = ':';
        end = std::to_chars(end, std::end(bits), numbers[i]).ptr;
    }
    *end++ = '>';
    return base % QLatin1String(bits, end - bits);
}

} // namespace

QString composeBusName(const QByteArray& packed, quint32 entry, NameKind kind, const StringList& strings)
{
    if (entry == 0 || (kind != NameKind::BusBit && kind != NameKind::Bus))
        return QString();
    PackedReader reader(packed, qsizetype(entry) - 1);
    const int numbers = kind == NameKind::Bus ? 3 : 1;
    quint32 range[3] = {0, 0, 0};
    for (int i = 0; i < numbers; ++i) {
        const std::optional<quint32> value = reader.next();
        if (!value)
            return QString();
        range[i] = *value;
    }
    const std::optional<quint32> name = reader.next();
    if (!name || (*name & 3) != kNameTag || (kind == NameKind::Bus && range[2] != 1))
        return QString();
    const qsizetype row = strings.rowOf(*name >> 2);
    if (row < 0)
        return QString();
    const int bits = kind == NameKind::Bus ? 2 : 1;
    // An ASCII base name goes from the string table's bytes into the name
    // without a text of its own.
    if (const std::optional<QLatin1String> ascii = strings.storedAscii(row))
        return ascii->isEmpty() ? QString() : withBits(*ascii, range, bits);
    const QString base = strings.text(row);
    if (base.isEmpty())
        return QString();
    return withBits(base, range, bits);
}

void NameTableKinds::read(const ByteReader& reader, qint64 start, qint64 end, const NestedToc& toc, qsizetype slotCount)
{
    m_kinds.clear();
    m_packed.clear();
    const auto columnEnd = [&](qint64 at, quint64 member) {
        return qMin(reader.size(), OaNestedTableReader::columnEndWithin(toc, member, at, end));
    };
    const auto kinds = toc.columnOffsets.constFind(kKindMember);
    const qint64 k = kinds == toc.columnOffsets.cend() ? -1 : posAdd(start, *kinds);
    if (k >= 0 && reader.has(k, 4) && qFromLittleEndian(reader.peekRawU4(k)) >= kMarkerMin) {
        const qint64 kindsEnd = columnEnd(k, kKindMember);
        if (kindsEnd > k + 4)
            m_kinds = reader.bytes.mid(k + 4, qMin<qint64>(kindsEnd - k - 4, slotCount));
    }
    const auto packed = toc.columnOffsets.constFind(kPackedMember);
    const qint64 p = packed == toc.columnOffsets.cend() ? -1 : posAdd(start, *packed);
    if (p >= 0 && reader.has(p, kPackedDataAt)) {
        const qint64 available = columnEnd(p, kPackedMember) - p - kPackedDataAt;
        const qint64 used = qMin<qint64>(reader.peekU4(p + kPackedUsedAt), available);
        if (used > 0)
            m_packed = reader.bytes.mid(p + kPackedDataAt, used);
    }
}

// A bus or bus-bit slot's name; empty for the kinds that name nothing.
QString NameTableKinds::otherKindName(NameKind kind, quint32 entry, const StringList& strings) const
{
    return kind == NameKind::BusBit || kind == NameKind::Bus ? composeBusName(m_packed, entry, kind, strings)
                                                             : QString();
}

} // namespace oa
