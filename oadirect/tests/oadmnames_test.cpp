/*
 * Checks the translation between logical names and directory names in the Unix and Windows name
 * spaces. One table fixes the spelling in both directions, a second covers directory names that
 * are only read, and a set of look-alike names shows that no two of them share a directory. The
 * last test covers where the name space comes from: origFileSystem takes it from the .oalib marker
 * in a library's directory, and toFsNameForLib applies it to a name.
 */
#include "oadmnames.h"

#include "testdirs.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr auto Unix = oaDmNames::Unix;
constexpr auto Windows = oaDmNames::Windows;

// Comparing as std::string makes gtest print mismatches legibly, and a null and an empty QString
// count as equal.
std::string text(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(OaDmNames, ConvertsBothWaysInBothNameSpaces)
{
    // In the Windows name space % goes before each capital, as in a%Bc, and a reserved device name
    // such as CON gets %% in front with its letters left alone. Aux.v is not reserved as a whole,
    // so it is spelled like other names: %Aux, then #2e for the dot. A literal % becomes #25
    // there, or it would read back as a marker.
    const struct {
        QString logical;
        oaDmNames::FileSystem fs;
        QString directory;
    } cases[] = {
        {QStringLiteral("inv_x1"), Unix, QStringLiteral("inv_x1")},
        {QStringLiteral("inv_x1"), Windows, QStringLiteral("inv_x1")},
        {QStringLiteral("my.cell"), Unix, QStringLiteral("my#2ecell")},
        {QStringLiteral("a-b c"), Unix, QStringLiteral("a#2db#20c")},
        {QStringLiteral("\u00e9"), Unix, QStringLiteral("#e9")},
        {QStringLiteral("Abc"), Windows, QStringLiteral("%Abc")},
        {QStringLiteral("aBc"), Windows, QStringLiteral("a%Bc")},
        {QStringLiteral("CON"), Windows, QStringLiteral("%%CON")},
        {QStringLiteral("lpt7"), Windows, QStringLiteral("%%lpt7")},
        {QStringLiteral("Aux.v"), Windows, QStringLiteral("%Aux#2ev")},
        {QStringLiteral("100%"), Windows, QStringLiteral("100#25")},
        {QStringLiteral("CON"), Unix, QStringLiteral("CON")},
        {QStringLiteral("a@b"), Unix, QStringLiteral("a@b")},
        // The escape character is escaped too, so "a#41" keeps its own directory.
        {QStringLiteral("a#41"), Unix, QStringLiteral("a#2341")},
        {QStringLiteral("#"), Windows, QStringLiteral("#23")},
        // Beyond U+00FF: "#u" and four digits per UTF-16 unit.
        {QStringLiteral("\u0142x"), Unix, QStringLiteral("#u0142x")},
        {QStringLiteral("\u0416"), Windows, QStringLiteral("#u0416")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), Unix, QStringLiteral("#ud83d#ude00")},
        {QString(), Unix, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(oaDmNames::toFsName(c.logical, c.fs)), text(c.directory)) << text(c.logical);
        EXPECT_EQ(text(oaDmNames::toLogicalName(c.directory, c.fs)), text(c.logical)) << text(c.directory);
    }
}

