/*
 * Collects sections in memory and turns them into one byte image. The add methods append blocks
 * padded to multiples of 8 bytes, and build() then orders them, picks the stored form of each and
 * works out the offsets before it writes the table of contents. As build() is const, one builder
 * can give the same content under several compression schemes; dbType and schemaRevision are read
 * only at that point, so they may be set after the sections.
 */
#include "oaimagebuilder.h"

#include <QtEndian>

#include <zlib.h>

namespace oatest {

namespace {

// Adding 7 before clearing the low three bits rounds up: 13 becomes 20 and then 16, while 16
// becomes 23 and falls back to 16.
qint64 align8(qint64 v)
{
    return (v + 7) & ~qint64(7);
}

QByteArray padded8(QByteArray bytes)
{
    bytes.append(QByteArray(align8(bytes.size()) - bytes.size(), '\0'));
    return bytes;
}

// The size is that of the whole section before compression. The sections build() adds itself, 42
// and 7, are on the list and so stay plain.
bool perMemberEligible(quint64 dataId, qint64 size)
{
    static const QList<quint64> kept = {1, 4, 5, 6, 7, 25, 28, 29, 31, 40, 42, 46, 318};
    return size >= 24 && !kept.contains(dataId);
}

} // namespace

QByteArray OaImageBuilder::u2(quint16 v) const
{
    QByteArray b(2, '\0');
    m_opposite ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
    return b;
}

QByteArray OaImageBuilder::u4(quint32 v) const
{
    QByteArray b(4, '\0');
    m_opposite ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
    return b;
}

QByteArray OaImageBuilder::u8(quint64 v) const
{
    QByteArray b(8, '\0');
    m_opposite ? qToBigEndian(v, b.data()) : qToLittleEndian(v, b.data());
    return b;
}

QByteArray OaImageBuilder::le4(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray OaImageBuilder::cstring(const QByteArray& text)
{
    QByteArray b = text;
    b.append('\0');
    return padded8(b);
}

void OaImageBuilder::addHeaderBodySection(quint64 dataId, const QByteArray& bytes)
{
    m_sections.append({dataId, padded8(bytes), true, false, {}});
}

void OaImageBuilder::addSection(quint64 dataId, const QByteArray& bytes)
{
    const QByteArray b = padded8(bytes);
    m_sections.append({dataId, b, false, false, {{0, b.size()}}});
}

// The flag makes build() write an offset of all ones and size 0, and the entry takes no room in
// the body.
void OaImageBuilder::addAbsentEntry(quint64 dataId)
{
    m_sections.append({dataId, {}, false, true, {}});
}

void OaImageBuilder::addStrings(const QStringList& texts, quint64 dataId)
{
    QList<QByteArray> bytes;
    for (const QString& t : texts)
        bytes.append(t.toUtf8());
    addStringBytes(bytes, dataId);
}

void OaImageBuilder::addStringBytes(const QList<QByteArray>& texts, quint64 dataId)
{
    QByteArray data;
    for (const QByteArray& t : texts) {
        data.append(t);
        data.append('\0');
    }
    const quint32 used = quint32(data.size());
    const quint32 capacity = quint32(align8(used));
    // The three words are followed by 5 zero bytes for each started 131072 bytes of capacity, then
    // padding to a multiple of 4. For "inv" and "cnPcellProxy", used is 4 + 13 = 17 and capacity
    // 24, so the texts start at 12 + 5 + 3 = 20. With no texts the capacity is 0 and the 5 bytes
    // are left out.
    QByteArray table = u4(capacity) + u4(used) + u4(0);
    table.append(QByteArray(5 * int((capacity + 131071) / 131072), '\0'));
    table.append(QByteArray((4 - table.size() % 4) % 4, '\0'));
    table.append(data);
    addSection(dataId, table);
}

// Two passes: the first fixes where each column goes, since the nested table of contents comes
// before the columns it points to; the second writes them and reports the compressible ones in
// `ranges`, in ascending order.
QByteArray OaImageBuilder::objectTableBytes(const QList<Column>& columns,
    QList<std::pair<qint64, qint64>>& ranges) const
{
    const qint64 n = columns.size();
    // 8 bytes of leading word and padding, 16 of counts, then three 8-byte values per column. With
    // two columns of 8 and 4 bytes, the columns start at 72 and 80, the total is 88 and both sizes
    // are given as 8, padding included.
    const qint64 columnsStart = 8 + 16 + 24 * n;
    QList<qint64> positions;
    qint64 p = columnsStart;
    for (const Column& c : columns) {
        positions.append(p);
        p += align8(c.bytes.size());
    }
    const qint64 total = p;
    // This word is little-endian in either byte order, unlike the rest of the table.
    QByteArray bytes = le4(8) + QByteArray(4, '\0');
    bytes += u8(0) + u4(quint32(n)) + u4(quint32(n));
    for (const Column& c : columns)
        bytes += u8(c.member);
    for (qint64 pos : positions)
        bytes += u8(quint64(pos));
    for (qint64 i = 0; i < n; ++i)
        bytes += u8(quint64((i + 1 < n ? positions[i + 1] : total) - positions[i]));
    for (qint64 i = 0; i < n; ++i) {
        const QByteArray column = padded8(columns[i].bytes);
        if (column.size() >= 16)
            ranges.append({positions[i], column.size()});
        bytes += column;
    }
    return bytes;
}

// The ranges are dropped here: a nested table can only be compressed as part of the column or
// section that holds it.
QByteArray OaImageBuilder::tableBytes(const QList<Column>& columns) const
{
    QList<std::pair<qint64, qint64>> ranges;
    return objectTableBytes(columns, ranges);
}

void OaImageBuilder::addObjectTable(quint64 dataId, quint32 type, const QList<Column>& columns)
{
    QList<std::pair<qint64, qint64>> ranges;
    const QByteArray bytes = objectTableBytes(columns, ranges);
    m_sections.append({dataId, bytes, false, false, ranges});
    m_map.append({dataId, type});
}

// A chunk is the plain size, the compressed size and the zlib stream. The second size leaves out
// the padding after the stream, which keeps whatever follows at a multiple of 8.
QByteArray OaImageBuilder::chunk(const QByteArray& plain) const
{
    // compress2 takes the buffer's capacity in `size` and replaces it with the length written, so
    // the resize below must come after it.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray z(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
        uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    z.resize(qsizetype(size));
    return padded8(u8(quint64(plain.size())) + u8(quint64(z.size())) + z);
}

QByteArray OaImageBuilder::build(Compression compression, int chunkBytes) const
{
    const quint32 z = compression == Compression::None ? 0 : compression == Compression::WholeDatabase ? 0x101 : 0x100;
    QList<Section> sections;
    sections.append({42, padded8(u4(z)), true, false, {}});
    for (const Section& s : m_sections)
        if (s.headerBody)
            sections.append(s);
    // Without object tables no map is written, which lets a test supply its own section 7 through
    // addSection().
    if (!m_map.isEmpty()) {
        QByteArray map = u4(quint32(m_map.size())) + u4(quint32(m_map.size()));
        for (const auto& e : m_map)
            map += u8(e.first);
        for (const auto& e : m_map)
            map += u4(e.second);
        sections.append({7, padded8(map), false, false, {}});
    }
    for (const Section& s : m_sections)
        if (!s.headerBody)
            sections.append(s);

    // Per-member: compressible ranges become chunks; everything else stays plain.
    QList<QByteArray> stored;
    for (const Section& s : sections) {
        if (compression != Compression::PerMember || s.headerBody || s.absent
            || !perMemberEligible(s.dataId, s.bytes.size()) || s.compressible.isEmpty()) {
            stored.append(s.bytes);
            continue;
        }
        // Bytes between the ranges are copied as they are, so the nested table of contents stays
        // readable and still gives the positions of the uncompressed section. This relies on the
        // ranges being ascending and not overlapping.
        QByteArray out;
        qint64 at = 0;
        for (const auto& [start, length] : s.compressible) {
            out += s.bytes.mid(at, start - at);
            out += chunk(s.bytes.mid(start, length));
            at = start + length;
        }
        out += s.bytes.mid(at);
        stored.append(out);
    }

    // With a single body section, n is 3 (Header, 42 and that section), h is 24 + 72 = 96, the
    // header body takes 8 bytes and the body starts at 104.
    const qint64 n = sections.size() + 1; // the Header entry first
    const qint64 h = align8(24 + 24 * n);
    qint64 headerSize = 0;
    for (const Section& s : sections)
        if (s.headerBody)
            headerSize += s.bytes.size();
    const qint64 bodyStart = h + headerSize;

    QList<quint64> ids{1}, offsets{quint64(h)}, sizes{quint64(headerSize)};
    QByteArray headerBody, body;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        ids.append(s.dataId);
        if (s.absent) {
            offsets.append(~quint64(0));
            sizes.append(0);
        } else if (s.headerBody) {
            // Relative to the start of the header body, not of the image; the Header entry gives
            // that start.
            offsets.append(quint64(headerBody.size()));
            sizes.append(quint64(s.bytes.size()));
            headerBody += s.bytes;
        } else {
            const qint64 absolute = bodyStart + body.size();
            // Under the whole-database scheme offsets count from the start of the inflated body,
            // so the first section is at 0 rather than 104 in the example above.
            offsets.append(quint64(compression == Compression::WholeDatabase ? absolute - bodyStart : absolute));
            sizes.append(quint64(stored[i].size()));
            body += compression == Compression::WholeDatabase ? s.bytes : stored[i];
        }
    }

    QByteArray image;
    // The same bytes that u4(0x01234567) would give.
    image += m_opposite ? QByteArray::fromHex("01234567") : QByteArray::fromHex("67452301");
    image += u2(dbType) + u2(schemaRevision) + u8(0) + u4(quint32(n)) + u4(quint32(n));
    for (quint64 v : ids)
        image += u8(v);
    for (quint64 v : offsets)
        image += u8(v);
    for (quint64 v : sizes)
        image += u8(v);
    image = padded8(image);
    image += headerBody;
    if (compression != Compression::WholeDatabase) {
        image += body;
        return image;
    }
    // The slices ignore section borders: a body of 600 bytes at 256 per chunk gives 256, 256 and
    // 88. `chunkBytes` must be positive, or the loop would not advance.
    for (qint64 at = 0; at < body.size(); at += chunkBytes)
        image += chunk(body.mid(at, chunkBytes));
    image += u8(0) + u8(0); // end marker
    return image;
}

} // namespace oatest
