/*
 * Turns a QVariant into text by switching on its meta-type, with quotedText doing the escaping for
 * strings, alone or in a string list. Types that the switch doesn't name fall through to a chain
 * of tests, from the exact QList<int> to the bare type name, so the order of those tests decides
 * the output. Pointers appear only as "ptr" or "null", which keeps addresses that change from run
 * to run out of the text.
 */
#include "argumenttext.h"

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QStringList>

#include <charconv>

namespace kvhost {

QString quotedText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // The remaining control characters become two hex digits, padded with a zero: U+0007
            // gives \x07 and U+001B gives \x1b.
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

QString doubleText(double value)
{
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // whatever the locale: 0.1 gives "0.1". It adds no terminating zero, so the length must come
    // from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString pointText(const QPoint& p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

} // namespace

QString argumentText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("<invalid>");
    case QMetaType::QString:
        return quotedText(value.toString());
    case QMetaType::QStringList: {
        QStringList parts;
        for (const QString& s : value.toStringList())
            parts << quotedText(s);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    // A float is widened first and shows its exact double value: 0.1f prints as
    // 0.10000000149011612.
    case QMetaType::Float:
        return doubleText(value.toDouble());
    case QMetaType::QPoint:
        return pointText(value.toPoint());
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QStringLiteral("rect(%1,%2,%3,%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case QMetaType::QPolygon: {
        QStringList parts;
        for (const QPoint& p : value.value<QPolygon>())
            parts << pointText(p);
        return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        return image.isNull() ? QStringLiteral("image(null)")
                              : QStringLiteral("image(%1x%2)").arg(image.width()).arg(image.height());
    }
    case QMetaType::QByteArray:
        return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(value.toByteArray().toHex()));
    case QMetaType::VoidStar:
        return value.value<void*>() ? QStringLiteral("ptr") : QStringLiteral("null");
    default:
        break;
    }
    // The id of QList<int> isn't a compile-time constant, so it can't be a case label above.
    if (value.metaType() == QMetaType::fromType<QList<int>>()) {
        QStringList parts;
        for (int number : value.value<QList<int>>())
            parts << QString::number(number);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    // constData() points at the stored pointer, so one dereference yields the pointer itself.
    // Testing this before the string conversion keeps pointers out of toString().
    if (value.metaType().flags() & QMetaType::IsPointer)
        return *static_cast<void* const*>(value.constData()) ? QStringLiteral("ptr") : QStringLiteral("null");
    // Numbers such as int end here and stay unquoted, which tells 5 from the string "5".
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.metaType().name()));
}

} // namespace kvhost
