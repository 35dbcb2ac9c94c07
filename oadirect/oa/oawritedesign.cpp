/*
 * Builds a whole design image in memory and hands it to saveDesignImage in one piece. Both
 * builders keep the same order: string table, name and occurrence tables, shape tables if there
 * are shapes, then block table, module table and end marker. In the general image the string table
 * has to come before the shape tables, because building those takes the string offsets it returns.
 * Shape lists that fit the box fast path use the box builder; other lists go through the general
 * one.
 */
#include "oawritedesign.h"

#include "oatoc.h"
#include "oawriteimage.h"
#include "oawriteshapes.h"
#include "oawritestrings.h"
#include "oawritetemplates.h"

#include <algorithm>
#include <optional>

namespace oa {

namespace {

constexpr quint32 kEndMarker = 0x01234567u;
// Four 32-bit words starting here hold the box in the block table: x1 at 388, y1 at 392, x2 at
// 396, y2 at 400.
constexpr qint64 kBlockBoxAt = 388;
// Room reserved for an image up front: the fixed sections, and about what a
// box or an average shape takes.
constexpr qint64 kFrameBytes = 16384;
constexpr qint64 kBoxBytes = 20;
constexpr qint64 kShapeBytes = 64;

// The design's bounding box, grown by every contribution.
class DesignBox {
public:
    void add(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
    {
        // The first contribution is taken whole, so a design away from the origin is not stretched
        // to include it. Adding (0, 0, 10, 10) and then the point (-5, 20) gives (-5, 0, 10, 20).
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

void placeShapeTables(DesignImage& image, const ShapeTables& tables)
{
    image.placeAligned(269, tables.lppHeader);
    image.placeAligned(270, tables.layerHeader);
    image.placeAligned(271, tables.shapes);
}

// Block table (with the design box when there is one), module table, end marker.
void placeClosingSections(DesignImage& image, const std::optional<ObjBox>& box)
{
    ByteWriter block(writetemplates::kBlockTblTemplate);
    // Without a box the template's own bytes stay. The casts keep the bit pattern of negative
    // coordinates, so -5 is written as 0xFFFFFFFB.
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

void placeStringTable(DesignImage& image, const QList<QString>& strings, QList<quint64>& refs)
{
    // Taken before writing, because the table is appended straight into the image and its entry
    // has to give the position where it starts. refs gets one offset per string in list order;
    // equal strings share an offset but keep their own entries.
    const qint64 at = image.size();
    refs = writeStringTable(image.writer(), strings);
    image.record(DataId::PreDM5StringTbl, at);
}

// What the frame takes from the shapes before it builds their tables, in one
// pass over them: the string list (the cell name, then the text of every text
// shape) and the design box (point shapes by their points, every other kind
// by its box as stored).
struct ShapeSummary {
    QList<QString> strings;
    std::optional<ObjBox> box;
};

ShapeSummary summarize(const QString& cellName, const QList<WriteShapeRecord>& shapes)
{
    ShapeSummary summary;
    summary.strings.append(cellName);
    DesignBox box;
    for (const WriteShapeRecord& s : shapes) {
        // Kinds after Donut in the enum add neither text nor extent, so this test depends on the
        // order of WriteShapeKind.
        if (s.kind > WriteShapeKind::Donut)
            continue;
        if (s.kind == WriteShapeKind::Path || s.kind == WriteShapeKind::Polygon || s.kind == WriteShapeKind::Line) {
            for (const ObjPoint& p : s.points)
                box.add(p);
        } else {
            box.add(s.bbox);
            if (s.kind == WriteShapeKind::Text || s.kind == WriteShapeKind::EvalText)
                summary.strings.append(s.text);
        }
    }
    summary.box = box.box();
    return summary;
}

ShapeTables chooseShapeTables(const QList<WriteShapeRecord>& shapes, const QList<quint64>& textRefs)
{
    ShapeTables tables;
    // When this path accepts the list, its tables are used as they are and textRefs is not
    // consulted; otherwise the general tables are built instead.
    if (tryMultiLppBoxFastPath(shapes, tables))
        return tables;
    return buildGeneralShapeTables(shapes, textRefs);
}

bool saveImage(const QString& path, const QByteArray& image, bool compress, QString& error)
{
    // Refused before saveDesignImage is reached, so a compressed save ends with this error and
    // writes no file.
    if (compress) {
        error = QStringLiteral("whole-database compression is not available");
        return false;
    }
    return saveDesignImage(path, image, error);
}

} // namespace

QByteArray buildBoxDesignImage(const QString& cellName, quint32 layer, quint32 purpose, const QList<ObjBox>& boxes,
    const QByteArray& kinds, qint64 saveTime, bool compress)
{
    DesignContents contents;
    // The same condition decides below whether shape tables are placed; the two must agree, so
    // that the contents list fits the sections in the image.
    contents.shapes = !boxes.isEmpty();
    DesignImage image(designTocIds(contents), schemaRevision(compress), saveTime,
        kFrameBytes + kBoxBytes * boxes.size());
    QList<quint64> refs;
    placeStringTable(image, {cellName}, refs);
    image.place(DataId::NameTbl, writetemplates::kNameTblTemplate);
    image.placeAligned(268, writetemplates::kOccurrenceTblTemplate);
    DesignBox box;
    if (!boxes.isEmpty()) {
        placeShapeTables(image, buildShapeTables(layer, purpose, boxes, kinds));
        for (const ObjBox& b : boxes)
            box.add(b);
    }
    placeClosingSections(image, box.box());
    return image.finish();
}

QByteArray buildGeneralDesignImage(
    const QString& cellName, const QList<WriteShapeRecord>& shapes, qint64 saveTime, bool compress)
{
    DesignContents contents;
    contents.shapes = !shapes.isEmpty();
    DesignImage image(designTocIds(contents), schemaRevision(compress), saveTime,
        kFrameBytes + kShapeBytes * shapes.size());
    image.writer().align(8);

    const ShapeSummary summary = summarize(cellName, shapes);
    QList<quint64> refs;
    placeStringTable(image, summary.strings, refs);
    // Entry 0 is the cell name, which summarize lists first. With the texts "A", "B" and "A", refs
    // has four entries and textRefs keeps the last three, of which the first and third are equal.
    const QList<quint64> textRefs = refs.mid(1);

    image.place(DataId::NameTbl, writetemplates::kNameTblTemplate);
    image.placeAligned(268, writetemplates::kOccurrenceTblTemplate);
    if (!shapes.isEmpty())
        placeShapeTables(image, chooseShapeTables(shapes, textRefs));
    placeClosingSections(image, summary.box);
    return image.finish();
}

QByteArray buildShapesDesignImage(
    const QString& cellName, const QList<WriteShapeRecord>& shapes, qint64 saveTime, bool compress)
{
    QList<ObjBox> boxes;
    QByteArray kinds;
    quint32 layer, purpose;
    // The same choice OaWriteDatabase::save makes for shapes without instances or connectivity, so
    // a change to one has to be made in the other.
    if (tryBoxEllipseFastPath(shapes, boxes, kinds, layer, purpose))
        return buildBoxDesignImage(cellName, layer, purpose, boxes, kinds, saveTime, compress);
    return buildGeneralDesignImage(cellName, shapes, saveTime, compress);
}

bool writeDesignFile(const QString& path, const QString& cellName, quint32 layer, quint32 purpose,
    const QList<ObjBox>& boxes, QString& error, bool compress, const QByteArray& kinds, qint64 saveTime)
{
    return saveImage(path, buildBoxDesignImage(cellName, layer, purpose, boxes, kinds, saveTime, compress), compress,
        error);
}

bool writeDesignFileGeneral(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, QString& error, bool compress,
    qint64 saveTime)
{
    // Checked before anything is built: the general image takes only shapes, so going on would
    // drop these records without a word.
    if (!instances.isEmpty() || !connectivity.isEmpty()) {
        error = QStringLiteral("instances, nets, terminals, pins, PR boundaries and properties cannot be written yet");
        return false;
    }
    return saveImage(path, buildGeneralDesignImage(cellName, shapes, saveTime, compress), compress, error);
}

} // namespace oa
