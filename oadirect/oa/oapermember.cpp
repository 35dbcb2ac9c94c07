// Per-member compression: zlib chunks embedded among plain bytes of each
// section. Sections are inflated in place; the TOC and each section's nested
// table of contents are rewritten to address the inflated bytes.

#include "bytereader.h"
#include "oachunk.h"
#include "oacompression.h"

#include <QtEndian>

#include <algorithm>

namespace oa {

namespace {

// One piece of a rewritten section, relative to the section start.
struct PhysSegment {
    // Both offsets count from the section start, not the image start. A plain run has equal
    // lengths; a chunk has its whole stored span as old length and its inflated size as new
    // length.
    qint64 oldOffset;
    qint64 oldLength;
    qint64 newOffset;
    qint64 newLength;
};

constexpr quint32 kMaxNestedMembers = 100000;

// Empty entries, those inside the header body, those under 24 bytes and the listed ids are passed
// over and stay byte for byte as stored, though they may still be moved.
bool isScannedSection(const TocEntry& e)
{
    if (e.empty || e.inHeaderBody || e.size < 24)
        return false;
    switch (e.dataId) {
    case 1: case 4: case 5: case 6: case 7: case 25: case 28: case 29: case 31: case 40: case 42: case 46: case 318:
        return false;
    default:
        return true;
    }
}

// Reads at any alignment without a bounds check, so callers must have made sure that the bytes
// exist.
template <typename T>
T getValue(const QByteArray& bytes, qint64 at, bool swap)
{
    const T v = qFromUnaligned<T>(bytes.constData() + at);
    return swap ? qbswap(v) : v;
}

template <typename T>
void putValue(QByteArray& bytes, qint64 at, T v, bool swap)
{
    qToUnaligned<T>(swap ? qbswap(v) : v, bytes.data() + at);
}

// Finds the nested table of contents of an inflated section: T, or -1.
qint64 locateNestedToc(const QByteArray& section, bool swap)
{
    const qint64 length = section.size();
    // A table at t has a 16-byte head and three arrays of n 8-byte entries, the last two being
    // offsets and sizes. With n = 3 at t = 8, offsets start at 48, sizes at 72, and the section
    // needs at least 96 bytes.
    auto accepts = [&](qint64 t) {
        if (t < 0 || t > length - 16)
            return false;
        const quint32 capacity = getValue<quint32>(section, t + 8, swap);
        const quint32 n = getValue<quint32>(section, t + 12, swap);
        return capacity != 0 && n >= 1 && n <= kMaxNestedMembers && 24 * qint64(n) <= length - t - 16;
    };
    // Reads four bytes unchecked: the caller passes sections of 24 bytes or more.
    const quint32 lead = getValue<quint32>(section, 0, swap);
    if (lead != 0 && accepts(alignUp8(lead)))
        return alignUp8(lead);
    // Rounded up to 8, these candidates come down to positions 8 and 16, tried in that order.
    for (qint64 candidate : {4, 8, 12, 16})
        if (accepts(alignUp8(candidate)))
            return alignUp8(candidate);
    return -1;
}

// Where a stored column offset lands in the inflated section.
qint64 mapOffset(const QList<PhysSegment>& segments, qint64 offset)
{
    // Segments are contiguous and ascending by old offset: the one holding the
    // offset is the last that starts at or before it.
    auto after = std::upper_bound(segments.cbegin(), segments.cend(), offset,
        [](qint64 off, const PhysSegment& s) { return off < s.oldOffset; });
    if (after != segments.cbegin()) {
        const PhysSegment& s = *(after - 1);
        // Inside a plain run an offset keeps its distance from the run's start. If old 104..120
        // became 264..280, offset 108 maps to 268.
        if (s.oldLength == s.newLength && offset - s.oldOffset < s.oldLength) {
            const qint64 mapped = offset - s.oldOffset + s.newOffset;
            return mapped >= 0 ? mapped : offset;
        }
    }
    // An offset at a chunk's start finds that same chunk here and gets its new start. One inside a
    // resized chunk has no exact counterpart and moves to the start of the next segment.
    auto atOrBeyond = std::lower_bound(segments.cbegin(), segments.cend(), offset,
        [](const PhysSegment& s, qint64 off) { return s.oldOffset < off; });
    if (atOrBeyond != segments.cend() && atOrBeyond->newOffset >= 0)
        return atOrBeyond->newOffset;
    return offset;
}

// Runs on the inflated bytes, while the offsets it reads there still refer to the old layout.
void remapNestedTocOffsets(QByteArray& section, const QList<PhysSegment>& segments, bool swap)
{
    const qint64 t = locateNestedToc(section, swap);
    if (t < 0)
        return;
    const qint64 n = getValue<quint32>(section, t + 12, swap);
    const qint64 offsetsAt = t + 16 + 8 * n;
    const qint64 sizesAt = t + 16 + 16 * n;

    struct Col {
        qint64 offset;
        qint64 size;
        // Stays -1 for a column stored with offset 0 and size 0, which is then written back as
        // zeros.
        qint64 newOffset = -1;
    };
    QList<Col> cols;
    cols.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        cols.append({qint64(getValue<quint64>(section, offsetsAt + 8 * i, swap)),
            qint64(getValue<quint64>(section, sizesAt + 8 * i, swap))});

    QList<qint64> order(n);
    for (qint64 i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](qint64 a, qint64 b) { return cols[a].offset < cols[b].offset; });

