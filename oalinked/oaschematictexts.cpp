/*
 * Converts schematic label lines, text placements, net names and port types between Korvane's text
 * forms and the values the kit takes. Every function works on its arguments alone, with constant
 * tables as the only static data, so calls may come in any order. On reading, evalLabelLine puts a
 * prefix of the form labelPrefix builds in front of a text it has run through expandLabelGroups;
 * on writing, parsePlacedLabel takes such a line apart and placedLabelTarget chooses what its text
 * becomes. The offset functions share one alignment numbering, column times three plus row, which
 * wireLabelAlignment estimates back from an offset.
 */
#include "oaschematictexts.h"

#include "korvanetexts.h"
#include "oaconvert.h"

#include <QCryptographicHash>
#include <QTransform>

namespace oaSchematicTexts {

QString toKorvaneBusName(QString name)
{
    name.replace(QLatin1Char('['), QLatin1Char('<'));
    name.replace(QLatin1Char(']'), QLatin1Char('>'));
    return name;
}

QString layerColour(unsigned layer)
{
    switch (layer) {
    case pinLayer: return QStringLiteral("pinColor");
    case textLayer: return QStringLiteral("textColor");
    case deviceLayer: return QStringLiteral("deviceColor");
    case instanceLayer: return QStringLiteral("instanceColor");
    default: return QStringLiteral("#309030");
    }
}

// ---------------------------------------------------------------------------
// Label lines read from evaluated texts

QString labelPrefix(const QPoint& origin, unsigned height, const QString& transform, int presentation,
                    const QString* colour)
{
    // The field order must match parsePlacedLabel, which reads by position: origin (10,-20),
    // height 12, R0 and presentation 4 give "@(10;-20;12;R0;4)". A null colour leaves the sixth
    // field out altogether, which the parser tells apart from an empty one.
    QString prefix = QStringLiteral("@(%1;%2;%3;%4;%5").arg(origin.x()).arg(origin.y()).arg(height).arg(transform).arg(presentation);
    if (colour)
        prefix += QLatin1Char(';') + *colour;
    return prefix + QLatin1Char(')');
}

QString expandLabelGroups(QString text)
{
    // Starting at -1 makes the first search begin at 0. Each later search begins one past the last
    // "[", so a bracket that stays in the text is not found again and the loop ends.
    qsizetype i = -1;
    while ((i = text.indexOf(QLatin1Char('['), i + 1)) >= 0) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'), i);
        const qsizetype end = text.indexOf(QLatin1Char(']'), i);
        // No "]" gives -1, which lands here too: the bracket stays as it is and the search moves
        // on.
        if (end <= i)
            continue;
        QString replacement;
        // The colon must lie inside this group; one behind the "]" belongs to later text.
        // "[@w:W=%]" has the name "w" and the format "W=%", and becomes "W=$w".
        if (i < colon && colon < end) {
            // [@name:format], the name starting after the character behind "[".
            const QString name = text.mid(i + 2, colon - i - 2);
            replacement = text.mid(colon + 1, end - colon - 1);
            replacement.replace(QLatin1Char('%'), QLatin1Char('$') + name);
        } else {
            // Without a format only the brackets go and "@" turns into "$": "[@w]" becomes "$w".
            replacement = text.mid(i + 1, end - i - 1);
            replacement.replace(QLatin1Char('@'), QLatin1Char('$'));
        }
        text = text.left(i) + replacement + text.mid(end + 1);
    }
    return text;
}

