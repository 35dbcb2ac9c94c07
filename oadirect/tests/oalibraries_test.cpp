/*
 * Runs OaLibraries against real directory trees under a scratch home: resolving names and paths to
 * library directories, listing cells and views, adding definitions to lib.defs, and removing cells
 * and views. LibraryFixture builds the tree and writes lib.defs before the first query, because an
 * OaLibraries object reads that file on first use and then answers from memory. Its own changes go
 * to memory and to the file, so the tests check return values as well as what is on disk
 * afterwards. The last test takes a snapshot of the whole scratch tree around every refused
 * request and compares the two.
 */
#include "oalibraries.h"

#include "testdirs.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// gtest prints a std::string readably when a check fails. A null QString and an empty one both
// become "", so these comparisons do not tell them apart.
std::string text(const QString& s)
{
    return s.toStdString();
}

// One text for a whole list lets a single EXPECT_EQ check content, count and order. An empty list
// and a list holding one empty string look the same here.
std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

// A scratch home whose lib.defs defines "mylib" (a library with a few cells),
// "ghost" (a directory that is no library) and nothing else.
struct LibraryFixture {
    // Must stay the first member: members are initialised in declaration order, and both paths
    // below are computed from it. It is also destroyed last, after the library object that works
    // in its directories.
    ScopedHome scope;
    QString lib = scope.path(QStringLiteral("libs/mylib"));
    QString top = scope.home() + QStringLiteral("/lib.defs");
    // Constructed before the constructor body writes lib.defs. That works because loading waits
    // for the first query.
    OaLibraries libraries;

    LibraryFixture()
    {
        // Three irregular entries matter to the tests: "res" has its symbol view spelled "Symbol",
        // "nand/notes" holds a text file and no design, and "nand" has a schematic but no layout.
        makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/symbol/symbol.oa"),
                          QStringLiteral("res/layout/layout.oa"), QStringLiteral("res/Symbol/symbol.oa"),
                          QStringLiteral("nand/schematic/sch.oa"), QStringLiteral("nand/symbol/symbol.oa"),
                          QStringLiteral("nand/notes/readme.txt")});
        QDir().mkpath(scope.path(QStringLiteral("ghost")));
        // The two-argument arg() fills both markers in one pass, so a scratch path that happened
        // to contain "%2" would not be substituted again.
        writeTextFile(top, QStringLiteral("DEFINE mylib %1\nDEFINE ghost %2\n").arg(lib, scope.path(QStringLiteral("ghost"))));
    }
};

} // namespace

TEST(OaLibraries, LoadsLibDefsOnceAndCreatesItWhenMissing)
{
    ScopedHome scope;
    OaLibraries libraries;
    EXPECT_TRUE(libraries.libs().isEmpty());
    EXPECT_EQ(text(libraries.libDefsFilename()), text(scope.home() + QStringLiteral("/lib.defs")));
    EXPECT_TRUE(QFileInfo::exists(scope.home() + QStringLiteral("/lib.defs")));
    // Changes by others are not seen once loaded.
    writeTextFile(scope.home() + QStringLiteral("/lib.defs"), QStringLiteral("DEFINE late /late\n"));
    EXPECT_TRUE(libraries.libs().isEmpty());
}

