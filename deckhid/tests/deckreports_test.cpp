/*
 * Pins the byte layout of the reports sent to the pad and the decoding of the key reports it sends
 * back. The builders and the decoder are called directly with hand-made bytes, so no device or
 * thread takes part. Image pages are checked by walking a known image through them and comparing
 * header, data and zero fill page by page.
 */
#include "deckreports.h"

#include <gtest/gtest.h>

using namespace deck;

namespace {

// Takes ints because a braced list of char would reject constants such as 0xFF as narrowing where
// char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int value : values)
        result.append(char(value));
    return result;
}

// A recognisable image: byte i is i modulo 251 (never 0 for most offsets).
QByteArray patterned(int size)
{
    QByteArray image(size, '\0');
    // Values run from 1 to 251 and never hit 0, so a zero found in a page is header or fill, not
    // image data.
    for (int i = 0; i < size; ++i)
        image[i] = char(i % 251 + 1);
    return image;
}

int le16(const QByteArray& page, int at)
{
    return quint8(page[at]) | quint8(page[at + 1]) << 8;
}

} // namespace

TEST(DeckReports, FeatureAndBlankReports)
{
    EXPECT_EQ(resetReport(), bytes({0x03, 0x02, 0, 0, 0}));
    EXPECT_EQ(brightnessReport(0), bytes({0x03, 0x08, 0, 0, 0}));
    EXPECT_EQ(brightnessReport(80), bytes({0x03, 0x08, 80, 0, 0}));
    EXPECT_EQ(brightnessReport(100), bytes({0x03, 0x08, 100, 0, 0}));

    const QByteArray blank = blankKeysReport();
    ASSERT_EQ(blank.size(), 1024);
    EXPECT_EQ(blank[0], 0x02);
    // With byte 0 being 0x02, 1023 zeros leave no room for another non-zero byte.
    EXPECT_EQ(blank.count('\0'), 1023);
}

TEST(DeckReports, ImagePagesCarryTheImageInOrder)
{
    const struct {
        const char* what;
        int imageSize;
        int key;
        // A page has 1024 bytes, 8 of them header, which leaves 1016 for the image: 2500 bytes
        // split into 1016 + 1016 + 468.
        QList<int> pageBytes; // image bytes per page
    } cases[] = {
        {"empty image", 0, 0, {}},
        {"one byte", 1, 3, {1}},
        {"exactly one page", 1016, 14, {1016}},
        {"one byte over a page", 1017, 0, {1016, 1}},
        {"exactly two pages", 2032, 31, {1016, 1016}},
        {"three pages", 2500, 7, {1016, 1016, 468}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray image = patterned(c.imageSize);
        const QList<QByteArray> pages = imagePages(c.key, image);
        ASSERT_EQ(pages.size(), c.pageBytes.size());
        qsizetype offset = 0;
        for (int index = 0; index < pages.size(); ++index) {
            const QByteArray& page = pages[index];
            const int count = c.pageBytes[index];
            ASSERT_EQ(page.size(), 1024) << "page " << index;
            EXPECT_EQ(quint8(page[0]), 0x02);
            EXPECT_EQ(quint8(page[1]), 0x07);
            EXPECT_EQ(quint8(page[2]), c.key);
            EXPECT_EQ(quint8(page[3]), index == pages.size() - 1 ? 1 : 0) << "page " << index;
            EXPECT_EQ(le16(page, 4), count) << "page " << index;
            EXPECT_EQ(le16(page, 6), index);
            EXPECT_EQ(page.mid(8, count), image.mid(offset, count)) << "page " << index;
            // On a full page mid(1024) is empty, and 1016 - 1016 = 0 zeros are expected.
            EXPECT_EQ(page.mid(8 + count).count('\0'), 1016 - count) << "zero fill of page " << index;
            offset += count;
        }
        EXPECT_EQ(offset, image.size());
    }
}

TEST(DeckReports, PageIndexIsLittleEndian)
{
    // 257 pages are the fewest that need the high index byte: the last index is 256 = 0x0100, low
    // byte 0 at offset 6 and high byte 1 at offset 7.
    const QList<QByteArray> pages = imagePages(31, patterned(257 * 1016));
    ASSERT_EQ(pages.size(), 257);
    const QByteArray& page256 = pages[256];
    EXPECT_EQ(quint8(page256[2]), 0x1F);
    EXPECT_EQ(quint8(page256[6]), 0x00);
    EXPECT_EQ(quint8(page256[7]), 0x01);
    EXPECT_EQ(quint8(page256[3]), 1);
    EXPECT_EQ(quint8(pages[255][3]), 0);
}

TEST(DeckReports, PressedKeysReadOnlyWhatTheReportHolds)
{
    // Key k has its state at byte 4 + k, so length must exceed 4 + k for the keys listed. The two
    // inputs shorter than the header are built without this helper.
    auto report = [](int length, std::initializer_list<std::pair<int, int>> states) {
        QByteArray bytes(length, '\0');
        bytes[0] = 0x01; // header bytes are never examined
        bytes[1] = 0x01;
        for (const auto& [key, value] : states)
            bytes[4 + key] = char(value);
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray report;
        int keyCount;
        QList<int> pressed;
    } cases[] = {
        {"nothing pressed", report(1024, {}), 15, {}},
        {"two keys pressed", report(1024, {{4, 1}, {1, 1}}), 15, {1, 4}},
        {"only the value 1 presses", report(1024, {{0, 2}, {1, 0xFF}, {2, 1}}), 15, {2}},
        {"last MK2 key", report(1024, {{14, 1}}), 15, {14}},
        {"beyond the MK2's keys", report(1024, {{15, 1}, {31, 1}}), 15, {}},
        {"last XL key", report(1024, {{15, 1}, {31, 1}}), 32, {15, 31}},
        {"report of exactly 15 keys", report(19, {{14, 1}}), 15, {14}},
        {"short report", report(7, {{0, 1}, {2, 1}}), 15, {0, 2}},
        {"header only", report(4, {}), 15, {}},
        {"shorter than the header", QByteArray(2, '\1'), 15, {}},
        {"empty", QByteArray(), 32, {}},
    };
    // Keys come back in ascending order whatever order they were set in, and a short report yields
    // the keys it holds: 7 bytes cover keys 0 to 2.
    for (const auto& c : cases)
        EXPECT_EQ(pressedKeys(c.report, c.keyCount), c.pressed) << c.what;
}