std::optional<LabelLine> evalLabelLine(QString text, const QString& prefix, const QString& cellName)
{
    // A text of several lines goes out without the prefix, which is why multiLine is set: its
    // position has to be sent separately. Only the two groups replaced here are translated; other
    // bracket groups stay as written.
    if (text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1String("[@instanceName]"), QLatin1String("$devicename"));
        text.replace(QLatin1String("[@cellName]"), cellName);
        return LabelLine{text + QLatin1Char('\n'), 4, true};
    }
    if (!text.startsWith(QLatin1String("cds"))) {
        // Groups are expanded first because the replacements below look for the "$" form:
        // "[@cellName]" becomes "$cellName" here and only then the cell's name.
        text = expandLabelGroups(text);
        text.replace(QLatin1String("$cellName"), cellName);
        text.replace(QLatin1String("$Cell"), cellName);
        text.replace(QLatin1String("$instanceName"), QLatin1String("$devicename"));
        return LabelLine{prefix + text + QLatin1Char('\n'), 4, false};
    }
    if (text.startsWith(QLatin1String("cdsName")))
        return LabelLine{prefix + QLatin1String("$devicename\n"), 4, false};
    // Sent when a ")" follows the "(" (or, without "(", ends the text).
    const auto closed = [&] {
        // Without "(" open is -1, and indexOf from -1 looks at the last character only. In
        // "cdsParam(2)" open is 8 and the ")" is at 10, so the text passes.
        const qsizetype open = text.indexOf(QLatin1Char('('));
        return text.indexOf(QLatin1Char(')'), open) > open;
    };
    if (text.startsWith(QLatin1String("cdsParam")))
        return closed() ? std::optional<LabelLine>(LabelLine{prefix + text, 5, false}) : std::nullopt;
    if (text.startsWith(QLatin1String("cdsTerm")))
        return closed() ? std::optional<LabelLine>(LabelLine{prefix + text, 12, false}) : std::nullopt;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Label lines written as evaluated texts

std::optional<PlacedLabel> parsePlacedLabel(const QString& line)
{
    if (!line.startsWith(QLatin1String("@(")))
        return std::nullopt;
    PlacedLabel label;
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    // The first ")" ends the prefix, so no field can contain one. If it is missing, everything
    // behind "@(" is read as fields while the text stays the whole line. Fields that are absent
    // keep the defaults of PlacedLabel, such as height 12.
    const QStringList fields = (close < 0 ? line.mid(2) : line.mid(2, close - 2)).split(QLatin1Char(';'));
    label.text = close < 0 ? line : line.mid(close + 1);
    if (fields.size() > 0)
        label.position.setX(KorvaneText::intOrZero(fields[0]));
    if (fields.size() > 1)
        label.position.setY(KorvaneText::intOrZero(fields[1]));
    if (fields.size() > 2)
        label.height = KorvaneText::intOrZero(fields[2]);
    // fields[3], the transform, is not written: labels go with R0.
    if (fields.size() > 4)
        label.presentation = KorvaneText::intOrZero(fields[4]);
    if (fields.size() > 5) {
        label.colour = fields[5];
        label.hasColour = true;
    }
    return label;
}

LabelTarget placedLabelTarget(const QString& text, const QString& cellName, const QStringList& parameters,
                              bool referenceStyle)
{
    if (text == QLatin1String("$devicename"))
        return {QStringLiteral("[@instanceName]"), instanceLayer, labelPurpose};
    if (text == cellName)
        return {QStringLiteral("[@cellName]"), deviceLayer, labelPurpose};
    const qsizetype mark = text.indexOf(QLatin1String("=$"));
    // A mark at 0 would mean an empty parameter name, so it is left to the plain text case, as is
    // a line whose two names differ, such as "W=$L".
    if (mark > 0) {
        const QString name = text.left(mark);
        if (text.mid(mark + 2) == name) {
            // cdsParam counts from 1: with the parameters W and L, "L=$L" becomes "cdsParam(2)" in
            // the reference style and "[@L]" otherwise.
            const qsizetype position = parameters.indexOf(name);
            if (referenceStyle && position >= 0)
                return {QStringLiteral("cdsParam(%1)").arg(position + 1), textLayer, oavPurposeNumberDrawing};
            return {QStringLiteral("[@%1]").arg(name), textLayer, oavPurposeNumberDrawing};
        }
    }
    return {text, textLayer, oavPurposeNumberDrawing};
}

QString plainLabelLine(const QString& line, const QString& cellName)
{
    // The cell name counts only as the whole line, whereas "$devicename" is replaced wherever it
    // occurs.
    if (line == cellName)
        return QStringLiteral("[@cellName]");
    QString text = line;
    return text.replace(QLatin1String("$devicename"), QLatin1String("[@instanceName]"));
}

// ---------------------------------------------------------------------------
// Offsets of texts and labels

