// Graphics, texts and label texts of a schematic or symbol being written.
#include "oaschematicwriter.h"

#include "oaconvert.h"
#include "oalinkedsink.h"
#include "oaschematictexts.h"

using namespace oaSchematicTexts;

namespace {

constexpr unsigned drawing = oavPurposeNumberDrawing;
constexpr unsigned annotation = oavPurposeNumberAnnotation;

// A rectangle whose colour starts with this text goes to the instance layer; saveRect cuts the
// prefix off before the colour is stored.
const QLatin1String instanceLayerPrefix("instanceLayer:");

// The colour travels as a "color" property on the figure itself, which settingsOf in the schematic
// reader looks for when the design is read back.
void setColour(oaObject* figure, const QString& colour)
{
    oaStringProp::create(figure, "color", oaConvert::toOaString(colour));
}

// Labels made here are always unrotated and in the stick font; only layer, purpose, text,
// position, alignment and height vary between callers.
oaEvalText* evalText(oaBlock* block, unsigned layer, unsigned purpose, const QString& text, const QPoint& position,
                     oaTextAlign align, unsigned height)
{
    return oaEvalText::create(block, layer, purpose, oaConvert::toOaString(text), oaConvert::toOaPoint(position), align,
                              oacR0, oacStickFont, height, nullptr, false, true, true);
}

} // namespace

void oaSchematicWriter::saveRect(int left, int bottom, int right, int top, const QString& colour)
{
    // For example "instanceLayer:red" gives a rectangle on instanceLayer with the colour "red",
    // while plain "red" gives one on deviceLayer.
    const bool onInstanceLayer = colour.startsWith(instanceLayerPrefix);
    oaRect* rect = oaRect::create(block(), onInstanceLayer ? instanceLayer : deviceLayer, annotation,
                                  oaBox(left, bottom, right, top));
    // The rectangle exists in every style, but only style 0 records its colour.
    if (style() == 0)
        setColour(rect, onInstanceLayer ? colour.mid(instanceLayerPrefix.size()) : colour);
}

void oaSchematicWriter::savePolygon(const QPolygon& points, const QString& colour)
{
    // Style 0 uses the annotation purpose and keeps the colour as a property; style 1 uses the
    // drawing purpose and drops the colour. In any other style nothing is written.
    if (style() == 0)
        setColour(oaPolygon::create(block(), deviceLayer, annotation, oaConvert::toOaPointArray(points)), colour);
    else if (style() == 1)
        oaPolygon::create(block(), deviceLayer, drawing, oaConvert::toOaPointArray(points));
}

void oaSchematicWriter::saveCircle(int left, int bottom, int right, int top, const QString& colour)
{
    // Like saveRect and unlike savePolygon, this writes the figure whatever the style is.
    oaEllipse* ellipse = oaEllipse::create(block(), deviceLayer, annotation, oaBox(left, bottom, right, top));
    if (style() == 0)
        setColour(ellipse, colour);
}

void oaSchematicWriter::savePolyline(const QPolygon& points, const QString& colour)
{
    // Same split by style as in savePolygon, but the figure is an open line, so the last point is
    // not joined to the first.
    if (style() == 0)
        setColour(oaLine::create(block(), deviceLayer, annotation, oaConvert::toOaPointArray(points)), colour);
    else if (style() == 1)
        oaLine::create(block(), deviceLayer, drawing, oaConvert::toOaPointArray(points));
}

void oaSchematicWriter::saveText(const QString& text, const QPoint& position, const QString& colour, int rotation,
                                 int height)
{
    if (style() != 0 && style() != 1)
        return;
    // Only style 1 singles out "pinColor" by layer. Style 0 leaves such a text on deviceLayer,
    // because its colour property already tells it apart.
    const unsigned layer = style() == 1 && colour == QLatin1String("pinColor") ? pinLayer : deviceLayer;
    // A height of zero or less becomes 12. The test has to come before the cast, since -1 as
    // unsigned would be an enormous height.
    oaText* written = oaText::create(block(), layer, annotation, oaConvert::toOaString(text), oaConvert::toOaPoint(position),
                                     oacLowerLeftTextAlign, oaConvert::toOaOrient(rotation), oacStickFont,
                                     unsigned(height > 0 ? height : 12), false, true, true);
    if (style() == 0)
        setColour(written, colour);
}

// Placed lines become labels of their own; the plain lines together one
// label at the given position.
void oaSchematicWriter::saveEvalText(const QString& labelText, const QPoint& position, const QStringList& parameters)
{
    // Both the placed and the plain lines are rewritten with the cell's name, so it is fetched
    // once before the loop.
    oaScalarName cell;
    saving.design->getCellName(cell);
    const QString cellName = oaConvert::toString(cell);
    QString plain;
    for (const QString& untrimmed : labelText.split(QLatin1Char('\n'))) {
        const QString line = untrimmed.trimmed();
        if (const std::optional<PlacedLabel> label = parsePlacedLabel(line)) {
            // The target holds the rewritten text together with a layer and purpose. Style 0 takes
            // only the text from it and uses textLayer and annotation; style 1 takes all three.
            const LabelTarget target = placedLabelTarget(label->text, cellName, parameters, style() == 1);
            const oaTextAlign align = oaConvert::toOaTextAlign(label->presentation);
            if (style() == 0) {
                oaEvalText* written = evalText(block(), textLayer, annotation, target.text, label->position, align,
                                               textHeight(label->height));
                // Without a colour no property is written, and the reader then falls back to its
                // default "deviceColor".
                if (label->hasColour)
                    setColour(written, label->colour);
            } else if (style() == 1) {
                evalText(block(), target.layer, target.purpose, target.text, label->position, align, textHeight(label->height));
            }
        } else if (!line.isEmpty()) {
            plain += plainLabelLine(line, cellName) + QLatin1Char('\n');
        }
    }
    // Each plain line was added with a newline at its end, so trimming removes the last one. If
    // all lines were placed or blank, nothing is left and no empty label is created.
    if (!plain.trimmed().isEmpty())
        evalText(block(), textLayer, annotation, plain.trimmed(), position, oacLowerLeftTextAlign, 12);
}
