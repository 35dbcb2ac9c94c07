/*
 * Runs the functions of OaLibFs on library trees built in a scratch directory. The main path goes
 * from a library directory and a cell's logical name to the cell's directory, on to the view's
 * directory and then to the one .oa file that stands for the view; listing goes the other way,
 * from directory names back to logical names. No object carries state between calls: the library
 * path is passed in each time and the answer depends on what is on disk, so each test lays out its
 * tree first. Removal is tested together with the names and links that could lead it out of the
 * library.
 */
#include "oalibfs.h"

#include "testdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Takes raw bytes and opens without text mode, so carriage returns, byte-order marks and zero
// bytes reach the disk unchanged. The file is closed when the function returns, before anything
// reads it. A failed ASSERT leaves only this helper, not the test that called it.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::string text(const QString& s)
{
    return s.toStdString();
}

// One string checks names and order together. An empty list gives "".
std::string joined(const QStringList& list)
{
    return list.join(QLatin1Char(',')).toStdString();
}

} // namespace

TEST(OaLibFs, RecognisesLibrariesButNeverTheHomeDirectory)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("libs/mylib"));
    makeLibrary(lib);
    EXPECT_TRUE(OaLibFs::existLib(lib));
    // The directory that contains a library is not itself one.
    EXPECT_FALSE(OaLibFs::existLib(scope.path(QStringLiteral("libs"))));
    EXPECT_FALSE(OaLibFs::existLib(QString()));
    EXPECT_FALSE(OaLibFs::existLib(scope.path(QStringLiteral("nowhere"))));
    // Gives the home directory everything a library has, so the refusals below can only come from
    // the rule about the home directory and not from missing files.
    makeLibrary(scope.home());
    QDir().mkpath(scope.home() + QStringLiteral("/sub"));
    EXPECT_FALSE(OaLibFs::existLib(scope.home()));
    // Another spelling of the same directory, which a plain comparison of strings would let
    // through. The sub directory is created above so that the path really resolves.
    EXPECT_FALSE(OaLibFs::existLib(scope.home() + QStringLiteral("/sub/..")));
    // Slashes at the end are dropped first; otherwise the last part of the path, and with it the
    // name, would be empty.
    EXPECT_EQ(text(OaLibFs::libraryNameFromPath(lib + QStringLiteral("//"))), "mylib");
}

TEST(OaLibFs, CreatesLibrariesWithoutOverwritingMarkers)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("new/deep/lib"));
    // Neither "new" nor "new/deep" exists yet, so missing parent directories have to be created as
    // well.
    ASSERT_TRUE(OaLibFs::createLibraryDir(lib));
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/.oalib"))),
              "<?xml version=\"1.0\"?>\n\n<Library DMSystem=\"oaDMFileSys\">\n    <oaDMFileSys libReadOnly=\"No\"\n"
              "                 origFileSystem=\"Unix\"/>\n</Library>\n");
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/lib.db"))),
              "# placeholder lib.db written by oadirect (oaDumpLib) -- not a real\n"
              "# OpenAccess SDK binary lib.db, see OaLibFs::createLibraryDir's comment.\n");
    // Both markers are given foreign content before the second call. That call must succeed on the
    // existing library and leave them alone, since a real library keeps its own data there.
    writeTextFile(lib + QStringLiteral("/.oalib"), QStringLiteral("mine"));
    writeTextFile(lib + QStringLiteral("/lib.db"), QStringLiteral("mine too"));
    ASSERT_TRUE(OaLibFs::createLibraryDir(lib));
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/.oalib"))), "mine");
    EXPECT_EQ(text(readTextFile(lib + QStringLiteral("/lib.db"))), "mine too");
    EXPECT_FALSE(OaLibFs::createLibraryDir(QString()));
    // A plain file where a parent directory is needed makes creation fail for any user, which
    // permission bits would not do for root.
    writeTextFile(scope.path(QStringLiteral("afile")), QStringLiteral("x"));
    EXPECT_FALSE(OaLibFs::createLibraryDir(scope.path(QStringLiteral("afile/lib"))));
}

