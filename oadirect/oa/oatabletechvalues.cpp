// Technology values (4), constraints (8) and constraint-group members (10),
// and the layer rules (minimum width and spacing) taken from them.
//
// A value's payload lies in the Value table's pool column of its type. The
// columns describe themselves only loosely, so the arrays inside are found by
// scanning for index-table headers and keeping the most plausible candidate.

#include "oaidmap.h"
#include "oarecordroom.h"
#include "oatabledecoder.h"
#include "oatextindex.h"

#include <cstring>
#include <optional>

namespace oa {

namespace {

const char* const kValueSubTypeNames[] = {"boolean", "int", "float", "layerArray", "int1D", "float1D", "int2D",
    "float2D", "intFloat", "floatIntFloat", "dualInt", "dualInt1D", "boxArray", "valueArray", "viaDefArray", "layer",
    "antennaRatio", "antennaRatioArray", "viaDef2D", "uint8", "intDualIntArray", "intRange", "uint8Range",
    "purpose", "viaTopologyArray", "viaTopology2D", "string", "intRangeArray", "intRangeArray1D",
    "intRangeArray2D"};

// The pool column member of each value type.
constexpr quint64 kValueColumnIds[] = {513, 514, 515, 516, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 516,
    517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 527, 528, 529, 530, 531};

enum ValueType : quint8 {
    Boolean = 0,
    Int = 1,
    Float = 2,
    Float1D = 5,
    Layer = 15,
    UInt8 = 19,
    IntRange = 21,
    Purpose = 23,
    String = 26,
};

constexpr quint32 kMarkerMin = 0xC0000000u;
constexpr qint64 kHeaderWindow = 4096;     // index and byte pools: where a header may start
constexpr qint64 kWordHeaderWindow = 8192; // word pools
constexpr qint64 kScoredEntries = 512;     // entries that rate an index candidate
constexpr qint64 kScoredBytes = 256;       // bytes that rate a byte-pool candidate
constexpr quint32 kPlausibleSlotMax = 8192;

QString generalNumber(double value)
{
    return QString::number(value, 'g', 8);
}

// How many of the `n` entries at `entries` are plausible slots (1 to
// kPlausibleSlotMax), each `Entry` wide: one loop per width, without a
// test of the width per entry.
template <typename Entry>
qint64 plausibleSlots(const char* entries, qint64 n)
{
    qint64 plausible = 0;
    for (qint64 j = 0; j < n; ++j)
        plausible += quint32(qFromLittleEndian<Entry>(entries + j * qint64(sizeof(Entry)))) - 1 < kPlausibleSlotMax;
    return plausible;
}

// The slots of the `n` entries at `entries`, each `Entry` wide: an entry
// holds its slot + 1, and 0 (no slot) becomes kNoRef.
template <typename Entry>
void slotsOfEntries(const char* entries, qint64 n, quint32* out)
{
    for (qint64 j = 0; j < n; ++j)
        out[j] = quint32(qFromLittleEndian<Entry>(entries + j * qint64(sizeof(Entry)))) - 1;
}

// Clamps a scan region to the buffer; the number of bytes in which a header
// may start (at most `limit`), or -1 when the region is too short to scan.
qint64 scanWindow(const ByteReader& reader, qint64 start, qint64& end, qint64 limit)
{
    end = qMin(end, reader.size());
    if (start < 0 || end < start + 16)
        return -1;
    return qMin(end - start, limit);
}

struct LayerNameAt {
    const TechPhysicalLayerRecord* layers;
    QStringView operator()(quint32 layer) const { return layers[layer].name; }
};
using LayerNameIndex = TextIndex<LayerNameAt>;

// The first layer of each name; the layers stay in place while the index is
// used.
LayerNameIndex firstLayerOfName(const QList<TechPhysicalLayerRecord>& layers)
{
    LayerNameIndex index(size_t(layers.size()), LayerNameAt{layers.constData()});
    for (qsizetype i = 0; i < layers.size(); ++i)
        index.insert(quint32(i), layers[i].name, TextHash::of(layers[i].name));
    return index;
}

// The position of the first value of each index.
IdMap firstValueOfIndex(const QList<TechValueRecord>& values)
{
    IdMap positions(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i)
        positions.insert(values[i].index, quint32(i));
    return positions;
}

} // namespace

QString valueSubTypeName(quint8 code)
{
    return code < std::size(kValueSubTypeNames) ? QString::fromLatin1(kValueSubTypeNames[code])
                                                : QStringLiteral("valueSubType#") + QString::number(code);
}

// ---- the tables ------------------------------------------------------------

void OaTableDecoder::decodeTechValueTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    // The type column holds type + 1 per row; read as stored, else as references.
    QList<quint32> types = readStored(table, Member::RowIndex);
    if (types.isEmpty())
        types = readRefs(table, Member::RowIndex);
    else
        for (quint32& t : types)
            t -= 1;
    RecordRoom<TechValueRecord> values(lists.techValues, table.rows);
    for (quint32 i : liveRows(table)) {
        const quint32 type = refAt(types, i);
        TechValueRecord& value = values.add(); // its text stays empty until the payloads are read
        value.index = i + 1;
        value.subType = type == kNoRef ? quint8(0) : quint8(type);
    }
    values.finish();
}