namespace {

// The x offset of a centred or right-aligned text: its estimated width times
// the factor, truncated.
int columnOffset(int alignment, int height, int length)
{
    // A character is taken as 0.7 of the height wide, and centring uses half of that. Five
    // characters at height 9 give -15 centred (from -15.75) and -31 right-aligned (from -31.5).
    const int column = alignment / 3; // 0 left, 1 centre, 2 right
    if (column == 1)
        return int(length * -0.35 * height);
    if (column == 2)
        return int(length * -0.7 * height);
    return 0;
}

int rowOffset(int alignment, int height)
{
    // The remainder is the row: 0 upper, 1 centre, 2 lower. Height 9 gives -9, -4 and 0, the half
    // being an integer division.
    switch (alignment % 3) {
    case 0: return -height;
    case 1: return -(height / 2);
    default: return 0;
    }
}

} // namespace

QPoint textAlignOffset(int alignment, int height, int length)
{
    // The helpers rely on this range check: a negative alignment has a negative remainder and
    // would pass for the lower row.
    if (alignment < 0 || alignment > 8)
        return QPoint();
    return QPoint(columnOffset(alignment, height, length), rowOffset(alignment, height));
}

QPoint netLabelOffset(int alignment, int height, int length)
{
    // A left-aligned net label keeps no offset.
    if (alignment < 3 || alignment > 8)
        return QPoint();
    return textAlignOffset(alignment, height, length);
}

PlacedText placeText(const QString& text, const QPoint& origin, int height, int alignment, const QString& transform)
{
    QString trans = transform;
    // A mirror folds into the alignment: R180M swaps left and right, M upper and lower.
    if (trans == QLatin1String("R180M")) {
        // Columns are three apart, so 6 moves between left and right and keeps the row: 1 becomes
        // 7. The centre column mirrors onto itself, and an alignment out of range is left alone.
        if (alignment >= 0 && alignment <= 8 && alignment / 3 != 1)
            alignment = alignment < 3 ? alignment + 6 : alignment - 6;
        trans.clear();
    } else if (trans == QLatin1String("M")) {
        // Within a column the upper and lower rows are two apart: 3 becomes 5 and 5 becomes 3.
        if (alignment >= 0 && alignment <= 8 && alignment % 3 != 1)
            alignment += alignment % 3 == 0 ? 2 : -2;
        trans.clear();
    }
    // Must follow the mirror handling, since the offset depends on the alignment as swapped there.
    const QPoint offset = textAlignOffset(alignment, height, int(text.size()));
    QString angle = trans;
    angle.remove(QLatin1Char('R'));
    angle.remove(QLatin1Char('M'));
    QString rotationText;
    // The angle's sign is turned. "R90" gives -90, which maps an offset of (-15,-4) to (-4,15)
    // before the origin is added. A mirror cleared above leaves no digits, which reads as 0.
    rotationText.setNum(-angle.toDouble(), 'g', 6);
    const double rotation = rotationText.toDouble();
    const QPoint rotated = QTransform().rotate(rotation).map(offset);
    return {origin + rotated, int(rotation)};
}

oaTextAlignEnum wireLabelAlignment(const QString& text, int height, const QPoint& offset)
{
    // Same width estimate as columnOffset, with the limits between columns at a quarter and three
    // quarters of it. Height 9 and five characters give width 31 and limits -7 and -23, so x = 0
    // is left, -15 centre and -31 right. Rows are only lower or upper: an offset of exactly minus
    // half the height counts as upper.
    const int width = int(height * text.size() * 0.7);
    const int column = offset.x() > -(width / 4) ? 0 : offset.x() > -(3 * width / 4) ? 1 : 2;
    const bool lower = offset.y() > -(height / 2);
    static const oaTextAlignEnum lowerRow[] = {oacLowerLeftTextAlign, oacLowerCenterTextAlign, oacLowerRightTextAlign};
    static const oaTextAlignEnum upperRow[] = {oacUpperLeftTextAlign, oacUpperCenterTextAlign, oacUpperRightTextAlign};
    return lower ? lowerRow[column] : upperRow[column];
}

