#pragma once

#include "oakitapi.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

// The texts and small tables of the schematic side, free of kit objects:
// label lines and their placement prefixes, text and label offsets, bus-bit
// names, pin symbols and port types.
namespace oaSchematicTexts {

// Schematic layers: wires and net labels, pins and ports.
constexpr unsigned wireLayer = 228;
constexpr unsigned pinLayer = 229;
constexpr unsigned textLayer = 230;
constexpr unsigned deviceLayer = 231;
constexpr unsigned instanceLayer = 236;
constexpr unsigned labelPurpose = 237;
constexpr unsigned pinLabelLayer = 237;
constexpr unsigned pinLabelPurpose = 248;

// OpenAccess bus bits (square brackets) as Korvane writes them (angle brackets).
QString toKorvaneBusName(QString name);

// A text height Korvane gives, as the kit takes it: a negative one is 0.
inline unsigned textHeight(int height)
{
    return height > 0 ? unsigned(height) : 0u;
}

// The default colour of a symbol shape on that layer.
QString layerColour(unsigned layer);

// ---- label lines read from evaluated texts ---------------------------------

// "@(x;y;height;transform;presentation[;colour])".
QString labelPrefix(const QPoint& origin, unsigned height, const QString& transform, int presentation,
                    const QString* colour);

// One compData text: the line and its type (4 label, 5 parameter label,
// 12 terminal label); `multiLine` asks for a compOffset at the text's origin.
struct LabelLine {
    QString text;
    int type = 4;
    bool multiLine = false;
};
// The label line of an evaluated text, or none for a "cds" text it does not
// know or that lacks its parentheses.
std::optional<LabelLine> evalLabelLine(QString text, const QString& prefix, const QString& cellName);
// [@name:format%] and [@name] groups of a one-line label in Korvane's "$" form.
QString expandLabelGroups(QString text);

// ---- label lines written as evaluated texts --------------------------------

// A label line with its placement prefix, read back.
struct PlacedLabel {
    QPoint position;
    int height = 12;
    int presentation = 0;
    QString colour; // the sixth field, when there is one
    bool hasColour = false;
    QString text;
};
// The line's placement and text when it begins with "@(".
std::optional<PlacedLabel> parsePlacedLabel(const QString& line);

// What a placed label is written as: text, layer and purpose.
struct LabelTarget {
    QString text;
    unsigned layer = textLayer;
    unsigned purpose = oavPurposeNumberDrawing;
};
// "$devicename" is the instance name label, the cell name the cell name
// label, name=$name the parameter's label (cdsParam(n) in the reference style
// when it is one of the parameters).
LabelTarget placedLabelTarget(const QString& text, const QString& cellName, const QStringList& parameters,
                              bool referenceStyle);
// A line of plain label text as written.
QString plainLabelLine(const QString& line, const QString& cellName);

// ---- offsets of texts and labels -------------------------------------------

// Where Korvane draws a text from, relative to its OpenAccess origin, for an
// alignment (0 upper-left ... 8 lower-right), height and text length.
QPoint textAlignOffset(int alignment, int height, int length);
// The offset Korvane keeps with a net's name label.
QPoint netLabelOffset(int alignment, int height, int length);

// A schematic text as Korvane draws it: its position and rotation.
struct PlacedText {
    QPoint position;
    int rotation = 0;
};
// `transform` is Korvane's transform text of the text's orientation.
PlacedText placeText(const QString& text, const QPoint& origin, int height, int alignment, const QString& transform);

// The alignment of a net label from where Korvane put its text (reference style).
oaTextAlignEnum wireLabelAlignment(const QString& text, int height, const QPoint& offset);

// ---- nets, pins and ports --------------------------------------------------

// A net name with "<" and a later ">" names one bit: index and bus name.
struct BusBit {
    QString busName;
    int index = 0;
};
std::optional<BusBit> parseBusBit(const QString& name);

// The signal and terminal types of a Korvane port type.
struct PortKind {
    oaSigTypeEnum sigType = oacSignalSigType;
    oaTermTypeEnum termType = oacInputOutputTermType;
};
PortKind portKind(const QString& portType);
// The type a schematic reports for a net, or none.
std::optional<QString> netTypeName(oaSigTypeEnum sigType, oaTermTypeEnum termType);

// The reference style's pin symbol (a cell of library "basic"), its
// orientation as a transform text and its name label's alignment.
QString pinCell(const QString& portType);
QString pinOrientation(const QString& symbol, const QString& cell);
oaTextAlignEnum pinLabelAlignment(const QString& symbol);

// The pin name of a bus port: "bus" and the MD5 of the name's Latin-1 bytes.
QString busPinName(const QString& busName);

} // namespace oaSchematicTexts