void OaTableDecoder::decodeTechConstraintTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readStringRefs(table, 512);
    const QList<quint32> defs = readRefs(table, 513);
    const QList<quint32> values = readRefs(table, 514);
    RecordRoom<TechConstraintRecord> constraints(lists.techConstraints, table.rows);
    for (quint32 i : liveRows(table))
        constraints.add() = {i + 1, lookupStringFlexible(refAt(names, i)), refAt(defs, i), refAt(values, i)};
    constraints.finish();
}

void OaTableDecoder::decodeTechConstraintGroupMemTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> objects = readRefs(table, 513);
    const QList<quint32> objectTypes = readRefs(table, 514);
    const QList<quint32> groups = readRefs(table, 515);
    RecordRoom<TechMemLinkRecord> links(lists.techMemLinks, table.rows);
    for (quint32 i : liveRows(table))
        links.add() = {i + 1, refAt(objects, i), refAt(objectTypes, i), refAt(groups, i)};
    links.finish();
}

// ---- payloads --------------------------------------------------------------

qint64 OaTableDecoder::techValueSubColOffset(const NestedToc& toc, quint8 subType)
{
    const quint64 member = subType < std::size(kValueColumnIds) ? kValueColumnIds[subType] : 0;
    const qint64 offset = OaNestedTableReader::tocColumnOffset(toc, member);
    if (offset < 0 && subType == Float)
        return OaNestedTableReader::tocColumnOffset(toc, 769);
    return offset;
}

void OaTableDecoder::fillTechValuesFromFirstValueTable(const QList<FileTocEntry>& entries)
{
    for (const FileTocEntry& entry : entries) {
        if (entry.tableType != 4)
            continue;
        const qint64 start = toPos(entry.offset);
        const qint64 end = toPos(saturatingEnd(entry.offset, entry.size));
        if (const NestedToc* toc = start < 0 ? nullptr : tableToc(start, end))
            fillTechValuePayloads(start, end, *toc);
        return;
    }
}

