/*
 * Converts between plain values and the texts Korvane exchanges: escaped strings, points, device
 * names, port types and box sizes. The functions keep no state, and input that can't be read gives
 * zero or a default instead of an error.
 */
#include "korvanetexts.h"

#include <limits>

namespace KorvaneText {

QString putString(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char(' '), QLatin1String("&sp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quote;"));
    out.replace(QLatin1Char('\''), QLatin1String("&rsquo;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&newline;"));
    // An empty value gets a placeholder, so the result is never empty.
    return out.isEmpty() ? QStringLiteral("&nbsp;") : out;
}

int intOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QString pointString(const QPoint& point)
{
    return QStringLiteral("%1 %2").arg(point.x()).arg(point.y());
}

QPoint stringToPoint(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // "12 -7" gives (12, -7). Without a blank, or with one in front, the result is (0, 0).
    if (blank <= 0)
        return {};
    return QPoint(intOrZero(text.left(blank)), intOrZero(text.mid(blank + 1)));
}

QString toDeviceName(const QString& cell, const QString& view)
{
    return view == QLatin1String("symbol") ? cell : view + QLatin1Char('@') + cell;
}

QString toCellName(const QString& device)
{
    const qsizetype at = device.indexOf(QLatin1Char('@'));
    // The first @ divides view from cell: "sch@inv" gives cell inv here and view sch in
    // toViewName.
    return at < 0 ? device : device.mid(at + 1);
}

QString toViewName(const QString& device)
{
    const qsizetype at = device.indexOf(QLatin1Char('@'));
    return at < 0 ? QStringLiteral("symbol") : device.left(at);
}

QString portType(unsigned signalType, unsigned termType)
{
    enum : unsigned { Signal = 0, Power = 1, Ground = 2, Analog = 7 };
    enum : unsigned { Input = 0, Output = 1 };
    // Power and ground win over the terminal's direction, so they are tested first.
    if (signalType == Power)
        return QStringLiteral("power");
    if (signalType == Ground)
        return QStringLiteral("ground");
    const bool analog = signalType == Analog;
    if (termType == Output)
        return analog ? QStringLiteral("analogOut") : QStringLiteral("digitalOut");
    if (termType == Input)
        return analog ? QStringLiteral("analogIn") : QStringLiteral("digitalIn");
    if (analog)
        return QStringLiteral("analog");
    return signalType == Signal ? QStringLiteral("digitalInOut") : QString();
}

int boxSide(qint32 from, qint32 to)
{
    // The difference is taken in 64 bits because it can exceed an int. Equal or reversed ends give
    // 1, and larger sides stop at 2147483647.
    const qint64 side = qint64(to) - from;
    return side < 2 ? 1 : int(qMin<qint64>(side, std::numeric_limits<int>::max()));
}

} // namespace KorvaneText