// A logical name is looked up as a directory name, in its mapped form and by scanning for a
// directory that decodes to it. If nothing fits, the mapped name is returned as the place for a
// new cell.
TEST(OaLibFs, FindsCellAndViewDirectories)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    // A # and two hex digits stand for one character, 2e for a dot and 2d for a hyphen. The
    // mapping writes lower-case digits, so My.Cell would map to My#2eCell; the directory My#2ECell
    // can be found only by decoding the names on disk.
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("My#2ECell/schematic/sch.oa"),
                      QStringLiteral("a#2db/Layout/layout.oa")});
    // Case counts: a name differing only in case is another (new) cell.
    const struct {
        const char* what;
        QString cell;
        QString expected; // relative to the library
    } cases[] = {
        {"direct", QStringLiteral("inv"), QStringLiteral("inv")},
        {"mapped", QStringLiteral("a-b"), QStringLiteral("a#2db")},
        {"scan by logical name", QStringLiteral("My.Cell"), QStringLiteral("My#2ECell")},
        {"logical name differing in case", QStringLiteral("my.cell"), QStringLiteral("my#2ecell")},
        {"entry name differing in case", QStringLiteral("INV"), QStringLiteral("INV")},
        {"new cell gets the mapped name", QStringLiteral("new.cell"), QStringLiteral("new#2ecell")},
    };
    // A path comes back for cells that do not exist too, as for new.cell, so a filled result does
    // not prove that the directory is there.
    for (const auto& c : cases)
        EXPECT_EQ(text(OaLibFs::cellDirPath(lib, c.cell)), text(lib + QLatin1Char('/') + c.expected)) << c.what;
    // Views follow the same rule on case as cells: Layout finds the existing directory, while
    // layout on the next line names a new one.
    EXPECT_EQ(text(OaLibFs::viewDirPath(lib, QStringLiteral("a-b"), QStringLiteral("Layout"))), text(lib + QStringLiteral("/a#2db/Layout")));
    EXPECT_EQ(text(OaLibFs::viewDirPath(lib, QStringLiteral("a-b"), QStringLiteral("layout"))), text(lib + QStringLiteral("/a#2db/layout")));
    EXPECT_EQ(text(OaLibFs::viewDirPath(lib, QStringLiteral("inv"), QStringLiteral("new.view"))), text(lib + QStringLiteral("/inv/new#2eview")));
    // An empty library path or view name gives an empty path, not one that stops at the level
    // above.
    EXPECT_TRUE(OaLibFs::cellDirPath(QString(), QStringLiteral("inv")).isEmpty());
    EXPECT_TRUE(OaLibFs::viewDirPath(lib, QStringLiteral("inv"), QString()).isEmpty());
}

TEST(OaLibFs, NamesNeverLeadOutOfTheLibrary)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa")});
    const QString outside = scope.path(QStringLiteral("precious"));
    writeTextFile(outside + QStringLiteral("/keep.txt"), QStringLiteral("keep"));

    // Each of these would name something other than a direct child: an empty name or "." means the
    // directory itself, ".." and separators lead elsewhere, and a zero character would end the
    // name early in a system call.
    const QStringList badNames = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../precious"),
                                  QStringLiteral("a/b"), QStringLiteral("/abs"), QStringLiteral("a\\b"), QStringLiteral("x") + QChar(0)};
    for (const QString& name : badNames) {
        EXPECT_FALSE(OaLibFs::isValidName(name)) << text(name);
        EXPECT_TRUE(OaLibFs::cellDirPath(lib, name).isEmpty()) << text(name);
        EXPECT_TRUE(OaLibFs::viewDirPath(lib, QStringLiteral("inv"), name).isEmpty()) << text(name);
        // The refusal matters most here, because removal deletes whole trees: ".." as a cell would
        // mean the directory above the library.
        EXPECT_FALSE(OaLibFs::removeCellDir(lib, name)) << text(name);
        EXPECT_FALSE(OaLibFs::removeViewDir(lib, QStringLiteral("inv"), name)) << text(name);
    }
    // The cell name is valid, so it is the empty library path that has to stop the call.
    EXPECT_FALSE(OaLibFs::removeCellDir(QString(), QStringLiteral("inv")));

    // A cell directory that is a link to somewhere outside is not followed.
    ASSERT_TRUE(QFile::link(outside, lib + QStringLiteral("/linked")));
    // Deleting through the link would empty the outside directory. The call refuses, and both the
    // file behind the link and the link itself stay.
    EXPECT_FALSE(OaLibFs::removeCellDir(lib, QStringLiteral("linked")));
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFileInfo(lib + QStringLiteral("/linked")).isSymLink());

    EXPECT_TRUE(OaLibFs::isInsideLibrary(lib, lib + QStringLiteral("/inv/layout")));
    // Nothing exists at this path yet. The check must also answer for files about to be created,
    // so it cannot depend on the whole path resolving on disk.
    EXPECT_TRUE(OaLibFs::isInsideLibrary(lib, lib + QStringLiteral("/newcell/data.dm")));
    // The library directory does not count as inside itself, so a check before deleting cannot let
    // the whole library through.
    EXPECT_FALSE(OaLibFs::isInsideLibrary(lib, lib));
    // As text this path lies inside the library, but the link takes it outside, so links have to
    // be resolved before comparing.
    EXPECT_FALSE(OaLibFs::isInsideLibrary(lib, lib + QStringLiteral("/linked/keep.txt")));
    EXPECT_FALSE(OaLibFs::isInsideLibrary(lib, lib + QStringLiteral("/../precious")));
    // Gives libx/inv, a neighbour that shares the leading letters "lib". The comparison has to end
    // at a separator.
    EXPECT_FALSE(OaLibFs::isInsideLibrary(lib, lib + QStringLiteral("x/inv")));
}

