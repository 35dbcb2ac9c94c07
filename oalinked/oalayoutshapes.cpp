// The figures of a cell as Korvane's boxes, paths, polygons and texts, with
// their properties, pin names and the labels of terminals no text names.
#include "oalayoutreader.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oalinkedsink.h"

#include <QCoreApplication>

using oaKitErrors::trace;

namespace {

// An evaluated text Korvane shows itself, as the instance's name.
const char* const kInstanceNameText = "[@instanceName]";

QString termName(const oaTerm* term)
{
    oaName name;
    term->getName(name);
    return oaConvert::toString(name);
}

QString netName(const oaNet* net)
{
    oaName name;
    net->getName(name);
    return oaConvert::toString(name);
}

QPolygon points(const oaPointArray& array)
{
    return oaConvert::toPointArray(array);
}

template <class S>
QPolygon pointsOf(const S* shape)
{
    oaPointArray array;
    shape->getPoints(array);
    return points(array);
}

QPoint centre(const oaBox& box)
{
    // Integer division drops the half: edges 0 and 5 give 2, edges -5 and 0 give -2.
    return QPoint((box.left() + box.right()) / 2, (box.bottom() + box.top()) / 2);
}

// Where a terminal's label goes on one of its pin figures: a box's centre, a
// path's or polygon's first point; none on other figures.
std::optional<QPoint> labelPlace(const oaShape* shape)
{
    const oaTypeEnum type = shape->getType();
    if (type == oacDotType || type == oacEllipseType || type == oacRectType) {
        oaBox box;
        shape->getBBox(box);
        return centre(box);
    }
    oaPointArray array;
    if (type == oacPathType)
        static_cast<const oaPath*>(shape)->getPoints(array);
    else if (type == oacPolygonType)
        static_cast<const oaPolygon*>(shape)->getPoints(array);
    // Covers a path or polygon without points as well as the types not handled above, which leave
    // the array empty.
    if (array.getNumElements() == 0)
        return std::nullopt;
    return oaConvert::toPoint(array[0]);
}

// Korvane's path caps of a kit path style.
int capsOf(oaPathStyleEnum style)
{
    // A variable path gets 0 here because sendShape passes its two end extensions as lengths.
    switch (style) {
    case oacExtendPathStyle: return 2;
    case oacRoundPathStyle: return 1;
    default: return 0;
    }
}

// What textOf gathers from a text or display, in the order its initialiser list fills the members.
// The text itself stays empty there, because each kind of shape is asked for it differently, and
// is set just before sending.
struct TextShown {
    QString text;
    QPoint origin;
    int height = 0;
    int presentation = 0;
    QString transform;
};

// A template because texts, text displays and attribute displays are each passed as their own
// type; it needs origin, height, alignment and orientation.
template <class T>
TextShown textOf(const T* shape)
{
    oaPoint origin;
    shape->getOrigin(origin);
    return {QString(), oaConvert::toPoint(origin), int(shape->getHeight()),
            oaConvert::toTextPresentation(shape->getAlignment()), oaConvert::toTrans(shape->getOrient())};
}

} // namespace

void oaLayoutReader::sendShapes(oaBlock* block, QStringList& labelled)
{
    int count = 0;
    oaIter<oaShape> shapes(block->getShapes());
    while (oaShape* shape = shapes.getNext()) {
        // The shape has to go before its properties: addProperty names no shape, so the order of
        // calls is the only link between them.
        sendShape(shape, labelled);
        oaIter<oaProp> props(shape->getProps());
        while (const oaProp* prop = props.getNext()) {
            oaString name, value;
            prop->getName(name);
            prop->getValue(value);
            // A property without a name is dropped; one with an empty value is still sent.
            if (!name.isEmpty())
                sink.addProperty(oaConvert::toString(name), oaConvert::toString(value));
        }
        // Breaks the trace output after shapes 1001, 2002 and so on; it has no effect on what
        // Korvane receives.
        if (++count % 1001 == 0)
            trace(QStringLiteral("\n"));
    }
}

