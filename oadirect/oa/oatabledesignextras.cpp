// The smaller design tables: guides (52), blockages (51), features (73) and
// feature policies (74), figure groups (75) and their members (76), vector
// instance definitions (19) and global members (71); and the technology
// features (19) and feature policies (20).

#include "oarecordroom.h"
#include "oatabledecoder.h"

#include <array>
#include <set>

namespace oa {

namespace {

// Gives a null string for an identifier it doesn't list, which the design feature reader sees as
// empty and replaces with a numbered name: 16 gives "IncrementalTech", 5 ends up as "feature#5".
QString featureIdName(quint32 featureId)
{
    switch (featureId) {
    case 1: return QStringLiteral("FigGroup");
    case 2: return QStringLiteral("ReferenceToFigGroup");
    case 3: return QStringLiteral("DefaultConstraintGroup");
    case 16: return QStringLiteral("IncrementalTech");
    case 17: return QStringLiteral("TechProcessFamilyInRev4");
    default: return QString();
    }
}

// A feature identifier column entry: taken even when it is none; 0 past the list.
quint32 featureIdAt(const QList<quint32>& ids, quint32 row)
{
    // Zero rather than kNoRef for a missing entry, because the callers build a "feature#" name
    // from every identifier that is not 0; kNoRef would turn into such a name.
    return row < quint32(ids.size()) ? ids[row] : 0;
}

// Only inverted boxes fail. A box without width or height passes, so a guide that runs straight
// along one axis keeps its box.
bool isValidBox(const ObjBox& box)
{
    return box.x2 >= box.x1 && box.y2 >= box.y1;
}

} // namespace

// Takes an absolute offset, as OaTable::column gives it, and reads four consecutive 4-byte words.
// On false `out` is left as it was; on true the corners may still be inverted, so callers add
// isValidBox where that matters.
bool OaTableDecoder::readBoxAt(qint64 at, qint64 tableEnd, ObjBox& out) const
{
    const ByteReader& reader = m_tables.byteReader();
    // The box has to end within the table: with tableEnd 100 the last offset accepted is 84.
    if (at < 0 || at > tableEnd - 16 || !reader.has(at, 16))
        return false;
    // Coordinates are signed, hence the casts: a stored 0xFFFFFFFF is -1.
    out = {qint32(reader.peekU4(at)), qint32(reader.peekU4(at + 4)), qint32(reader.peekU4(at + 8)),
        qint32(reader.peekU4(at + 12))};
    return true;
}

// Rows without a net, without length or with points already seen give no record, so a guide's
// position in the list does not tell its row; `index` does.
void OaTableDecoder::decodeGuideTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> layerHeaders1 = readRefs(table, 768);
    const QList<quint32> layerHeaders2 = readRefs(table, 769);
    const QList<quint32> nets = readRefs(table, 771);
    const QList<quint32> altNets = readRefs(table, 774);
    const qint64 boxes = table.column(770);
    // The key is ordered: a guide from A to B and one from B to A are both kept. The set lives for
    // one call, so only guides of the same table are compared.
    std::set<std::array<qint32, 4>> seen; // begin and end points
    // Deleted slots are skipped but still counted: with row 1 of three deleted, the records get
    // index 1 and 3.
    for (quint32 i : liveRows(table)) {
        GuideRecord guide;
        guide.index = i + 1;
        guide.layerHeader1 = refAt(layerHeaders1, i);
        guide.layerHeader2 = refAt(layerHeaders2, i);
        quint16 flags = 0;
        // The result can be ignored because a row without flags gets 0: the alternative net column
        // is then not consulted and the direction code is 0.
        table.readFlags(i, flags);
        // Nets are recorded counting from 1, with the same offset as `index`: reference 4 becomes
        // net 5. Column 774 counts only when column 771 has no reference and the low two flag bits
        // are exactly 1.
        if (refAt(nets, i) != kNoRef)
            guide.net = refAt(nets, i) + 1;
        else if ((flags & 3) == 1 && refAt(altNets, i) != kNoRef)
            guide.net = refAt(altNets, i) + 1;
        else
            continue;

        // The row's box sits 4 or 8 bytes into its slot; the first valid one wins.
        ObjBox box;
        if (boxes >= 0) {
            for (qint64 skip : {4, 8}) {
                ObjBox candidate;
                // For row 2 this tries offsets 36 and 40 from the column's start. Reading into
                // `candidate` keeps a rejected try out of `box`.
                if (readBoxAt(boxes + 16 * qint64(i) + skip, table.end, candidate) && isValidBox(candidate)) {
                    box = candidate;
                    break;
                }
            }
        }
        // The direction code says which corners the guide runs between.
        switch ((flags >> 3) & 3) {
        // Bits 3 and 4 hold the code: flags 0x08 give 1, a guide from (x2, y1) to (x1, y2). The
        // mask leaves 3 as the only value for the default case.
        case 0: guide.beginPoint = {box.x1, box.y1}; guide.endPoint = {box.x2, box.y2}; break;
        case 1: guide.beginPoint = {box.x2, box.y1}; guide.endPoint = {box.x1, box.y2}; break;
        case 2: guide.beginPoint = {box.x1, box.y2}; guide.endPoint = {box.x2, box.y1}; break;
        default: guide.beginPoint = {box.x2, box.y2}; guide.endPoint = {box.x1, box.y1}; break;
        }
        if (guide.beginPoint == guide.endPoint)
            continue;
        // A guide between the same two points is the same guide stored again.
        if (!seen.insert({guide.beginPoint.x, guide.beginPoint.y, guide.endPoint.x, guide.endPoint.y}).second)
            continue;
        lists.guides.append(std::move(guide));
    }
}

