// Library queries and definitions through the kit, and the lines the
// operations print when the kit fails.
#include "linkedtest.h"
#include "oapluginmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A file that cannot be opened reads as "(unreadable)", which tells a missing file from an empty
// one when contents are compared.
QByteArray readFile(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(unreadable)");
}

// lib1 holds cells that differ in their views: inv has layout, symbol and schematic, Zcell has a
// layout and no symbol, buf has a symbol alone. The component tests rest on that difference, and
// the capital Z on the sorting tests, so a change to this list changes expected values further
// down.
class Libraries : public LinkedTest {
protected:
    Libraries()
    {
        libDir = makeLibrary(QStringLiteral("libs/lib1"), {QStringLiteral("inv/layout/layout.oa"), QStringLiteral("inv/symbol/symbol.oa"),
                                                          QStringLiteral("inv/schematic/sch.oa"), QStringLiteral("Zcell/layout/layout.oa"),
                                                          QStringLiteral("buf/symbol/symbol.oa")});
        // The remark and the ASSIGN line define no library. They are here so that the checkLib
        // test can show that a new definition leaves them in place.
        defineLibraries({QStringLiteral("# my libraries"), QStringLiteral("DEFINE lib1 ") + libDir,
                         QStringLiteral("ASSIGN lib1 libMode shared")});
    }

    oaPlugInMain plugin;
    QString libDir;
};

} // namespace

TEST_F(Libraries, ListsLibrariesOncePerDefinitionSortedWithCase)
{
    makeLibrary(QStringLiteral("libs/abc"));
    makeLibrary(QStringLiteral("libs/Zed"));
    // The two files include each other, so reading them must end in spite of the cycle. lib1 is
    // defined in both.
    write(QStringLiteral("more.defs"), "DEFINE abc libs/abc\nDEFINE lib1 libs/lib1\nINCLUDE lib.defs\n");
    write(QStringLiteral("lib.defs"), ("DEFINE Zed libs/Zed\nDEFINE lib1 " + libDir + "\nINCLUDE more.defs\n").toUtf8());
    // lib.defs was written directly, not through defineLibraries, so the kit has to be told to
    // read it again.
    oaLibDefList::openLibs();
    // Sorting goes by character code: "Z" (0x5a) comes before "a" (0x61). lib1 appears twice, once
    // for its definition in each file, and the include cycle adds no third entry.
    EXPECT_EQ(plugin.getLibs(), (QStringList{QStringLiteral("Zed"), QStringLiteral("abc"), QStringLiteral("lib1"), QStringLiteral("lib1")}));
}

TEST_F(Libraries, CellsViewsTypesAndComponents)
{
    // The capital puts Zcell ahead of buf and inv, as with library names.
    EXPECT_EQ(plugin.getCellNames(QStringLiteral("lib1")), (QStringList{QStringLiteral("Zcell"), QStringLiteral("buf"), QStringLiteral("inv")}));
    EXPECT_EQ(plugin.getViewNames(QStringLiteral("lib1"), QStringLiteral("inv")),
              (QStringList{QStringLiteral("layout"), QStringLiteral("schematic"), QStringLiteral("symbol")}));
    EXPECT_TRUE(plugin.getViewNames(QStringLiteral("lib1"), QStringLiteral("INV")).isEmpty()) << "names compare with their case";
    EXPECT_EQ(text(plugin.getViewType(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("symbol"))), "schematicSymbol");
    // A view that does not exist gives an empty type, not an error.
    EXPECT_EQ(text(plugin.getViewType(QStringLiteral("lib1"), QStringLiteral("inv"), QStringLiteral("none"))), "");
    // Zcell is missing from the result because it has no symbol view.
    EXPECT_EQ(plugin.getComponents(QStringLiteral("lib1"), QString(), true), (QStringList{QStringLiteral("buf"), QStringLiteral("inv")}))
        << "in the kit's order";
    // The queries above open the library for reading. If one of them kept its access, the level
    // here would be something other than none.
    EXPECT_EQ(oaLib::find(oaConvert::toOaScalarName(QStringLiteral("lib1")))->getAccessLevel(), oacNoLibAccessLevel);

    // A bare name asks for the cell's symbol view, while "view@cell" names the view. That is why
    // plain "inv" and "symbol@inv" both succeed, and why "Zcell" fails although the cell exists.
    EXPECT_TRUE(plugin.existComponent(QStringLiteral("inv"), QStringLiteral("lib1")));
    EXPECT_TRUE(plugin.existComponent(QStringLiteral("symbol@inv"), QStringLiteral("lib1")));
    EXPECT_TRUE(plugin.existComponent(QStringLiteral("schematic@inv"), QStringLiteral("lib1")));
    EXPECT_FALSE(plugin.existComponent(QStringLiteral("Zcell"), QStringLiteral("lib1")));
    EXPECT_FALSE(plugin.existComponent(QStringLiteral("inv"), QStringLiteral("nolib")));
}

