// Conversions between Korvane's values and the kit's: points, texts and
// names, orientations and transform texts, text alignments, bus names and
// label offsets; and the conversion constants.
#include "korvanetexts.h"
#include "oaconvert.h"

#include <QTransform>

#include <cmath>
#include <cstdio>

// Converts values between Qt types and the kit's types, in both directions where both are needed.
// Most functions depend only on their arguments. The shared state is the static namespace object,
// through which scalar, vector and bit names are built and scalar names read back, and the debug
// flag. Orientation texts count quarter turns the opposite way from the kit in toTrans and
// toPlacementOrient, but not in toOaOrient, so the choice of parser matters. getOffset also
// rewrites the alignment and transform it is given.
oaNativeNS oaConvert::ns;
bool oaConvert::debug = false;
bool oaConvert::initDone = false;

// Width classes for getOffset: a character in the first set counts 0.3 of the text height, one in
// the second 0.95, any other 0.7.
const QString shortChars = QStringLiteral("iIl[],.:;'|");
const QString longChars = QStringLiteral("L_-~<>");

namespace {

// The text strictly between two positions (empty when there is none).
QString between(const QString& text, qsizetype from, qsizetype to)
{
    // The test also keeps the length from becoming -1, which mid() would take as "up to the end of
    // the text".
    return to > from + 1 ? text.mid(from + 1, to - from - 1) : QString();
}

// Digits, signs and dots are not letters, so they stay part of an angle. An "e" is one, so "R1e2"
// is read as an angle of 1.
bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0x80 && c.isLetter());
}

} // namespace

QPoint oaConvert::toPoint(const oaPoint& point)
{
    return QPoint(point.x(), point.y());
}

oaPoint oaConvert::toOaPoint(const QPoint& point)
{
    return oaPoint(point.x(), point.y());
}

QPolygon oaConvert::toPointArray(const oaPointArray& points)
{
    QPolygon polygon;
    polygon.reserve(points.getNumElements());
    for (unsigned i = 0; i < points.getNumElements(); ++i)
        polygon << toPoint(points[i]);
    return polygon;
}

oaPointArray oaConvert::toOaPointArray(const QPolygon& points)
{
    oaPointArray array;
    for (const QPoint& point : points)
        array.append(toOaPoint(point));
    return array;
}

oaString oaConvert::toOaString(const QString& text)
{
    // The length passed is in UTF-8 bytes, not characters: one umlaut counts as two.
    const QByteArray bytes = text.toUtf8();
    return oaString(bytes.constData(), unsigned(bytes.size()));
}

oaString oaConvert::toOaPath(const QString& path)
{
    return toOaString(path);
}

oaScalarName oaConvert::toOaScalarName(const QString& text)
{
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid while the name is constructed.
    return oaScalarName(ns, text.toUtf8().constData());
}

// The text is handed over as one scalar name; ranges, bits and repeats are split up in
// toBundleName instead.
oaName oaConvert::toOaName(const QString& text)
{
    return oaName(toOaScalarName(text));
}

QString oaConvert::toString(const oaString& text)
{
    return QString::fromUtf8(static_cast<const char*>(text), qsizetype(text.getLength()));
}

QString oaConvert::toString(const oaName& name)
{
    oaString text;
    name.get(text);
    return toString(text);
}

QString oaConvert::toString(const oaScalarName& name)
{
    oaString text;
    name.get(ns, text);
    return toString(text);
}

// Library, cell and view names are asked of the instance itself; its master design is not
// requested here.
oaConvert::InstanceRef oaConvert::instanceRef(const oaInst* inst)
{
    oaString name, lib, cell, view;
    inst->getName(ns, name);
    inst->getLibName(ns, lib);
    inst->getCellName(ns, cell);
    inst->getViewName(ns, view);
    oaPoint origin;
    inst->getOrigin(origin);
    return {toString(name), toString(lib), toString(cell), toString(view), toPoint(origin)};
}

QString oaConvert::propName(const oaProp* prop)
{
    oaString name;
    prop->getName(name);
    return toString(name);
}

QString oaConvert::propValue(const oaProp* prop)
{
    oaString value;
    prop->getValue(value);
    return toString(value);
}