void OaTableDecoder::fillTechValuePayloads(qint64 tableStart, qint64 tableEnd, const NestedToc& toc)
{
    m_valueCacheOf.fill(0);
    m_valueCaches.clear();
    // Every type past the named ones has the same pool column (member 0, as
    // none) and no pool: they share one cache, so that a table whose type
    // words are mostly damaged scans and holds one cache, not one per type.
    m_valueCaches.reserve(std::size(kValueColumnIds) + 1);
    quint16 unnamedTypes = 0;
    for (TechValueRecord& value : lists.techValues) {
        quint16& cacheOf = m_valueCacheOf[value.subType];
        if (cacheOf == 0) {
            const bool unnamed = value.subType >= std::size(kValueColumnIds);
            if (!unnamed || unnamedTypes == 0) {
                m_valueCaches.emplace_back();
                cacheOf = quint16(m_valueCaches.size());
                if (unnamed)
                    unnamedTypes = cacheOf;
            } else {
                cacheOf = unnamedTypes;
            }
        }
        ValueSubColCache& cache = m_valueCaches[cacheOf - 1];
        if (!cache.scanned) {
            cache.scanned = true;
            const qint64 c = techValueSubColOffset(toc, value.subType);
            if (c >= 0) {
                // The column runs to the next column start, or the table end.
                qint64 regionEnd = tableEnd;
                for (qint64 g : toc.columnOffsets)
                    if (g > c)
                        regionEnd = qMin(regionEnd, posAdd(tableStart, g));
                const qint64 regionStart = posAdd(tableStart, c);
                scanPiIndexColumn(regionStart, regionEnd, cache.rowSlots);
                switch (value.subType) {
                case Boolean: scanPiU8Pool(regionStart, regionEnd, cache.u8Pool); break;
                case Int:
                case UInt8:
                case IntRange: scanPiI4Pool(regionStart, regionEnd, cache.i4Pool); break;
                case Float:
                case Float1D: scanPiF4Pool(regionStart, regionEnd, cache.f4Pool); break;
                case String: cache.stringRefs = cache.rowSlots; break;
                default: break;
                }
            }
        }
        const quint32 row = value.index - 1;
        if (row >= quint32(cache.rowSlots.size()))
            continue;
        const quint32 slot = cache.rowSlots[row];
        value.text = formatTechValuePayload(value.subType, slot);
        // A slot that names nothing readable falls back to the value's own row.
        if (value.text.startsWith(QLatin1Char('#')) && slot != row)
            value.text = formatTechValuePayload(value.subType, row);
    }
}

QString OaTableDecoder::formatTechValuePayload(quint8 subType, quint32 slot) const
{
    if (slot == kNoRef || m_valueCacheOf[subType] == 0)
        return QString();
    const ValueSubColCache* cache = &m_valueCaches[m_valueCacheOf[subType] - 1];
    const quint64 n = quint64(slot) + 1;
    const qsizetype s = qsizetype(slot);
    switch (subType) {
    case Boolean:
        if (s < cache->u8Pool.size())
            return cache->u8Pool[s] ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case Int:
    case UInt8:
    case IntRange:
        if (s < cache->i4Pool.size())
            return QString::number(cache->i4Pool[s]);
        break;
    case Float:
    case Float1D:
        if (s < cache->f4Pool.size())
            return generalNumber(double(cache->f4Pool[s]));
        break;
    case String:
        if (s < cache->stringRefs.size()) {
            const QString text = lookupStringFlexible(cache->stringRefs[s]);
            if (!text.isEmpty())
                return QLatin1Char('"') + text + QLatin1Char('"');
        }
        break;
    case Layer:
    case Purpose: {
        const TechNameLookup& names = subType == Layer ? m_layerLookup : m_purposeLookup;
        if (const TechNameRecord* record = names.byNumberOrIndex(quint32(n)))
            return QLatin1Char('"') + record->name + QLatin1Char('"');
        return (subType == Layer ? QStringLiteral("layer#") : QStringLiteral("purpose#")) + QString::number(n);
    }
    default: break;
    }
    return QLatin1Char('#') + QString::number(n);
}

// ---- pool scanners ---------------------------------------------------------
// Each looks for a header (a marker word >= 0xC0000000 and a width word) at the
// multiples of 4 near the region's start and reads the array behind the best
// one, whole: the array may hold any number of entries the region has room for.