// Unlike guides, every live row gives a record, even one without a usable box; bboxValid tells the
// two apart.
void OaTableDecoder::decodeBlockageTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> subTypes = readRefs(table, Member::RowIndex);
    const qint64 boxes = table.column(769);
    for (quint32 i : liveRows(table)) {
        BlockageRecord blockage;
        blockage.index = i + 1;
        const quint32 subType = refAt(subTypes, i);
        // A missing subtype and a stored 0 both end up as 0; of larger values the cast keeps the
        // low byte.
        blockage.subType = subType == kNoRef ? 0 : quint8(subType);
        // Row 2's box starts 36 bytes into the column. An inverted box is still written to `bbox`,
        // so its coordinates mean something only when bboxValid is set.
        blockage.bboxValid = boxes >= 0 && readBoxAt(boxes + 4 + 16 * qint64(i), table.end, blockage.bbox)
            && isValidBox(blockage.bbox);
        lists.blockages.append(std::move(blockage));
    }
}

// The name is the first non-empty one of column 523, column 513, the built-in name of the
// identifier and "feature#" with the number. A row with identifier 0 and no text stays nameless
// but is still recorded.
void OaTableDecoder::decodeDesignFeatureTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> ids = readRefs(table, 512);
    const QList<quint32> names = readRefs(table, 513);
    const QList<quint32> dataModelRevs = readRefs(table, 519);
    const QList<quint32> firstPolicies = readRefs(table, 520);
    const QList<quint32> displayNames = readStringRefs(table, 523);
    for (quint32 i : liveRows(table)) {
        FeatureRecord feature;
        feature.index = i + 1;
        feature.featureId = featureIdAt(ids, i);
        feature.name = lookupStringFlexible(refAt(displayNames, i));
        if (feature.name.isEmpty())
            feature.name = lookupStringFlexible(refAt(names, i));
        if (feature.name.isEmpty())
            feature.name = featureIdName(feature.featureId);
        if (feature.name.isEmpty() && feature.featureId != 0)
            feature.name = QStringLiteral("feature#") + QString::number(feature.featureId);
        feature.dataModelRev = refAt(dataModelRevs, i);
        feature.firstPolicy = refAt(firstPolicies, i);
        lists.features.append(std::move(feature));
    }
}

void OaTableDecoder::decodeDesignFeaturePolicyTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> features = readRefs(table, 512);
    const QList<quint32> operations = readRefs(table, 513);
    const QList<quint32> kitRevs1 = readRefs(table, 514);
    const QList<quint32> kitRevs2 = readRefs(table, 515);
    const QList<quint32> actions = readRefs(table, 518);
    const QList<quint32> nexts = readRefs(table, 519);
    for (quint32 i : liveRows(table)) {
        // Columns that are absent or too short give kNoRef in their field and the row is kept. The
        // values all have the same type, so swapping two of them would still compile.
        lists.featurePolicies.append({i + 1, refAt(features, i), refAt(operations, i), refAt(kitRevs1, i),
            refAt(kitRevs2, i), refAt(actions, i), refAt(nexts, i)});
    }
}

