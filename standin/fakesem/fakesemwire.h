#pragma once

// The fake microscope's own encoder and decoder of the remote-control wire
// format, written from the vendor's manual apart from the plug-in's code so
// that each checks the other.
//
// A message is a 32-byte header (name, body size, id, 16-bit flags word at
// byte 24, queue) and a body of 4-byte-aligned fields: integers take 4 bytes;
// an array is its byte count, the bytes and zero padding to a multiple of four;
// a string is an array holding the text and its terminating zero; a float is a
// string holding the number's text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fakesem {

constexpr int kHeaderSize = 32;

// Request flag bit 1: the command goes to the head of the queue, not its end.
constexpr quint16 kJump = 1u << 1;

// Wait flags of a request, bits 8 to 14 of the flags word: the command runs
// only once what the bit names is idle.
constexpr quint16 kWaitScanning = 1u << 8;      // A: e-beam scanning
constexpr quint16 kWaitStage = 1u << 9;         // B: stage and detector travel
constexpr quint16 kWaitOptics = 1u << 10;       // C: e-beam optics
constexpr quint16 kWaitAutoProcedure = 1u << 11; // D: e-beam automatic procedure

// A 32-byte header declaring `bodySize` (which need not match what follows).
QByteArray header(const QByteArray& name, quint32 bodySize, quint16 flags = 0);
QByteArray message(const QByteArray& name, const QByteArray& body, quint16 flags = 0);

QByteArray intField(qint32 value);
QByteArray arrayField(const QByteArray& bytes);
QByteArray stringField(const QByteArray& text);
// The number's shortest text, as the microscope sends it ("12.5", "90").
QByteArray floatField(double value);

// One "ScData" message: frame id, channel, index of the first pixel, bits per
// pixel, then the pixels as an array.
QByteArray scDataBlock(quint32 frameId, quint32 index, const QByteArray& pixels, qint32 channel = 0, qint32 bpp = 8);

// A message as the server received it.
struct Received {
    QString name;
    QByteArray body;
    quint16 flags = 0;

    quint16 waitFlags() const { return flags & 0x7f00; }
    // The body as 32-bit little-endian words.
    QList<quint32> words() const;
    // The body as a sequence of strings (size, text with its zero, padding).
    QStringList strings() const;
    // The strings as numbers; false when one is no number.
    bool numbers(QList<double>* values) const;
};

} // namespace fakesem