TEST(OaDmNames, ReadsForeignDirectoryNames)
{
    // Without a marker the capitals of ABC stay. In X%Abc the first % lowers the X before it, and
    // in %%abc the a after the markers becomes a capital. The capital that #c9 stands for is not
    // lowered by the later %. U+00E9 has the short form #e9, so #u00e9 is left as plain text.
    const struct {
        const char* what;
        QString directory;
        oaDmNames::FileSystem fs;
        QString logical;
    } cases[] = {
        {"no marker keeps its case", QStringLiteral("ABC"), Windows, QStringLiteral("ABC")},
        {"first marker lowers what came before", QStringLiteral("X%Abc"), Windows, QStringLiteral("xAbc")},
        {"escape of zero stays", QStringLiteral("a#00"), Unix, QStringLiteral("a#00")},
        {"escape without hex digits stays", QStringLiteral("a#zz"), Unix, QStringLiteral("a#zz")},
        {"escape too short stays", QStringLiteral("a#4"), Unix, QStringLiteral("a#4")},
        {"upper-case hex digits read", QStringLiteral("a#2E"), Unix, QStringLiteral("a.")},
        {"%% before a name that is not reserved", QStringLiteral("%%abc"), Windows, QStringLiteral("Abc")},
        {"% is ordinary in the Unix name space", QStringLiteral("a%Bc"), Unix, QStringLiteral("a%Bc")},
        {"escaped letters keep their case", QStringLiteral("#c9%A"), Windows, QStringLiteral("\u00c9A")},
        {"wide escape of a Latin-1 code is no wide escape", QStringLiteral("#u00e9"), Unix, QStringLiteral("#u00e9")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(oaDmNames::toLogicalName(c.directory, c.fs)), text(c.logical)) << c.what;
}

TEST(OaDmNames, NeverGivesTwoNamesOneDirectory)
{
    // Names picked to collide if the escape character were not escaped itself: a.b becomes a#2eb,
    // so the name a#2eb has to become a#232eb.
    const QStringList names = {QStringLiteral("a"),    QStringLiteral("A"),      QStringLiteral("a#41"), QStringLiteral("aA"),
                               QStringLiteral("#"),    QStringLiteral("#23"),    QStringLiteral("##"),   QStringLiteral("a.b"),
                               QStringLiteral("a#2eb"), QStringLiteral("%A"),    QStringLiteral("%"),    QStringLiteral("\u00e9"),
                               QStringLiteral("#e9"),  QStringLiteral("\u0142"), QStringLiteral("#u0142"), QStringLiteral("con"),
                               QStringLiteral("Con"),  QStringLiteral("%%con"),  QStringLiteral("x y"),  QStringLiteral("x#20y")};
    // One set per name space, since the same directory name may stand for different names in each.
    // Reading each directory back also shows that nothing of the name was lost.
    for (const oaDmNames::FileSystem fs : {Unix, Windows}) {
        QSet<QString> directories;
        for (const QString& name : names) {
            const QString dir = oaDmNames::toFsName(name, fs);
            EXPECT_FALSE(directories.contains(dir)) << text(name) << " shares " << text(dir);
            directories.insert(dir);
            EXPECT_EQ(text(oaDmNames::toLogicalName(dir, fs)), text(name)) << "via " << text(dir);
        }
    }
}

TEST(OaDmNames, ReadsTheNameSpaceFromTheLibraryMarker)
{
    ScopedHome scope;
    const struct {
        const char* what;
        QString marker; // null: no .oalib
        oaDmNames::FileSystem fs;
    } cases[] = {
        {"no marker", QString(), Unix},
        {"unix", QStringLiteral("<oaDMFileSys origFileSystem=\"Unix\"/>"), Unix},
        {"windows", QStringLiteral("<oaDMFileSys origFileSystem=\"Windows\"/>"), Windows},
        {"spaces, case and win32", QStringLiteral("<x ORIGFILESYSTEM = \" WIN32 \"/>"), Windows},
        {"linux", QStringLiteral("<x origFileSystem=\"linux\"/>"), Unix},
        {"no attribute", QStringLiteral("<Library/>"), Unix},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new directory for each case, so an answer found for one library cannot show up in the
        // next.
        const QString dir = scope.path(QStringLiteral("lib%1").arg(n++));
        if (!c.marker.isNull())
            writeTextFile(dir + QStringLiteral("/.oalib"), c.marker);
        EXPECT_EQ(oaDmNames::origFileSystem(dir), c.fs) << c.what;
        EXPECT_EQ(text(oaDmNames::toFsNameForLib(dir, QStringLiteral("Ab"))), c.fs == Windows ? "%Ab" : "Ab") << c.what;
    }
    EXPECT_EQ(oaDmNames::origFileSystem(QString()), Unix);

    // A marker that is no regular file is none: a pipe held the open until
    // some writer came.
    const QString piped = scope.path(QStringLiteral("piped"));
    ASSERT_TRUE(QDir().mkpath(piped));
    // Nothing writes to this pipe, so code that opened it for reading in blocking mode would hang
    // the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + QStringLiteral("/.oalib")).constData(), 0600), 0);
    EXPECT_EQ(oaDmNames::origFileSystem(piped), Unix);
}
