// The library directory around a database file: context detection and the
// managed files of a view directory.

#include "oacellviewcontext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates `relative` (and its folders) under `root`; empty files.
void touch(const QString& root, const QString& relative)
{
    // Opening a file for writing does not create its folders, so they are made first.
    const QString path = QDir(root).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test goes on with the file absent.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

struct ContextCase {
    const char* name;
    QStringList files;    // created under the root
    QString database;     // the database file's path under the root
    // In the cases below this needs a regular database file with a master.tag beside it. A library
    // marker is not needed: without one the cell directory serves as the library.
    bool valid;
    QString libraryPath;  // under the root; unused when invalid
};

// Builds the case in a fresh temporary directory and checks what is detected. The expected view is
// the folder that holds the database file and the expected cell is the folder above it, so a case
// states only the library path.
void checkContext(const ContextCase& c)
{
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    for (const QString& f : c.files)
        touch(root.path(), f);
    const QString database = QDir(root.path()).filePath(c.database);
    const oa::CellViewContext context = oa::detectCellViewContext(database);
    EXPECT_EQ(context.valid, c.valid);
    if (!c.valid) {
        // An invalid context carries no library path, and listing its files must give an empty
        // list, so a caller may list without checking first.
        EXPECT_TRUE(context.libraryPath.isEmpty());
        EXPECT_TRUE(oa::listManagedFiles(context).isEmpty());
        return;
    }
    const QString viewDir = QFileInfo(database).absolutePath();
    EXPECT_EQ(context.viewPath, viewDir);
    EXPECT_EQ(context.viewName, QFileInfo(viewDir).fileName());
    EXPECT_EQ(context.cellName, QFileInfo(QFileInfo(viewDir).absolutePath()).fileName());
    EXPECT_EQ(context.libraryPath, QDir(root.path()).filePath(c.libraryPath));
}

TEST(CellViewContext, DetectsLibraryCellAndView)
{
    // The search for a marker, .oalib or lib.db, begins in the cell directory and goes upwards, so
    // the nearest one wins. In the last case the file x turns layout.oa into a folder, which does
    // not count as a database file.
    const ContextCase cases[] = {
        {"marker in the grandparent", {"lib/.oalib", "lib/inv/layout/master.tag", "lib/inv/layout/layout.oa"},
            "lib/inv/layout/layout.oa", true, "lib"},
        {"lib.db marker", {"lib/lib.db", "lib/inv/sch/master.tag", "lib/inv/sch/sch.oa"}, "lib/inv/sch/sch.oa", true,
            "lib"},
        {"no marker: the cell directory", {"lib/inv/layout/master.tag", "lib/inv/layout/layout.oa"},
            "lib/inv/layout/layout.oa", true, "lib/inv"},
        {"marker in the cell directory comes first",
            {"lib/.oalib", "lib/inv/.oalib", "lib/inv/layout/master.tag", "lib/inv/layout/layout.oa"},
            "lib/inv/layout/layout.oa", true, "lib/inv"},
        {"no master.tag", {"lib/.oalib", "lib/inv/layout/layout.oa"}, "lib/inv/layout/layout.oa", false, ""},
        {"no such file", {"lib/.oalib", "lib/inv/layout/master.tag"}, "lib/inv/layout/layout.oa", false, ""},
        {"a directory, not a file", {"lib/inv/layout/master.tag", "lib/inv/layout/layout.oa/x"},
            "lib/inv/layout/layout.oa", false, ""},
    };
    for (const ContextCase& c : cases)
        checkContext(c);
}

TEST(CellViewContext, LibrarySearchStopsAfter32Directories)
{
    // The cell directory is 40 levels down; the marker lies 31 or 32 levels
    // above it. The cell directory and 31 ancestors are searched.
    QString cell;
    for (int i = 0; i < 40; ++i)
        cell += QStringLiteral("d%1/").arg(i);
    for (int up : {31, 32}) {
        // The cell directory is d39, the last of d0 to d39. Going up 31 levels keeps sections 0 to
        // 8 and puts the marker in d8, the last directory searched; going up 32 puts it in d7,
        // just out of reach.
        const QString markerDir = cell.section(QLatin1Char('/'), 0, 39 - up);
        // When the marker is out of reach the context is still valid and falls back to the cell
        // directory. The chopped character is the slash at the end of its path.
        const ContextCase c{up == 31 ? "31 levels up: found" : "32 levels up: not searched",
            {markerDir + QStringLiteral("/.oalib"), cell + QStringLiteral("v/master.tag"), cell + QStringLiteral("v/layout.oa")},
            cell + QStringLiteral("v/layout.oa"), true, up == 31 ? markerDir : cell.chopped(1)};
        checkContext(c);
    }
}

TEST(CellViewContext, ManagedFilesSkipLocksBackupsAndDumps)
{
    QTemporaryDir root;
    const QString view = QStringLiteral("lib/inv/layout/");
    // Only data.dm, layout.oa, Notes.txt and TECH.DB are to be listed. A .txt file is dropped when
    // it follows a database name, as layout.oa.txt does, but Notes.txt stays. The cache suffix is
    // matched in capitals too.
    for (const char* f : {"master.tag", "layout.oa", "layout.oa-", "layout.oa+", "layout.oa.cdslck", "data.dm",
             "layout.oa.txt", "Notes.txt", "abc.OACACHE", "save.tmp", ".hidden", "TECH.DB"})
        touch(root.path(), view + QLatin1String(f));
    // A folder inside the view must not be listed; it is made here because touch() creates files.
    QDir().mkpath(QDir(root.path()).filePath(view + QStringLiteral("subdir")));
    const oa::CellViewContext context =
        oa::detectCellViewContext(QDir(root.path()).filePath(view + QStringLiteral("layout.oa")));
    ASSERT_TRUE(context.valid);
    QStringList listed;
    for (const oa::ManagedFileRecord& file : oa::listManagedFiles(context)) {
        listed << file.logicalName;
        // The file name is taken from the path under test, so this pins the folder: each record
        // must lie directly in the view directory.
        EXPECT_EQ(file.path, QDir(context.viewPath).filePath(QFileInfo(file.path).fileName()));
    }
    // The order ignores case. Comparing by character code would put "Notes.txt" before
    // "maskLayout".
    EXPECT_EQ(listed, (QStringList{"DMData", "maskLayout", "Notes.txt", "techDB"}));
}

TEST(CellViewContext, LogicalNames)
{
    // Matching ignores case and needs the whole name: "layout.oa.bak" comes back unchanged
    // although it starts with a known name, and so does an empty name.
    const std::pair<const char*, const char*> names[] = {{"layout.oa", "maskLayout"}, {"LAYOUT.OA", "maskLayout"},
        {"sch.oa", "schematic"}, {"symbol.oa", "schematicSymbol"}, {"netlist.oa", "netlist"}, {"wafer.oa", "wafer"},
        {"hierDesign.oa", "oaHierDesign"}, {"verilog.vams", "verilogAMSText"}, {"vhdl.vhms", "VHDLAMSText"},
        {"verilog.v", "verilogText"}, {"vhdl.vhd", "VHDLText"}, {"veriloga.va", "verilogAText"},
        {"verilog.sv", "systemVerilogText"}, {"spectre.scs", "SPECTREText"}, {"spice.spc", "SPICEText"},
        {"hspice.hsp", "HSPICEText"}, {"netlist.cdl", "CDLText"}, {"Data.DM", "DMData"}, {"TECH.DB", "techDB"},
        {"layout.oa.bak", "layout.oa.bak"}, {"", ""}};
    for (const auto& [file, logical] : names)
        EXPECT_EQ(oa::logicalNameForPhysicalFile(QLatin1String(file)), QLatin1String(logical)) << file;
    // A logical name does not imply a view type: data.dm maps to DMData above but has an empty
    // view type.
    EXPECT_EQ(oa::viewTypeForFile(QStringLiteral("data.dm")), QString());
}

} // namespace