TEST(OaLibFs, RemovesCellsAndViews)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/symbol/symbol.oa"),
                      QStringLiteral("my#2ecell/layout/layout.oa")});
    writeTextFile(lib + QStringLiteral("/inv/data.dm"), QString());
    EXPECT_TRUE(OaLibFs::removeViewDir(lib, QStringLiteral("inv"), QStringLiteral("layout")));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/inv/layout")));
    // Removing a view leaves the files that belong to the cell itself.
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/inv/data.dm")));
    // Removing what is not there succeeds, since the wanted state already holds. False is left for
    // names and paths that are refused.
    EXPECT_TRUE(OaLibFs::removeViewDir(lib, QStringLiteral("inv"), QStringLiteral("nosuchview")));
    // The logical name is mapped before deleting: my.cell removes the directory my#2ecell.
    EXPECT_TRUE(OaLibFs::removeCellDir(lib, QStringLiteral("my.cell")));
    EXPECT_FALSE(QFileInfo::exists(lib + QStringLiteral("/my#2ecell")));
    EXPECT_TRUE(OaLibFs::removeCellDir(lib, QStringLiteral("nosuchcell")));
    EXPECT_EQ(joined(OaLibFs::cellNames(lib)), "inv");
}

TEST(OaLibFs, ResolvesPathsToLibraries)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("libs/mylib"));
    makeLibrary(lib, {QStringLiteral("inv/layout/layout.oa")});
    const struct {
        const char* what;
        QString path;
        bool result;
        // Expected outputs, compared only where the result is true; in the other rows both
        // variables must keep their earlier value.
        QString name, dir;
    } cases[] = {
        {"a view's file", lib + QStringLiteral("/inv/layout/layout.oa"), true, QStringLiteral("mylib"), lib},
        {"the directory", lib, true, QStringLiteral("mylib"), lib},
        {"a missing LIB.oa beside the directory", scope.path(QStringLiteral("libs/mylib.oa")), true, QStringLiteral("mylib"), lib},
        {"a bare name", QStringLiteral("mylib"), false, QString(), QString()},
        {"not a library", scope.path(QStringLiteral("libs")), false, QString(), QString()},
        {"empty", QString(), false, QString(), QString()},
    };
    for (const auto& c : cases) {
        // The marker text shows whether a call wrote to its outputs. An empty string could not
        // tell "left alone" from "set to nothing".
        QString name = QStringLiteral("untouched"), dir = QStringLiteral("untouched");
        EXPECT_EQ(OaLibFs::isOaLibrary(c.path, &name, &dir), c.result) << c.what;
        EXPECT_EQ(text(name), c.result ? text(c.name) : "untouched") << c.what;
        EXPECT_EQ(text(dir), c.result ? text(c.dir) : "untouched") << c.what;
    }
    // Both output pointers may be null when only the answer is wanted.
    EXPECT_TRUE(OaLibFs::isOaLibrary(lib, nullptr, nullptr));

    // A .oa file outside any library names its would-be library but is none.
    writeTextFile(scope.path(QStringLiteral("loose/c/v/layout.oa")), QString());
    QString name, dir;
    // The path is read as library/cell/view/file, so going up from layout.oa past v and c gives
    // "loose". The name is filled in although the answer is false, so callers must go by the
    // return value and not by the name.
    EXPECT_FALSE(OaLibFs::isOaLibrary(scope.path(QStringLiteral("loose/c/v/layout.oa")), &name, &dir));
    EXPECT_EQ(text(name), "loose");
}