void OaTableDecoder::decodeFigGroupTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readRefs(table, 768);
    const QList<quint32> firstMems = readRefs(table, 771);
    for (quint32 i : liveRows(table)) {
        FigGroupRecord group;
        group.index = i + 1;
        group.name = nameWithFallback(refAt(names, i));
        group.hasOrigin = m_tables.readVarMemPoint(table.start, table.end, table.toc(), 769, i, group.origin);
        // The box is not put through isValidBox here: bboxValid is only what the reader answers.
        group.bboxValid = m_tables.readVarMemBox(table.start, table.end, table.toc(), 770, i, group.bbox);
        group.firstMem = refAt(firstMems, i);
        quint16 flags = 0;
        // Bit 5 marks an ordered group: flags 0x21 set it, 0x01 do not, and a row without flags
        // counts as unordered.
        group.ordered = table.readFlags(i, flags) && (flags & 0x20);
        lists.figGroups.append(std::move(group));
    }
}

void OaTableDecoder::decodeFigGroupMemTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> objectTypes = readRefs(table, 768);
    const QList<quint32> objects = readRefs(table, 769);
    const QList<quint32> groups = readRefs(table, 770);
    const QList<quint32> nexts = readRefs(table, 771);
    for (quint32 i : liveRows(table)) {
        // `index` counts from 1, while the references go in as read, without the added 1 that a
        // guide's net gets.
        lists.figGroupMems.append(
            {i + 1, refAt(objectTypes, i), refAt(objects, i), refAt(groups, i), refAt(nexts, i)});
    }
}

void OaTableDecoder::decodeVectorInstDefTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readRefs(table, 768);
    const QList<quint32> starts = readRefs(table, 769);
    const QList<quint32> ends = readRefs(table, 770);
    for (quint32 i : liveRows(table)) {
        VectorInstDefRecord def;
        def.index = i + 1;
        // The same reference is tried first as a name-table reference, then as a string key.
        def.name = lookupLocalNameRef(refAt(names, i));
        if (def.name.isEmpty())
            def.name = lookupStringFlexible(refAt(names, i));
        def.rangeStart = refAt(starts, i);
        def.rangeEnd = refAt(ends, i);
        // A row is dropped only when it has neither a name nor a bound; a nameless row whose range
        // starts at 0 stays, since 0 is not kNoRef.
        if (!def.name.isEmpty() || def.rangeStart != kNoRef || def.rangeEnd != kNoRef)
            lists.vectorInstDefs.append(std::move(def));
    }
}

void OaTableDecoder::decodeGlobalMemTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> objects = readRefs(table, 770);
    const QList<quint32> globals = readRefs(table, 771);
    constexpr quint32 kNetTableType = 12;
    // table.rows is an upper bound, as the loop passes over deleted slots.
    RecordRoom<GlobalMemRecord> mems(lists.globalMems, table.rows);
    for (quint32 i : liveRows(table)) {
        const quint32 object = refAt(objects, i);
        // The object's type is not read from a column: an object that is present is recorded as
        // type 12, and a missing one has kNoRef for both object and type.
        mems.add() = {i + 1, refAt(globals, i), object, object == kNoRef ? kNoRef : kNetTableType};
    }
    mems.finish();
}

void OaTableDecoder::decodeTechFeatureTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> ids = readRefs(table, 512);
    const QList<quint32> names = readStringRefs(table, 513);
    for (quint32 i : liveRows(table)) {
        TechFeatureRecord feature;
        feature.index = i + 1;
        feature.featureId = featureIdAt(ids, i);
        feature.name = lookupStringFlexible(refAt(names, i));
        // featureIdName is not consulted for technology features: identifier 16 without a text
        // becomes "feature#16" here, but "IncrementalTech" in a design's feature table.
        if (feature.name.isEmpty() && feature.featureId != 0)
            feature.name = QStringLiteral("feature#") + QString::number(feature.featureId);
        lists.techFeatures.append(std::move(feature));
    }
}

void OaTableDecoder::decodeTechFeaturePolicyTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> features = readRefs(table, 512);
    const QList<quint32> operations = readRefs(table, 513);
    // Either reference may be kNoRef; the row is recorded all the same.
    for (quint32 i : liveRows(table))
        lists.techFeaturePolicies.append({i + 1, refAt(features, i), refAt(operations, i)});
}

} // namespace oa
