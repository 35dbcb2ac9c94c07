/*
 * Builds messages by nesting: fields are concatenated into a body, and the body goes behind a
 * header that declares its size. Decoding works on a received body alone, either as plain words or
 * as a run of counted strings, which the number reader then converts. Both directions share one
 * padding rule, so the reader steps exactly over what the writer added.
 */
#include "fakesemwire.h"

#include <QtEndian>

#include <algorithm>

namespace fakesem {

namespace {

qsizetype paddedTo4(qsizetype size)
{
    return (size + 3) / 4 * 4;
}

} // namespace

QByteArray header(const QByteArray& name, quint32 bodySize, quint16 flags)
{
    QByteArray bytes(kHeaderSize, '\0');
    // A name over 16 bytes is cut, and one of exactly 16 has no terminating zero.
    std::copy(name.begin(), name.begin() + std::min<qsizetype>(name.size(), 16), bytes.begin());
    // The argument's type sets the width written: four bytes here, two for the flags.
    qToLittleEndian(bodySize, bytes.data() + 16);
    qToLittleEndian(flags, bytes.data() + 24);
    return bytes;
}

QByteArray message(const QByteArray& name, const QByteArray& body, quint16 flags)
{
    return header(name, quint32(body.size()), flags) + body;
}

QByteArray intField(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray arrayField(const QByteArray& bytes)
{
    QByteArray field = intField(qint32(bytes.size())) + bytes;
    // The count excludes the padding: 5 bytes give count 5, then 3 zeros, 12 bytes in all.
    field.append(paddedTo4(bytes.size()) - bytes.size(), '\0');
    return field;
}

QByteArray stringField(const QByteArray& text)
{
    return arrayField(text + '\0');
}

QByteArray floatField(double value)
{
    return stringField(QByteArray::number(value, 'g', 12));
}

QByteArray scDataBlock(quint32 frameId, quint32 index, const QByteArray& pixels, qint32 channel, qint32 bpp)
{
    const QByteArray fields = intField(qint32(frameId)) + intField(channel) + intField(qint32(index)) + intField(bpp);
    return message("ScData", fields + arrayField(pixels));
}

QList<quint32> Received::words() const
{
    QList<quint32> values;
    // One to three trailing bytes are ignored.
    for (qsizetype i = 0; i + 4 <= body.size(); i += 4)
        values << qFromLittleEndian<quint32>(body.constData() + i);
    return values;
}

QStringList Received::strings() const
{
    QStringList texts;
    qsizetype at = 0;
    while (at + 4 <= body.size()) {
        const qsizetype size = qFromLittleEndian<quint32>(body.constData() + at);
        at += 4;
        // A count beyond the body's end yields just the bytes left.
        const QByteArray field = body.mid(at, size);
        const qsizetype end = field.indexOf('\0');
        texts << QString::fromLatin1(end < 0 ? field : field.left(end));
        at += paddedTo4(size);
    }
    return texts;
}

bool Received::numbers(QList<double>* values) const
{
    values->clear();
    for (const QString& text : strings()) {
        bool ok = false;
        // On failure the list keeps the numbers before the bad text, plus a 0 for it.
        values->append(text.toDouble(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace fakesem