TEST(OaLibFs, FindsPrimaryFilesAndViewTypes)
{
    ScopedHome scope;
    const QString view = scope.path(QStringLiteral("v"));
    // With two candidates, a result of layout.oa shows that the tag was read and that the first
    // .oa file was not simply taken.
    const QStringList both{QStringLiteral("a.oa"), QStringLiteral("layout.oa")};
    // The UTF-16 row passes its length because the text holds zero bytes, at which a plain literal
    // would be cut off: 2 bytes for the mark and 2 for each of the 10 characters make 22.
    const struct {
        const char* what;
        QByteArray masterTag; // null: no master.tag
        QStringList files;
        QString primary;   // file name, or empty
        QStringList dirs;  // directories beside the files
    } cases[] = {
        {"master.tag names the file", "-- Master.tag File, Rev:1.0\n  layout.oa  \n", both, QStringLiteral("layout.oa"), {}},
        {"lines ended by CR LF", "-- Master.tag File, Rev:1.0\r\nlayout.oa\r\n", both, QStringLiteral("layout.oa"), {}},
        {"every carriage return dropped, as a text device drops it", "--x\r\nlay\rout.oa\r\n", both,
         QStringLiteral("layout.oa"), {}},
        {"the last line needs no end", "--x\nlayout.oa", both, QStringLiteral("layout.oa"), {}},
        {"a UTF-8 byte-order mark is skipped", "\xEF\xBB\xBFlayout.oa\n", both, QStringLiteral("layout.oa"), {}},
        {"UTF-16 with its byte-order mark", QByteArray("\xFF\xFEl\0a\0y\0o\0u\0t\0.\0o\0a\0\n\0", 22), both,
         QStringLiteral("layout.oa"), {}},
        {"only comments: first .oa file", "--x\n\n", {QStringLiteral("sch.oa")}, QStringLiteral("sch.oa"), {}},
        {"names a missing file", "gone.oa\n", {QStringLiteral("symbol.oa")}, QStringLiteral("symbol.oa"), {}},
        {"names a path outside the view", "../../secret.oa\n", {}, QString(), {}},
        {"no .oa file", QByteArray(), {QStringLiteral("layout.txt")}, QString(), {}},
        {"the suffix in capitals counts", QByteArray(), {QStringLiteral("LAYOUT.OA")}, QStringLiteral("LAYOUT.OA"), {}},
        {"only the last suffix counts", QByteArray(), {QStringLiteral("layout.oa.bak"), QStringLiteral("layout.oa~")},
         QString(), {}},
        {"a hidden file is none", QByteArray(), {QStringLiteral(".layout.oa")}, QString(), {}},
        {"a directory is none", QByteArray(), {}, QString(), {QStringLiteral("old.oa")}},
    };
    writeTextFile(scope.path(QStringLiteral("secret.oa")), QString());
    for (const auto& c : cases) {
        // The directory is emptied for each row, or a file left by an earlier one could be found
        // as the first .oa file.
        QDir(view).removeRecursively();
        QDir().mkpath(view);
        // A null array means that no tag is written at all, which differs from writing an empty
        // one.
        if (!c.masterTag.isNull())
            writeBytes(view + QStringLiteral("/master.tag"), c.masterTag);
        for (const QString& file : c.files)
            writeTextFile(view + QLatin1Char('/') + file, QString());
        // Makes a directory with the .oa suffix, which must not be taken for the view's file.
        for (const QString& dir : c.dirs)
            QDir().mkpath(view + QLatin1Char('/') + dir);
        const QString primary = OaLibFs::primaryOaFile(view);
        // The file name of an empty path is empty, so the same comparison serves rows that expect
        // a file and rows that expect none.
        EXPECT_EQ(text(QFileInfo(primary).fileName()), text(c.primary)) << c.what;
    }
    EXPECT_TRUE(OaLibFs::primaryOaFile(QString()).isEmpty());

    // The type follows from the file name alone, ignoring case and any directory before it; none
    // of these relative paths is created here. An unknown .oa name counts as maskLayout, and a
    // name without that suffix has no type.
    const struct {
        const char* file;
        const char* type;
    } types[] = {{"x/layout.oa", "maskLayout"}, {"LAYOUT.OA", "maskLayout"}, {"abstract.oa", "maskLayout"},
                 {"other.oa", "maskLayout"},    {"schematic.oa", "schematic"}, {"sch.oa", "schematic"},
                 {"Symbol.oa", "schematicSymbol"}, {"layout.db", ""}, {"", ""}};
    for (const auto& t : types)
        EXPECT_EQ(text(OaLibFs::viewTypeFromPrimaryFile(QString::fromLatin1(t.file))), t.type) << t.file;
}

