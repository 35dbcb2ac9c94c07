#pragma once

// The microscope's remote-control wire format: 32-byte headers, little-endian
// integers, sized arrays and strings padded to a multiple of four, and numbers
// sent as text.

#include <QByteArray>
#include <QString>

namespace semproto {

constexpr int kHeaderSize = 32;
constexpr int kNameSize = 16;
constexpr int kBodySizeOffset = 16;
constexpr int kFlagsOffset = 24; // 16-bit flags word

// Wait flags of a request: the microscope holds the command (and every command
// queued behind it) until scanning has stopped (A) or its automatic procedures
// have finished (D).
constexpr quint16 kWaitScanning = 1u << 8;
constexpr quint16 kWaitAutoProcedure = 1u << 11;

// A scan-data block ("ScData") begins its body with four 32-bit fields (frame
// id, channel, index of the first pixel in the frame, bits per pixel); the
// pixels follow as a sized array, so at least 20 bytes.
constexpr int kScDataMinBodySize = 20;

// Builds one message: the header with the command name and flags word, then
// the body fields in order.
class MessageWriter {
public:
    MessageWriter(const QString& name, quint16 flags);

    void addInt(qint32 value);
    void addUint(quint32 value);
    // A string: declared length (the next multiple of four above the character
    // count, so that it holds the terminating zero and the padding), the
    // characters as Latin-1 (0 for what Latin-1 cannot hold), zero fill.
    void addString(const QString& text);
    // A number, sent as its text in scientific notation with six decimals.
    void addFloat(double value);

    // The whole message with its body size filled in.
    QByteArray message() const;

private:
    QByteArray m_bytes;
};

struct Header {
    QByteArray name; // the bytes before the first zero of the name field
    quint32 bodySize = 0;
};

// The header at the front of `buffer`; false while fewer than 32 bytes are there.
bool peekHeader(const QByteArray& buffer, Header* header);

enum class Take { NeedMore, Taken, TooLarge };

// Takes the first whole message off the front of `buffer` and returns its body.
// NeedMore leaves the buffer as it is; TooLarge (declared body above `maxBody`)
// too, so that the caller can report it before dropping the stream.
Take takeMessage(QByteArray& buffer, quint32 maxBody, Header* header, QByteArray* body);

// Reads the fields of one message body in order. No read goes past the body:
// a field that runs past its end is clipped (a number reads as 0, a string
// keeps what lies inside the body) and overrun() reports it.
class BodyReader {
public:
    explicit BodyReader(const QByteArray& body, int position = 0);

    quint32 readUint32();
    qint32 readInt32();
    quint8 readUint8();
    // A sized array: its byte count, the bytes, then zero padding to the next
    // multiple of four, which the position skips.
    QByteArray readArray();
    // An array holding text up to its first zero byte, as UTF-8.
    QString readString();
    // A string holding a number; text that is no number gives NaN.
    double readFloat();

    int position() const { return m_position; }
    int size() const { return int(m_body.size()); }
    bool overrun() const { return m_overrun; }

private:
    bool take(int count, const char** bytes);

    QByteArray m_body;
    int m_position;
    bool m_overrun = false;
};

// Bytes from the network made safe to print: printable ASCII as it is, every
// other byte (and the backslash) as \xNN.
QByteArray printable(const QByteArray& bytes);

} // namespace semproto