TEST_F(Libraries, AnUnknownLibraryIsNamedOnlyWhereTheOperationSaysSo)
{
    // The result is checked inside the captured body and the printed line outside it, so one call
    // covers both.
    EXPECT_EQ(printed([&] { EXPECT_TRUE(plugin.getCellNames(QStringLiteral("nolib")).isEmpty()); }), "lib not found nolib\n");
    EXPECT_EQ(printed([&] { EXPECT_TRUE(plugin.getViewNames(QStringLiteral("nolib"), QStringLiteral("c")).isEmpty()); }),
              "lib not found nolib\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.getViewType(QStringLiteral("nolib"), QStringLiteral("c"), QStringLiteral("v")), QString()); }),
              "");
    // getComponents reports the unknown library in its general error form, without the library's
    // name, unlike the two operations above.
    EXPECT_EQ(printed([&] { EXPECT_TRUE(plugin.getComponents(QStringLiteral("nolib"), QString(), false).isEmpty()); }),
              "ERROR (getComponents ): e \n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.getLibPath(QStringLiteral("nolib")), QString()); }), "");
    EXPECT_EQ(text(plugin.getLibPath(QStringLiteral("lib1"))), text(libDir));
}

TEST_F(Libraries, ANonAsciiLibraryNameFindsItsLibrary)
{
    const QString name = QStringLiteral("biblioth\u00e8que");
    // The library's directory and its cell both have accented names, so the conversion is tried on
    // paths, library names and cell names alike.
    const QString dir = makeLibrary(QStringLiteral("libs/") + name, {QStringLiteral("c\u00e9ll/layout/layout.oa")});
    defineLibraries({QStringLiteral("DEFINE ") + name + QLatin1Char(' ') + dir});
    EXPECT_TRUE(plugin.getLibs().contains(name));
    EXPECT_EQ(plugin.getCellNames(name), QStringList{QStringLiteral("c\u00e9ll")});
    EXPECT_EQ(plugin.getLibPath(name), dir);
    // With an empty path, checkLib can succeed only through the definition already read from
    // lib.defs.
    EXPECT_TRUE(plugin.checkLib(name, QString(), false));
    EXPECT_FALSE(plugin.existComponent(QStringLiteral("c\u00e9ll"), name)) << "it has no symbol";
    EXPECT_TRUE(plugin.existComponent(QStringLiteral("layout@c\u00e9ll"), name));
}

TEST_F(Libraries, ExistLibWantsTheMarkerAndNeverTheHomeDirectory)
{
    // The home directory gets the marker as well, so its refusal below cannot come from a missing
    // .oalib.
    write(QStringLiteral(".oalib"));
    write(QStringLiteral("old/lib.db"));
    EXPECT_FALSE(plugin.existLib(home.root())) << "the home directory";
    EXPECT_TRUE(plugin.existLib(libDir));
    EXPECT_TRUE(plugin.existLib(QStringLiteral("libs/lib1"))) << "relative to the working directory";
    EXPECT_FALSE(plugin.existLib(path(QStringLiteral("old")))) << "a library without .oalib";
    EXPECT_FALSE(plugin.existLib(path(QStringLiteral("none"))));
}

TEST_F(Libraries, CheckLibDefinesExistingLibrariesAndCreatesOnlyWhenAsked)
{
    // The bytes are kept so that later checks can show exactly what was added to lib.defs, or that
    // nothing was.
    const QByteArray before = readFile(path(QStringLiteral("lib.defs")));
    QDir().mkpath(path(QStringLiteral("plain")));
    // The directory exists but has no .oalib, and the last argument forbids creating a library.
    // The call must therefore fail and leave both lib.defs and the directory as they were.
    EXPECT_FALSE(plugin.checkLib(QStringLiteral("plain"), path(QStringLiteral("plain")), false));
    EXPECT_EQ(readFile(path(QStringLiteral("lib.defs"))), before);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("plain/.oalib"))));

    const QString other = makeLibrary(QStringLiteral("other"));
    // This directory does carry the marker, so it is defined without anything being created: one
    // DEFINE line goes at the end of lib.defs.
    EXPECT_TRUE(plugin.checkLib(QStringLiteral("other"), other, false));
    EXPECT_EQ(readFile(path(QStringLiteral("lib.defs"))), before + "DEFINE other " + other.toUtf8() + '\n')
        << "what the file held stays as it was";
    EXPECT_TRUE(plugin.checkLib(QStringLiteral("other"), QString(), false)) << "a library the kit knows";

    const QString away = makeLibrary(QStringLiteral("work/away"));
    // From here "away" means work/away, while lib.defs is still the one in the home directory.
    QDir::setCurrent(path(QStringLiteral("work")));
    EXPECT_TRUE(plugin.checkLib(QStringLiteral("away"), QStringLiteral("away"), false));
    EXPECT_TRUE(readFile(path(QStringLiteral("lib.defs"))).endsWith("DEFINE away " + away.toUtf8() + '\n'))
        << "a path relative to the working directory is defined whole";
}