TEST(OaLibFs, ReadsTheNameOfAMasterTagWhateverComesBeforeIt)
{
    // However long the comment before it, the name is read whole: never a
    // part of it that happens to end a read.
    ScopedHome scope;
    const QString view = scope.path(QStringLiteral("v"));
    writeTextFile(view + QStringLiteral("/a.oa"), QString());
    writeTextFile(view + QStringLiteral("/layout.oa"), QString());
    // Growing the comment moves the name byte by byte across the places where a read in blocks
    // could end. With 505 characters the name starts at byte 508 and spans byte 512; a reader that
    // took a block's end for a line's end would see only "layo".
    for (int length = 0; length <= 1100; ++length) {
        writeBytes(view + QStringLiteral("/master.tag"), "--" + QByteArray(length, 'x') + "\nlayout.oa\n");
        // Asserts, so that a broken reader stops at the first bad length and does not report
        // hundreds of them.
        ASSERT_EQ(text(QFileInfo(OaLibFs::primaryOaFile(view)).fileName()), "layout.oa") << length;
    }
}

TEST(OaLibFs, ReadsOnlyAMasterTagThatIsAFile)
{
    // A pipe in master.tag's place would hold the open until some writer
    // came: the read would hang. A directory there is no tag either.
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("piped/layout/layout.oa"), QStringLiteral("dir/layout/layout.oa")});
    // The system call wants the path in the file system's own encoding, which encodeName()
    // supplies. Nothing ever opens the pipe for writing, so a reader that opened it in the usual
    // blocking way would never return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(lib + QStringLiteral("/piped/layout/master.tag")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(lib + QStringLiteral("/dir/layout/master.tag")));
    for (const char* cell : {"piped", "dir"}) {
        const QString name = QString::fromLatin1(cell);
        const QString expected = lib + QLatin1Char('/') + name + QStringLiteral("/layout/layout.oa");
        // Both ways to the file are checked, by names and by directory, and both must fall back to
        // the .oa file as if there were no tag.
        EXPECT_EQ(text(OaLibFs::viewFile(lib, name, QStringLiteral("layout"))), text(expected)) << cell;
        EXPECT_EQ(text(OaLibFs::primaryOaFile(lib + QLatin1Char('/') + name + QStringLiteral("/layout"))), text(expected))
            << cell;
    }
}

TEST(OaLibFs, FindsAViewsFileWhereItsDirectoryLies)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    makeLibrary(lib, {QStringLiteral("inv/layout/a.oa"), QStringLiteral("inv/layout/layout.oa"),
                      QStringLiteral("inv/untagged/b.oa"), QStringLiteral("a#2db/Layout/layout.oa"),
                      QStringLiteral("My#2ECell/schematic/sch.oa"), QStringLiteral("inv/empty/readme.txt")});
    // This view also holds a.oa, so the tag decides which file is found.
    writeTextFile(lib + QStringLiteral("/inv/layout/master.tag"), QStringLiteral("layout.oa\n"));
    writeTextFile(lib + QStringLiteral("/a#2db/Layout/master.tag"), QStringLiteral("layout.oa\n"));
    // In the row that leads out, cell ".." with view "lib" would end at the library directory
    // itself, which exists. The empty result must therefore come from refusing the name, not from
    // a missing directory.
    const struct {
        const char* what;
        QString libDir, cell, view;
        QString expected; // relative to the library, or empty
    } cases[] = {
        {"as written, tagged", lib, QStringLiteral("inv"), QStringLiteral("layout"), QStringLiteral("inv/layout/layout.oa")},
        {"as written, without a tag", lib, QStringLiteral("inv"), QStringLiteral("untagged"), QStringLiteral("inv/untagged/b.oa")},
        {"by the mapped name", lib, QStringLiteral("a-b"), QStringLiteral("Layout"), QStringLiteral("a#2db/Layout/layout.oa")},
        {"by a scan for the logical name", lib, QStringLiteral("My.Cell"), QStringLiteral("schematic"),
         QStringLiteral("My#2ECell/schematic/sch.oa")},
        {"a view without a file", lib, QStringLiteral("inv"), QStringLiteral("empty"), QString()},
        {"a missing view", lib, QStringLiteral("inv"), QStringLiteral("symbol"), QString()},
        {"a name that leads out", lib, QStringLiteral(".."), QStringLiteral("lib"), QString()},
        {"no library", QString(), QStringLiteral("inv"), QStringLiteral("layout"), QString()},
    };
    for (const auto& c : cases) {
        const QString found = OaLibFs::viewFile(c.libDir, c.cell, c.view);
        EXPECT_EQ(text(found), text(c.expected.isEmpty() ? QString() : lib + QLatin1Char('/') + c.expected)) << c.what;
        // viewFile() must agree with finding the directory first and its file second. This holds
        // for the failing rows too, where an empty directory path leads to an empty file path.
        EXPECT_EQ(text(found), text(OaLibFs::primaryOaFile(OaLibFs::viewDirPath(c.libDir, c.cell, c.view)))) << c.what;
    }
}

