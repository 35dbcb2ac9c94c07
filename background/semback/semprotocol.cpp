/*
 * Packs commands into the microscope's messages and unpacks what comes back. Outgoing fields are
 * appended to a writer, whose header gets its body size only when the message is asked for.
 * Incoming bytes gather in the caller's buffer, from which takeMessage() cuts one whole message at
 * a time; a BodyReader then walks the body, and its overrun mark, once set, stays.
 */
#include "semprotocol.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace semproto {

MessageWriter::MessageWriter(const QString& name, quint16 flags)
{
    // A name of 16 characters fills its field with no zero after it; peekHeader() stops at the
    // field's end for that case.
    m_bytes = name.left(kNameSize).toLatin1();
    m_bytes.append(kHeaderSize - m_bytes.size(), '\0');
    qToLittleEndian(flags, m_bytes.data() + kFlagsOffset);
}

void MessageWriter::addInt(qint32 value)
{
    addUint(quint32(value));
}

void MessageWriter::addUint(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_bytes.append(bytes, 4);
}

void MessageWriter::addString(const QString& text)
{
    const int count = int(text.size());
    // Setting the low two bits and adding one gives 4 for 0 to 3 characters and 8 for 4 to 7, so
    // at least one zero follows the text.
    const int declared = (count | 3) + 1;
    addInt(declared);
    for (const QChar c : text)
        m_bytes.append(c.unicode() > 0xff ? '\0' : char(c.unicode()));
    m_bytes.append(declared - count, '\0');
}

void MessageWriter::addFloat(double value)
{
    addString(QString::number(value, 'e', 6));
}

QByteArray MessageWriter::message() const
{
    QByteArray whole = m_bytes;
    qToLittleEndian(quint32(whole.size() - kHeaderSize), whole.data() + kBodySizeOffset);
    return whole;
}

bool peekHeader(const QByteArray& buffer, Header* header)
{
    if (buffer.size() < kHeaderSize)
        return false;
    const char* bytes = buffer.constData();
    const char* nameEnd = std::find(bytes, bytes + kNameSize, '\0');
    header->name = QByteArray(bytes, int(nameEnd - bytes));
    header->bodySize = qFromLittleEndian<quint32>(bytes + kBodySizeOffset);
    return true;
}

Take takeMessage(QByteArray& buffer, quint32 maxBody, Header* header, QByteArray* body)
{
    if (!peekHeader(buffer, header))
        return Take::NeedMore;
    // Tested before completeness, or the caller would go on collecting bytes for a body it will
    // not accept.
    if (header->bodySize > maxBody)
        return Take::TooLarge;
    // 64 bits, because the header plus a body size near the 32-bit limit would wrap round to a
    // small total.
    const qint64 total = qint64(kHeaderSize) + header->bodySize;
    if (buffer.size() < total)
        return Take::NeedMore;
    *body = buffer.mid(kHeaderSize, qsizetype(header->bodySize));
    buffer.remove(0, qsizetype(total));
    return Take::Taken;
}

BodyReader::BodyReader(const QByteArray& body, int position)
    : m_body(body)
    , m_position(std::clamp(position, 0, int(body.size())))
{
}

bool BodyReader::take(int count, const char** bytes)
{
    if (m_body.size() - m_position < count) {
        // Moving to the end makes later reads fail too, instead of taking fields from the wrong
        // place.
        m_position = int(m_body.size());
        m_overrun = true;
        return false;
    }
    *bytes = m_body.constData() + m_position;
    m_position += count;
    return true;
}

quint32 BodyReader::readUint32()
{
    const char* bytes = nullptr;
    return take(4, &bytes) ? qFromLittleEndian<quint32>(bytes) : 0;
}

qint32 BodyReader::readInt32()
{
    return qint32(readUint32());
}

quint8 BodyReader::readUint8()
{
    const char* bytes = nullptr;
    return take(1, &bytes) ? quint8(*bytes) : 0;
}

QByteArray BodyReader::readArray()
{
    const quint32 size = readUint32();
    const int available = int(m_body.size()) - m_position;
    int length = available;
    // Compared unsigned, so a huge declared size is clipped rather than turned into a negative
    // length.
    if (size <= quint32(available))
        length = int(size);
    else
        m_overrun = true;
    const QByteArray bytes = m_body.mid(m_position, length);
    // The padding of the body's last field may be left out: nothing follows it.
    m_position = std::min(m_position + (length + 3) / 4 * 4, int(m_body.size()));
    return bytes;
}

QString BodyReader::readString()
{
    const QByteArray bytes = readArray();
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

double BodyReader::readFloat()
{
    bool ok = false;
    const double value = readString().toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

QByteArray printable(const QByteArray& bytes)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed; a byte such as 0xe9 would then give a negative index into hex.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '\\') {
            out.append(c);
        } else {
            out.append("\\x");
            out.append(hex[u >> 4]);
            out.append(hex[u & 0xf]);
        }
    }
    return out;
}

} // namespace semproto
