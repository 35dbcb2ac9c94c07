#pragma once

// The fake microscope's own encoder and decoder of the remote-control wire
// format, written apart from the plug-in's so that each checks the other.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fakesem {

constexpr int kHeaderSize = 32;

// A 32-byte header declaring `bodySize` (which need not match what follows).
QByteArray header(const QByteArray& name, quint32 bodySize, quint8 flags = 0);
QByteArray message(const QByteArray& name, const QByteArray& body, quint8 flags = 0);

QByteArray intField(qint32 value);
QByteArray stringField(const QByteArray& text);
// A string with a declared length of our choosing (to run past a body's end).
QByteArray stringField(const QByteArray& text, quint32 declaredLength);
QByteArray floatField(double value);

// One "ScData" message: five 32-bit fields (the third the index of the first
// pixel) and the pixels.
QByteArray scDataBlock(quint32 index, const QByteArray& pixels);

// A message as the server received it.
struct Received {
    QString name;
    QByteArray body;
    quint8 flags = 0;

    // The body as 32-bit little-endian words.
    QList<quint32> words() const;
    // The body as a sequence of strings (declared length, text, fill).
    QStringList strings() const;
    // The strings as numbers; false when one is no number.
    bool numbers(QList<double>* values) const;
};

} // namespace fakesem
