#include "fakesemwire.h"

#include <QtEndian>

#include <cstdio>

namespace fakesem {

QByteArray header(const QByteArray& name, quint32 bodySize, quint8 flags)
{
    QByteArray bytes(kHeaderSize, '\0');
    std::copy(name.begin(), name.begin() + std::min<qsizetype>(name.size(), 16), bytes.begin());
    qToLittleEndian(bodySize, bytes.data() + 16);
    bytes[25] = char(flags);
    return bytes;
}

QByteArray message(const QByteArray& name, const QByteArray& body, quint8 flags)
{
    return header(name, quint32(body.size()), flags) + body;
}

QByteArray intField(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray stringField(const QByteArray& text, quint32 declaredLength)
{
    QByteArray bytes = intField(qint32(declaredLength)) + text;
    if (declaredLength > quint32(text.size()))
        bytes.append(qsizetype(declaredLength) - text.size(), '\0');
    return bytes;
}

QByteArray stringField(const QByteArray& text)
{
    return stringField(text, quint32((text.size() / 4 + 1) * 4));
}

QByteArray floatField(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6e", value);
    return stringField(QByteArray(text));
}

QByteArray scDataBlock(quint32 index, const QByteArray& pixels)
{
    const QByteArray fields = intField(0) + intField(0) + intField(qint32(index)) + intField(0) + intField(0);
    return message("ScData", fields + pixels);
}

QList<quint32> Received::words() const
{
    QList<quint32> values;
    for (qsizetype i = 0; i + 4 <= body.size(); i += 4)
        values << qFromLittleEndian<quint32>(body.constData() + i);
    return values;
}

QStringList Received::strings() const
{
    QStringList texts;
    qsizetype at = 0;
    while (at + 4 <= body.size()) {
        const qsizetype length = qFromLittleEndian<quint32>(body.constData() + at);
        at += 4;
        const QByteArray field = body.mid(at, length);
        texts << QString::fromLatin1(field.left(field.indexOf('\0') < 0 ? field.size() : field.indexOf('\0')));
        at += length;
    }
    return texts;
}

bool Received::numbers(QList<double>* values) const
{
    values->clear();
    for (const QString& text : strings()) {
        bool ok = false;
        values->append(text.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace fakesem