// Writes the form that toOaVector reads back, such as "10/-5".
QString oaConvert::toString(const oaVector& vector)
{
    return QStringLiteral("%1/%2").arg(vector.x()).arg(vector.y());
}

QString oaConvert::toString(unsigned number)
{
    return QString::number(number);
}

// Splits at the first slash, so "10/20" gives (10, 20). A text without a slash gives the zero
// vector.
oaVector oaConvert::toOaVector(const QString& text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return oaVector(0, 0);
    return oaVector(KorvaneText::intOrZero(text.left(slash)), KorvaneText::intOrZero(text.mid(slash + 1)));
}

// Quarter turns change direction here: the kit's R90 becomes "R270". The inverse is
// toPlacementOrient, not toOaOrient. R0 gives an empty text, which callers use to leave the
// orientation out.
QString oaConvert::toTrans(const oaOrient& orient)
{
    switch (oaOrientEnum(orient)) {
    case oacR0: return QString();
    case oacR90: return QStringLiteral("R270");
    case oacR180: return QStringLiteral("R180");
    case oacR270: return QStringLiteral("R90");
    case oacMY: return QStringLiteral("R180M");
    case oacMYR90: return QStringLiteral("R270M");
    case oacMX: return QStringLiteral("M");
    case oacMXR90: return QStringLiteral("R90M");
    }
    return QString();
}

// "M" toggles a mirror, "R" adds the number up to the next letter; every
// other character is skipped. Only quarter turns have a kit orientation.
oaOrient oaConvert::toOaOrient(const QString& transform, bool* ok)
{
    // Mirror and angle are gathered separately, so their order in the text does not matter: "MR90"
    // and "R90M" both give a mirror and 90. "MR90MR90" cancels the mirror and adds up to 180.
    QString text = transform.trimmed();
    bool mirror = false;
    double angle = 0;
    while (!text.isEmpty()) {
        const QChar c = text.front();
        text.remove(0, 1);
        if (c == QLatin1Char('M')) {
            mirror = !mirror;
        } else if (c == QLatin1Char('R')) {
            qsizetype end = 0;
            while (end < text.size() && !isLetter(text[end]))
                ++end;
            angle += text.left(end).toDouble();
            text.remove(0, end);
        }
    }
    // Turns count modulo a full turn: R-90 is R270, not R0.
    angle = std::fmod(angle, 360.0);
    // fmod keeps the sign of its first argument, so -90 is still -90 here and becomes 270.
    if (angle < 0)
        angle += 360;
    if (ok)
        *ok = true;
    // Only zero has a tolerance; the quarter turns below are compared exactly.
    if (angle < 1e-7)
        return mirror ? oacMX : oacR0;
    if (angle == 90)
        return mirror ? oacMYR90 : oacR90;
    if (angle == 180)
        return mirror ? oacMY : oacR180;
    if (angle == 270)
        return mirror ? oacMXR90 : oacR270;
    if (debug)
        std::printf("angle %f\n", angle);
    // Other angles, such as "R45", also come back as R0, so only the flag tells them from a real
    // R0.
    if (ok)
        *ok = false;
    return oacR0;
}

// Parses like toOaOrient, then swaps the quarter turns, which makes it the inverse of toTrans:
// "R270" is parsed as oacR270 and returned as oacR90, the value toTrans writes as "R270". Half
// turns and plain mirrors are their own counterparts and pass unchanged.
oaOrient oaConvert::toPlacementOrient(const QString& transform, bool* ok)
{
    const oaOrientEnum parsed = toOaOrient(transform, ok);
    switch (parsed) {
    case oacR90: return oacR270;
    case oacR270: return oacR90;
    case oacMYR90: return oacMXR90;
    case oacMXR90: return oacMYR90;
    default: return parsed;
    }
}

// Snaps whole degrees to a quarter turn: 45 to 135 give R90, 136 to 225 R180, 226 to 315 R270, and
// the rest R0. Negative input is first brought into 0 to 359, so -90 counts as 270.
oaOrient oaConvert::toOaOrient(int degrees)
{
    int angle = degrees % 360;
    if (angle < 0)
        angle += 360;
    if (angle < 45)
        return oacR0;
    if (angle < 136)
        return oacR90;
    if (angle < 226)
        return oacR180;
    if (angle < 316)
        return oacR270;
    return oacR0;
}

