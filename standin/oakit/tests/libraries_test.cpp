// Libraries as directories: cells, views and their types, names mapped to
// directory names, removal that stays inside the library, access.
#include "kittest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The UTF-8 bytes of dir live only until the end of this statement, which is long enough for the
// call to open.
oaLib* openLib(const char* libName, const QString& dir)
{
    return oaLib::open(name(libName), dir.toUtf8().constData());
}

// "cell/view type" lines of the library, in the kit's order.
std::vector<std::string> listing(oaLib* lib)
{
    std::vector<std::string> out;
    oaIter<oaCell> cells(lib->getCells());
    // getNext returns null after the last cell, and that ends the loop; the inner loop over views
    // ends the same way.
    while (oaCell* cell = cells.getNext()) {
        oaString cellName;
        cell->getName(oaNativeNS(), cellName);
        // The line starts as the bare cell name, so a cell without views still gets an entry, as
        // "broken" does in the first test.
        out.push_back(text(cellName));
        oaIter<oaCellView> views(cell->getCellViews());
        while (oaCellView* cv = views.getNext()) {
            oaString viewName, type;
            cv->getView()->getName(oaNativeNS(), viewName);
            cv->getView()->getViewType()->getName(type);
            // out.back() is the line pushed for the current cell, so the push has to come before
            // the view loop. For inv the line grows from "inv" to "inv layout=maskLayout" and then
            // on with schematic and symbol.
            out.back() += ' ' + text(viewName) + '=' + text(type);
        }
    }
    return out;
}

} // namespace

// Checks which directories count as cells and views, how directory names turn into kit names, and
// that a library already open follows later changes on disk.
TEST_F(KitTest, CellsAndViewsAreTheDirectoriesThatHoldViewFiles)
{
    // The files differ in what they should yield. The directory inv_x2#2e5 is listed as cell
    // "inv_x2.5", so "#2e" stands for the dot. The notes directory holds only a text file and does
    // not appear at all, while broken appears as a cell but without a view.
    const QString dir = makeLibrary(QStringLiteral("lib"), {QStringLiteral("inv/layout/layout.oa"),
                                                           QStringLiteral("inv/schematic/sch.oa"),
                                                           QStringLiteral("inv/symbol/symbol.oa"),
                                                           QStringLiteral("inv_x2#2e5/layout/layout.oa"),
                                                           QStringLiteral("notes/text/readme.txt"),
                                                           QStringLiteral("broken/layout/master.tag")});
    // This master.tag names shape.oa, and that file exists beside it, so the view counts. The
    // master.tag of broken is written empty by makeLibrary and names no file.
    write(QStringLiteral("lib/tagged/abstract/master.tag"), "-- master file\nshape.oa\n");
    write(QStringLiteral("lib/tagged/abstract/shape.oa"));
    oaLib* lib = openLib("lib", dir);
    EXPECT_EQ(listing(lib), (std::vector<std::string>{"broken", "inv layout=maskLayout schematic=schematic symbol=schematicSymbol",
                                                      "inv_x2.5 layout=maskLayout", "tagged abstract=maskLayout"}));
    EXPECT_TRUE(oaCellView::find(lib, name("inv_x2.5"), name("layout")));
    EXPECT_FALSE(oaCellView::find(lib, name("INV"), name("layout"))) << "names compare with their case";
    EXPECT_TRUE(oaDesign::exists(name("lib"), name("inv"), name("symbol")));
    // Being listed as a cell is not enough: broken has a layout directory, but no design exists
    // for it.
    EXPECT_FALSE(oaDesign::exists(name("lib"), name("broken"), name("layout")));

    // The kit sees the directory as it is now.
    write(QStringLiteral("lib/nand/layout/layout.oa"));
    // One cell is added and one removed behind the kit's back, without closing or reopening lib.
    QDir(path(QStringLiteral("lib/inv"))).removeRecursively();
    // Cells seen before keep their places and the new one goes to the end, so nand comes after
    // tagged, although it would sort before it.
    EXPECT_EQ(listing(lib), (std::vector<std::string>{"broken", "inv_x2.5 layout=maskLayout", "tagged abstract=maskLayout",
                                                      "nand layout=maskLayout"}));
}

