/*
 * Checks the byte layout of the microscope's messages against bytes written out by hand. A message
 * is a 32-byte header (name, body size, wait flags) followed by a body whose fields are filled to
 * multiples of four bytes. Messages built by MessageWriter are compared with expected bytes,
 * takeMessage cuts messages back out of a growing buffer, and BodyReader is checked for the value
 * read, the position reached and the overrun flag. The tests share no state and need no
 * connection.
 */
#include "semprotocol.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace semproto;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text)); // spaces are skipped
}

// A header as the microscope expects it, written out byte by byte.
QByteArray headerBytes(const char* nameHex, const char* bodySizeHex, const char* flagsHex = "00 00")
{
    QByteArray bytes = hex(nameHex);
    // Fills the name field to 16 bytes; a longer name is not allowed here. "X" gets 15 zeros, a
    // 16-byte name gets none.
    bytes.append(16 - bytes.size(), '\0');
    bytes += hex(bodySizeHex);
    bytes += QByteArray(4, '\0');
    bytes += hex(flagsHex);
    bytes += QByteArray(6, '\0');
    return bytes;
}

std::string shown(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

} // namespace

TEST(SemMessageWriter, EncodesHeadersAndFields)
{
    const struct {
        const char* what;
        std::function<QByteArray()> build;
        QByteArray expected;
    } cases[] = {
        {"15-character name: one zero byte before byte 16",
         [] { return MessageWriter(QStringLiteral("TcpGetSWVersion"), 0).message(); },
         headerBytes("54 63 70 47 65 74 53 57 56 65 72 73 69 6f 6e 00", "00 00 00 00")},
        {"short name: zero fill to 16 bytes",
         [] { return MessageWriter(QStringLiteral("GetWD"), 0).message(); },
         headerBytes("47 65 74 57 44 00 00 00 00 00 00 00 00 00 00 00", "00 00 00 00")},
        {"16-character name has no terminator",
         [] { return MessageWriter(QStringLiteral("ABCDEFGHIJKLMNOP"), 0).message(); },
         headerBytes("41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50", "00 00 00 00")},
        {"wait flags A and D: bits 8 and 11 of the little-endian word at offset 24",
         [] { return MessageWriter(QStringLiteral("ScStopScan"), kWaitScanning | kWaitAutoProcedure).message(); },
         headerBytes("53 63 53 74 6f 70 53 63 61 6e", "00 00 00 00", "00 09")},
        {"integers little-endian, body size counted",
         [] {
             // Three 4-byte integers make the body size 12 (0x0c). The value -2 goes out as two's
             // complement, and 40154 = 0x9cda as da 9c 00 00.
             MessageWriter m(QStringLiteral("DtSelect"), 0);
             m.addInt(0);
             m.addInt(-2);
             m.addUint(40154);
             return m.message();
         },
         headerBytes("44 74 53 65 6c 65 63 74", "0c 00 00 00") + hex("00000000 feffffff da9c0000")},
        {"string of four characters: declared 8, four zero bytes",
         [] {
             // Text is followed by at least one zero and filled to a multiple of four, and the
             // declared length counts the fill. Four characters need 5 bytes, so 8 are declared
             // and the body has 4 + 8 = 12 bytes.
             MessageWriter m(QStringLiteral("X"), 0);
             m.addString(QStringLiteral("abcd"));
             return m.message();
         },
         headerBytes("58", "0c 00 00 00") + hex("08000000 61626364 00000000")},
        {"empty string: declared 4, four zero bytes",
         [] {
             MessageWriter m(QStringLiteral("X"), 0);
             m.addString(QString());
             return m.message();
         },
         headerBytes("58", "08 00 00 00") + hex("04000000 00000000")},
        {"three characters: declared 4, one zero byte; beyond Latin-1 sent as 0",
         [] {
             MessageWriter m(QStringLiteral("X"), 0);
             // The literal is split before the a because a hex escape takes in all hex digits that
             // follow it, and would swallow the letter. Each character becomes one byte: e9, 00
             // and 61, then the closing zero.
             m.addString(QString::fromUtf8("\xc3\xa9\xe2\x82\xac" "a")); // é € a
             return m.message();
         },
         headerBytes("58", "08 00 00 00") + hex("04000000 e9006100")},
        {"numbers as scientific text: 0.5 declared 16",
         [] {
             MessageWriter m(QStringLiteral("X"), 0);
             m.addFloat(0.5);
             return m.message();
         },
         headerBytes("58", "14 00 00 00") + hex("10000000") + QByteArray("5.000000e-01") + QByteArray(4, '\0')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.build()), shown(c.expected)) << c.what;
}

