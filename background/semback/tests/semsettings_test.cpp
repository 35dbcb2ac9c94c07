/*
 * Checks the limits on scan settings and the way settings and alignment maps go to a QSettings
 * store and back. An alignment map is stored as one text, the name and then x and y of each point,
 * divided by semicolons; formatAlignMaps and parseAlignMaps convert between the two forms.
 */
#include "semsettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

using namespace semsettings;

TEST(SemSettings, ScanIsUsableOnlyWithinLimits)
{
    // The frame time is dwell in nanoseconds times size squared and may be at most 3 s. 3000 x
    // 1000 x 1000 is 3e9, already beyond a 32-bit int, so the product needs a wider type. Size has
    // limits of its own: 9000 at 1 ns would take just 0.08 s, and -512 squared is positive.
    const struct {
        const char* what;
        int dwell, size;
        bool usable;
    } cases[] = {
        {"defaults", 500, 512, true},
        {"about 1.05 s", 1000, 1024, true},
        {"about 6711 s", 100000, 8192, false},
        {"exactly 3 s is still fine", 3000, 1000, true},
        {"product beyond int", INT_MAX, 8192, false},
        {"image size 0 (a stored non-number)", 500, 0, false},
        {"negative size", 500, -512, false},
        {"larger than any panel size", 1, 9000, false},
        {"dwell 0", 0, 512, false},
        {"negative dwell", -100, 512, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanUsable(c.dwell, c.size), c.usable) << c.what;
}

TEST(SemSettings, AlignMapsRoundTripAndSkipShortEntries)
{
    AlignMaps maps;
    maps.insert(QStringLiteral("chipA"), QPolygonF({{1.5, -2}, {10.123456789, 20.5}, {3e6, -4e-3}, {7, 8}}));
    maps.insert(QStringLiteral("chipB"), QPolygonF({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}));
    const QStringList entries = formatAlignMaps(maps);
    // Numbers are written with ten significant digits, so 10.123456789 comes back as 10.12345679,
    // while the small whole numbers of chipB come back exactly.
    EXPECT_EQ(entries.first(), QStringLiteral("chipA;1.5;-2;10.12345679;20.5;3000000;-0.004;7;8"));
    const AlignMaps back = parseAlignMaps(entries);
    ASSERT_EQ(back.keys(), maps.keys());
    EXPECT_EQ(back.value(QStringLiteral("chipB")), maps.value(QStringLiteral("chipB")));
    EXPECT_NEAR(back.value(QStringLiteral("chipA"))[1].x(), 10.12345679, 1e-12) << "ten significant digits";

    const AlignMaps parsed = parseAlignMaps({
        QStringLiteral("short;1;2;3;4;5;6;7"),          // three points and a half: ignored
        QStringLiteral("odd;1;2;3;4;5;6;7;8;9"),        // an odd last part is dropped
        QStringLiteral("text;a;2;3;4;5;6;7;8"),         // no number reads 0
        QStringLiteral("twice;1;1;1;1;1;1;1;1"),
        QStringLiteral("twice;2;2;2;2;2;2;2;2"),        // a later entry replaces
        QStringLiteral(";1;2;3;4;5;6;7;8"),             // an empty name is a name
    });
    EXPECT_FALSE(parsed.contains(QStringLiteral("short")));
    EXPECT_EQ(parsed.value(QStringLiteral("odd")).size(), 4);
    EXPECT_EQ(parsed.value(QStringLiteral("text")).first(), QPointF(0, 2));
    EXPECT_EQ(parsed.value(QStringLiteral("twice")).first(), QPointF(2, 2));
    EXPECT_TRUE(parsed.contains(QString()));
}

TEST(SemSettings, NamesWithTheSeparatorAreNotStorable)
{
    EXPECT_TRUE(storableDesignName(QStringLiteral("lib/cell/layout")));
    // The entry would be split at the semicolon inside the name and read back as a, with b taken
    // as the first coordinate.
    EXPECT_FALSE(storableDesignName(QStringLiteral("a;b")));
}

TEST(SemSettings, ReadsDefaultsAndNonNumbersAndWritesEveryKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings store(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
    const Settings defaults = read(store);
    EXPECT_EQ(defaults.detector, 0);
    EXPECT_EQ(defaults.dwellTime, 500);
    EXPECT_EQ(defaults.imageSize, 512);
    EXPECT_EQ(defaults.display, 2);
    EXPECT_TRUE(defaults.alignMaps.isEmpty());
    EXPECT_EQ(defaults.port, 8300);
    EXPECT_EQ(defaults.host, QStringLiteral("127.0.0.1"));

    store.setValue(QStringLiteral("tescan/imageSize"), QStringLiteral("large"));
    // A stored text that is no number gives 0, not the default 512, and scanUsable refuses size 0.
    EXPECT_EQ(read(store).imageSize, 0);

    // Each value differs from its default, so a key that write or read leaves out shows up as a
    // mismatch below.
    Settings s;
    s.detector = 3;
    s.dwellTime = 1000;
    s.imageSize = 1024;
    s.display = 0;
    s.port = 9000;
    s.host = QStringLiteral("sem.lab");
    s.alignMaps.insert(QStringLiteral("chip"), QPolygonF({{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    write(store, s);
    const Settings back = read(store);
    EXPECT_EQ(back.detector, 3);
    EXPECT_EQ(back.dwellTime, 1000);
    EXPECT_EQ(back.imageSize, 1024);
    EXPECT_EQ(back.display, 0);
    EXPECT_EQ(back.port, 9000);
    EXPECT_EQ(back.host, QStringLiteral("sem.lab"));
    EXPECT_EQ(back.alignMaps, s.alignMaps);
}
