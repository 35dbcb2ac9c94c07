/*
 * Checks deck::device against the fake HID backend, which plays the listed devices, hands out
 * queued results and records the calls it gets. A test opens a device, drives it through its
 * public methods and then compares the record with what should have reached the hardware. The
 * backend is shared between tests, so the fixture resets it and lists one MK2 and one XL before
 * each of them.
 */
#include "deckdevice.h"

#include "decktesting.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace decktest;
using fakehid::ReportKind;

namespace {

class DeckDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakehid::backend().reset();
        fakehid::backend().setDevices({entry(mk2Product, "/dev/mk2"), entry(xlProduct, "/dev/xl")});
    }
    // Fetches the record anew on each call, so a check sees the calls made up to that point.
    fakehid::Record record() const { return fakehid::backend().record(); }
};

} // namespace

TEST_F(DeckDevice, DoesNothingWhileClosed)
{
    deck::device pad;
    EXPECT_FALSE(pad.isOpen());
    pad.sendReset();
    pad.sendResetKeys();
    pad.sendBrightness(50);
    pad.sendImage(0, QString(), "x");
    // An empty result alone could also come from a read that found nothing; the zero readCalls
    // below shows that the backend was not asked.
    EXPECT_TRUE(pad.read().isEmpty());
    EXPECT_EQ(pad.brightness(), -1);
    EXPECT_TRUE(record().reports.empty());
    EXPECT_EQ(record().readCalls, 0);
}

TEST_F(DeckDevice, OpensNonBlockingAndClosesOnce)
{
    {
        // The inner scope ends the device's life before the last checks, so its destructor has to
        // do the closing.
        deck::device pad;
        EXPECT_FALSE(pad.open("/dev/unlisted", deck::mk2));
        // The path is listed this time, so only the forced failure can make the open fail.
        fakehid::backend().setOpenFails(true);
        EXPECT_FALSE(pad.open("/dev/mk2", deck::mk2));
        fakehid::backend().setOpenFails(false);
        ASSERT_TRUE(pad.open("/dev/mk2", deck::mk2));
        EXPECT_TRUE(pad.isOpen());
        EXPECT_FALSE(pad.open("/dev/xl", deck::xl)) << "a second device opened over the first";
        // Of four attempts one succeeded, and only that one switched a device to non-blocking
        // mode.
        EXPECT_EQ(record().nonblocking, 1);
    }
    EXPECT_EQ(record().openDevices, 0) << "destroying the device left it open";
    EXPECT_EQ(record().closeCalls, 1);
}

TEST_F(DeckDevice, SendsOnlyKeysTheModelHas)
{
    // The cases sit on both sides of each model's limits: 0 to 14 for the MK2, up to 31 for the
    // XL. Key 31 shows that the MK2 uses its own count, and 256 would turn into key 0 if it were
    // cut to the single byte a page has for it.
    const struct {
        const deck::model* deck;
        const char* path;
        int key;
        bool sent;
    } cases[] = {
        {&deck::mk2, "/dev/mk2", -1, false}, {&deck::mk2, "/dev/mk2", 0, true},  {&deck::mk2, "/dev/mk2", 14, true},
        {&deck::mk2, "/dev/mk2", 15, false}, {&deck::mk2, "/dev/mk2", 31, false}, {&deck::xl, "/dev/xl", 31, true},
        {&deck::xl, "/dev/xl", 32, false},   {&deck::xl, "/dev/xl", 256, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deck->name) + " key " + std::to_string(c.key));
        // Clears the reports of the previous case, which would otherwise be counted again.
        fakehid::backend().reset();
        fakehid::backend().setDevices({entry(c.deck->productId, c.path)});
        deck::device pad;
        ASSERT_TRUE(pad.open(c.path, *c.deck));
        pad.sendImage(c.key, QString(), "Key");
        const std::vector<fakehid::KeyImage> images = sentImages(record());
        ASSERT_EQ(images.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(images[0].key, c.key);
            EXPECT_EQ(decodeJpeg(images[0].bytes).size(), QSize(c.deck->imageSize, c.deck->imageSize));
        }
        // The output reports must be exactly the pages of the one image, so a refused key sends
        // nothing at all.
        EXPECT_EQ(record().reportsOf(ReportKind::Output).size(), size_t(c.sent ? images[0].pages : 0));
    }
}

TEST_F(DeckDevice, ShortPageWritePrintsAndTheRestStillGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Noise compresses badly, which makes the JPEG too large for the 1016 bytes that one page
    // carries.
    const QString noisy = writeNoisyIcon(dir.filePath("noise.png"));
    deck::device pad;
    ASSERT_TRUE(pad.open("/dev/mk2", deck::mk2));
    // The first two page writes get these results, one short and one failed. Each prints its own
    // value and neither stops the pages that follow.
    fakehid::backend().queueWriteResult(100);
    fakehid::backend().queueWriteResult(-1);
    testing::internal::CaptureStdout();
    pad.sendImage(4, noisy, QString());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error 100\nerror -1\n");
    const std::vector<fakehid::KeyImage> images = sentImages(record());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_GE(images[0].pages, 2) << "the icon should need several pages";
    // The image decodes only if the pages after the failed writes were sent as well.
    EXPECT_FALSE(decodeJpeg(images[0].bytes).isNull());
}

TEST_F(DeckDevice, BrightnessIsSentInRangeAndRemembered)
{
    deck::device pad;
    ASSERT_TRUE(pad.open("/dev/mk2", deck::mk2));
    // Of these six values -1, 101 and 1000 are dropped; 30, 0 and 100 go out in that order, both
    // limits included.
    for (int percent : {-1, 101, 30, 0, 100, 1000})
        pad.sendBrightness(percent);
    const std::vector<fakehid::Report> sent = record().reportsOf(ReportKind::Feature);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, (std::vector<unsigned char>{3, 8, 30, 0, 0}));
    EXPECT_EQ(sent[1].bytes, (std::vector<unsigned char>{3, 8, 0, 0, 0}));
    EXPECT_EQ(sent[2].bytes, (std::vector<unsigned char>{3, 8, 100, 0, 0}));
    // The refused 1000 came last, so the remembered value is the last one sent, not the last one
    // asked for.
    EXPECT_EQ(pad.brightness(), 100);
}

TEST_F(DeckDevice, ReadsQueuedReportsAtTheirLength)
{
    deck::device pad;
    ASSERT_TRUE(pad.open("/dev/mk2", deck::mk2));
    // The queue is read in order: a full report, a 6-byte one, an error, then one that is too
    // long.
    fakehid::backend().queueInput(keyReport({2}));
    fakehid::backend().queueInput(keyReport({1}, 6));
    fakehid::backend().queueReadError();
    fakehid::backend().queueInput(std::vector<unsigned char>(2000, 1));
    EXPECT_EQ(pad.read().size(), 1024);
    const QByteArray shortReport = pad.read();
    EXPECT_EQ(shortReport.size(), 6);
    // Key states start at byte 4, so key 1 is byte 5, the last one of this short report.
    EXPECT_EQ(shortReport[5], 1);
    EXPECT_TRUE(pad.read().isEmpty()) << "a failed read";
    EXPECT_EQ(pad.read().size(), 1024) << "a report longer than the buffer";
    // The 976 bytes beyond the buffer are gone; they do not come back as another report.
    EXPECT_TRUE(pad.read().isEmpty()) << "nothing queued";
}
