// Technology layers (12), purposes (13), the name-only tables (7, 9, 26, 28)
// and the database units per view type found in the header body.

#include "oatabledecoder.h"
#include "oarecordroom.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace oa {

namespace {

// The view types whose units the header body is searched for, in this order,
// each with where its first 's' stands: one pass over the s's of the body
// finds every name, each occurrence at its first 's', where a search per name
// went through the body five times.
struct ViewTypeName {
    std::string_view name;
    size_t sIndex; // where the name's first 's' stands
};
constexpr ViewTypeName viewTypeName(std::string_view name)
{
    return {name, name.find('s')};
}
constexpr ViewTypeName kViewTypes[] = {viewTypeName("maskLayout"), viewTypeName("schematic"),
    viewTypeName("schematicSymbol"), viewTypeName("netlist"), viewTypeName("oaHierDesign")};
constexpr size_t kViewTypeCount = std::size(kViewTypes);

constexpr bool everyViewTypeHoldsAnS()
{
    for (const ViewTypeName& type : kViewTypes)
        if (type.sIndex == std::string_view::npos)
            return false;
    return true;
}
static_assert(everyViewTypeHoldsAnS(), "a view type without an 's' is never found by the pass over the s's");

// Whether `body` holds `name` at `at`: the first and last letters are tested
// before the call that compares the rest.
bool nameAt(std::string_view body, size_t at, std::string_view name)
{
    return at + name.size() <= body.size() && body[at] == name.front() && body[at + name.size() - 1] == name.back()
        && body.compare(at, name.size(), name) == 0;
}

constexpr quint32 kMaxDbu = 1000000;

} // namespace

void OaTableDecoder::refreshTechLookups()
{
    // The lists only grow while the tables are decoded: the rows added since
    // the last refresh are indexed.
    m_layerLookup.extend();
    m_purposeLookup.extend();
    const QList<TechPhysicalLayerRecord>& physical = lists.techPhysicalLayers;
    m_physicalLayerNumbers.reserve(size_t(physical.size()));
    for (; m_physicalLayersIndexed < physical.size(); ++m_physicalLayersIndexed)
        m_physicalLayerNumbers.insert(physical[m_physicalLayersIndexed].layerNumber, 0);
}

unsigned int OaTableDecoder::resolveTechLayerNum(unsigned int ref) const
{
    if (ref == kNoRef)
        return 0;
    // A reference names a layer row counted from 0 (the record's index - 1),
    // row 0 included; failing that, a layer number.
    if (const TechNameRecord* layer = m_layerLookup.byIndex(ref + 1))
        return quint32(layer->number);
    if (const TechNameRecord* layer = m_layerLookup.byNumber(ref))
        return quint32(layer->number);
    if (m_physicalLayerNumbers.contains(ref))
        return ref;
    return ref < 512 ? ref : 0;
}

void OaTableDecoder::decodeNameNumberTable(const FileTocEntry& entry, QList<TechNameRecord>& list)
{
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> numbers = readRefs(table, 768);
    const QList<quint32> names = readRefs(table, 769);
    // For the rows the names column holds.
    RecordRoom<TechNameRecord> named(list, quint32(qMin<qsizetype>(table.rows, names.size())));
    for (quint32 i : liveRows(table)) {
        if (i >= quint32(names.size()))
            break;
        QString name = nameWithFallback(names[i]);
        if (name.isEmpty())
            continue;
        const quint32 number = refAt(numbers, i);
        named.add() = {i + 1, number == kNoRef ? 0 : qint32(number), std::move(name)};
    }
    named.finish();
}

void OaTableDecoder::decodeStringNameRows(const FileTocEntry& entry, quint32 tableType, quint64 member,
    bool useStringRef)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> refs = useStringRef ? readStringRefs(table, member) : readRefs(table, member);
    QList<TechNameRecord> names;
    RecordRoom<TechNameRecord> named(names, quint32(qMin<qsizetype>(table.rows, refs.size())));
    for (quint32 i : liveRows(table)) {
        if (i >= quint32(refs.size()))
            break;
        QString name = lookupStringFlexible(refs[i]);
        if (!name.isEmpty())
            named.add() = {i + 1, 0, std::move(name)};
    }
    named.finish();
    if (!names.isEmpty())
        lists.techNamesByType.insert(tableType, names); // a later table of the type replaces the earlier
}