TEST(SemMessageWriter, StageMoveSendsFiveNumberTexts)
{
    MessageWriter m(QStringLiteral("StgMoveTo"), 0);
    for (const double value : {1.5, -2.0, 0.0, 0.0, 0.0})
        m.addFloat(value);
    const QByteArray message = m.message();
    BodyReader body(message.mid(kHeaderSize));
    const QStringList expected = {QStringLiteral("1.500000e+00"), QStringLiteral("-2.000000e+00"),
                                  QStringLiteral("0.000000e+00"), QStringLiteral("0.000000e+00"),
                                  QStringLiteral("0.000000e+00")};
    for (const QString& text : expected) {
        const int at = body.position();
        // The sign does not change the field size: 12 characters for 1.5 and 13 for -2 are both
        // filled to 16, so a field spans 4 + 16 = 20 bytes.
        EXPECT_EQ(message.mid(kHeaderSize + at, 4), hex("10000000")) << text.toStdString();
        EXPECT_EQ(body.readString(), text);
        EXPECT_EQ(body.position(), at + 20);
    }
    EXPECT_EQ(body.position(), body.size());
    EXPECT_FALSE(body.overrun());
}

// Feeds two messages of 52 and 36 bytes to takeMessage in three reads, as a socket may deliver
// them. The buffer carries the state between reads: complete messages leave it, an incomplete rest
// stays for the next read.
TEST(SemMessageBuffer, TakesWholeMessagesWhateverTheReads)
{
    MessageWriter first(QStringLiteral("GetViewField"), 0);
    first.addFloat(0.25);
    MessageWriter second(QStringLiteral("ScScanXY"), 0);
    second.addInt(7);
    const QByteArray stream = first.message() + second.message();

    // Every way of cutting the stream into three reads yields the same two
    // messages, each taken only once complete.
    for (qsizetype cut1 = 0; cut1 <= stream.size(); cut1 += 5) {
        for (qsizetype cut2 = cut1; cut2 <= stream.size(); cut2 += 7) {
            QByteArray buffer;
            QList<QByteArray> names;
            QList<QByteArray> bodies;
            for (const auto& [from, to] : {std::pair{qsizetype(0), cut1}, std::pair{cut1, cut2},
                                           std::pair{cut2, stream.size()}}) {
                buffer += stream.mid(from, to - from);
                Header header;
                QByteArray body;
                // A loop is needed because one read can complete both messages: with both cuts at
                // 0 the third read brings all 88 bytes.
                while (takeMessage(buffer, 1000, &header, &body) == Take::Taken) {
                    names << header.name;
                    bodies << body;
                }
            }
            ASSERT_EQ(names, (QList<QByteArray>{"GetViewField", "ScScanXY"})) << "cuts at " << cut1 << ", " << cut2;
            EXPECT_EQ(bodies[1], hex("07000000"));
            EXPECT_TRUE(buffer.isEmpty());
        }
    }
}

TEST(SemMessageBuffer, RefusesADeclaredBodyBeyondTheLimit)
{
    // A header alone, with the largest 32-bit body size. Taken as a signed number it would be -1
    // and pass the limit, so the comparison has to be unsigned.
    QByteArray buffer = headerBytes("5363446174 61", "ff ff ff ff");
    Header header;
    QByteArray body;
    EXPECT_EQ(takeMessage(buffer, 1u << 20, &header, &body), Take::TooLarge);
    // The header is filled in even on refusal, so a caller can name the message and its declared
    // size in an error text.
    EXPECT_EQ(header.name, QByteArray("ScData"));
    EXPECT_EQ(header.bodySize, 0xffffffffu);
    EXPECT_EQ(buffer.size(), kHeaderSize) << "nothing is taken";

    // One byte short of a header: the size field is already there, but it is not judged before all
    // 32 bytes have arrived.
    QByteArray shortHeader = buffer.left(31);
    EXPECT_EQ(takeMessage(shortHeader, 1u << 20, &header, &body), Take::NeedMore);
}

