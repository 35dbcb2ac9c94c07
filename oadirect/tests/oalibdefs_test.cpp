/*
 * Checks OaLibDefs against real lib.defs files: text goes to disk, is loaded, and then either the
 * libraries found or the exact text written back is compared. Reading is covered by a table of
 * small files, and writing by editing a file and loading it again with a second object, because
 * what counts is what the next load sees. Tests that touch the disk first make a ScopedHome and
 * take their paths from it. Two tests need no file: one on how a single entry is turned into a
 * line, one on a model without a top file.
 */
#include "oalibdefs.h"

#include "testdirs.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A std::string compares directly with the char literals used below and is printed as plain text
// when an expectation fails.
std::string text(const QString& s)
{
    return s.toStdString();
}

// Folds the whole model into one string in the order libraryNames() gives, so a single comparison
// catches a missing, extra or misplaced library as well as a wrong path. Libraries a and b give
// "a=/a b=/b", and an empty model gives "".
QString joinLibraries(const OaLibDefs& defs)
{
    QStringList parts;
    for (const QString& name : defs.libraryNames())
        parts << name + QLatin1Char('=') + defs.libraryPath(name);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Each case writes lib.defs files under a scratch root R (the top file is
// R/p/lib.defs), loads the top file and compares the libraries found, with
// "{R}" and "{H}" standing for the scratch root and the home directory.
TEST(OaLibDefs, ParsesAndExpandsDefinitions)
{
    const struct {
        const char* what;
        // File path relative to the scratch root, then its content; an included file is simply a
        // second pair.
        QList<std::pair<QString, QString>> files;
        QList<std::pair<const char*, const char*>> env; // null value: unset
        QString libraries;
    } cases[] = {
        {"lower-case keyword, relative words joined by one blank",
         {{"p/lib.defs", "define mylib ./libs/my  lib\n"}}, {}, "mylib={R}/p/libs/my lib"},
        {"single-quoted path with unset VRQ_KIT_DIR",
         {{"p/lib.defs", "DEFINE k '$VRQ_KIT_DIR/x'\n"}}, {{"VRQ_KIT_DIR", nullptr}}, "k={H}/Korvane/x"},
        {"VRQ_KIT_DIR set", {{"p/lib.defs", "DEFINE k $VRQ_KIT_DIR/x\n"}}, {{"VRQ_KIT_DIR", "/kit"}}, "k=/kit/x"},
        {"double quotes", {{"p/lib.defs", "DEFINE q \"/a b/c\"\n"}}, {}, "q=/a b/c"},
        {"// starts a comment", {{"p/lib.defs", "DEFINE c /x//y\n"}}, {}, "c=/x"},
        {"# starts a comment", {{"p/lib.defs", "DEFINE c /x # note\n# DEFINE d /d\n"}}, {}, "c=/x"},
        {"$HOME and ${HOME}, any case", {{"p/lib.defs", "DEFINE a $HOME/a\nDEFINE b ${home}/b\n"}}, {}, "a={H}/a b={H}/b"},
        {"whole names only: $HOMEDIR is its own variable",
         {{"p/lib.defs", "DEFINE a $HOMEDIR/a\nDEFINE b $HOMEDIR/b\n"}}, {{"HOMEDIR", "/hd"}}, "a=/hd/a b=/hd/b"},
        {"unset variable stays as written", {{"p/lib.defs", "DEFINE a /$NOPE_UNSET/a\n"}}, {{"NOPE_UNSET", nullptr}}, "a=/$NOPE_UNSET/a"},
        {"braced and bare variables", {{"p/lib.defs", "DEFINE a ${V}/x$V\n"}}, {{"V", "/v"}}, "a=/v/x/v"},
        {"empty value counts as set", {{"p/lib.defs", "DEFINE a /x$E/y\n"}}, {{"E", ""}}, "a=/x/y"},
        {"values are not expanded again", {{"p/lib.defs", "DEFINE a /$V\n"}}, {{"V", "$HOME"}}, "a=/$HOME"},
        {"unterminated brace stops expansion", {{"p/lib.defs", "DEFINE a /$V/${V/x\n"}}, {{"V", "v"}}, "a=/v/${V/x"},
        {"$ at the end and before a non-name character", {{"p/lib.defs", "DEFINE a /x$-/y$\n"}}, {}, "a=/x$-/y$"},
        {"include relative to the including file",
         {{"p/lib.defs", "INCLUDE sub/more.defs\n"}, {"p/sub/more.defs", "DEFINE m ../m\n"}}, {}, "m={R}/p/m"},
        {"included definitions are overridden by later ones",
         {{"p/lib.defs", "DEFINE a /first\nINCLUDE inc.defs\nDEFINE b /top\n"}, {"p/inc.defs", "DEFINE a /inc\nDEFINE b /inc\n"}},
         {}, "a=/inc b=/top"},
        {"missing include and softinclude are skipped",
         {{"p/lib.defs", "INCLUDE nothere.defs\nSOFTINCLUDE alsonot.defs\nDEFINE a /a\n"}}, {}, "a=/a"},
        {"devices and directories are not read", {{"p/lib.defs", "INCLUDE /dev/zero\nINCLUDE /\nDEFINE a /a\n"}}, {}, "a=/a"},
        {"a file including itself is read once", {{"p/lib.defs", "DEFINE a /a\nINCLUDE lib.defs\n"}}, {}, "a=/a"},
        {"two files including each other",
         {{"p/lib.defs", "INCLUDE other.defs\nDEFINE a /a\n"}, {"p/other.defs", "DEFINE b /b\nINCLUDE lib.defs\n"}}, {},
         "a=/a b=/b"},
        {"later duplicate wins", {{"p/lib.defs", "DEFINE a /one\nDEFINE a /two\n"}}, {}, "a=/two"},
        {"malformed statements define nothing", {{"p/lib.defs", "DEFINE lonely\nINCLUDE\nASSIGN a libMode shared\nFOO bar\n"}}, {}, ""},
        {"names sort ignoring case", {{"p/lib.defs", "DEFINE beta /b\nDEFINE Alpha /a\nDEFINE gamma /g\n"}}, {},
         "Alpha=/a beta=/b gamma=/g"},
        {"windows line ends", {{"p/lib.defs", "DEFINE a /a\r\nDEFINE b /b\r\n"}}, {}, "a=/a b=/b"},
    };
    for (const auto& c : cases) {
        // New for each case and made first, because the files as well as the {R} and {H}
        // replacements take their paths from it.
        ScopedHome scope;
        for (const auto& [name, value] : c.env) {
            // Tests the pointer, not the text: "" sets the variable to an empty value, which is
            // how /x$E/y comes to be /x/y, while a null pointer removes the variable and
            // $NOPE_UNSET stays as written.
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        for (const auto& [file, content] : c.files)
            writeTextFile(scope.path(file), content);
        OaLibDefs defs;
        // True is expected even where includes are missing or statements are malformed, so the
        // result speaks for the top file only. A failure here does not stop the table.
        EXPECT_TRUE(defs.load(scope.path(QStringLiteral("p/lib.defs")))) << c.what;
        QString expected = c.libraries;
        // Cleaning drops a slash at the end of the root, so that {R}/p/m expands with one slash
        // after the root and not two.
        expected.replace(QLatin1String("{R}"), QDir::cleanPath(scope.path(QString())));
        expected.replace(QLatin1String("{H}"), scope.home());
        EXPECT_EQ(text(joinLibraries(defs)), text(expected)) << c.what;
        // The variables are cleared only after the comparison, and are removed rather than
        // restored. A row should therefore name only variables whose earlier value no other test
        // needs.
        for (const auto& [name, value] : c.env)
            qunsetenv(name);
    }
}

// Follows one file through load, save, edit, reload and removal. The rule checked is that a line
// stays exactly as it was read unless its own library is changed.
TEST(OaLibDefs, RewriteKeepsWhatItDoesNotChange)
{
    ScopedHome scope;
    const QString top = scope.path(QStringLiteral("p/lib.defs"));
    // These lines hold what a rewrite from parsed fields would lose: runs of blanks, comments at
    // the end, a line of white space, a DEFINE without a path, an unknown keyword and a blank last
    // line. The name "twice" is defined two times, so an edit has to choose between the lines.
    const QString original = QStringLiteral("# my libraries\n"
                                            "define mylib ./libs/my  lib   # the main one\n"
                                            "  \t\n"
                                            "DEFINE lonely\n"
                                            "ASSIGN mylib libMode shared\n"
                                            "INCLUDE   $HOME/more.defs extra words\n"
                                            "DEFINE twice /one // first\n"
                                            "DEFINE twice /two\n"
                                            "SOMETHING else entirely\n"
                                            "\n");
    writeTextFile(top, original);
    OaLibDefs defs;
    ASSERT_TRUE(defs.load(top));
    EXPECT_EQ(text(defs.libraryPath(QStringLiteral("twice"))), "/two");

    ASSERT_TRUE(defs.save());
    EXPECT_EQ(text(readTextFile(top)), text(original)) << "an unchanged model writes the file back as it was";

    // Redefining updates the DEFINE of the name that is read last, and a new
    // library is appended in the normal form.
    ASSERT_TRUE(defs.defineLibrary(QStringLiteral("twice"), QStringLiteral("/new//place/")));
    ASSERT_TRUE(defs.defineLibrary(QStringLiteral("fresh"), QStringLiteral("/f")));
    QString expected = original;
    // Only the second DEFINE changes. The first, with /one and its comment, must stay, since it is
    // not the one that decides the path.
    expected.replace(QLatin1String("DEFINE twice /two\n"), QLatin1String("DEFINE twice /new/place\n"));
    expected += QLatin1String("DEFINE fresh /f\n");
    EXPECT_EQ(text(readTextFile(top)), text(expected));
    EXPECT_EQ(text(defs.libraryPath(QStringLiteral("twice"))), "/new/place");

    // A second object knows only what is on disk, so it shows that the edits were written and not
    // just held in memory.
    OaLibDefs again;
    ASSERT_TRUE(again.load(top));
    EXPECT_EQ(text(again.libraryPath(QStringLiteral("twice"))), "/new/place");
    EXPECT_EQ(text(again.libraryPath(QStringLiteral("fresh"))), "/f");
    // The relative path is resolved against the directory of the file that holds it: ./libs/my
    // lib in R/p/lib.defs gives R/p/libs/my lib, with the two blanks joined into one.
    EXPECT_EQ(text(again.libraryPath(QStringLiteral("mylib"))), text(QDir::cleanPath(scope.path(QStringLiteral("p/libs/my lib")))));

    // Removal has to drop both DEFINE lines. If only the last one went, the next load would bring
    // the library back with /one.
    ASSERT_TRUE(again.removeLibrary(QStringLiteral("twice")));
    EXPECT_FALSE(readTextFile(top).contains(QLatin1String("twice")));
    EXPECT_FALSE(again.hasLibrary(QStringLiteral("twice")));
}

// Shows which field entryLine() uses: the line as read if there is one, otherwise a line built
// from the keyword and the text as written, with the resolved path as the last resort.
TEST(OaLibDefs, NormalisesOnlyNewAndChangedStatements)
{
    OaLibDefs defs;
    OaLibDefs::Entry define;
    define.kind = OaLibDefs::Define;
    define.name = QStringLiteral("a");
    define.path = QStringLiteral("/abs/a");
    EXPECT_EQ(text(defs.entryLine(define)), "DEFINE a /abs/a");
    // The text outranks the path, so a variable such as $HOME is written back as a variable and
    // not as the directory it stood for.
    define.text = QStringLiteral("$HOME/a");
    EXPECT_EQ(text(defs.entryLine(define)), "DEFINE a $HOME/a");
    OaLibDefs::Entry include;
    include.kind = OaLibDefs::SoftInclude;
    include.text = QStringLiteral("x.defs");
    EXPECT_EQ(text(defs.entryLine(include)), "SOFTINCLUDE x.defs");
    // Once a line is present the other fields no longer show in the output, so code that changes
    // such an entry must also clear its line.
    include.line = QStringLiteral("softinclude   x.defs  # as read");
    EXPECT_EQ(text(defs.entryLine(include)), "softinclude   x.defs  # as read");
}

TEST(OaLibDefs, DefineRefusesEmptyArgumentsAndNeedsATopFile)
{
    OaLibDefs defs;
    EXPECT_FALSE(defs.defineLibrary(QString(), QStringLiteral("/x")));
    EXPECT_FALSE(defs.defineLibrary(QStringLiteral("x"), QString()));
    // A refused call leaves nothing behind in the model.
    EXPECT_TRUE(defs.libraries.isEmpty());
    // Without a top file the definition holds in memory but is not saved.
    EXPECT_FALSE(defs.defineLibrary(QStringLiteral("x"), QStringLiteral("/x/")));
    EXPECT_EQ(text(defs.libraryPath(QStringLiteral("x"))), "/x");
    EXPECT_FALSE(defs.save());
}

TEST(OaLibDefs, FindsOrCreatesTheTopFile)
{
    {
        // Neither directory has a lib.defs, so one is created in the home directory, holding a
        // single comment line.
        ScopedHome scope;
        OaLibDefs defs;
        ASSERT_TRUE(defs.ensureTopFile());
        EXPECT_EQ(text(defs.topFile), text(scope.home() + QStringLiteral("/lib.defs")));
        EXPECT_EQ(text(readTextFile(defs.topFile)), "# OpenAccess library definitions (oadirect native plugin)\n");
        EXPECT_TRUE(defs.libraries.isEmpty());
        // The comment line is loaded back as one entry of its own, which is what lets a later
        // rewrite keep it. The size is asserted because the next line indexes the list.
        ASSERT_EQ(defs.entries.size(), 1);
        EXPECT_EQ(defs.entries[0].kind, OaLibDefs::Verbatim);
    }
    {
        // With a file in both places the one in the working directory wins, and the one in the
        // home directory is not merged in: "home" is absent from the names.
        ScopedHome scope;
        writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE home /h\n"));
        writeTextFile(scope.work() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE work /w\n"));
        OaLibDefs defs;
        ASSERT_TRUE(defs.ensureTopFile());
        EXPECT_EQ(text(defs.topFile), text(scope.work() + QStringLiteral("/lib.defs")));
        EXPECT_EQ(text(defs.libraryNames().join(QLatin1Char(','))), "work");
    }
    {
        ScopedHome scope;
        OaLibDefs defs;
        EXPECT_FALSE(defs.load(scope.path(QStringLiteral("missing/lib.defs"))));
        // The path is set although loading failed, so a filled topFile does not prove that a file
        // was read.
        EXPECT_FALSE(defs.topFile.isEmpty());
        EXPECT_TRUE(defs.entries.isEmpty());
    }
}

// Replacing the link itself with a new file would leave the real file out of date. The link must
// remain a link, and the new line must arrive in the file it points to.
TEST(OaLibDefs, RewritesALinkedTopFileWhereItPoints)
{
    ScopedHome scope;
    const QString real = scope.path(QStringLiteral("dotfiles/lib.defs"));
    writeTextFile(real, QStringLiteral("DEFINE a /a\n"));
    const QString link = scope.home() + QStringLiteral("/lib.defs");
    ASSERT_TRUE(QFile::link(real, link));
    OaLibDefs defs;
    ASSERT_TRUE(defs.ensureTopFile());
    ASSERT_TRUE(defs.defineLibrary(QStringLiteral("b"), QStringLiteral("/b")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(text(readTextFile(real)), "DEFINE a /a\nDEFINE b /b\n");
}

// A redefinition survives the next load however often the name is defined:
// the line read last is updated, or a new one is appended where an include
// read later may define the name too.
TEST(OaLibDefs, RedefinitionWinsWhenReadAgain)
{
    // An include read after the last DEFINE would override a change made in place: with "DEFINE a
    // /one" and then an include giving /inc, the next load would yield /inc. Such rows expect a
    // new DEFINE at the end, the others an update in place that keeps the comment on the line.
    const struct {
        const char* what;
        const char* top;
        const char* included; // more.defs beside the top file
        const char* written;
    } cases[] = {
        {"two DEFINEs in the top file", "DEFINE a /one # first\nDEFINE a /two # second\n", "",
         "DEFINE a /one # first\nDEFINE a /new # second\n"},
        {"the first DEFINE is read last", "DEFINE a /one\nDEFINE b /b\n", "",
         "DEFINE a /new\nDEFINE b /b\n"},
        {"an include after the DEFINE defines it again", "DEFINE a /one\nINCLUDE more.defs\nDEFINE b /b\n",
         "DEFINE a /inc\n", "DEFINE a /one\nINCLUDE more.defs\nDEFINE b /b\nDEFINE a /new\n"},
        {"a soft include after the DEFINE", "DEFINE a /one\nSOFTINCLUDE more.defs\n", "DEFINE a /inc\n",
         "DEFINE a /one\nSOFTINCLUDE more.defs\nDEFINE a /new\n"},
        {"defined in an included file only", "INCLUDE more.defs\n", "DEFINE a /inc\n",
         "INCLUDE more.defs\nDEFINE a /new\n"},
        {"an include before the last DEFINE", "INCLUDE more.defs\nDEFINE a /one\n", "DEFINE a /inc\n",
         "INCLUDE more.defs\nDEFINE a /new\n"},
    };
    for (const auto& c : cases) {
        ScopedHome scope;
        const QString top = scope.path(QStringLiteral("defs/lib.defs"));
        writeTextFile(top, QString::fromUtf8(c.top));
        // Written for every row, though the first two do not include it; there it is empty.
        writeTextFile(scope.path(QStringLiteral("defs/more.defs")), QString::fromUtf8(c.included));
        OaLibDefs defs;
        ASSERT_TRUE(defs.load(top)) << c.what;
        ASSERT_TRUE(defs.defineLibrary(QStringLiteral("a"), QStringLiteral("/new"))) << c.what;
        EXPECT_EQ(text(readTextFile(top)), c.written) << c.what;
        // Loading again is the real check: the text above could match a wrong expectation, but
        // /new must also be what a fresh reader gets.
        OaLibDefs reloaded;
        ASSERT_TRUE(reloaded.load(top)) << c.what;
        EXPECT_EQ(text(reloaded.libraryPath(QStringLiteral("a"))), "/new") << c.what;
    }
}

// A chain of includes far deeper than any real setup is read to a bound and
// the rest is reported, instead of overflowing the stack. The folder's name
// holds a marker, which the report must show as it is.
TEST(OaLibDefs, BoundsTheDepthOfNestedIncludes)
{
    ScopedHome scope;
    const int files = 20000;
    // File i defines lib i and includes file i + 1, so 0.defs holds "DEFINE lib0 /l0" and "INCLUDE
    // 1.defs". The number is joined to the file name with + because arg() would replace the %1 in
    // the folder's name.
    for (int i = 0; i < files; ++i)
        writeTextFile(scope.path(QStringLiteral("chain%1/") + QString::number(i) + QStringLiteral(".defs")),
                      QStringLiteral("DEFINE lib%1 /l%1\nINCLUDE %2.defs\n").arg(i).arg(i + 1));
    OaLibDefs defs;
    ASSERT_TRUE(defs.load(scope.path(QStringLiteral("chain%1/0.defs"))));
    // 0.defs is level 0, so 64.defs is the deepest file still read and 65.defs the first one
    // refused.
    EXPECT_EQ(text(defs.libraryPath(QStringLiteral("lib64"))), "/l64");
    EXPECT_FALSE(defs.hasLibrary(QStringLiteral("lib65")));
    // All warnings are joined before comparing, so a second one would fail the test too: the chain
    // is reported once, at the file where reading stopped.
    EXPECT_EQ(text(defs.warnings.join(QLatin1Char('\n'))),
              text(scope.path(QStringLiteral("chain%1/65.defs"))
                   + QStringLiteral(" not read: INCLUDE statements nested deeper than 64 levels")));
}
