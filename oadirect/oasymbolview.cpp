// The symbol view of a component: drawing, ports, global ports and labels.
#include "oacomponentreader.h"

#include "korvanetexts.h"
#include "oadatabase.h"
#include "oadirectsink.h"
#include "oareadercommon.h"

#include <QPolygon>

#include <cstdio>

namespace {

constexpr unsigned kPinLayer = 229;
constexpr quint32 kShapeOwner = 26;

// The values are compared with the stored subtype, so the order counts: Arc is 0 and EvalText 10.
// WireText is set to 12 by hand; 11 has no name and falls to the default case of the switch.
enum SubType : quint8 { Arc, Donut, Dot, Ellipse, Line, Path, PathSeg, Polygon, Rect, Text, EvalText, WireText = 12 };

using OaReaderCommon::boxPolygon;
using OaReaderCommon::shapeOutline;
using OaReaderCommon::toPoint;
using OaReaderCommon::toPolygon;

// The division drops the fraction toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
QPoint centre(const oa::ObjBox& b)
{
    return QPoint((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
}

bool isVisibleText(const oa::ShapeView& shape)
{
    return shape.subType() == Text && shape.visible() && !shape.text().isEmpty();
}

} // namespace

// Works in three passes that depend on each other. The properties come first, because the shapes
// need the colours found there. The shapes are then sent in their stored order, while the extent
// of the rectangles and the names of the terminals that got a port are collected. Those two decide
// where the global ports go and which are still needed.
void OaComponentReader::loadSymbolView(const QString& device, const QString& cell, const oa::OaDatabase& design,
                                       const QStringList& globalNets)
{
    QString modelName, portOrder;
    QHash<qint32, QString> colours; // by shape row: the last non-empty "color"
    for (const oa::PropRecord& prop : design.props()) {
        const QString& name = design.text(prop.name);
        const QString value = OaReaderCommon::stripParamQuotes(design.text(prop.value));
        if (name == QLatin1String("instNamePrefix"))
            sink.compData(value, 3);
        else if (name == QLatin1String("modelName"))
            modelName = value;
        else if (name == QLatin1String("portOrder"))
            portOrder = value;
        else if (name == QLatin1String("color") && prop.ownerType == kShapeOwner && !value.isEmpty())
            colours.insert(qint32(prop.ownerIndex), value);
    }
    // Sent only when both were found, and after the loop because they may come in either order.
    // Model "nch" with order "D G S" gives "nch-space#text-D G S".
    if (!modelName.isEmpty() && !portOrder.isEmpty())
        sink.compData(modelName + QLatin1String("-space#text-") + portOrder, 6);

    const QHash<unsigned, unsigned char> sigTypes = OaReaderCommon::buildTermSigTypes(design);
    const QHash<unsigned, unsigned char> termTypes = OaReaderCommon::buildTermTermTypes(design);
    // Names of the terminals that already have a port. The search for a pin rectangle's terminal
    // and the global ports both skip these; emitPinPort adds to the set without asking it, so a
    // terminal with two pin figures gets two ports.
    QSet<QString> placed;
    // Only rectangles raise these, and they start at 0, so a symbol drawn wholly left of and below
    // the origin still counts as ending at 0, 0.
    int right = 0, top = 0;
    const oa::ShapeList& shapes = design.shapes();
    for (const oa::ShapeView shape : shapes) {
        const QString layerColour = OaReaderCommon::schematicLayerColor(int(shape.layer()));
        // A "color" property of the shape itself wins over the colour of its layer.
        const QString colour = colours.value(shape.index(), layerColour);
        const oa::ObjBox& box = shape.bbox();
        switch (shape.subType()) {
        case Arc:
        case Donut:
        case Line:
            sink.compPolyline(shapeOutline(shape), colour);
            break;
        case Dot: {
            const int w = KorvaneText::boxSide(box.x1, box.x2);
            const int h = KorvaneText::boxSide(box.y1, box.y2);
            sink.compRect(QPoint(box.x1, box.y1), QPoint(box.x1 + w, box.y1 + h), colour);
            break;
        }
        case Ellipse:
            sink.compCircle(QPoint(box.x1, box.y1), QPoint(box.x2, box.y2), colour);
            break;
        case Path: {
            const QPolygon line = shapeOutline(shape);
            sink.compPolyline(line, colour);
            // The centre line has gone out already; a path with a width gets its outline on top. A
            // width that is negative when read as signed adds nothing, and where no outline can be
            // made the line is sent a second time.
            if (shape.hasWidth() && qint32(shape.width()) >= 0 && line.size() >= 2) {
                const QPolygon outline = OaReaderCommon::pathToPolygon(line, int(shape.width()));
                sink.compPolyline(outline.isEmpty() ? line : outline, colour);
            }
            break;
        }
        case PathSeg:
            // Only the first two points count. A segment with fewer is drawn as its bounding box.
            sink.compPolyline(shape.points().size() >= 2 ? toPolygon(oa::PointSpan(shape.points().begin(), 2)) : boxPolygon(box), colour);
            break;
        case Polygon: {
            QPolygon polygon = shapeOutline(shape);
            // Repeats the first point to close the ring: a triangle goes out as four points.
            polygon << polygon.first();
            sink.compPolygon(polygon, colour);
            emitPinPort(design, shape, sigTypes, termTypes, placed);
            break;
        }
        case Rect: {
            right = qMax(right, box.x2);
            top = qMax(top, box.y2);
            if (shape.layer() != kPinLayer) {
                sink.compRect(QPoint(box.x1, box.y1), QPoint(box.x2, box.y2), colour);
                break;
            }
            sink.compPolygon(QPolygon(QList<QPoint>{{box.x1, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}, {box.x2, box.y1},
                                                    {box.x1, box.y1}}),
                             colour);
            // A rectangle with a pin goes by that pin alone. The search by text below is not tried
            // for it, even when emitPinPort finds no terminal and sends nothing.
            if (shape.pin() >= 0) {
                emitPinPort(design, shape, sigTypes, termTypes, placed);
                break;
            }
            // A pin rectangle without pin takes the terminal its nearby text
            // names, or the first terminal without port when no text is near.
            const QPoint c = centre(box);
            QString label;
            // Takes the first match in stored order, not the closest, from the whole list, so a
            // text stored after the rectangle counts too. The limit of 20 holds for each axis and
            // is inclusive: for a centre at 100,100 a text at 120,80 is near, one at 121,100 is
            // not.
            for (const oa::ShapeView text : shapes)
                if (isVisibleText(text) && qAbs(text.origin().x - c.x()) <= 20 && qAbs(text.origin().y - c.y()) <= 20) {
                    label = text.text();
                    break;
                }
            for (const oa::TermRecord& term : design.terms()) {
                // With a label, only the terminal of exactly that name will do. If it has a port
                // already or does not exist, the rectangle gets none.
                const QString& name = design.text(term.name);
                if (!term.valid || name.isEmpty() || placed.contains(name) || (!label.isEmpty() && name != label))
                    continue;
                // The record counts from 1 and the lookups from 0: index 5 becomes 4, and 0 stays
                // 0.
                const unsigned index = term.index > 0 ? term.index - 1 : 0;
                sink.compPort(c, OaReaderCommon::formatPortName(design, index),
                              KorvaneText::portType(sigTypes.value(index, 0), termTypes.value(index, 255)));
                placed.insert(name);
                break;
            }
            break;
        }
        case Text:
            emitTextShape(shape, colour);
            break;
        case EvalText:
            // The label's own text states a colour only if it differs from the layer's, so the
            // comparison is made here, where both are known.
            if (shape.visible())
                emitEvalText(shape, colour, colour != layerColour, cell, shape.text());
            break;
        case WireText:
            // Passes a fixed colour name, so neither the layer nor a "color" property has a say.
            emitTextShape(shape, QStringLiteral("wireColor"));
            break;
        default:
            break;
        }
    }
    sink.compOffset(QPoint(right + 4, top));

    // Terminals without a pin figure, and the layout's global nets, become
    // global ports beside the symbol.
    const int x = right + 10;
    // The ports form a column going up from the top edge: with right 60 and top 40 they stand at
    // 70,40, then 70,60, then 70,80.
    int y = top;
    auto globalPort = [&](const QString& name) {
        // compSetGlobal names no port, so it has to stay directly behind the compPort it belongs
        // to.
        sink.compPort(QPoint(x, y), name, QString());
        sink.compSetGlobal(true);
        placed.insert(name);
        y += 20;
    };
    QSet<QString> blockNets;
    for (const oa::NetRecord& net : design.nets())
        if (net.inBlock)
            blockNets.insert(design.text(net.name));
    for (const oa::TermRecord& term : design.terms()) {
        const QString& name = design.text(term.name);
        // A terminal left over becomes a port only if a net of the same name is marked inBlock;
        // otherwise it is passed over silently.
        if (term.valid && !name.isEmpty() && !placed.contains(name) && blockNets.contains(name))
            globalPort(name);
    }
    // These are not held against blockNets. As globalPort adds to placed, a net listed twice, or
    // named like a terminal shown above, still gets one port.
    for (const QString& net : globalNets)
        if (!placed.contains(net))
            globalPort(net);
    if (sink.settings().debug)
        std::printf("oadirect component symbol loaded for %s (%s)\n", device.toUtf8().constData(), cell.toUtf8().constData());
}

// Follows the shape to its pin, the pin to its terminal and the terminal to its name, and sends a
// port at the centre of the shape's box. Where a link is missing it returns without a port and
// leaves placed alone, so the terminal can still become a global port.
void OaComponentReader::emitPinPort(const oa::OaDatabase& design, const oa::ShapeView& shape,
                                    const QHash<unsigned, unsigned char>& sigTypes,
                                    const QHash<unsigned, unsigned char>& termTypes, QSet<QString>& placed)
{
    if (shape.pin() < 0)
        return;
    const oa::PinRecord* pin = OaReaderCommon::pinAt(design, unsigned(shape.pin()));
    if (!pin || pin->term == oa::kNoRef)
        return;
    const QString name = OaReaderCommon::termNameFromRef(design, pin->term);
    if (name.isEmpty())
        return;
    sink.compPort(centre(shape.bbox()), OaReaderCommon::formatPortName(design, pin->term),
                  KorvaneText::portType(sigTypes.value(pin->term, 0), termTypes.value(pin->term, 255)));
    placed.insert(name);
}

void OaComponentReader::emitTextShape(const oa::ShapeView& shape, const QString& color)
{
    if (!shape.visible())
        return;
    QString trans = OaReaderCommon::orientToTrans(shape.orientation());
    const unsigned char alignment = shape.hasAlignment() ? shape.alignment() : 2;
    const QString text = shape.text();
    // Takes trans by pointer and may change it, so the rotation must be read after this call, not
    // before.
    const QPoint offset = OaReaderCommon::getTextOffset(text, shape.height(), alignment, &trans);
    sink.compText(toPoint(shape.origin()) + offset, color, text, shape.height());
    // Goes out after compText, since the call itself does not say which text it turns.
    if (!trans.isEmpty())
        sink.setDataString(QStringLiteral("rotation"), trans);
}

void OaComponentReader::emitEvalText(const oa::ShapeView& shape, const QString& color, bool colorDiffers,
                                     const QString& cell, const QString& text)
{
    // A label of several lines goes without the "@(...)" prefix; its origin is sent separately as
    // an offset.
    if (text.contains(QLatin1Char('\n'))) {
        sink.compData(transformEvalLabel(text, cell) + QLatin1Char('\n'), 4);
        sink.compOffset(toPoint(shape.origin()));
        return;
    }
    // The colour brings its own semicolon, so a label in its layer's colour has no empty last
    // field. Origin 10,20 and height 8 start the prefix as "@(10;20;8;".
    const QString prefix = QStringLiteral("@(%1;%2;%3;%4;%5%6)")
                               .arg(shape.origin().x)
                               .arg(shape.origin().y)
                               .arg(shape.height())
                               .arg(OaReaderCommon::orientToTrans(shape.orientation()))
                               .arg(OaReaderCommon::textPresentation(shape.alignment()))
                               .arg(colorDiffers ? QLatin1Char(';') + color : QString());
    // Text starting with "cds" is sorted by its longer beginning, and one that matches none of the
    // three sends nothing. For "cdsName" the rest of the text is dropped and "$devicename" stands
    // in its place.
    if (!text.startsWith(QLatin1String("cds")))
        sink.compData(prefix + transformEvalLabel(text, cell) + QLatin1Char('\n'), 4);
    else if (text.startsWith(QLatin1String("cdsName")))
        sink.compData(prefix + QLatin1String("$devicename\n"), 4);
    else if (text.startsWith(QLatin1String("cdsParam")))
        sink.compData(prefix + text, 5);
    else if (text.startsWith(QLatin1String("cdsTerm")))
        sink.compData(prefix + text, 12);
}

QString OaComponentReader::transformEvalLabel(QString text, const QString& cell)
{
    if (text.contains(QLatin1Char('\n'))) {
        // Multi-line labels keep every other form; "$devincename" is what
        // Korvane reads there.
        return text.replace(QLatin1String("[@instanceName]"), QLatin1String("$devincename"))
            .replace(QLatin1String("[@cellName]"), cell);
    }
    if (text.startsWith(QLatin1String("cds")))
        return text;
    // Each bracket is replaced in place and the search goes on one character after its start, so
    // it also runs over the text just put in. A "[" with no "]" after it stays as it is.
    for (qsizetype open = text.indexOf(QLatin1Char('[')); open >= 0; open = text.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            continue;
        const qsizetype colon = text.indexOf(QLatin1Char(':'), open);
        QString replacement;
        // A colon beyond the closing bracket belongs to later text and does not count. "[@w:w=%]"
        // has the name "w" and the format "w=%", which gives "w=$w".
        if (colon >= 0 && colon < close) {
            // [@name:format]: the character after "[" is skipped whatever it is.
            const QString name = text.mid(open + 2, colon - open - 2);
            replacement = text.mid(colon + 1, close - colon - 1).replace(QLatin1Char('%'), QLatin1Char('$') + name);
        } else {
            replacement = text.mid(open + 1, close - open - 1).replace(QLatin1Char('@'), QLatin1Char('$'));
        }
        text.replace(open, close - open + 1, replacement);
    }
    // Runs after the brackets are gone, so "[@cellName]", by now "$cellName", and a "$cellName"
    // written out in the label both end as the cell's name.
    return text.replace(QLatin1String("$cellName"), cell)
        .replace(QLatin1String("$Cell"), cell)
        .replace(QLatin1String("$instanceName"), QLatin1String("$devicename"));
}
