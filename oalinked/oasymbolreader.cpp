// The symbol of a component: its figures, texts and label lines, its pins as
// ports, and the terminals and global nets without a pin as global ports
// stacked beside the drawing.
#include "oacomponentreader.h"

#include "korvanetexts.h"
#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"

#include <QPolygon>

#include <algorithm>
#include <climits>
#include <cmath>

using oaKitErrors::trace;
using namespace oaSchematicTexts;

namespace {

QPolygon points(const oaPointArray& array)
{
    return oaConvert::toPointArray(array);
}

// Half a sum, rounded half away from zero, within the int range.
int halfRounded(qint64 sum)
{
    // A sum of 5 gives 2.5 and so 3, a sum of -5 gives -3. The argument is 64 bits wide so that a
    // caller can add two int coordinates without overflow.
    const long long value = std::llround(double(sum) * 0.5);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// The shapes must go first: they fill the list of port names and the maxima that the later passes
// rely on. Each later pass sends only names that are not yet in the list.
void oaComponentReader::sendFigures(oaBlock* block, const QString& cellText, const QStringList& globalNets)
{
    // These members outlive a call, so the last symbol's names and extent are dropped here. As the
    // maxima start at 0, a drawing wholly left of or below the origin still counts as reaching 0.
    ports.clear();
    maxRight = 0;
    maxTop = 0;
    oaIter<oaShape> shapes(block->getShapes());
    while (oaShape* shape = shapes.getNext())
        sendShape(shape, cellText);

    // With a largest right edge of 40 and a largest top of 30, the offset is (44, 30) and the
    // first extra port sits at (50, 30). Only rectangles raise these maxima.
    sink.compOffset(QPoint(maxRight + 4, maxTop));
    extraPort = QPoint(maxRight + 10, maxTop);
    oaIter<oaTerm> terms(block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
    while (const oaTerm* term = terms.getNext()) {
        const QString name = oaConvert::nameText(term);
        trace(QStringLiteral("term: %1\n").arg(name));
        if (!ports.contains(name))
            sendExtraPort(name);
    }
    oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (const oaNet* net = nets.getNext()) {
        const QString name = oaConvert::nameText(net);
        trace(QStringLiteral("net: %1\n").arg(name));
        // A net that is not global gets no port here, and one that shares its name with a port
        // already sent is skipped.
        if (!ports.contains(name) && net->isGlobal())
            sendExtraPort(name);
    }
    // The caller's names come last. A name that occurs twice in the list is sent once, because
    // sendExtraPort records it the first time.
    for (const QString& name : globalNets) {
        trace(QStringLiteral("check global net: %1\n").arg(name));
        if (!ports.contains(name))
            sendExtraPort(name);
    }
}

void oaComponentReader::sendExtraPort(const QString& name)
{
    sink.compPort(extraPort, name, QString());
    // The call names no port, so it has to come straight after the compPort it belongs to.
    sink.compSetGlobal(true);
    ports << name;
    // Each further port stands 20 units higher in y, such as (50, 30), then (50, 50), then (50,
    // 70).
    extraPort.ry() += 20;
}

// Sends one shape by its kind. Only polygons and rectangles can become ports; shapes of the other
// kinds are drawn or just traced.
void oaComponentReader::sendShape(oaShape* shape, const QString& cellText)
{
    // The layer's colour is the fallback, and a "color" property replaces it. hasColour remembers
    // which of the two it was, since sendEvalText passes on only a colour set by property.
    QString colour = layerColour(shape->getLayerNum());
    bool hasColour = false;
    oaIter<oaProp> props(shape->getProps());
    while (const oaProp* prop = props.getNext()) {
        const QString name = oaConvert::propName(prop), value = oaConvert::propValue(prop);
        if (name == QLatin1String("color")) {
            colour = value;
            hasColour = true;
        }
        trace(QStringLiteral("shape prop (%1): %2\n").arg(name, value));
    }
    oaPointArray array;
    oaBox box;
    switch (oaTypeEnum(shape->getType())) {
    case oacArcType:
        static_cast<oaArc*>(shape)->getPoints(array, 16);
        sink.compPolyline(points(array), colour);
        trace(QStringLiteral("arc\n"));
        break;
    case oacDonutType:
        static_cast<oaDonut*>(shape)->convertToPolygon(20)->getPoints(array);
        sink.compPolyline(points(array), colour);
        trace(QStringLiteral("donut\n"));
        break;
    case oacDotType: {
        auto* dot = static_cast<oaDot*>(shape);
        oaPoint at;
        dot->getLocation(at);
        // The far corner is built from the full width and height, so halving loses no unit of an
        // odd size: a width of 5 at x = 10 runs from 8 to 13.
        const int w = int(dot->getWidth()), h = int(dot->getHeight());
        const QPoint corner(at.x() - w / 2, at.y() - h / 2);
        sink.compRect(corner, corner + QPoint(w, h), colour);
        trace(QStringLiteral("dot\n"));
        break;
    }
    case oacEllipseType:
        shape->getBBox(box);
        sink.compCircle(oaConvert::toPoint(box.lowerLeft()), oaConvert::toPoint(box.upperRight()), colour);
        trace(QStringLiteral("ellipse\n"));
        break;
    case oacLineType:
        static_cast<oaLine*>(shape)->getPoints(array);
        sink.compPolyline(points(array), colour);
        trace(QStringLiteral("line\n"));
        break;
    case oacPathType: {
        auto* path = static_cast<oaPath*>(shape);
        path->getPoints(array);
        sink.compPolyline(points(array), colour);
        // A path of zero width is only its centre line. A wider one sends its outline as a second
        // polyline, after the centre line has been read and sent.
        if (path->getWidth() > 0) {
            oaPointArray outline;
            path->convertToPolygon()->getPoints(outline);
            sink.compPolyline(points(outline), colour);
        }
        trace(QStringLiteral("path\n"));
        break;
    }
    case oacPathSegType: {
        oaPoint begin, end;
        static_cast<oaPathSeg*>(shape)->getPoints(begin, end);
        sink.compPolyline(QPolygon{oaConvert::toPoint(begin), oaConvert::toPoint(end)}, colour);
        trace(QStringLiteral("pathseg\n"));
        break;
    }
    case oacPolygonType: {
        static_cast<oaPolygon*>(shape)->getPoints(array);
        QPolygon polygon = points(array);
        // The first point is repeated at the end to close the figure. An empty polygon has no
        // first point to read, hence the test.
        if (!polygon.isEmpty())
            polygon << polygon.first();
        sink.compPolygon(polygon, colour);
        trace(QStringLiteral("polygon\n"));
        sendPort(shape);
        break;
    }
    case oacRectType: {
        shape->getBBox(box);
        // The extent grows for every rectangle, also for one that is not drawn below, and
        // sendFigures places the extra ports from it.
        maxRight = std::max(maxRight, box.right());
        maxTop = std::max(maxTop, box.top());
        trace(QStringLiteral("box (%1 %2 %3 %4)\n").arg(box.left()).arg(box.bottom()).arg(box.right()).arg(box.top()));
        // A rectangle outside a pin is drawn as a plain one. In a pin with a terminal it goes out
        // as a closed polygon of five points and then as a port. In a pin without a terminal it is
        // not drawn.
        const oaPin* pin = shape->getPin();
        if (!pin) {
            sink.compRect(oaConvert::toPoint(box.lowerLeft()), oaConvert::toPoint(box.upperRight()), colour);
        } else if (pin->getTerm()) {
            sink.compPolygon(QPolygon{{box.left(), box.bottom()}, {box.left(), box.top()}, {box.right(), box.top()},
                                            {box.right(), box.bottom()}, {box.left(), box.bottom()}},
                                   colour);
            sendPort(shape);
        }
        break;
    }
    case oacTextType: {
        auto* text = static_cast<oaText*>(shape);
        if (!text->isVisible())
            break;
        oaString content;
        text->getText(content);
        oaPoint origin;
        text->getOrigin(origin);
        sendText(oaConvert::toString(content), origin, text->getHeight(), text->getAlignment(), text->getOrient(), colour);
        trace(QStringLiteral("text (%1)\n").arg(oaConvert::toString(content)));
        break;
    }
    case oacEvalTextType: {
        auto* text = static_cast<oaText*>(shape);
        if (text->isVisible())
            sendEvalText(text, colour, hasColour, cellText);
        break;
    }
    case oacAttrDisplayType: {
        auto* display = static_cast<oaAttrDisplay*>(shape);
        // Only displays of attribute 0 are drawn; they ignore the colour found above.
        if (display->getAttribute() != 0)
            break;
        oaString content;
        display->getText(oaConvert::ns, content);
        oaPoint origin;
        display->getOrigin(origin);
        // A terminal's or net's name is drawn in Korvane's wire colour.
        sendText(oaConvert::toString(content), origin, display->getHeight(), display->getAlignment(), display->getOrient(),
                 QStringLiteral("wireColor"));
        trace(QStringLiteral("attribut display (%1)\n").arg(oaConvert::toString(content)));
        break;
    }
    // Nothing goes to the sink for these displays; their text is only traced.
    case oacPropDisplayType:
    case oacTextOverrideType:
    case oacInstPropDisplayType:
    case oacInstAttrDisplayType: {
        oaString content;
        static_cast<oaTextDisplay*>(shape)->getText(content);
        trace(QStringLiteral("text other (%1)\n").arg(oaConvert::toString(content)));
        break;
    }
    default:
        trace(QStringLiteral("unsupported shape\n"));
        break;
    }
}

// A text at the point Korvane draws it from, with its rotation.
void oaComponentReader::sendText(const QString& text, const oaPoint& origin, unsigned height, oaTextAlign align,
                                 oaOrient orient, const QString& colour)
{
    QString transform = oaConvert::toTrans(orient);
    // getOffset receives the rotation by address and can change it, so the rotation is tested and
    // sent only afterwards.
    const QPoint offset = oaConvert::getOffset(text, int(height), align, &transform);
    sink.compText(oaConvert::toPoint(origin) + offset, colour, text, int(height));
    // The rotation names no text, so it must follow its compText directly. An empty one is not
    // sent.
    if (!transform.isEmpty())
        sink.setDataString(QStringLiteral("rotation"), transform);
}

void oaComponentReader::sendEvalText(const oaText* text, const QString& colour, bool hasColour, const QString& cellText)
{
    oaString content;
    text->getText(content);
    oaPoint origin;
    text->getOrigin(origin);
    // A colour enters the prefix only if the shape had its own "color" property; for a mere layer
    // colour a null pointer is passed.
    const QString prefix = labelPrefix(oaConvert::toPoint(origin), text->getHeight(), oaConvert::toTrans(text->getOrient()),
                                       oaConvert::toTextPresentation(text->getAlignment()), hasColour ? &colour : nullptr);
    // A text that yields no label line sends nothing and is only traced. A line marked as
    // multi-line is followed by the text's origin as an offset.
    if (const std::optional<LabelLine> line = evalLabelLine(oaConvert::toString(content), prefix, cellText)) {
        sink.compData(line->text, line->type);
        if (line->multiLine)
            sink.compOffset(oaConvert::toPoint(origin));
    }
    trace(QStringLiteral("eval text (%1)\n").arg(oaConvert::toString(content)));
}

// The port of a pin figure whose terminal lies on a net, at the figure's centre.
void oaComponentReader::sendPort(const oaPinFig* figure)
{
    // A figure without a pin, terminal or net ends here without recording a name, so sendFigures
    // may still send that terminal as an extra port.
    const oaPin* pin = figure->getPin();
    const oaTerm* term = pin ? pin->getTerm() : nullptr;
    if (!term)
        return;
    const oaNet* net = term->getNet(false);
    if (!net)
        return;
    oaString name;
    term->getName(oaConvert::ns, name);
    oaBox box;
    figure->getBBox(box);
    // The edges are added in 64 bits before halving: left 10 and right 15 give 25, and so a centre
    // of 13.
    const QPoint centre(halfRounded(qint64(box.left()) + box.right()), halfRounded(qint64(box.bottom()) + box.top()));
    sink.compPort(centre, toKorvaneBusName(oaConvert::toString(name)),
                  KorvaneText::portType(unsigned(net->getSigType()), unsigned(term->getTermType())));
    // The list keeps the kit's own name, not the bus name sent to Korvane, because sendFigures
    // compares kit names with it.
    ports << oaConvert::toString(name);
}