TEST_F(Libraries, RegisterLibraryCreatesAndDefinesTheLibrary)
{
    // A DMSystem inherited from the surrounding environment would change the default expected
    // below.
    qunsetenv("DMSystem");
    // Neither "bare" nor "/root" has both a directory and a name below it, and both are refused
    // with a printed line. The returned text is empty here as it is on success, so the printed
    // line is what tells the two apart.
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.registerLibrary(QStringLiteral("bare")), QString()); }), "error bare\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.registerLibrary(QStringLiteral("/root")), QString()); }), "error /root\n");

    const QString made = path(QStringLiteral("made/newlib"));
    EXPECT_EQ(plugin.registerLibrary(made), QString());
    // With no DMSystem in the environment the marker file names oaDMSystem. The library's name,
    // newlib, is the last part of the path.
    EXPECT_TRUE(readFile(made + QStringLiteral("/.oalib")).contains("DMSystem=\"oaDMSystem\""));
    EXPECT_TRUE(readFile(path(QStringLiteral("lib.defs"))).endsWith("DEFINE newlib " + made.toUtf8() + '\n'));
    EXPECT_TRUE(plugin.getLibs().contains(QStringLiteral("newlib")));

    qputenv("DMSystem", "oaDMTurbo");
    const QString turbo = path(QStringLiteral("made/turbo"));
    EXPECT_EQ(plugin.registerLibrary(turbo), QString());
    EXPECT_TRUE(readFile(turbo + QStringLiteral("/.oalib")).contains("DMSystem=\"oaDMTurbo\""));
    // The quote inside the value shows that the name is returned as it was given, within the
    // message's own quotes.
    qputenv("DMSystem", "bad\"system");
    EXPECT_EQ(text(plugin.registerLibrary(path(QStringLiteral("made/bad")))), "unknown DM system \"bad\"system\"");
    qunsetenv("DMSystem");

    // A failure of the kit comes back as the returned text, in the kit's own words.
    oakit::failNext("oaLib::create", "disk quota exceeded");
    EXPECT_EQ(text(plugin.registerLibrary(path(QStringLiteral("made/full")))), "disk quota exceeded");
}