// ---------------------------------------------------------------------------
// Nets, pins and ports

std::optional<BusBit> parseBusBit(const QString& name)
{
    const qsizetype open = name.indexOf(QLatin1Char('<'));
    if (open < 0)
        return std::nullopt;
    // Searching from the "<" skips any earlier ">"; a missing one gives -1 and fails the next
    // test. "data<3>" yields the bus "data" and index 3, and text behind the ">" is joined to the
    // bus name.
    const qsizetype close = name.indexOf(QLatin1Char('>'), open);
    if (close <= open)
        return std::nullopt;
    return BusBit{name.left(open) + name.mid(close + 1), KorvaneText::intOrZero(name.mid(open + 1, close - open - 1))};
}

PortKind portKind(const QString& portType)
{
    struct Entry {
        const char* name;
        PortKind kind;
    };
    static const Entry table[] = {
        {"analogIn", {oacAnalogSigType, oacInputTermType}},      {"analogOut", {oacAnalogSigType, oacOutputTermType}},
        {"analog", {oacAnalogSigType, oacInputOutputTermType}},  {"power", {oacPowerSigType, oacInputOutputTermType}},
        {"ground", {oacGroundSigType, oacInputOutputTermType}},  {"digitalIn", {oacSignalSigType, oacInputTermType}},
        {"digitalOut", {oacSignalSigType, oacOutputTermType}},   {"digitalInOut", {oacSignalSigType, oacInputOutputTermType}},
    };
    for (const Entry& entry : table)
        if (portType == QLatin1String(entry.name))
            return entry.kind;
    // A type not in the table gets PortKind's defaults, a signal that is both input and output,
    // the same as "digitalInOut".
    return {};
}

std::optional<QString> netTypeName(oaSigTypeEnum sigType, oaTermTypeEnum termType)
{
    switch (sigType) {
    case oacPowerSigType:
    case oacGroundSigType:
    case oacAnalogSigType:
    case oacSignalSigType: return KorvaneText::portType(unsigned(sigType), unsigned(termType));
    default: return std::nullopt;
    }
}

QString pinCell(const QString& portType)
{
    // These must be compared whole: "analogIn" also contains "analog" but has a direction, which
    // the search for "In" and "Out" below finds.
    if (portType == QLatin1String("analog") || portType == QLatin1String("power") || portType == QLatin1String("ground"))
        return QStringLiteral("iopin");
    const bool in = portType.contains(QLatin1String("In"));
    const bool out = portType.contains(QLatin1String("Out"));
    if (in && out)
        return QStringLiteral("iopin");
    if (in)
        return QStringLiteral("ipin");
    if (out)
        return QStringLiteral("opin");
    return QStringLiteral("pin");
}

QString pinOrientation(const QString& symbol, const QString& cell)
{
    // An output pin's symbol points the other way: "Left" turns it, not "Right".
    const QLatin1String half(cell == QLatin1String("opin") ? "Left" : "Right");
    // The first match decides, so a name with both "Top" and "Right" is turned as a top pin.
    if (symbol.contains(QLatin1String("Top")))
        return QStringLiteral("R270");
    if (symbol.contains(half))
        return QStringLiteral("R180");
    if (symbol.contains(QLatin1String("Bottom")))
        return QStringLiteral("R90");
    return QString();
}

oaTextAlignEnum pinLabelAlignment(const QString& symbol)
{
    if (symbol.contains(QLatin1String("Top")))
        return oacCenterCenterTextAlign;
    if (symbol.contains(QLatin1String("Bottom")))
        return oacUpperCenterTextAlign;
    if (symbol.contains(QLatin1String("Right")))
        return oacCenterLeftTextAlign;
    if (symbol.contains(QLatin1String("Left")))
        return oacCenterRightTextAlign;
    return oacUpperLeftTextAlign;
}

QString busPinName(const QString& busName)
{
    // The hash gives 32 hex digits whatever the length or characters of the bus name, and the same
    // bus always gets the same pin name.
    return QStringLiteral("bus")
           + QString::fromLatin1(QCryptographicHash::hash(busName.toLatin1(), QCryptographicHash::Md5).toHex());
}

} // namespace oaSchematicTexts