void oaLayoutReader::sendShape(oaShape* shape, QStringList& labelled)
{
    const int layer = layerNumber(shape->getLayerNum());
    const int datatype = datatypeNumber(shape->getPurposeNum());
    oaBox box;
    // How a case ends matters. A break goes on to the pin lookup after the switch, while a return
    // skips it. A new case has to choose between the two.
    switch (shape->getType()) {
    case oacArcType: {
        trace(QStringLiteral("arc, "));
        oaPointArray array;
        static_cast<oaArc*>(shape)->getPoints(array, 16);
        // An arc becomes a path of width 0 through the points the kit computes, with no caps or
        // extensions.
        sink.addPath(points(array), layer, datatype, 0, 0, 0, 0);
        return;
    }
    case oacDonutType: {
        trace(QStringLiteral("donut, "));
        sink.addPolygon(pointsOf(static_cast<oaDonut*>(shape)->convertToPolygon(20)), layer, datatype);
        return;
    }
    case oacDotType: {
        trace(QStringLiteral("dot, "));
        const auto* dot = static_cast<const oaDot*>(shape);
        oaPoint location;
        dot->getLocation(location);
        const int w = int(dot->getWidth()), h = int(dot->getHeight());
        // The location is the centre and addBox wants the lower left corner. At x = 100 a width of
        // 5 gives 100 - 5 / 2 = 98, so the box runs from 98 to 103.
        sink.addBox(location.x() - w / 2, location.y() - h / 2, w, h, layer, datatype);
        return;
    }
    case oacEllipseType:
        trace(QStringLiteral("ellipse, "));
        sink.addPolygon(pointsOf(static_cast<oaEllipse*>(shape)->convertToPolygon(32)), layer, datatype);
        return;
    case oacLineType:
        trace(QStringLiteral("line, "));
        sink.addPath(pointsOf(static_cast<const oaLine*>(shape)), layer, datatype, 0, 0, 0, 0);
        break;
    case oacPathType: {
        trace(QStringLiteral("path, "));
        const auto* path = static_cast<const oaPath*>(shape);
        // Extension lengths count for the variable style alone; the other styles are described by
        // the caps code, and their extensions are sent as 0.
        const bool variable = path->getStyle() == oacVariablePathStyle;
        sink.addPath(pointsOf(path), layer, datatype, int(path->getWidth()), capsOf(path->getStyle()),
                     variable ? path->getBeginExt() : 0, variable ? path->getEndExt() : 0);
        break;
    }
    case oacPathSegType: {
        trace(QStringLiteral("path seg, "));
        const auto* segment = static_cast<const oaPathSeg*>(shape);
        oaPoint begin, end;
        segment->getPoints(begin, end);
        const oaSegStyle style = segment->getStyle();
        const QPolygon line{oaConvert::toPoint(begin), oaConvert::toPoint(end)};
        // addPath takes one caps code for both ends. Two truncated ends fit code 0 and two
        // extended ends code 2, the codes capsOf uses. Differing ends, or another style at both,
        // are sent as the outline polygon, which keeps the exact form.
        if (style.getBeginStyle() == style.getEndStyle() && style.getBeginStyle() == oacTruncateEndStyle) {
            sink.addPath(line, layer, datatype, int(style.getWidth()), 0, 0, 0);
        } else if (style.getBeginStyle() == style.getEndStyle() && style.getBeginStyle() == oacExtendEndStyle) {
            sink.addPath(line, layer, datatype, int(style.getWidth()), 2, 0, 0);
        } else {
            oaPointArray boundary;
            segment->getBoundary(boundary);
            sink.addPolygon(points(boundary), layer, datatype);
        }
        return;
    }
    case oacPolygonType:
        trace(QStringLiteral("polygon, "));
        sink.addPolygon(pointsOf(static_cast<const oaPolygon*>(shape)), layer, datatype);
        break;
    case oacRectType:
        trace(QStringLiteral("box %1 %2, ").arg(layer).arg(datatype));
        shape->getBBox(box);
        sink.addBox(box.left(), box.bottom(), box.right() - box.left(), box.top() - box.bottom(), layer, datatype);
        break;
    // These types must match the cases in sendTextShape, whose default does nothing: a type added
    // only here would vanish without a message.
    case oacTextType:
    case oacEvalTextType:
    case oacPropDisplayType:
    case oacTextOverrideType:
    case oacInstPropDisplayType:
    case oacInstAttrDisplayType:
    case oacAttrDisplayType:
        sendTextShape(shape, layer, datatype, labelled);
        return;
    // The read goes on with the next shape; the message is repeated for each unsupported one.
    default:
        trace(QStringLiteral("unsupported shape\n"));
        sink.reportError(QCoreApplication::translate("oaPlugInMain", "unsupported shape(s)"), 1, QString());
        return;
    }
    // Lines, paths, polygons and boxes name the terminal of their pin.
    if (const oaPin* pin = shape->getPin())
        if (const oaTerm* term = pin->getTerm())
            sink.addPin(termName(term));
}

