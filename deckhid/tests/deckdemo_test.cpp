/*
 * Runs the kvhost program's "deck demo" command as a separate process and judges it by exit code,
 * printed output and the pictures it leaves behind. Successful runs cover both models; the
 * refusals tell usage errors, exit code 2, from a plug-in that is turned down, exit code 1.
 */
#include "kvhostprocess.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvtest::runKvhost;

namespace {

kvtest::ProcessResult runDemo(const QStringList& args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifdef KV_TSAN_OPTIONS
    // kvhost runs Qt's queued signals across threads too.
    environment.insert("TSAN_OPTIONS", KV_TSAN_OPTIONS);
#endif
    return runKvhost(QStringList{"deck", "demo"} + args, 120000, environment);
}

} // namespace

TEST(DeckDemo, WritesTheKeyImagesAsPictures)
{
    const struct {
        const char* model;
        QStringList options;
        int keys;
        int size;
    } cases[] = {{"MK2", {}, 15, 72}, {"XL", {"--xl"}, 32, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // A new directory for each model keeps pictures of the MK2 run from satisfying the XL
        // checks. The "keys" directory inside it is not created here.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString out = dir.filePath("keys");
        const kvtest::ProcessResult run = runDemo(c.options + QStringList{out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << run.out.toStdString();
        // The two lines must be adjacent and in this order; other output may surround them.
        EXPECT_TRUE(run.out.contains("signal: keyPressed(0)\nsignal: keyPressed(2)\n")) << run.out.toStdString();
        for (int key = 0; key < c.keys; ++key) {
            // The number is padded to two digits, so key 3 is read from key-03.png. A missing or
            // unreadable file gives a null image of size 0x0 and fails the size check.
            const QImage image(QDir(out).filePath(QStringLiteral("key-%1.png").arg(key, 2, 10, QLatin1Char('0'))));
            EXPECT_EQ(image.size(), QSize(c.size, c.size)) << "key " << key;
        }
        EXPECT_FALSE(QImage(QDir(out).filePath("deck.png")).isNull());
    }
}

TEST(DeckDemo, RefusesBadArguments)
{
    EXPECT_EQ(runKvhost({"deck"}).exitCode, 2);
    EXPECT_EQ(runKvhost({"deck", "show"}).exitCode, 2);
    // The output directory is missing here; the next call has one, but an unknown option.
    EXPECT_EQ(runKvhost({"deck", "demo"}).exitCode, 2);
    EXPECT_EQ(runKvhost({"deck", "demo", "--colour", "out"}).exitCode, 2);
    // These arguments are well formed, so the refusal concerns the plug-in and gives 1 instead of
    // 2.
    const kvtest::ProcessResult real = runDemo({"--plugin-file", "deckhid", QDir::tempPath() + "/kvdeck"});
    EXPECT_EQ(real.exitCode, 1);
    EXPECT_TRUE(real.err.contains("not the Stream Deck plug-in built with the fake HID backend")) << real.err.toStdString();
}