void OaTableDecoder::decodeTechLayerTable(const FileTocEntry& entry)
{
    decodeNameNumberTable(entry, lists.techLayers);

    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> numbers = readRefs(table, 768);

    // Physical data lies in the attribute sub-table of member 775.
    const qint64 sub = table.column(775);
    NestedToc attributes;
    const bool hasAttributes = sub >= 0 && m_tables.parseNestedToc(sub, table.end, attributes);
    auto attributeColumn = [&](quint64 member) {
        const auto it = attributes.columnOffsets.constFind(member);
        return hasAttributes && it != attributes.columnOffsets.cend() ? posAdd(sub, *it) : qint64(-1);
    };
    QList<quint32> masks;
    const qint64 maskColumn = attributeColumn(770);
    if (maskColumn >= 0) {
        const qint64 maskEnd = OaNestedTableReader::columnEndWithin(attributes, 770, maskColumn, table.end);
        m_tables.readOaIndexTbl(maskColumn, maskEnd, masks);
    }
    const qint64 materials = attributeColumn(774);
    const qint64 directions = attributeColumn(768);

    IdMap layerOfNumber(size_t(lists.techLayers.size())); // a later layer of the same number wins
    for (qsizetype i = 0; i < lists.techLayers.size(); ++i)
        if (lists.techLayers[i].number != 0)
            layerOfNumber.set(quint32(lists.techLayers[i].number), quint32(i));
    m_layerLookup.extend();

    const ByteReader& reader = m_tables.byteReader();
    auto byteAt = [&](qint64 column, quint32 row, quint8& out) {
        const qint64 at = column + 8 + row;
        if (column < 0 || at >= table.end || !reader.has(at, 1))
            return false;
        out = reader.peekU1(at);
        return true;
    };
    RecordRoom<TechPhysicalLayerRecord> physical(lists.techPhysicalLayers, table.rows);
    for (quint32 i : liveRows(table)) {
        quint16 flags = 0;
        if (!table.readFlags(i, flags) || (flags & 3) != 0)
            continue; // not a live layer
        TechPhysicalLayerRecord layer;
        const quint32 number = refAt(numbers, i);
        layer.layerNumber = number == kNoRef ? i + 1 : number;
        const quint32 named = layerOfNumber.find(layer.layerNumber);
        if (named != IdMap::kAbsent)
            layer.name = lists.techLayers[named].name;
        if (layer.name.isEmpty()) {
            if (const TechNameRecord* row = m_layerLookup.byIndex(i + 1)) {
                layer.name = row->name;
                if (row->number != 0)
                    layer.layerNumber = quint32(row->number);
            }
        }
        if (layer.name.isEmpty())
            continue;
        const quint32 mask = refAt(masks, i);
        if (mask != kNoRef)
            layer.mask = qint32(mask);
        byteAt(materials, i, layer.material);
        if (byteAt(directions, i, layer.prefRoutingDir))
            layer.prefRoutingDir &= 7;
        physical.add() = std::move(layer);
    }
    physical.finish();
}

void OaTableDecoder::decodeTechUnitsFromHeader(const QList<FileTocEntry>& entries)
{
    const auto header = std::find_if(entries.cbegin(), entries.cend(),
        [](const FileTocEntry& e) { return e.dataId == DataId::Header && !e.empty; });
    if (header == entries.cend() || header->size <= 32)
        return;
    const qint64 start = toPos(header->offset);
    const qint64 end = qMin(toPos(saturatingEnd(header->offset, header->size)), qint64(m_data.size()));
    if (start < 0 || end - start < 12)
        return;
    // Each view type's first name that is followed, at a multiple of 4, by
    // plausible units and a user-unit word gives them; its search ends there,
    // or at a name without room for the two words behind it. The body's s's
    // come in order, and with them each type's names in order.
    const std::string_view body(m_data.constData() + start, size_t(end - start));
    struct Units {
        bool searched = false;
        quint32 dbu = 0; // 0 until found
        quint8 userUnit = 0;
    };
    std::array<Units, kViewTypeCount> units;
    size_t searching = kViewTypeCount;
    for (size_t sAt = body.find('s'); sAt != std::string_view::npos && searching > 0; sAt = body.find('s', sAt + 1)) {
        for (size_t type = 0; type < kViewTypeCount; ++type) {
            const std::string_view name = kViewTypes[type].name;
            const size_t sIndex = kViewTypes[type].sIndex;
            if (units[type].searched || sAt < sIndex || !nameAt(body, sAt - sIndex, name))
                continue;
            const size_t p = sAt - sIndex;
            const qint64 at = start + qint64(p + name.size());
            if (p + name.size() + 12 > body.size()) {
                units[type].searched = true;
                --searching;
            } else if (at % 4 == 0) {
                const quint32 dbu = qFromLittleEndian<quint32>(m_data.constData() + at);
                if (dbu >= 1 && dbu <= kMaxDbu) {
                    units[type] = {true, dbu, quint8(qFromLittleEndian<quint32>(m_data.constData() + at + 4))};
                    --searching;
                }
            }
        }
    }
    for (size_t type = 0; type < kViewTypeCount; ++type) {
        if (units[type].dbu == 0)
            continue;
        const std::string_view name = kViewTypes[type].name;
        lists.techViewUnits.append(
            {QString::fromLatin1(name.data(), qsizetype(name.size())), units[type].dbu, units[type].userUnit});
    }
    if (lists.techViewUnits.isEmpty()) {
        lists.techViewUnits = {{QStringLiteral("maskLayout"), 1000, 0}, {QStringLiteral("oaHierDesign"), 1000, 0},
            {QStringLiteral("schematic"), 160, 5}, {QStringLiteral("schematicSymbol"), 160, 5},
            {QStringLiteral("netlist"), 160, 5}};
    }
}

} // namespace oa
