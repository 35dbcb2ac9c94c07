// The cell-view directory context of a database file and its managed files.

#include "oacellviewcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace oa {

namespace {

// How far up from the cell directory a library marker is looked for: the cell
// directory itself and 31 of its ancestors.
constexpr int kLibrarySearchDepth = 32;

bool hasEntry(const QDir& dir, const char* name)
{
    // True for a directory of that name as well as a file, since only existence is asked.
    return QFileInfo::exists(dir.filePath(QString::fromLatin1(name)));
}

// The directory with a library marker, searching up from `cellDir`; empty when
// none is found within the search depth.
QString findLibraryDirectory(QDir dir)
{
    // The directory was passed by value, so moving up does not disturb the caller's. The nearest
    // marker wins, and the search also ends at the root, where cdUp fails.
    for (int examined = 0; examined < kLibrarySearchDepth; ++examined) {
        if (!dir.exists())
            return QString();
        if (hasEntry(dir, ".oalib") || hasEntry(dir, "lib.db"))
            return dir.absolutePath();
        if (!dir.cdUp())
            return QString();
    }
    return QString();
}

// Lock, cache, temporary and backup files and text dumps lie beside a view's
// files but are not managed by it.
bool isUnmanagedName(const QString& name)
{
    // This name is matched exactly, while the suffixes below are matched against the lower-case
    // name, so "A.TMP" is left out too.
    if (name == QLatin1String("master.tag"))
        return true;
    const QString lower = name.toLower();
    for (const char* suffix : {".cdslck", ".oacache", ".tmp", ".oa.txt"})
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    return lower.startsWith(QLatin1String(".nfs")) || name.endsWith(QLatin1Char('+'))
        || name.endsWith(QLatin1Char('-'));
}

} // namespace

QString viewTypeForFile(const QString& fileName)
{
    // Whole file names are matched, not extensions: "Verilog.V" gives "verilogText" but "top.v"
    // gives nothing. Names in the first column must be lower case, because the input is lowered
    // before the comparison.
    static const std::pair<const char*, const char*> kViewTypes[] = {
        {"layout.oa", "maskLayout"},
        {"sch.oa", "schematic"},
        {"symbol.oa", "schematicSymbol"},
        {"netlist.oa", "netlist"},
        {"wafer.oa", "wafer"},
        {"hierdesign.oa", "oaHierDesign"},
        {"verilog.vams", "verilogAMSText"},
        {"vhdl.vhms", "VHDLAMSText"},
        {"verilog.v", "verilogText"},
        {"vhdl.vhd", "VHDLText"},
        {"veriloga.va", "verilogAText"},
        {"verilog.sv", "systemVerilogText"},
        {"spectre.scs", "SPECTREText"},
        {"spice.spc", "SPICEText"},
        {"hspice.hsp", "HSPICEText"},
        {"netlist.cdl", "CDLText"},
    };
    const QString lower = fileName.toLower();
    for (const auto& [file, viewType] : kViewTypes)
        if (lower == QLatin1String(file))
            return QString::fromLatin1(viewType);
    return QString();
}

QString logicalNameForPhysicalFile(const QString& fileName)
{
    const QString viewType = viewTypeForFile(fileName);
    // Primary file names are tried first; a name that matches nothing is returned with its case
    // unchanged.
    if (!viewType.isEmpty())
        return viewType;
    if (fileName.compare(QLatin1String("data.dm"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DMData");
    if (fileName.compare(QLatin1String("tech.db"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("techDB");
    return fileName;
}

CellViewContext detectCellViewContext(const QString& databasePath)
{
    CellViewContext context;
    const QFileInfo file(databasePath);
    if (!file.exists() || !file.isFile())
        return context;
    QDir view = file.absoluteDir();
    if (!hasEntry(view, "master.tag"))
        return context;
    context.viewPath = view.absolutePath();
    context.viewName = view.dirName();

    QDir cell = view;
    // The view fields are already filled when this fails, so callers must test valid rather than
    // look for empty fields.
    if (!cell.cdUp())
        return context;
    context.cellName = cell.dirName();

    // The search starts at the cell directory, so a marker in the view directory does not count.
    // For "/libs/demo/inv/layout/layout.oa" with a marker in "/libs/demo", the view is "layout",
    // the cell "inv" and the library "/libs/demo".
    const QString library = findLibraryDirectory(cell);
    context.libraryPath = library.isEmpty() ? cell.absolutePath() : library;
    context.valid = true;
    return context;
}

QString findViewFile(const CellViewContext& context, const QString& lib, const QString& cell, const QString& view)
{
    if (!context.valid || lib.isEmpty() || cell.isEmpty() || view.isEmpty())
        return QString();
    QDir library(context.libraryPath);
    // When the names differ, the directory steps up and into the sibling: from "/libs/demo",
    // library "std" leads to "/libs/std". A failed step may leave it moved, which does not matter
    // as the function then returns.
    if (library.dirName() != lib && !(library.cdUp() && library.cd(lib)))
        return QString();
    QDir viewDir(library.filePath(cell));
    // cd fails unless the directory exists, so this also catches a missing cell, which was not
    // tested on its own.
    if (!viewDir.cd(view))
        return QString();
    QFile tag(viewDir.filePath(QStringLiteral("master.tag")));
    if (!tag.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    // A comment line ("-- Master.tag File, Rev:1.0"), then the file's name.
    while (!tag.atEnd()) {
        const QString line = QString::fromUtf8(tag.readLine(4096)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        const QFileInfo file(viewDir.filePath(line));
        // The first line that is neither blank nor a comment decides; later lines are not tried. A
        // name with a slash is refused, as the file must lie directly in the view directory.
        return line.contains(QLatin1Char('/')) || !file.isFile() ? QString() : file.absoluteFilePath();
    }
    return QString();
}

QList<ManagedFileRecord> listManagedFiles(const CellViewContext& context)
{
    QList<ManagedFileRecord> files;
    if (!context.valid)
        return files;
    const QDir view(context.viewPath);
    for (const QString& name : view.entryList(QDir::Files, QDir::Name)) {
        if (!isUnmanagedName(name))
            files.append({logicalNameForPhysicalFile(name), view.filePath(name)});
    }
    // Sorting by logical name can differ from file-name order: "layout.oa" sorts as "maskLayout".
    // The sort must be stable to keep the order of entryList for equal names, such as "Layout.oa"
    // and "layout.oa" side by side.
    std::stable_sort(files.begin(), files.end(), [](const ManagedFileRecord& a, const ManagedFileRecord& b) {
        return a.logicalName.compare(b.logicalName, Qt::CaseInsensitive) < 0;
    });
    return files;
}

} // namespace oa