bool OaTableDecoder::scanPiIndexColumn(qint64 start, qint64 end, QList<quint32>& out) const
{
    out.clear();
    const ByteReader& reader = m_tables.byteReader();
    const qint64 window = scanWindow(reader, start, end, kHeaderWindow);
    if (window < 0)
        return false;
    const char* data = reader.bytes.constData();
    qint64 best = -1;
    quint32 bestWidth = 0;
    qint64 bestCount = 0;
    qint64 bestScore = 0;
    for (qint64 d = 0; d + 12 <= window; d += 4) {
        const quint32 marker = qFromLittleEndian<quint32>(data + start + d);
        const quint32 width = qFromLittleEndian<quint32>(data + start + d + 4);
        if (marker < kMarkerMin || width < 1 || width > 8)
            continue;
        const qint64 stride = width == 3 ? 4 : width;
        const qint64 count = (end - start - d - 8) / stride;
        if (count < 4)
            continue;
        // Entries of other widths read as 0, no slot: their headers score
        // nothing and are never kept.
        const char* entries = data + start + d + 8;
        const qint64 scored = qMin(count, kScoredEntries);
        qint64 score = 0;
        switch (width) {
        case 1: score = plausibleSlots<quint8>(entries, scored); break;
        case 2: score = plausibleSlots<quint16>(entries, scored); break;
        case 4: score = plausibleSlots<quint32>(entries, scored); break;
        default: break;
        }
        if (score > bestScore) {
            best = d;
            bestWidth = width;
            bestCount = count;
            bestScore = score;
        }
    }
    if (best < 0)
        return false;
    // Width 1, 2 or 4: only they score. The entries lie before `end`, within
    // the buffer.
    out.resize(bestCount);
    const char* entries = data + start + best + 8;
    switch (bestWidth) {
    case 1: slotsOfEntries<quint8>(entries, bestCount, out.data()); break;
    case 2: slotsOfEntries<quint16>(entries, bestCount, out.data()); break;
    default: slotsOfEntries<quint32>(entries, bestCount, out.data()); break;
    }
    return true;
}

bool OaTableDecoder::scanPiU8Pool(qint64 start, qint64 end, QList<quint8>& out) const
{
    out.clear();
    const ByteReader& reader = m_tables.byteReader();
    const qint64 window = scanWindow(reader, start, end, kHeaderWindow);
    if (window < 0)
        return false;
    const char* data = reader.bytes.constData();
    qint64 best = -1;
    qint64 bestScore = -1;
    for (qint64 d = 0; d + 12 <= window; d += 4) {
        if (qFromLittleEndian<quint32>(data + start + d) < kMarkerMin
            || qFromLittleEndian<quint32>(data + start + d + 4) != 1)
            continue;
        const qint64 length = qMin(end - start - d - 8, kScoredBytes);
        if (length <= 3)
            continue;
        // Flags pools hold 0s and 1s; the longer of two equal candidates wins.
        qint64 flags = 0;
        for (qint64 j = 0; j < length; ++j)
            flags += quint8(data[start + d + 8 + j]) <= 1;
        const qint64 score = 1000 * flags + length;
        if (score > bestScore) {
            best = d;
            bestScore = score;
        }
    }
    if (best < 0)
        return false;
    const qint64 from = start + best + 8;
    out.resize(end - from);
    std::memcpy(out.data(), data + from, size_t(end - from));
    return !out.isEmpty();
}

namespace {

// The first word-pool header of width `width` in the window, and the values
// behind it in the file's byte order.
template <typename T>
bool scanWordPool(const ByteReader& reader, qint64 start, qint64 end, QList<T>& out)
{
    out.clear();
    const qint64 window = scanWindow(reader, start, end, kWordHeaderWindow);
    if (window < 0)
        return false;
    const char* data = reader.bytes.constData();
    for (qint64 d = 0; d + 12 <= window; d += 4) {
        if (qFromLittleEndian<quint32>(data + start + d) < kMarkerMin
            || qFromLittleEndian<quint32>(data + start + d + 4) != sizeof(T))
            continue;
        const qint64 count = (end - start - d - 8) / qint64(sizeof(T));
        out.reserve(count);
        for (qint64 j = 0; j < count; ++j) {
            const qint64 at = start + d + 8 + j * qint64(sizeof(T));
            T value;
            if constexpr (sizeof(T) == 8) {
                const quint64 bits = reader.peekU8(at);
                std::memcpy(&value, &bits, sizeof value);
            } else {
                const quint32 bits = reader.peekU4(at);
                std::memcpy(&value, &bits, sizeof value);
            }
            out.append(value);
        }
        return !out.isEmpty();
    }
    return false;
}

} // namespace

