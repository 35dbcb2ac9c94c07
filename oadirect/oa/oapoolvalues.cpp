#include "oapoolvalues.h"

#include "oanumbertext.h"
#include "oatabledecoder.h"

#include <algorithm>
#include <cstring>

namespace oa {

namespace {

constexpr quint64 kValueSubMember = 768;
constexpr quint64 kAppValueSubMember = 769;

const QString kEmptyQuoted = QStringLiteral("\"\"");

qint64 alignUp4(qint64 p)
{
    return (p + 3) & ~qint64(3);
}

// The decimal text of `value`, as QString::number gives it, without the
// locale machinery QString::number goes through, made in `blocks`.
QString decimalText(TextBlocks& blocks, qint32 value)
{
    char digits[12];
    char* end = digits + sizeof digits;
    char* p = end;
    quint32 magnitude = value < 0 ? 0u - quint32(value) : quint32(value);
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = '-';
    return blocks.ascii(p, end - p);
}

// `text` (a QStringView or QLatin1String) between double quotes, written in
// place into `blocks`: a table's values are mostly distinct, and three
// appends, or an allocation each, cost more than the text itself.
template <typename Text>
QString quoted(TextBlocks& blocks, Text text)
{
    return blocks.make(text.size() + 2, [&](char16_t* units) {
        units[0] = u'"';
        for (qsizetype i = 0; i < text.size(); ++i)
            units[i + 1] = QChar(text[i]).unicode();
        units[text.size() + 1] = u'"';
    });
}

} // namespace

OaPoolValueReader::OaPoolValueReader(const OaNestedTableReader& tables, const StringCache& strings,
    RecordTexts& texts, const OaTable& table, std::pmr::memory_resource* nodes)
    : m_tables(tables), m_strings(strings), m_table(table), m_columns(nodes), m_appAreas(nodes), m_appTypeKeys(nodes),
      m_texts(texts)
{
}

bool OaPoolValueReader::readLittleEndian(qint64 at, quint32 width, quint32& out) const
{
    const ByteReader& reader = m_tables.byteReader();
    if (!reader.has(at, width))
        return false;
    const char* p = reader.bytes.constData() + at;
    switch (width) {
    case 1: out = quint8(*p); return true;
    case 2: out = qFromLittleEndian<quint16>(p); return true;
    case 4: out = qFromLittleEndian<quint32>(p); return true;
    default: return false;
    }
}

OaPoolValueReader::ValueColumn& OaPoolValueReader::findValueColumn(quint64 poolMember)
{
    const auto [it, added] = m_columns.try_emplace(poolMember);
    ValueColumn& column = it->second;
    if (added)
        column.found = m_tables.locatePoolValueCol(m_table.start, m_table.end, m_table.toc(), poolMember,
            kValueSubMember, column.start, column.end);
    m_lastPoolMember = poolMember;
    m_lastColumn = &column; // map nodes stay where they are
    return column;
}

RecordText OaPoolValueReader::readValue(ValueColumn& column, quint64 poolMember, PoolValueKind kind, quint32 row)
{
    switch (kind) {
    case PoolValueKind::None: return RecordText{};
    case PoolValueKind::Hier: return hierValue();
    case PoolValueKind::Application: {
        QString text = appValue(poolMember, row);
        return text.isNull() ? RecordText{} : m_texts.add(std::move(text));
    }
    default: break;
    }
    if (quint8(kind) > quint8(PoolValueKind::Hier))
        return RecordText{};
    if (!column.found)
        return RecordText{};
    const ByteReader& reader = m_tables.byteReader();
    const qint64 s = column.start;
    const qint64 x = column.end;
    const qint64 r = row;
    // A word per row behind the column's first word, for the kinds kept in 32 bits.
    const auto wordFits = [&] { return s + 8 + 4 * r <= x && reader.has(s + 4 + 4 * r, 4); };
    switch (kind) {
    case PoolValueKind::Integer:
        if (!wordFits())
            return RecordText{};
        return textOf(m_integerTexts, reader.peekU4(s + 4 + 4 * r), [this](quint32 w) { return decimalText(m_blocks, qint32(w)); });
    case PoolValueKind::Float:
        if (!wordFits())
            return RecordText{};
        return textOf(m_floatTexts, reader.peekU4(s + 4 + 4 * r), [](quint32 w) {
            float f;
            std::memcpy(&f, &w, sizeof f);
            return QString::number(double(f), 'g', 8);
        });
    case PoolValueKind::Time:
        if (!wordFits())
            return RecordText{};
        return textOf(m_timeTexts, reader.peekU4(s + 4 + 4 * r), formatOaTime);
    case PoolValueKind::Double: {
        if (s + 12 + 8 * r > x || !reader.has(s + 4 + 8 * r, 8))
            return RecordText{};
        // Formatted when read, as the values of a view's devices mostly are
        // not. A value shares the number kept for the last one of its slot
        // among a few recent ones: a table's few recurring values are then
        // kept once, where an index of every value met cost more than it
        // spared in a view of many distinct ones.
        const quint64 bits = reader.peekU8(s + 4 + 8 * r);
        RecentDouble& recent = m_recentDoubles[size_t((bits * 0x9e3779b97f4a7c15u) >> 56)];
        if (recent.number.at == 0 || recent.bits != bits) {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            recent = {bits, m_texts.addNumber(d)};
        }
        return recent.number;
    }
    case PoolValueKind::Boolean: {
        const qint64 at = s + 8 + r / 8;
        if (at >= x || !reader.has(at, 1))
            return RecordText{};
        return ((reader.peekU1(at) >> (r % 8)) & 1) ? constantText(m_trueText, QStringLiteral("true"))
                                                    : constantText(m_falseText, QStringLiteral("false"));
    }
    case PoolValueKind::String: {
        if (!column.stringsRead) {
            column.stringsRead = true;
            m_tables.readOaIndexTbl(s, x, column.stringRefs);
        }
        const quint32 key = refAt(column.stringRefs, row);
        if (row >= quint32(column.stringRefs.size()))
            return RecordText{};
        if (key == kNoRef)
            return constantText(m_emptyQuotedText, kEmptyQuoted);
        return textOf(m_quotedTexts, key, [this](quint32 k) { return quotedString(k); });
    }
    default: return RecordText{};
    }
}

RecordText OaPoolValueReader::makeValue(ValueColumn& column, quint64 poolMember, PoolValueKind kind, quint32 row)
{
    RecordText text = readValue(column, poolMember, kind, row);
    if (m_texts.isEmpty(text))
        text = RecordText{};
    std::vector<quint32>& made = column.madeOfRow;
    if (column.madeKind != kind) {
        column.madeKind = kind;
        made.clear();
        column.highestRow = -1;
    }
    if (made.empty() && qint64(row) > column.highestRow) {
        column.highestRow = row;
    } else if (row < m_table.rows) {
        // Grown to the pool rows given, as far as the table's rows: a pool
        // often holds far fewer values than the table has rows.
        if (row >= made.size())
            made.resize(std::min<size_t>(m_table.rows, std::max<size_t>(row + 1, 2 * made.size())), kUnmade);
        made[row] = text.at;
    }
    return text;
}

QString OaPoolValueReader::quotedString(quint32 key)
{
    // Made from the stored bytes where they are ASCII: a value's text is
    // wanted only quoted, and making it first would cost as much again.
    const StringList& strings = m_strings.table();
    const qsizetype row = strings.rowOf(key);
    qint64 room = 0;
    if (const char* bytes = row >= 0 ? strings.storedBytes(row, room) : nullptr) {
        QString made = m_blocks.storedAsciiQuoted(bytes, room);
        if (!made.isNull())
            return made;
    }
    if (row >= 0)
        if (const std::optional<QLatin1String> ascii = strings.storedAscii(row))
            return quoted(m_blocks, *ascii);
    return quoted(m_blocks, QStringView(m_strings.exactly(key)));
}

const OaPoolValueReader::AppValueArea& OaPoolValueReader::appValueArea(quint64 poolMember)
{
    const auto [it, added] = m_appAreas.try_emplace(poolMember);
    AppValueArea& area = it->second;
    if (!added)
        return area;

    const qint64 s = m_table.column(poolMember);
    if (s < 0 || s > m_table.end)
        return area;
    const qint64 poolEnd = OaNestedTableReader::sizedEnd(s, m_table.toc().columnSizes, poolMember, m_table.end);
    NestedToc pool;
    if (!m_tables.parseNestedToc(s, poolEnd, pool))
        return area;
    quint32 rows = pool.memberCount;
    const auto count = pool.columnOffsets.constFind(Member::NumUsedAlt);
    if (count != pool.columnOffsets.cend() && posAdd(s, *count) >= 0 && posAdd(s, *count) + 4 <= poolEnd)
        readLittleEndian(s + *count, 4, rows);
    const auto values = pool.columnOffsets.constFind(kAppValueSubMember);
    if (values == pool.columnOffsets.cend())
        return area;
    const qint64 a = posAdd(s, *values);
    if (a < 0 || a > poolEnd)
        return area;
    const qint64 areaEnd = OaNestedTableReader::sizedEnd(a, pool.columnSizes, kAppValueSubMember, poolEnd);
    quint32 offsetWidth = 0;
    if (!readLittleEndian(a + 4, 4, offsetWidth) || (offsetWidth != 1 && offsetWidth != 2 && offsetWidth != 4))
        return area;
    // The row count is plausible when its offset entries fit in the value area.
    if (qint64(rows) * offsetWidth > areaEnd - (a + 8))
        return area;
    const qint64 lengths = alignUp4(a + 8 + qint64(rows) * offsetWidth);
    quint32 lengthWidth = 0;
    if (!readLittleEndian(lengths, 4, lengthWidth) || (lengthWidth != 1 && lengthWidth != 2 && lengthWidth != 4))
        return area;
    area.found = true;
    area.rows = rows;
    area.offsets = a + 8;
    area.offsetWidth = offsetWidth;
    area.lengths = lengths + 4;
    area.lengthWidth = lengthWidth;
    area.data = alignUp4(lengths + 4 + qint64(rows) * lengthWidth);
    area.end = areaEnd;
    return area;
}

QString OaPoolValueReader::appValue(quint64 poolMember, quint32 row)
{
    const AppValueArea& area = appValueArea(poolMember);
    if (!area.found || row >= area.rows)
        return QString();
    quint32 offset = 0;
    quint32 length = 0;
    if (!readLittleEndian(area.offsets + qint64(row) * area.offsetWidth, area.offsetWidth, offset)
        || !readLittleEndian(area.lengths + qint64(row) * area.lengthWidth, area.lengthWidth, length))
        return QString();
    if (offset == 0 || length == 0)
        return kEmptyQuoted;
    // Each value has 19 bytes in front of its text, which ends in a NUL.
    const qint64 d = area.data + offset;
    const ByteReader& reader = m_tables.byteReader();
    if (d + qint64(length) + 18 > area.end || !reader.has(d + 19, qint64(length) - 1))
        return QString();
    return quoted(m_blocks, QLatin1String(reader.bytes.constData() + d + 19, qsizetype(length) - 1));
}

RecordText OaPoolValueReader::appType(quint64 poolMember, quint32 row)
{
    const auto [it, added] = m_appTypeKeys.try_emplace(poolMember);
    QList<quint32>& keys = it->second;
    if (added) {
        qint64 start = 0, end = 0;
        if (m_tables.locatePoolValueCol(m_table.start, m_table.end, m_table.toc(), poolMember, kValueSubMember, start,
                end))
            m_tables.readOaIndexTbl(start, end, keys);
    }
    const quint32 key = refAt(keys, row);
    return key == kNoRef ? RecordText{} : m_strings.exactlyAt(key);
}

QString formatOaTime(quint32 seconds)
{
    // 1970-01-01 was a Thursday.
    static const char kDays[] = "ThuFriSatSunMonTueWed";
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const quint32 days = seconds / 86400;
    const quint32 secondOfDay = seconds % 86400;
    // The civil date, in years that start on 1 March so that a leap day ends
    // its year, counted in eras of 400 years from 0000-03-01 (H. Hinnant's
    // civil_from_days): QDateTime and QString::arg took some 11,000
    // instructions a call.
    const quint32 dayOfEpoch = days + 719468; // days from 0000-03-01
    const quint32 era = dayOfEpoch / 146097;
    const quint32 dayOfEra = dayOfEpoch % 146097;
    const quint32 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const quint32 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const quint32 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const quint32 day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    const quint32 month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const quint32 year = 400 * era + yearOfEra + (month <= 2 ? 1 : 0);

    // Every field has a fixed width: the day is padded with a space, the
    // times with zeros, and 32 bits of seconds end in 2106, four digits.
    char text[] = "Thu Jan  1 00:00:00 1970";
    const auto twoDigits = [&text](int at, quint32 value, char tensPad) {
        text[at] = value < 10 ? tensPad : char('0' + value / 10);
        text[at + 1] = char('0' + value % 10);
    };
    std::memcpy(text, kDays + 3 * (days % 7), 3);
    std::memcpy(text + 4, kMonths + 3 * (month - 1), 3);
    twoDigits(8, day, ' ');
    twoDigits(11, secondOfDay / 3600, '0');
    twoDigits(14, secondOfDay / 60 % 60, '0');
    twoDigits(17, secondOfDay % 60, '0');
    twoDigits(20, year / 100, '0');
    twoDigits(22, year % 100, '0');
    return QString::fromLatin1(text, qsizetype(sizeof text - 1));
}

} // namespace oa