// A text or a display of a name or property: Korvane's text, and the names
// that label the shape's net or a terminal.
void oaLayoutReader::sendTextShape(oaShape* shape, int layer, int datatype, QStringList& labelled)
{
    const auto text = [&](TextShown shown, const QString& string) {
        shown.text = string;
        sink.addText(shown.text, shown.origin, shown.height, layer, datatype, shown.presentation, shown.transform);
    };
    // A text labels its net only when it equals the net's name exactly: "VDD" on net VDD enters
    // the list, "vdd" does not. hasNet is asked first because netName uses the pointer without a
    // test.
    const auto netLabel = [&](const QString& string) {
        if (shape->hasNet() && netName(shape->getNet()) == string)
            labelled << string;
    };
    switch (shape->getType()) {
    case oacTextType:
    case oacEvalTextType: {
        const auto* shown = static_cast<const oaText*>(shape);
        oaString string;
        shown->getText(string);
        const QString value = oaConvert::toString(string);
        const bool eval = shape->getType() == oacEvalTextType;
        trace(QString::fromLatin1(eval ? "eval text  \"%1\", " : "text  \"%1\", ").arg(value));
        // Only an evaluated text is held back; a plain text with the same characters is sent.
        // Either way the string goes through netLabel below.
        if (!eval || value != QLatin1String(kInstanceNameText))
            text(textOf(shown), value);
        netLabel(value);
        break;
    }
    // Property and instance displays are shown as text but add nothing to the labelled names, so
    // they do not keep a terminal from getting its label.
    case oacPropDisplayType:
    case oacTextOverrideType:
    case oacInstPropDisplayType:
    case oacInstAttrDisplayType: {
        const auto* display = static_cast<const oaTextDisplay*>(shape);
        oaString string;
        display->getText(string);
        trace(QStringLiteral("text  \"%1\", ").arg(oaConvert::toString(string)));
        text(textOf(display), oaConvert::toString(string));
        break;
    }
    case oacAttrDisplayType: {
        const auto* display = static_cast<const oaAttrDisplay*>(shape);
        oaString string;
        display->getText(oaConvert::ns, string);
        text(textOf(display), oaConvert::toString(string));
        // Here the shown text enters the list without a comparison with the net's name, unlike in
        // netLabel.
        if (display->getAttribute() == 0)
            labelled << oaConvert::toString(string);
        break;
    }
    default:
        break;
    }
}

// A terminal that no text or name display labels gets a label at its first
// pin figure that has a place for one.
void oaLayoutReader::sendTerminalLabels(oaBlock* block, const QStringList& labelled)
{
    // A copy that grows with each label placed, so a second terminal of the same name gets none.
    QStringList done = labelled;
    oaIter<oaTerm> terms(block->getTerms(oacTermIterAllNotHidden | oacTermIterNotImplicit));
    while (const oaTerm* term = terms.getNext()) {
        const QString name = termName(term);
        if (done.contains(name))
            continue;
        oaIter<oaPin> pins(term->getPins());
        // Ends in one of two ways: the name was added below, or the pins ran out. In the second
        // case the terminal stays without a label.
        while (!done.contains(name)) {
            const oaPin* pin = pins.getNext();
            if (!pin)
                break;
            oaIter<oaPinFig> figs(pin->getFigs());
            while (const oaPinFig* fig = figs.getNext()) {
                // A pin figure need not be a shape; for others the cast gives null and the next
                // figure is tried.
                const auto* shape = dynamic_cast<const oaShape*>(fig);
                const std::optional<QPoint> at = shape ? labelPlace(shape) : std::nullopt;
                if (!at)
                    continue;
                // The label takes the layer and datatype of the figure it sits on. Height and
                // presentation are 0 and the transform is empty, as no kit text exists to take
                // them from.
                sink.addText(name, *at, 0, layerNumber(shape->getLayerNum()), datatypeNumber(shape->getPurposeNum()), 0,
                             QString());
                // Adding the name also stops the loop over the pins; the break by itself leaves
                // only the loop over this pin's figures.
                done << name;
                break;
            }
        }
    }
}