    for (qint64 i : order)
        if (cols[i].offset != 0 || cols[i].size != 0)
            cols[i].newOffset = mapOffset(segments, cols[i].offset);

    // Sizes follow from where the next column starts; stored sizes described
    // the compressed bytes.
    for (qint64 k = 0; k < n; ++k) {
        Col& col = cols[order[k]];
        if (col.newOffset < 0)
            continue;
        // The last column runs to the section end. In a 500-byte section, columns at 96 and 264
        // get sizes 168 and 236, any padding between them included.
        qint64 end = section.size();
        if (k + 1 < n && cols[order[k + 1]].newOffset >= 0)
            end = cols[order[k + 1]].newOffset;
        col.offset = col.newOffset;
        col.size = qMax<qint64>(end - col.newOffset, 0);
    }
    for (qint64 i = 0; i < n; ++i) {
        putValue<quint64>(section, offsetsAt + 8 * i, quint64(cols[i].offset), swap);
        putValue<quint64>(section, sizesAt + 8 * i, quint64(cols[i].size), swap);
    }
}

bool inflateSection(QByteArray& image, qint64 start, qint64 length, bool swap, qint64& newLength, QString& error,
    InflateBudget& budget)
{
    // Set before any check, so that a failed call reports the old length. The image is replaced
    // only after the whole scan, so failure leaves its bytes alone.
    newLength = length;
    if (start < 0 || length <= 0 || length > image.size() - start)
        return false;
    const qint64 end = start + length;
    QByteArray output;
    output.reserve(length + 4096);
    QList<PhysSegment> segments;
    qint64 runStart = -1; // start of the pending plain run, -1 when none
    bool inflated = false;
    const char* bytes = image.constData();

    qint64 p = start;
    QByteArray chunk;
    QString ignored;
    while (p < end) {
        // Chunks are looked for at multiples of 8 in the image, whatever the section's own start.
        const qint64 h = alignUp8(p);
        // Fewer than 16 bytes cannot hold a chunk header, so the rest is plain.
        if (h > end - 16) {
            output.append(bytes + p, end - p);
            if (runStart < 0)
                runStart = p;
            p = end;
            break;
        }
        if (p < h) {
            output.append(bytes + p, h - p);
            if (runStart < 0)
                runStart = p;
        }
        quint64 u = 0, c = 0;
        // The cheap tests come first and inflation last. Since h + 16 may equal the section end,
        // the size tests must precede the read of that byte, which is 0x78 in a zlib stream with
        // the usual 32 KB window. A candidate that fails to inflate is kept as plain bytes.
        const bool isChunk = readChunkHeader(image, h, swap, u, c) && c != 0 && u != 0 && chunkFits(h, c, end)
            && quint8(bytes[h + 16]) == 0x78 && chunkSpan(c) <= end - h
            && inflateChunkAt(image, h, u, c, chunk, ignored, budget);
        if (isChunk) {
            if (runStart >= 0) {
                // The run's bytes are already in the output, so its new offset is the output size
                // less its length.
                const qint64 run = h - runStart;
                segments.append({runStart - start, run, output.size() - run, run});
                runStart = -1;
            }
            // Must come before the append, while the output size is still the chunk's new offset.
            segments.append({h - start, chunkSpan(c), output.size(), qint64(u)});
            output.append(chunk);
            inflated = true;
            p = h + chunkSpan(c);
        } else {
            // One byte is copied here and the next pass copies the seven up to the following
            // boundary, so the scan advances 8 bytes at a time.
            output.append(bytes[h]);
            if (runStart < 0)
                runStart = h;
            p = h + 1;
        }
    }
    if (runStart >= 0) {
        const qint64 run = p - runStart;
        segments.append({runStart - start, run, output.size() - run, run});
    }
    if (!inflated) {
        error = QStringLiteral("no embedded compressed chunks found in section at %1").arg(start);
        return false;
    }
    if (!segments.isEmpty() && output.size() >= 24)
        remapNestedTocOffsets(output, segments, swap);
    // Everything behind the section shifts by the change in length; callers holding image
    // positions must adjust them.
    image.replace(start, length, output);
    newLength = output.size();
    error.clear();
    return true;
}

} // namespace