QString oaConvert::toTextAlign(oaTextAlign align)
{
    // Indexed by the kit's enum value, so the order must follow that enum; a value outside the
    // table gives an empty text.
    static const char* const names[] = {"upper-left",  "center-left",   "lower-left",   "upper-center", "center-center",
                                        "lower-center", "upper-right", "center-right", "lower-right"};
    const int value = int(oaTextAlignEnum(align));
    return value >= 0 && value < 9 ? QLatin1String(names[value]) : QString();
}

int oaConvert::toTextPresentation(oaTextAlign align)
{
    // A code is the column (left 0, center 1, right 2) plus four times the row (upper 0, center 1,
    // lower 2). Lower-right is therefore 2 + 4 * 2 = 10, and 3 and 7 do not occur.
    static const int codes[] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    const int value = int(oaTextAlignEnum(align));
    return value >= 0 && value < 9 ? codes[value] : -1;
}

oaTextAlign oaConvert::toOaTextAlign(int presentation)
{
    // Presentation codes 1 to 10; 0, 3 and 7 and every other code are upper-left.
    static const oaTextAlignEnum aligns[] = {oacUpperCenterTextAlign, oacUpperRightTextAlign, oacUpperLeftTextAlign,
                                             oacCenterLeftTextAlign,  oacCenterCenterTextAlign, oacCenterRightTextAlign,
                                             oacUpperLeftTextAlign,   oacLowerLeftTextAlign,    oacLowerCenterTextAlign,
                                             oacLowerRightTextAlign};
    return presentation >= 1 && presentation <= 10 ? aligns[presentation - 1] : oacUpperLeftTextAlign;
}

// Members separated by ","; "n*member" repeats; base<start:stop[:step]> is a
// vector, base<i> one bit, anything else a scalar name.
oaBundleName oaConvert::toBundleName(const QString& text)
{
    oaBundleName bundle;
    // Empty members are dropped, so "a,,b" has two members and an empty text gives an empty
    // bundle.
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString member = part.trimmed();
        unsigned repeat = 1;
        const qsizetype star = member.indexOf(QLatin1Char('*'));
        if (star > 0) {
            bool ok = false;
            const int count = member.left(star).toInt(&ok, 10);
            // Only a positive whole number counts as a repeat: "3*a" becomes "a" three times.
            // Otherwise the star stays in the member's text.
            if (ok && count > 0) {
                repeat = unsigned(count);
                member = member.mid(star + 1);
            }
        }
        const qsizetype lt = member.indexOf(QLatin1Char('<'));
        const qsizetype c1 = lt >= 0 ? member.indexOf(QLatin1Char(':'), lt) : -1;
        const qsizetype c2 = c1 >= 0 ? member.indexOf(QLatin1Char(':'), c1 + 1) : -1;
        // With a colon, the first ">" after it closes the range. Without one, only a ">" at the
        // very end of the member counts.
        qsizetype gt = -1;
        if (c1 >= 0)
            gt = member.indexOf(QLatin1Char('>'), c1);
        else if (member.endsWith(QLatin1Char('>')))
            gt = member.size() - 1;
        // Text after the closing bracket joins the base, so "d<7:0>x" has the base "dx".
        const QString base = lt >= 0 && gt >= 0 ? member.left(lt) + member.mid(gt + 1) : QString();
        if (lt >= 0 && c1 > lt && gt > c1) {
            // For "d<7:0:2>" the brackets and colons cut out start 7, stop 0 and step 2. Without a
            // second colon the stop reaches to the bracket and the step is 1.
            const int start = KorvaneText::intOrZero(between(member, lt, c1));
            const int stop = KorvaneText::intOrZero(between(member, c1, c2 >= 0 ? c2 : gt));
            int step = c2 >= 0 ? KorvaneText::intOrZero(between(member, c2, gt)) : 1;
            if (step == 0)
                step = 1;
            // Only the size of the step is passed on. Widening to 64 bits first keeps the negation
            // defined for the smallest int.
            bundle.append(oaVectorName(ns, base.toUtf8().constData(), unsigned(start), unsigned(stop), unsigned(step < 0 ? -qint64(step) : step)),
                          repeat);
        } else if (lt > 0 && gt > lt) {
            bundle.append(oaVectorBitName(ns, base.toUtf8().constData(), unsigned(KorvaneText::intOrZero(between(member, lt, gt)))),
                          repeat);
        } else {
            bundle.append(oaScalarName(ns, member.toUtf8().constData()), repeat);
        }
    }
    return bundle;
}