TEST(OaLibFs, ListsCellsAndViews)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("lib"));
    // Besides ordinary cells the tree holds things that must not be listed: a hidden directory, a
    // directory named tech.db, a plain file, a cell whose only view holds just a text file, and a
    // view named notes without any .oa file.
    makeLibrary(lib, {QStringLiteral("zeta/layout/layout.oa"), QStringLiteral("Alpha/symbol/symbol.oa"),
                      QStringLiteral("Alpha/schematic/sch.oa"), QStringLiteral("Alpha/notes/readme.txt"),
                      QStringLiteral("my#2ecell/layout/layout.oa"), QStringLiteral("tagonly/layout/master.tag"),
                      QStringLiteral("empty/layout/readme.txt"), QStringLiteral(".hidden/layout/layout.oa"),
                      QStringLiteral("tech.db/x/layout.oa"), QStringLiteral("data.dm")});
    // The tag names a file that does not exist, and the view has no .oa file to fall back on.
    writeTextFile(lib + QStringLiteral("/tagonly/layout/master.tag"), QStringLiteral("missing.oa\n"));
    // The directory my#2ecell is listed under its logical name. A master.tag is enough for tagonly
    // to count as a cell, whatever the tag says.
    EXPECT_EQ(joined(OaLibFs::cellNames(lib)), "Alpha,my.cell,tagonly,zeta");
    EXPECT_EQ(joined(OaLibFs::viewNames(lib, QStringLiteral("Alpha"))), "schematic,symbol");
    EXPECT_EQ(joined(OaLibFs::viewNames(lib, QStringLiteral("my.cell"))), "layout");
    // Listing views asks for more than listing cells: tagonly appears above, but its view has no
    // file to open, so a listed cell may have no views.
    EXPECT_EQ(joined(OaLibFs::viewNames(lib, QStringLiteral("tagonly"))), "");
    EXPECT_EQ(joined(OaLibFs::viewNames(lib, QStringLiteral("nosuchcell"))), "");
    // A path that does not exist gives an empty list, just like a library without cells.
    EXPECT_EQ(joined(OaLibFs::cellNames(scope.path(QStringLiteral("notalib")))), "");
    EXPECT_TRUE(OaLibFs::techDbPath(lib).isEmpty()) << "tech.db is a directory here";
    const QString other = scope.path(QStringLiteral("other"));
    // Here tech.db is a plain file, the only form in which its path is returned.
    makeLibrary(other, {QStringLiteral("tech.db")});
    EXPECT_EQ(text(OaLibFs::techDbPath(other)), text(other + QStringLiteral("/tech.db")));
}

TEST(OaLibFs, ListsWindowsNameSpaceLibraries)
{
    ScopedHome scope;
    const QString lib = scope.path(QStringLiteral("winlib"));
    // The last argument makes this a library with the Windows name space, in which a % stands
    // before a capital letter and two stand before CON, a name that Windows reserves for a device.
    makeLibrary(lib, {QStringLiteral("%Inv%X1/%Layout/layout.oa"), QStringLiteral("%%CON/layout/layout.oa")}, QStringLiteral("Windows"));
    // Decoding drops the marks: %Inv%X1 is listed as InvX1 and %%CON as CON.
    EXPECT_EQ(joined(OaLibFs::cellNames(lib)), "CON,InvX1");
    EXPECT_EQ(joined(OaLibFs::viewNames(lib, QStringLiteral("InvX1"))), "Layout");
    // The way back puts a % before each capital, so NewCell becomes %New%Cell. In the libraries
    // above INV stays INV, so the mapping depends on the library and not on the name alone.
    EXPECT_EQ(text(OaLibFs::cellDirPath(lib, QStringLiteral("NewCell"))), text(lib + QStringLiteral("/%New%Cell")));
}