// Runs destroy on three cells: an ordinary directory, a link that points out of the library, and a
// cell whose name is the path of the parent directory. After each one it checks what is left on
// disk.
TEST_F(KitTest, DestroyNeedsWriteAccessAndNeverLeavesTheLibrary)
{
    const QString dir = makeLibrary(QStringLiteral("lib"), {QStringLiteral("inv/layout/layout.oa"),
                                                           QStringLiteral("nand/layout/layout.oa")});
    write(QStringLiteral("outside/keep/layout/layout.oa"));
    // The link makes outside/keep look like a cell directory of lib with a layout view of its own,
    // so the kit finds it as the cell "linked".
    QFile::link(path(QStringLiteral("outside/keep")), path(QStringLiteral("lib/linked")));
    oaLib* lib = openLib("lib", dir);

    oaCell* inv = oaCell::find(lib, name("inv"));
    ASSERT_TRUE(inv);
    // The refused call must leave the cell object usable, since the same pointer is destroyed
    // again once access is held.
    EXPECT_THROW(inv->destroy(), oaException) << "without write access";
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lib/inv"))));

    // Access has to be held from here until releaseAccess, because the destroy calls below depend
    // on it.
    ASSERT_TRUE(lib->getAccess(oacWriteLibAccess, 10));
    inv->destroy();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("lib/inv"))));
    oaCell* linked = oaCell::find(lib, name("linked"));
    ASSERT_TRUE(linked);
    linked->destroy();
    // isSymLink looks at the link itself. QFileInfo::exists follows links, so it would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("lib/linked"))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("outside/keep/layout/layout.oa")))) << "a link is removed, not followed";

    // Taken as a path below the library, ".." would mean the scratch directory that contains lib.
    // Destroying this cell must therefore not remove the directory its name points to.
    oakit::seedDesign("lib", "..", "layout");
    oaCell* dots = oaCell::find(lib, name(".."));
    ASSERT_TRUE(dots);
    dots->destroy();
    // A sibling cell and the library marker stand for the rest of the tree; both would be gone if
    // the parent directory had been removed.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lib/nand/layout/layout.oa"))));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("lib/.oalib"))));
    lib->releaseAccess();
    EXPECT_EQ(lib->getAccessLevel(), oacNoLibAccessLevel);
}

TEST_F(KitTest, AReadOnlyLibraryGivesNoWriteAccess)
{
    // The last argument makes makeLibrary write libReadOnly="Yes" into .oalib, which is where the
    // kit learns that the library is read-only.
    oaLib* lib = openLib("ro", makeLibrary(QStringLiteral("ro"), {}, true));
    EXPECT_FALSE(lib->isWritable());
    // A refused write request throws instead of returning false, and it does not spoil the read
    // request that follows.
    EXPECT_THROW(lib->getAccess(oacWriteLibAccess), oaException);
    EXPECT_TRUE(lib->getAccess(oacReadLibAccess));
    EXPECT_EQ(lib->getAccessLevel(), oacReadLibAccessLevel);
}

TEST_F(KitTest, CreateMakesALibraryOfTheDmSystemAndRefusesWhatItCannotWrite)
{
    // The test makes neither made nor newlib beforehand, so create has to provide the whole path.
    const QString dir = path(QStringLiteral("made/newlib"));
    oaLib* lib = oaLib::create(name("newlib"), dir.toUtf8().constData(), oacSharedLibMode, "oaDMSystem");
    ASSERT_TRUE(lib);
    QFile marker(dir + QStringLiteral("/.oalib"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_TRUE(marker.readAll().contains("DMSystem=\"oaDMSystem\""));
    EXPECT_TRUE(oaLib::exists(dir.toUtf8().constData()));
    EXPECT_EQ(oaLib::find(name("newlib")), lib);

    // The last argument contains a quote and "/>", which would end the attribute and the element
    // if it went into .oalib as it stands. create has to throw before it makes the directory, as
    // the next check shows.
    EXPECT_THROW(oaLib::create(name("other"), path(QStringLiteral("o")).toUtf8().constData(), oacSharedLibMode,
                               "x\"/><evil"),
                 oaException);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("o"))));
    // The directory made exists by now as the parent of newlib, but has no .oalib of its own.
    EXPECT_THROW(oaLib::open(name("none"), path(QStringLiteral("made")).toUtf8().constData()), oaException)
        << "a directory without a library";
}

TEST_F(KitTest, AClosedLibraryOpenedAgainHoldsWhatItHeld)
{
    const QString dir = makeLibrary(QStringLiteral("lib"));
    oaLib* lib = openLib("lib", dir);
    oakit::seedDesign("lib", "mem", "layout");
    lib->close();
    EXPECT_FALSE(oaLib::find(name("lib")));
    // Opening the same directory again gives back the same oaLib object, so a pointer taken before
    // close compares equal to the new one.
    EXPECT_EQ(openLib("lib", dir), lib);
    EXPECT_TRUE(oaDesign::exists(name("lib"), name("mem"), name("layout")));
}