TEST(OaLibraries, ResolvesLibrariesByNameAndPath)
{
    LibraryFixture f;
    // Exists on disk but is not in lib.defs, so a case can reach it through its path and not
    // through a name.
    const QString other = f.scope.path(QStringLiteral("elsewhere/otherlib"));
    makeLibrary(other);
    makeLibrary(f.scope.home() + QStringLiteral("/Korvane/libs/a"));
    // A value set in the developer's environment would win over the default directory and break
    // the "unset" case below.
    qunsetenv("VRQ_KIT_DIR");
    // A null name or path means that the argument is not given, and a null expectation means that
    // no library is found. A bare "mylib.oa" is looked up in lib.defs, but "x/mylib.oa" is not:
    // with a directory part, the library must lie beside that file, so the defined mylib does not
    // count. "elsewhere/otherlib.oa" does resolve, because the directory "elsewhere/otherlib" is a
    // library.
    const struct {
        const char* what;
        QString name, path, expected;
    } cases[] = {
        {"name", QStringLiteral("mylib"), QString(), f.lib},
        {"name with .oa", QStringLiteral("mylib.oa"), QString(), f.lib},
        {"unknown name", QStringLiteral("nolib"), QString(), QString()},
        {"bare LIB.oa as path", QString(), QStringLiteral("mylib.oa"), f.lib},
        {"LIB.oa beside no library directory", QString(), f.scope.path(QStringLiteral("x/mylib.oa")), QString()},
        {"LIB.oa beside the library directory", QString(), f.scope.path(QStringLiteral("elsewhere/otherlib.oa")), other},
        {"a library path wins over the name", QStringLiteral("mylib"), other + QStringLiteral("/"), other},
        {"an undefined library given by path", QString(), other, other},
        {"a path that is no library falls back to the name", QStringLiteral("mylib"), f.scope.path(QStringLiteral("ghost")), f.lib},
        {"unset VRQ_KIT_DIR is ~/Korvane", QString(), QStringLiteral("$VRQ_KIT_DIR/libs/a"), f.scope.home() + QStringLiteral("/Korvane/libs/a")},
        {"nothing", QString(), QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(f.libraries.resolveLibPath(c.name, c.path)), text(c.expected)) << c.what;
    // resolveLibPath accepts "mylib.oa" as a name because it drops the ending; libPath does not,
    // so callers with such a name must go through resolveLibPath.
    EXPECT_EQ(text(f.libraries.libPath(QStringLiteral("mylib.oa"))), "") << "getLibPath takes exact names only";
}

TEST(OaLibraries, AnswersLibraryQueries)
{
    LibraryFixture f;
    // The answer is sorted, not in file order: lib.defs defines mylib before ghost.
    EXPECT_EQ(joined(f.libraries.libs()), "ghost,mylib");
    EXPECT_EQ(joined(f.libraries.cellNames(QStringLiteral("mylib"))), "inv,nand,res");
    // A defined name whose directory is no library gives an empty list, as if it had no cells.
    EXPECT_EQ(joined(f.libraries.cellNames(QStringLiteral("ghost"))), "");
    // "notes" is left out because a folder without a design file is no view.
    EXPECT_EQ(joined(f.libraries.viewNames(QStringLiteral("mylib"), QStringLiteral("nand"))), "schematic,symbol");
    // Lists the cells that have a view called exactly "symbol". The next check reaches the same
    // library by its path, with no name given.
    EXPECT_EQ(joined(f.libraries.components(QStringLiteral("mylib"), QString())), "inv,nand") << "Symbol is not symbol";
    EXPECT_EQ(joined(f.libraries.components(QString(), f.lib)), "inv,nand");
    EXPECT_EQ(text(f.libraries.viewType(QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("symbol"))), "schematicSymbol");
    EXPECT_EQ(text(f.libraries.viewType(QStringLiteral("mylib"), QStringLiteral("nand"), QStringLiteral("schematic"))), "schematic");
    // Without a design file there is no view type, and the answer is empty rather than a guess
    // from the folder's name. An unknown library gives the same empty answer.
    EXPECT_EQ(text(f.libraries.viewType(QStringLiteral("mylib"), QStringLiteral("nand"), QStringLiteral("notes"))), "");
    EXPECT_EQ(text(f.libraries.viewType(QStringLiteral("nolib"), QStringLiteral("inv"), QStringLiteral("layout"))), "");

    // A device is written "view@cell", and a plain cell name stands for its symbol view. So "inv"
    // needs inv/symbol, while "schematic@inv" fails because inv has just a layout and a symbol. An
    // empty view or an empty cell never matches.
    const struct {
        const char* device;
        bool exists;
    } devices[] = {{"inv", true}, {"layout@inv", true}, {"schematic@inv", false}, {"nand", true}, {"@inv", false}, {"layout@", false}};
    for (const auto& d : devices)
        EXPECT_EQ(f.libraries.existComponent(QString::fromLatin1(d.device), QStringLiteral("mylib")), d.exists) << d.device;
    EXPECT_FALSE(f.libraries.existComponent(QStringLiteral("inv"), QStringLiteral("nolib")));

    EXPECT_TRUE(f.libraries.existLib(f.lib));
    // The scratch home exists and even holds lib.defs, but being a directory is not enough to be a
    // library.
    EXPECT_FALSE(f.libraries.existLib(f.scope.home()));
    makeLibrary(f.scope.home() + QStringLiteral("/libs/mine"));
    // existLib looks at the directory and expands $HOME first; this library has no line in
    // lib.defs.
    EXPECT_TRUE(f.libraries.existLib(QStringLiteral("$HOME/libs/mine")));
}

TEST(OaLibraries, ChecksAndDefinesLibraries)
{
    LibraryFixture f;
    // Kept to show that a check which finds a good definition writes nothing, not even the same
    // text in another form.
    const QString before = readTextFile(f.top);
    const QString other = f.scope.path(QStringLiteral("elsewhere/otherlib"));
    makeLibrary(other);

    // The path given here differs from the defined one. Since mylib already leads to a real
    // library, the definition stays and the path is ignored.
    EXPECT_TRUE(f.libraries.checkLib(QStringLiteral("mylib"), other, true)) << "defined and present";
    EXPECT_EQ(text(readTextFile(f.top)), text(before));

    const QString fresh = f.scope.path(QStringLiteral("new/freshlib"));
    // The last argument permits creating a missing library. The refusal has to be tried first:
    // once the directory exists, the same call would succeed without creating anything.
    EXPECT_FALSE(f.libraries.checkLib(QStringLiteral("fresh"), fresh, false));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_TRUE(f.libraries.checkLib(QStringLiteral("fresh"), fresh, true));
    EXPECT_TRUE(QFileInfo::exists(fresh + QStringLiteral("/.oalib")));
    EXPECT_TRUE(QFileInfo::exists(fresh + QStringLiteral("/lib.db")));

    // A name defined for a directory that is no library is re-pointed.
    EXPECT_TRUE(f.libraries.checkLib(QStringLiteral("ghost"), other, false));
    // The definition held in memory changes together with the file; this object loaded lib.defs
    // long before and will not read it again.
    EXPECT_EQ(text(f.libraries.libPath(QStringLiteral("ghost"))), text(other));

    // A relative path is defined as the absolute directory it names here.
    makeLibrary(f.scope.work() + QStringLiteral("/rel/lib"));
    EXPECT_TRUE(f.libraries.checkLib(QStringLiteral("rel"), QStringLiteral("rel/lib"), false));

    // Compares the whole file: a re-pointed name keeps its place (ghost stays second), new names
    // go to the end in the order of the calls, and the refused attempt for "fresh" has left no
    // line.
    EXPECT_EQ(text(readTextFile(f.top)), text(QStringLiteral("DEFINE mylib %1\nDEFINE ghost %2\nDEFINE fresh %3\nDEFINE rel %4\n")
                                                  .arg(f.lib, other, fresh, f.scope.work() + QStringLiteral("/rel/lib"))));
    // A separate reader proves that the line on disk can be parsed back, without relying on what
    // f.libraries remembers.
    OaLibDefs reread;
    ASSERT_TRUE(reread.load(f.top));
    EXPECT_EQ(text(reread.libraryPath(QStringLiteral("rel"))), text(f.scope.work() + QStringLiteral("/rel/lib")));

    EXPECT_TRUE(f.libraries.checkLib(QString(), other, false)) << "an empty name is accepted but not defined";
    // Without a name nothing could be defined, so a missing directory is refused even though
    // creation is permitted.
    EXPECT_FALSE(f.libraries.checkLib(QString(), f.scope.path(QStringLiteral("new/unnamed")), true));
}

TEST(OaLibraries, RegistersLibraryDirectories)
{
    LibraryFixture f;
    // registerLibrary answers with an error text, and an empty text means success. A bare name has
    // no directory part, so it is refused just like an empty path.
    EXPECT_EQ(text(f.libraries.registerLibrary(QStringLiteral("justaname"))), "invalid library path");
    EXPECT_EQ(text(f.libraries.registerLibrary(QString())), "invalid library path");
    const QString dir = f.scope.path(QStringLiteral("reg/newlib"));
    // The directory does not exist yet, so registering creates the library. Its name is the last
    // path element with the trailing slash dropped: ".../reg/newlib/" becomes newlib.
    EXPECT_EQ(text(f.libraries.registerLibrary(dir + QStringLiteral("/"))), "");
    EXPECT_EQ(text(f.libraries.libPath(QStringLiteral("newlib"))), text(dir));
    EXPECT_TRUE(f.libraries.existLib(dir));
    // A plain file stands where a parent directory is needed, so "afile/lib" cannot be created.
    writeTextFile(f.scope.path(QStringLiteral("afile")), QStringLiteral("x"));
    EXPECT_EQ(text(f.libraries.registerLibrary(f.scope.path(QStringLiteral("afile/lib")))), "cannot register library");
}

TEST(OaLibraries, IsOaLibraryRegistersWhatItFinds)
{
    LibraryFixture f;
    const QString other = f.scope.path(QStringLiteral("elsewhere/otherlib"));
    makeLibrary(other, {QStringLiteral("c/layout/layout.oa")});
    QString name, dir;
    // From a design file the library is found by going up past view and cell:
    // otherlib/c/layout/layout.oa leads to otherlib. ASSERT, because the lines below read what
    // this call filled in.
    ASSERT_TRUE(f.libraries.isOaLibrary(other + QStringLiteral("/c/layout/layout.oa"), &name, &dir));
    EXPECT_EQ(text(name), "otherlib");
    EXPECT_EQ(text(dir), text(other));
    // The question has a side effect: a library that was not defined gets a line at the end of
    // lib.defs.
    EXPECT_TRUE(readTextFile(f.top).endsWith(QStringLiteral("DEFINE otherlib %1\n").arg(other)));

    name.clear();
    // The directory result is optional, so null is allowed for it.
    EXPECT_TRUE(f.libraries.isOaLibrary(QStringLiteral("mylib.oa"), &name, nullptr));
    EXPECT_EQ(text(name), "mylib");
    EXPECT_FALSE(f.libraries.isOaLibrary(QStringLiteral("ghost.oa"), &name, &dir)) << "defined, but no library";
    // A name without ".oa" is not recognised here, although resolveLibPath takes it as a name.
    EXPECT_FALSE(f.libraries.isOaLibrary(QStringLiteral("mylib"), &name, &dir));
}

TEST(OaLibraries, RemovesCellsAndViewsAndSaysWhenItCannot)
{
    LibraryFixture f;
    f.libraries.setDebug(true);
    // Capturing has to start before the first query, since the expected text begins with the
    // message printed on loading.
    testing::internal::CaptureStdout();
    f.libraries.libs(); // the load line comes first
    f.libraries.removeView(QStringLiteral("mylib"), QStringLiteral("inv"), QStringLiteral("symbol"));
    f.libraries.removeCell(QStringLiteral("mylib"), QStringLiteral("res"));
    // A cell that is not there counts as already removed and prints nothing, unlike the two
    // requests below, which are reported as failures.
    f.libraries.removeCell(QStringLiteral("mylib"), QStringLiteral("nosuchcell"));
    // Taken literally, ".." would be the "libs" directory that holds the library; the last check
    // of this test makes sure it survives.
    f.libraries.removeCell(QStringLiteral("mylib"), QStringLiteral(".."));
    f.libraries.removeView(QStringLiteral("nolib"), QStringLiteral("inv"), QStringLiteral("layout"));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // The complete output is compared, so this also proves that the first three removals were
    // silent.
    EXPECT_EQ(out, "oadirect lib.defs: " + text(f.top) + " (2 libraries)\n"
                   "oadirect: removeCell failed for mylib/..\n"
                   "oadirect: removeView failed for nolib/inv/layout\n");
    EXPECT_EQ(joined(f.libraries.cellNames(QStringLiteral("mylib"))), "inv,nand");
    EXPECT_EQ(joined(f.libraries.viewNames(QStringLiteral("mylib"), QStringLiteral("inv"))), "layout");
    EXPECT_TRUE(QFileInfo::exists(f.scope.path(QStringLiteral("libs"))));
}

// Removal and registration touch only cells and views of real libraries, found
// by their exact names: every other request leaves the whole tree, home
// folder included, byte for byte as it was.
TEST(OaLibraries, RemovesAndRegistersNothingButWhatIsAskedFor)
{
    LibraryFixture f;
    // Elsewhere "INV" and "inv" name the same folder, and the two cases that differ only in case
    // would ask for an existing cell or view.
    if (!isCaseSensitiveFileSystem(f.scope.path(QString())))
        GTEST_SKIP() << "needs a file system that tells INV from inv";
    // Holds a proper cell/layout/layout.oa, so its contents look removable. What must stop the
    // removal is that the directory itself is no library.
    const QString notalib = f.scope.path(QStringLiteral("notalib"));
    writeTextFile(notalib + QStringLiteral("/Documents/letter.txt"), QStringLiteral("dear"));
    writeTextFile(notalib + QStringLiteral("/.ssh/id"), QStringLiteral("key"));
    writeTextFile(notalib + QStringLiteral("/cell/layout/layout.oa"), QStringLiteral("layout"));
    writeTextFile(f.scope.home() + QStringLiteral("/Documents/letter.txt"), QStringLiteral("dear"));
    writeTextFile(f.lib + QStringLiteral("/.git/layout/layout.oa"), QStringLiteral("looks like a view"));
    writeTextFile(f.lib + QStringLiteral("/data.dm"), QStringLiteral("library data"));
    writeTextFile(f.lib + QStringLiteral("/inv/data.dm"), QStringLiteral("cell data"));
    writeTextFile(f.lib + QStringLiteral("/docs/readme.txt"), QStringLiteral("not a cell"));
    writeTextFile(f.scope.path(QStringLiteral("folder/notes.txt")), QStringLiteral("mine"));
    // Replaces the fixture's definitions with names that lead to a plain directory and to the home
    // directory. This takes effect because each case below builds a new OaLibraries, which reads
    // the file again.
    writeTextFile(f.top, QStringLiteral("DEFINE mylib %1\nDEFINE notalib %2\nDEFINE home $HOME\n").arg(f.lib, notalib));

    using Operation = std::function<QString(OaLibraries&)>;
    // Wraps a removal so that it has the same signature as a registration. Removals report nothing
    // to their caller, so they return an empty text, which matches the "" in the table. Capturing
    // the pointers by copy is enough, as they point to string literals.
    const auto rmcell = [](const char* lib, const char* cell) -> Operation {
        return [=](OaLibraries& l) {
            l.removeCell(QString::fromUtf8(lib), QString::fromUtf8(cell));
            return QString();
        };
    };
    const auto rmview = [](const char* lib, const char* cell, const char* view) -> Operation {
        return [=](OaLibraries& l) {
            l.removeView(QString::fromUtf8(lib), QString::fromUtf8(cell), QString::fromUtf8(view));
            return QString();
        };
    };
    const auto reg = [](QString path) -> Operation { return [=](OaLibraries& l) { return l.registerLibrary(path); }; };
    const struct {
        const char* what;
        Operation operation;
        const char* result;
    } cases[] = {
        {"a folder of a directory that is no library", rmcell("notalib", "Documents"), ""},
        {"a dot folder of a directory that is no library", rmcell("notalib", ".ssh"), ""},
        {"a cell-like folder of a directory that is no library", rmcell("notalib", "cell"), ""},
        {"a folder of the home directory", rmcell("home", "Documents"), ""},
        {"a dot folder of a library", rmcell("mylib", ".git"), ""},
        {"a dot folder as a view", rmview("mylib", ".git", "layout"), ""},
        {"the library's data.dm", rmcell("mylib", "data.dm"), ""},
        {"a cell's data.dm", rmview("mylib", "inv", "data.dm"), ""},
        {"a folder of a library that is no cell", rmcell("mylib", "docs"), ""},
        {"a cell name differing only in case", rmcell("mylib", "INV"), ""},
        {"a view name differing only in case", rmview("mylib", "inv", "LAYOUT"), ""},
        {"register the home directory", reg(QStringLiteral("$HOME")), "cannot register library"},
        {"register a folder holding other things", reg(f.scope.path(QStringLiteral("folder"))), "cannot register library"},
        {"register a directory that is no library", reg(notalib), "cannot register library"},
    };
    for (const auto& c : cases) {
        // Taken before the object is built, so a write made while loading lib.defs would show up
        // as well.
        const std::string before = text(treeSnapshot(f.scope.path(QString())));
        OaLibraries libraries;
        EXPECT_EQ(text(c.operation(libraries)), c.result) << c.what;
        EXPECT_EQ(text(treeSnapshot(f.scope.path(QString()))), before) << c.what;
    }

    // The counterpart to the refusals: a removeCell that never removed anything would pass every
    // case above.
    OaLibraries libraries;
    libraries.removeCell(QStringLiteral("mylib"), QStringLiteral("inv"));
    EXPECT_FALSE(QFileInfo::exists(f.lib + QStringLiteral("/inv"))) << "the cell of that exact name still goes";
}
