#include "oawritedesign.h"

#include "oaerror.h"
#include "oatoc.h"
#include "oawritecompress.h"
#include "oawritedesignplan.h"
#include "oawritedesigntables.h"
#include "oawriteimage.h"
#include "oawriteshapes.h"
#include "oawritestrings.h"
#include "oawritetemplates.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace oa {

namespace {

constexpr quint32 kEndMarker = 0x01234567u;
constexpr qint64 kBlockBoxAt = 388;
// Room reserved for an image up front: its fixed sections (the room the box
// gatherer keeps around its coordinates), and about what an average shape
// takes beside its packed points.
constexpr qint64 kFrameBytes = CompactBoxes::kImageFrameBytes;
constexpr qint64 kShapeBytes = 64;

// The design's bounding box, grown by every contribution.
class DesignBox {
public:
    void add(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
    {
        if (!m_box) {
            m_box = ObjBox{x1, y1, x2, y2};
            return;
        }
        m_box->x1 = std::min(m_box->x1, x1);
        m_box->y1 = std::min(m_box->y1, y1);
        m_box->x2 = std::max(m_box->x2, x2);
        m_box->y2 = std::max(m_box->y2, y2);
    }
    void add(const ObjBox& b) { add(b.x1, b.y1, b.x2, b.y2); }
    void add(const ObjPoint& p) { add(p.x, p.y, p.x, p.y); }
    const std::optional<ObjBox>& box() const { return m_box; }

private:
    std::optional<ObjBox> m_box;
};

quint16 schemaRevision(bool compress)
{
    return compress ? DesignImage::kCompressedSchemaRevision : DesignImage::kSchemaRevision;
}

// The header tables, then the shape table written straight into the image
// by `writeShapes`: it is nearly the whole file, and a table buffer of its own
// would be built and copied for nothing.
template <typename WriteShapes>
void placeShapeTables(
    DesignImage& image, const QByteArray& lppHeader, const QByteArray& layerHeader, WriteShapes writeShapes)
{
    image.placeAligned(269, lppHeader);
    image.placeAligned(270, layerHeader);
    const qint64 at = image.size();
    writeShapes(image.writer());
    image.record(271, at);
    image.writer().align(8);
}

// Block table (with the design box when there is one), module table, end marker.
void placeClosingSections(DesignImage& image, const std::optional<ObjBox>& box)
{
    ByteWriter block(writetemplates::kBlockTblTemplate);
    if (box) {
        block.patch32(kBlockBoxAt, quint32(box->x1));
        block.patch32(kBlockBoxAt + 4, quint32(box->y1));
        block.patch32(kBlockBoxAt + 8, quint32(box->x2));
        block.patch32(kBlockBoxAt + 12, quint32(box->y2));
    }
    image.placeAligned(306, block.take());
    image.placeAligned(307, writetemplates::kModuleTblTemplate);
    ByteWriter marker;
    marker.u32(kEndMarker);
    image.place(DataId::EODMarker, marker.take());
}

void placeStringTable(DesignImage& image, const std::vector<StringRun>& strings, QList<quint64>& refs)
{
    const qint64 at = image.size();
    refs = writeStringTable(image.writer(), strings);
    image.record(DataId::PreDM5StringTbl, at);
}

// A pin stores its name as 2 x the name's pool offset + 1, as real files do;
// a pin without a name stores an even number there (real files: twice its
// row + 1).
quint32 pinNameValue(qsizetype row, qsizetype string, const QList<quint64>& offsets)
{
    return quint32(string < 0 ? 2 * (row + 1) : 2 * offsets[string] + 1);
}

// The net table with its global members, and the terminal table.
void placeConnectivityTables(DesignImage& image, const DesignPlan& plan, const DesignNames& names,
    const WriteConnectivity& c, const InstTermChains& chains)
{
    if (!c.nets.isEmpty()) {
        const qsizetype n = c.nets.size();
        QList<qint32> firstTerms(n, -1);
        for (qsizetype t = 0; t < c.terms.size(); ++t) {
            const qint32 net = c.terms[t].netIndex;
            if (net >= 0 && net < n && firstTerms[net] < 0)
                firstTerms[net] = qint32(t);
        }
        image.placeAligned(257, buildNetTable(c.nets, names.netRefs, firstTerms, chains.netHead));
    }
    if (!plan.globalNets.isEmpty())
        image.placeAligned(316, buildGlobalMemTable(plan.globalNets));
    if (!c.terms.isEmpty())
        image.placeAligned(259, buildTermTable(c.terms, names.termRefs));
}

// Instance headers and instances, then the vector definitions.
void placeInstanceTables(DesignImage& image, const DesignPlan& plan, const DesignNames& names,
    const QList<WriteInstRecord>& instances, const InstTermChains& chains)
{
    image.placeAligned(261, buildInstHeaderTable(names.masterLibRows, names.masterCellRows, names.masterViewRows,
                                names.masterTermNameRefs, plan.masterTermNameUses));
    image.placeAligned(
        263, buildInstTable(instances, plan.instMaster, names.instRows, plan.instVectorDef, chains.instanceHead));
    // A definition keeps its lowest and highest bit plus one, as real files
    // do (I5<19:0> as 1 and 20).
    if (!plan.vectorDefName.isEmpty())
        image.placeAligned(264, buildVectorInstDefTable(names.vectorDefRefs, bias1QVec(plan.vectorDefLow), bias1QVec(plan.vectorDefHigh)));
}

// The finished image, compressed as a whole when asked.
QByteArray finish(DesignImage& image, bool compress)
{
    QByteArray bytes = image.finish();
    QString error;
    if (compress && !compressWholeDatabaseBuffer(bytes, error))
        throw OaError(error);
    return bytes;
}

// The compact box tables of `boxes` on two to four pairs, else the general
// tables, the shape table written straight into the image either way; the
// design box grows by the shapes.
void placeAnyShapeTables(DesignImage& image, DesignBox& box, const CompactBoxes* boxes, GeneralShapes* general,
    const quint64* textRefs, bool imageClosesAfter)
{
    if (boxes) {
        const QList<MultiLppRow> pairs = boxes->pairs();
        const ShapeTables headers = buildMultiLppHeaderTables(pairs);
        placeShapeTables(image, headers.lppHeader, headers.layerHeader,
            [boxes](ByteWriter& w) { writeBoxShapeTable(w, *boxes); });
        for (const MultiLppRow& pair : pairs)
            box.add(pair.bbox);
        return;
    }
    placeShapeTables(image, general->lppHeaderTable(), general->layerHeaderTable(),
        [general, textRefs, imageClosesAfter](ByteWriter& w) {
            general->writeShapeTable(w, textRefs, imageClosesAfter);
        });
    if (general->drawnBox())
        box.add(*general->drawnBox());
}

} // namespace

QByteArray buildBoxDesignImage(const QString& cellName, CompactBoxes boxes, qint64 saveTime, bool compress)
{
    DesignContents contents;
    contents.shapes = boxes.size() > 0;
    // The image goes on in the boxes' coordinate buffer: its own room holds
    // what lies ahead of the coordinates, a byte per box of it.
    DesignImage image(designTocIds(contents), schemaRevision(compress), saveTime, kFrameBytes + boxes.size());
    QList<quint64> refs;
    const QStringView cell = cellName;
    placeStringTable(image, {{&cell, 1}}, refs);
    image.place(DataId::NameTbl, writetemplates::kNameTblTemplate);
    image.placeAligned(268, writetemplates::kOccurrenceTblTemplate);
    DesignBox box;
    if (contents.shapes) {
        const MultiLppRow pair = boxes.pairs().first();
        const ShapeTables headers = buildShapeHeaderTables(pair);
        placeShapeTables(image, headers.lppHeader, headers.layerHeader,
            [&boxes](ByteWriter& w) { writeBoxShapeTable(w, std::move(boxes)); });
        box.add(pair.bbox);
    }
    placeClosingSections(image, box.box());
    return finish(image, compress);
}

QByteArray buildGeneralDesignImage(const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, qint64 saveTime, bool compress)
{
    return buildGeneralDesignImage(
        cellName, shapes, instances, connectivity, CompactBoxes::of(shapes), nullptr, saveTime, compress);
}

QByteArray buildGeneralDesignImage(const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, const CompactBoxes& compact,
    GeneralShapes* gathered, qint64 saveTime, bool compress)
{
    // Boxes on two to four pairs take the compact tables: they hold no
    // texts, so the plan need not look at them (a pass over a million shapes
    // costs about as much as writing them).
    const CompactBoxes* boxes = compact.qualifies() && compact.pairs().size() >= 2 ? &compact : nullptr;
    // The other shapes' rows are gathered first: the same pass finds the
    // texts the plan lists.
    std::optional<GeneralShapes> own;
    GeneralShapes* general = nullptr;
    if (!boxes && !shapes.isEmpty())
        general = gathered ? gathered : &own.emplace(shapes);
    const std::vector<QStringView> noTexts;
    const DesignPlan plan = planDesign(cellName, general ? general->texts() : noTexts, instances, connectivity);
    DesignContents contents;
    contents.shapes = !shapes.isEmpty();
    contents.instances = !instances.isEmpty();
    contents.vectorDefs = !plan.vectorDefName.isEmpty();
    contents.nets = !connectivity.nets.isEmpty();
    contents.globalNets = !plan.globalNets.isEmpty();
    contents.terms = !connectivity.terms.isEmpty();
    contents.pins = !connectivity.pins.isEmpty();
    contents.instTerms = !connectivity.instTerms.isEmpty();
    contents.boundaries = !connectivity.boundaries.isEmpty();
    contents.props = !connectivity.props.isEmpty();
    const qint64 rows = shapes.size() + instances.size() + connectivity.nets.size() + connectivity.terms.size()
        + connectivity.pins.size() + connectivity.instTerms.size() + connectivity.props.size();
    // A shape of many points takes more than the average: an image grown
    // past its room would be copied.
    const qint64 pointBytes = general ? general->packedPointBytes() : 0;
    DesignImage image(
        designTocIds(contents), schemaRevision(compress), saveTime, kFrameBytes + kShapeBytes * rows + pointBytes);
    image.writer().align(8);

    QList<quint64> offsets;
    placeStringTable(image, plan.stringRuns(), offsets);
    const DesignNames names = nameDesign(plan, offsets);
    // Padded like every later table: readers find a table's member TOC from
    // its start at file positions that are multiples of 8.
    image.placeAligned(DataId::NameTbl, names.table.isEmpty() ? writetemplates::kNameTblTemplate : names.table);
    const InstTermChains chains = chainInstTerms(connectivity.instTerms, instances.size(), connectivity.nets.size());
    placeConnectivityTables(image, plan, names, connectivity, chains);
    image.placeAligned(268, writetemplates::kOccurrenceTblTemplate);

    DesignBox box;
    if (!shapes.isEmpty()) {
        const bool closesAfter = instances.isEmpty() && !contents.instTerms && !contents.pins && !contents.boundaries
            && !contents.props;
        placeAnyShapeTables(image, box, boxes, general, offsets.constData() + plan.textsAt, closesAfter);
    }
    if (!instances.isEmpty()) {
        placeInstanceTables(image, plan, names, instances, chains);
        for (const WriteInstRecord& i : instances)
            box.add(i.origin);
    }
    if (contents.instTerms)
        image.placeAligned(265, buildInstTermTable(connectivity.instTerms, plan.instTermPosition, chains));
    if (contents.pins) {
        QList<quint32> pinNames;
        pinNames.reserve(plan.pinName.size());
        for (qsizetype row = 0; row < plan.pinName.size(); ++row)
            pinNames.append(pinNameValue(row, plan.pinName[row], offsets));
        image.placeAligned(273, buildPinTable(connectivity.pins, pinNames));
    }
    if (contents.boundaries) {
        image.placeAligned(282, buildBoundaryTable(connectivity.boundaries, connectivity.boundaryBoxes));
        for (const QList<ObjPoint>& b : connectivity.boundaries)
            for (const ObjPoint& p : b)
                box.add(p);
    }
    if (contents.props) {
        QList<quint32> nameRefs, valueRefs;
        for (qsizetype i = 0; i < plan.propName.size(); ++i) {
            nameRefs.append(quint32(offsets[plan.propName[i]]));
            valueRefs.append(plan.propValue[i] < 0 ? 0 : quint32(offsets[plan.propValue[i]]));
        }
        image.placeAligned(12, buildPropTable(connectivity.props, nameRefs, valueRefs));
    }
    placeClosingSections(image, box.box());
    return finish(image, compress);
}

QByteArray buildShapesDesignImage(
    const QString& cellName, const QList<WriteShapeRecord>& shapes, qint64 saveTime, bool compress)
{
    CompactBoxes boxes = CompactBoxes::of(shapes);
    if (boxes.qualifies() && boxes.pairs().size() == 1)
        return buildBoxDesignImage(cellName, std::move(boxes), saveTime, compress);
    return buildGeneralDesignImage(cellName, shapes, {}, WriteConnectivity{}, boxes, nullptr, saveTime, compress);
}

bool writeDesignFile(
    const QString& path, const QString& cellName, CompactBoxes boxes, QString& error, bool compress, qint64 saveTime)
{
    return saveDesignImage(path, buildBoxDesignImage(cellName, std::move(boxes), saveTime, compress), error);
}

bool writeDesignFileGeneral(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, QString& error, bool compress,
    qint64 saveTime)
{
    return saveDesignImage(
        path, buildGeneralDesignImage(cellName, shapes, instances, connectivity, saveTime, compress), error);
}

} // namespace oa