// Each case checks the value, where the reader stands afterwards and whether a field ran past the
// end. A text that does so is clipped and an integer reads 0; either way the reader stops at the
// body size and overrun is set.
TEST(SemBodyReader, ReadsFieldsWithoutPassingTheBodyEnd)
{
    const struct {
        const char* what;
        QByteArray body;
        std::function<QString(BodyReader&)> read;
        QString value;
        int position;
        bool overrun;
    } cases[] = {
        {"string advances by its declared length, not its text",
         hex("0c000000 616200 00 00000000 00000000 2a000000"),
         [](BodyReader& r) {
             const QString text = r.readString();
             return text + QString::number(r.readInt32());
         },
         QStringLiteral("ab42"), 20,
         false},
        {"string text is UTF-8", hex("04000000 c3a90000"), [](BodyReader& r) { return r.readString(); },
         QString::fromUtf8("\xc3\xa9"), 8, false},
        {"string running past the body is clipped to it", hex("e8030000 41424344"),
         [](BodyReader& r) { return r.readString(); }, QStringLiteral("ABCD"), 8, true},
        {"string with a huge declared length", hex("ffffffff 4142"), [](BodyReader& r) { return r.readString(); },
         QStringLiteral("AB"), 6, true},
        {"string length itself cut short", hex("0400"), [](BodyReader& r) { return r.readString(); }, QString(), 2,
         true},
        {"integer past the end reads 0", hex("010000 00 0200"),
         [](BodyReader& r) {
             const quint32 first = r.readUint32();
             return QString::number(first) + "," + QString::number(r.readUint32());
         },
         QStringLiteral("1,0"), 6, true},
        {"single byte", hex("ff"), [](BodyReader& r) { return QString::number(r.readUint8()); },
         QStringLiteral("255"), 1, false},
        {"number text", hex("10000000") + QByteArray("-1.250000e+01") + QByteArray(3, '\0'),
         [](BodyReader& r) { return QString::number(r.readFloat()); }, QStringLiteral("-12.5"), 20, false},
        {"text that is no number reads as not a number", hex("04000000 78797a00"),
         [](BodyReader& r) { return QString::number(r.readFloat()); }, QStringLiteral("nan"), 8, false},
        {"the manual's DtGetGainBlack answer: sizes count the zero, not the padding",
         hex("05000000 332e313400 000000 04000000 302e3000"),
         [](BodyReader& r) {
             // The declared 5 counts 3.14 and its zero but not the fill, whereas MessageWriter
             // counts the fill too. The reader rounds 5 up to 8, so the second text starts at 4 +
             // 8 = 12 and ends at 20.
             const QString gain = r.readString();
             return gain + "|" + r.readString();
         },
         QStringLiteral("3.14|0.0"), 20, false},
        {"stage answer of odd-length numbers: the padding after each is skipped",
         hex("05000000 31322e3500 000000  06000000 2d332e323500 0000  05000000 32352e3000 000000"
             "03000000 393000 00  02000000 3000 0000"),
         [](BodyReader& r) {
             // The declared lengths 5, 6, 5, 3 and 2 round up to 8, 8, 8, 4 and 4; with five
             // length words that makes 32 + 20 = 52. One missed fill would shift the numbers after
             // it.
             QStringList values;
             for (int i = 0; i < 5; ++i)
                 values << QString::number(r.readFloat());
             return values.join(',');
         },
         QStringLiteral("12.5,-3.25,25,90,0"), 52, false},
        {"array of three bytes, one byte of padding, then an integer", hex("03000000 0a141e 00 07000000"),
         [](BodyReader& r) {
             const QByteArray bytes = r.readArray();
             return QString::fromLatin1(bytes.toHex()) + "," + QString::number(r.readInt32());
         },
         QStringLiteral("0a141e,7"), 12, false},
        {"the last field's padding may be left out", hex("01000000 41"),
         [](BodyReader& r) { return QString::fromLatin1(r.readArray()); }, QStringLiteral("A"), 5, false},
    };
    for (const auto& c : cases) {
        BodyReader reader(c.body);
        EXPECT_EQ(c.read(reader), c.value) << c.what;
        EXPECT_EQ(reader.position(), c.position) << c.what;
        EXPECT_EQ(reader.overrun(), c.overrun) << c.what;
    }
}

TEST(SemPrintable, EscapesWhatIsNotPrintableAscii)
{
    EXPECT_EQ(printable("ScData"), QByteArray("ScData"));
    // The length 9 is given because a zero byte lies inside the text, where a plain C string would
    // end. The backslash is escaped as well, so an escape in the output cannot be confused with
    // the same characters in the input.
    EXPECT_EQ(printable(QByteArray("a\0b\x1b[2J\\\xff", 9)), QByteArray("a\\x00b\\x1b[2J\\x5c\\xff"));
}