bool OaTableDecoder::scanPiI4Pool(qint64 start, qint64 end, QList<qint32>& out) const
{
    return scanWordPool(m_tables.byteReader(), start, end, out);
}

bool OaTableDecoder::scanPiF4Pool(qint64 start, qint64 end, QList<float>& out) const
{
    return scanWordPool(m_tables.byteReader(), start, end, out);
}

bool OaTableDecoder::scanPiF8Pool(qint64 start, qint64 end, QList<double>& out) const
{
    return scanWordPool(m_tables.byteReader(), start, end, out);
}

// ---- layer rules -----------------------------------------------------------

void OaTableDecoder::applyTechLayerConstraints()
{
    // Only width and spacing definitions make layer rules: each definition's
    // kind is found once (a later definition of the same index replaces an
    // earlier one), and rows of other definitions are passed over unread.
    const QList<TechNameRecord> defs = lists.techNamesByType.value(7); // ConstraintDef
    IdMap ruleOfDefinition(size_t(defs.size()));
    for (const TechNameRecord& def : defs)
        ruleOfDefinition.set(def.index, quint32(layerRuleOfName(def.name)));
    // The look-ups of layers by name and of values by index are made for the
    // first rule that names a layer: most constraints make none. No layer is
    // unnamed, so a rule without a name is passed over at once.
    std::optional<LayerNameIndex> layerByName;
    std::optional<IdMap> valueByIndex;

    IdMap widths; // layer number -> the last width rule's amount
    IdMap spacings;
    for (const TechConstraintRecord& constraint : lists.techConstraints) {
        // The rule's references are matched against the 1-based row ids.
        if (constraint.defRef == kNoRef || constraint.valueRef == 0 || constraint.valueRef == kNoRef)
            continue;
        const quint32 ruleFound = ruleOfDefinition.find(constraint.defRef);
        const LayerRule rule = ruleFound == IdMap::kAbsent ? LayerRule::None : LayerRule(ruleFound);
        if (rule == LayerRule::None || constraint.name.isEmpty())
            continue;
        if (!layerByName)
            layerByName = firstLayerOfName(lists.techPhysicalLayers);
        const quint32 found = layerByName->find(constraint.name, TextHash::of(constraint.name));
        const quint32 layer =
            found == LayerNameIndex::kAbsent ? 0 : std::as_const(lists.techPhysicalLayers)[found].layerNumber;
        if (layer == 0)
            continue;
        if (!valueByIndex)
            valueByIndex = firstValueOfIndex(lists.techValues);
        QString text;
        const quint32 value = valueByIndex->find(constraint.valueRef);
        if (value != IdMap::kAbsent) {
            const TechValueRecord& record = lists.techValues[value];
            text = formatTechValuePayload(record.subType, constraint.valueRef - 1);
            if (text.isEmpty())
                text = record.text;
        }
        bool ok = false;
        const qint32 amount = text.toInt(&ok, 10);
        if (!ok || amount <= 0)
            continue;
        (rule == LayerRule::Width ? widths : spacings).set(layer, quint32(amount));
    }
    for (TechPhysicalLayerRecord& layer : lists.techPhysicalLayers) {
        const quint32 width = widths.find(layer.layerNumber);
        const quint32 spacing = spacings.find(layer.layerNumber);
        if (width != IdMap::kAbsent)
            layer.minWidth = qint32(width);
        if (spacing != IdMap::kAbsent)
            layer.minSpacing = qint32(spacing);
    }
}

} // namespace oa
