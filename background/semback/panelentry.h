#pragma once

#include <QString>
#include <QStringList>

// The number at the front of a panel list entry: the text before the first
// `separator` ("2 - SE" at '-', "500ns" at 'n', "512x512" at 'x'), surrounding
// spaces ignored, 0 when it is no number. False when the text holds no separator.
inline bool leadingNumber(const QString& text, QChar separator, int* value)
{
    const QStringList parts = text.split(separator);
    if (parts.size() < 2)
        return false;
    *value = parts.first().trimmed().toInt();
    return true;
}