QPoint oaConvert::getOffset(const QString& text, int height, oaTextAlign& align, QString* transform)
{
    // Without a transform argument an empty local text stands in, so the code below needs no null
    // checks.
    QString ownTransform;
    QString& trans = transform ? *transform : ownTransform;
    double width = 0;
    // The width is estimated in units of the text height, not measured from a font.
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        width += shortChars.contains(text[i]) ? 0.3 : longChars.contains(text[i]) ? 0.95 : 0.7;

    // A mirror folds into the alignment.
    static const oaTextAlignEnum columnsSwapped[] = {oacUpperRightTextAlign, oacCenterRightTextAlign, oacLowerRightTextAlign,
                                                     oacUpperCenterTextAlign, oacCenterCenterTextAlign, oacLowerCenterTextAlign,
                                                     oacUpperLeftTextAlign, oacCenterLeftTextAlign, oacLowerLeftTextAlign};
    static const oaTextAlignEnum rowsSwapped[] = {oacLowerLeftTextAlign, oacCenterLeftTextAlign, oacUpperLeftTextAlign,
                                                  oacLowerCenterTextAlign, oacCenterCenterTextAlign, oacUpperCenterTextAlign,
                                                  oacLowerRightTextAlign, oacCenterRightTextAlign, oacUpperRightTextAlign};
    const int value = int(oaTextAlignEnum(align));
    const bool known = value >= 0 && value < 9;
    // "R180M" swaps left and right, "M" swaps upper and lower. Clearing the text afterwards leaves
    // no turn to apply below. Other mirrored texts, such as "R90M", keep their mirror for the
    // angle step.
    if (trans == QLatin1String("R180M")) {
        if (known)
            align = columnsSwapped[value];
        trans.clear();
    } else if (trans == QLatin1String("M")) {
        if (known)
            align = rowsSwapped[value];
        trans.clear();
    }

    const int h = height;
    // With height 100 and an estimated width of 1.5, centerX is -75 and rightX is -150. Fractions
    // are cut towards zero.
    const int centerX = int(h * (width * -0.5));
    const int rightX = int(h * -width);
    QPoint offset;
    switch (oaTextAlignEnum(align)) {
    case oacUpperLeftTextAlign: offset = QPoint(0, -h); break;
    case oacCenterLeftTextAlign: offset = QPoint(0, -(h / 2)); break;
    case oacLowerLeftTextAlign: offset = QPoint(0, 0); break;
    case oacUpperCenterTextAlign: offset = QPoint(centerX, -h); break;
    case oacCenterCenterTextAlign: offset = QPoint(centerX, -(h / 2)); break;
    case oacLowerCenterTextAlign: offset = QPoint(centerX, 0); break;
    case oacUpperRightTextAlign: offset = QPoint(rightX, -h); break;
    case oacCenterRightTextAlign: offset = QPoint(rightX, -(h / 2)); break;
    case oacLowerRightTextAlign: offset = QPoint(rightX, 0); break;
    }

    // The angle is negated unless a mirror is left: "R90" gives -90, "R90M" gives 90. The caller's
    // transform is then overwritten with this plain number, so it no longer holds an "R" text.
    QString number = trans;
    number.remove(QLatin1Char('R'));
    double angle;
    if (trans.contains(QLatin1Char('M'))) {
        number.remove(QLatin1Char('M'));
        angle = number.toDouble();
    } else {
        angle = -number.toDouble();
    }
    trans = QString::number(angle, 'g', 6);
    // The offset turns with the text: (0,-100) under "R90" is mapped with -90 degrees to (-100,0).
    return QTransform().rotate(angle).map(offset);
}