bool inflateEmbeddedChunksInSection(QByteArray& image, qint64 start, qint64 length, bool swap, qint64& newLength,
    QString& error)
{
    // The budget covers this one call, and no table of contents is updated here.
    InflateBudget budget = InflateBudget::forImage(image.size());
    return inflateSection(image, start, length, swap, newLength, error, budget);
}

bool decompressPerMemberSections(QByteArray& image, bool swap, QList<TocEntry>& toc, QString& error)
{
    QList<qsizetype> order;
    for (qsizetype i = 0; i < toc.size(); ++i)
        if (isScannedSection(toc[i]))
            order.append(i);
    // The order stays valid during the loop, because all sections behind a resized one move by the
    // same amount.
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return toc[a].offset < toc[b].offset; });

    // One budget is shared by all sections, so the limit applies to their total.
    InflateBudget budget = InflateBudget::forImage(image.size());
    bool any = false;
    for (qsizetype i : order) {
        TocEntry& entry = toc[i];
        const qint64 start = toPos(entry.offset);
        // Compared while unsigned: a huge stored size would turn negative in the cast.
        const qint64 oldSize = entry.size > quint64(image.size()) ? -1 : qint64(entry.size);
        qint64 newLength = 0;
        QString ignored;
        // A section without chunks is normal and is skipped, not reported.
        if (oldSize < 0 || !inflateSection(image, start, oldSize, swap, newLength, ignored, budget))
            continue;
        any = true;
        const qint64 delta = newLength - oldSize;
        const qint64 oldEnd = start + oldSize;
        entry.size = quint64(newLength);
        // If a section at 1000 grows from 200 to 500 bytes, the one at 1200 moves to 1500 and one
        // at 900 stays. Unscanned sections move too. A negative delta works through unsigned
        // wrap-around.
        if (delta != 0)
            for (TocEntry& other : toc)
                if (!other.empty && qint64(other.offset) >= oldEnd)
                    other.offset += quint64(delta);
    }
    if (!any) {
        error = QStringLiteral("no per-member sections decompressed");
        return false;
    }
    error.clear();
    return true;
}

} // namespace oa