TEST_F(Libraries, IsOaLibraryFindsTheLibraryOfAFile)
{
    const QString file = libDir + QStringLiteral("/inv/layout/layout.oa");
    QString lib, libPath;
    EXPECT_TRUE(plugin.isOaLibrary(file, &lib, &libPath));
    EXPECT_EQ(lib, QStringLiteral("lib1"));
    EXPECT_EQ(libPath, libDir);
    EXPECT_TRUE(plugin.isOaLibrary(file, nullptr, nullptr)) << "out-texts may be null";
    // tech.db lies directly in the library and is not a cell view's file, so the library around it
    // is not enough.
    EXPECT_FALSE(plugin.isOaLibrary(libDir + QStringLiteral("/tech.db"), &lib, &libPath));
    EXPECT_FALSE(plugin.isOaLibrary(QString(), nullptr, nullptr));

    // Both texts still hold values from the calls above. Without clearing, the checks below could
    // pass on those.
    lib.clear();
    libPath.clear();
    EXPECT_TRUE(plugin.isOaLibrary(QStringLiteral("lib1.oa"), &lib, &libPath)) << "a library name with .oa";
    EXPECT_EQ(lib, QStringLiteral("lib1"));
    EXPECT_EQ(libPath, libDir);

    const QString nowhere = path(QStringLiteral("libs/lib9.x.oa"));
    // The out-texts are filled even when the answer is no. The name is cut at its first dot, so
    // "lib9.x.oa" gives lib9, and the path loses the same ending.
    EXPECT_FALSE(plugin.isOaLibrary(nowhere, &lib, &libPath));
    EXPECT_EQ(lib, QStringLiteral("lib9"));
    EXPECT_EQ(libPath, path(QStringLiteral("libs/lib9")));
}

TEST_F(Libraries, KitFailuresBecomeOneErrorLineAndAnEmptyResult)
{
    // One kit call to fail, the exact text expected on standard output, and the operation that
    // runs into the failure and checks its own empty result.
    struct Case {
        const char* call;
        const char* expected;
        std::function<void()> operation;
    };
    const QString lib = QStringLiteral("lib1");
    // The expected texts follow each operation's own spelling, down to the spaces: two before
    // "boom" for getLibraries, one before the bracket for getComponents. checkLib and isOaLibrary
    // fail without printing.
    const Case cases[] = {
        {"oaLibDefList::getTopList", "ERROR (getLibraries):  boom \n", [&] { EXPECT_TRUE(plugin.getLibs().isEmpty()); }},
        {"oaLib::getCells", "ERROR (getCells): boom \n", [&] { EXPECT_TRUE(plugin.getCellNames(lib).isEmpty()); }},
        {"oaLib::getCells", "ERROR (getViews): boom \n",
         [&] { EXPECT_TRUE(plugin.getViewNames(lib, QStringLiteral("inv")).isEmpty()); }},
        {"oaCellView::find", "ERROR (getViewType): boom \n",
         [&] { EXPECT_EQ(plugin.getViewType(lib, QStringLiteral("inv"), QStringLiteral("layout")), QString()); }},
        {"oaLib::getAccess", "ERROR (getComponents ): boom \n",
         [&] { EXPECT_TRUE(plugin.getComponents(lib, QString(), false).isEmpty()); }},
        {"oaDesign::exists", "ERROR (exist component ): boom \n",
         [&] { EXPECT_FALSE(plugin.existComponent(QStringLiteral("inv"), lib)); }},
        {"oaLib::find", "ERROR (getLibPath): boom \n", [&] { EXPECT_EQ(plugin.getLibPath(lib), QString()); }},
        {"oaLib::exists", "ERROR (existLib): boom \n", [&] { EXPECT_FALSE(plugin.existLib(libDir)); }},
        {"oaLib::find", "", [&] { EXPECT_FALSE(plugin.checkLib(lib, QString(), false)); }},
        {"oaLib::find", "", [&] { EXPECT_FALSE(plugin.isOaLibrary(libDir + QStringLiteral("/inv/layout/layout.oa"), nullptr, nullptr)); }},
    };
    for (const Case& c : cases) {
        // The operation has to use up the armed failure. In the three cases that arm oaLib::find,
        // one left over would strike the find in the access check below.
        oakit::failNext(c.call, "boom");
        EXPECT_EQ(printed(c.operation), c.expected) << c.call;
        EXPECT_EQ(oaLib::find(oaConvert::toOaScalarName(lib))->getAccessLevel(), oacNoLibAccessLevel)
            << c.call << ": access is given back";
    }
    // In UTF-8 the accented letter takes two bytes, c3 a9, and it is expected back as the single
    // byte e9. The space after \xe9 in the expected text also ends the hex escape.
    oakit::failNext("oaLib::getCells", "kit says\u00e9");
    EXPECT_EQ(printed([&] { plugin.getCellNames(lib); }), "ERROR (getCells): kit says\xe9 \n") << "messages print as Latin-1";
}
