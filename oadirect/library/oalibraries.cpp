/*
 * Finds libraries through lib.defs and works on their cells and views through OaLibFs. Cell and
 * view operations first turn the library name into a directory with resolveLibPath and stop when
 * it is empty. The shared libDefs is read on first need by ensureLibDefs, which has to run before
 * libDefs is consulted; checkLib adds definitions to it. Changes to a cell's data.dm share one
 * sequence of load, change and save in changeCellData.
 */
#include "oalibraries.h"

#include "korvanetexts.h"
#include "oalibfs.h"
#include "oareadercommon.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Paths from Korvane may carry variables; they are expanded against the
// current directory.
QString expandedPath(const QString& path)
{
    // Only a path with a variable is also made absolute and cleaned: "$HOME/mylib" comes back
    // absolute, while "../mylib" stays as written, so callers must still expect relative paths.
    return path.contains(QLatin1Char('$')) ? OaLibDefs::expandPath(path, QDir::currentPath()) : path;
}

// Case counts here; callers that cut the suffix drop exactly its three characters.
bool endsWithOa(const QString& text)
{
    return text.endsWith(QLatin1String(".oa"));
}

} // namespace

void OaLibraries::ensureLibDefs()
{
    if (libDefsLoaded)
        return;
    // load runs only when ensureTopFile returns false. If both fail the flag stays false, and the
    // next call tries again.
    libDefsLoaded = libDefs.ensureTopFile() || libDefs.load(OaLibDefs::findTopFilePath());
    if (debug && !libDefs.topFile.isEmpty())
        std::printf("oadirect lib.defs: %s (%d libraries)\n", libDefs.topFile.toUtf8().constData(),
                    int(libDefs.libraries.size()));
    if (debug)
        for (const QString& warning : libDefs.warnings)
            std::printf("oadirect lib.defs: %s\n", warning.toUtf8().constData());
}

// The path is tried before the name. For "/w/mylib.oa" that directory itself is tested first, then
// "/w/mylib"; if neither is a library, the name is looked up in lib.defs, so a wrong path alone
// does not end the search.
QString OaLibraries::resolveLibPath(const QString& name, const QString& path)
{
    ensureLibDefs();
    QString expanded = path;
    if (!path.isEmpty()) {
        expanded = expandedPath(path);
        if (!expanded.isEmpty()) {
            if (OaLibFs::existLib(expanded))
                return QDir::cleanPath(expanded);
            if (expanded.contains(QLatin1Char('/')) && endsWithOa(expanded)) {
                const QFileInfo file(expanded);
                const QString dir = file.absolutePath() + QLatin1Char('/') + file.completeBaseName();
                if (OaLibFs::existLib(dir))
                    return QDir::cleanPath(dir);
            }
        }
    }
    const QString bare = endsWithOa(name) ? name.chopped(3) : name;
    // A non-empty name settles the result, whatever the path was. "mylib.oa" is looked up as
    // "mylib".
    if (!bare.isEmpty())
        return libDefs.libraryPath(bare);
    // Without a name, a path that has no separator is itself taken as a library name: "mylib.oa"
    // stands for "mylib".
    if (name.isEmpty() && !expanded.isEmpty() && !expanded.contains(QLatin1Char('/')) && endsWithOa(expanded))
        return libDefs.libraryPath(expanded.chopped(3));
    return {};
}

QString OaLibraries::libDefsFilename()
{
    ensureLibDefs();
    return libDefs.topFile;
}

QStringList OaLibraries::libs()
{
    ensureLibDefs();
    return libDefs.libraryNames();
}

QString OaLibraries::libPath(const QString& name)
{
    ensureLibDefs();
    return libDefs.libraryPath(name);
}

QString OaLibraries::registerLibrary(const QString& path)
{
    ensureLibDefs();
    const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(expandedPath(path)));
    // Tested after cleaning, so "./mylib" is refused just like "mylib", while "libs/mylib" passes.
    if (dir.isEmpty() || !dir.contains(QLatin1Char('/')))
        return QStringLiteral("invalid library path");
    // The library is named after the last part of the path, "/w/mylib" giving "mylib", and is
    // created if need be. An empty string means success.
    return checkLib(OaLibFs::libraryNameFromPath(dir), dir, true) ? QString() : QStringLiteral("cannot register library");
}

QStringList OaLibraries::cellNames(const QString& lib)
{
    // The empty path makes resolveLibPath go by the name alone.
    const QString libDir = resolveLibPath(lib, QString());
    return libDir.isEmpty() ? QStringList() : OaLibFs::cellNames(libDir);
}

QStringList OaLibraries::viewNames(const QString& lib, const QString& cell)
{
    const QString libDir = resolveLibPath(lib, QString());
    return libDir.isEmpty() ? QStringList() : OaLibFs::viewNames(libDir, cell);
}

QStringList OaLibraries::components(const QString& lib, const QString& libPath)
{
    const QString libDir = resolveLibPath(lib, libPath);
    if (libDir.isEmpty())
        return {};
    QStringList components;
    // A cell counts as a component when one of its views has exactly the logical name "symbol";
    // case counts.
    for (const QString& cell : OaLibFs::cellNames(libDir))
        if (OaLibFs::viewNames(libDir, cell).contains(QLatin1String("symbol")))
            components << cell;
    return components;
}

QString OaLibraries::viewType(const QString& lib, const QString& cell, const QString& view)
{
    const QString libDir = resolveLibPath(lib, QString());
    if (libDir.isEmpty())
        return {};
    // The type follows from the name of the view's primary file, not from the view's own name: a
    // view "v1" whose primary file is sch.oa is a schematic.
    const QString file = OaLibFs::viewFile(libDir, cell, view);
    return file.isEmpty() ? QString() : OaLibFs::viewTypeFromPrimaryFile(file);
}

bool OaLibraries::existLib(const QString& path) const
{
    return OaLibFs::existLib(expandedPath(path));
}

void OaLibraries::removeView(const QString& lib, const QString& cell, const QString& view)
{
    const QString libDir = resolveLibPath(lib, QString());
    // Failure shows only in the debug output. A view directory that is already gone counts as
    // removed; an invalid name counts as a failure.
    if ((libDir.isEmpty() || !OaLibFs::removeViewDir(libDir, cell, view)) && debug)
        std::printf("oadirect: removeView failed for %s/%s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData(),
                    view.toUtf8().constData());
}

void OaLibraries::removeCell(const QString& lib, const QString& cell)
{
    const QString libDir = resolveLibPath(lib, QString());
    if ((libDir.isEmpty() || !OaLibFs::removeCellDir(libDir, cell)) && debug)
        std::printf("oadirect: removeCell failed for %s/%s\n", lib.toUtf8().constData(), cell.toUtf8().constData());
}

bool OaLibraries::isOaLibrary(const QString& path, QString* libName, QString* libDir)
{
    const QString expanded = expandedPath(path);
    // OaLibFs::isOaLibrary can fill both and still return false, so they are handed to the caller
    // only on success.
    QString name, dir;
    // A view's file leads to its library too: "/w/mylib/inv/layout/layout.oa" gives "/w/mylib".
    if (OaLibFs::isOaLibrary(expanded, &name, &dir)) {
        // Registered as a side effect, so that the library can be opened by name.
        if (!name.isEmpty() && !dir.isEmpty())
            checkLib(name, dir, false);
        if (libName)
            *libName = name;
        if (libDir)
            *libDir = dir;
        return true;
    }
    // What remains is a bare name such as "mylib.oa" or "mylib.OA", looked up in lib.defs without
    // its suffix.
    if (!endsWithOa(expanded.toLower()) || expanded.contains(QLatin1Char('/')))
        return false;
    ensureLibDefs();
    name = expanded.chopped(3);
    dir = libDefs.libraryPath(name);
    if (name.isEmpty() || !OaLibFs::existLib(dir))
        return false;
    if (libName)
        *libName = name;
    if (libDir)
        *libDir = dir;
    return true;
}

bool OaLibraries::existComponent(const QString& device, const QString& lib)
{
    const QString libDir = resolveLibPath(lib, QString());
    if (libDir.isEmpty())
        return false;
    // The device name yields both cell and view; the component exists when that view has a primary
    // file.
    const QString cell = KorvaneText::toCellName(device);
    const QString view = KorvaneText::toViewName(device);
    return !OaLibFs::viewFile(libDir, cell, view).isEmpty();
}

bool OaLibraries::checkLib(const QString& lib, const QString& path, bool create)
{
    ensureLibDefs();
    const QString expanded = expandedPath(path);
    // A name that already leads to an existing library keeps its definition, and path is ignored.
    // A definition whose directory is no longer a library does not count, and path decides below.
    if (libDefs.hasLibrary(lib) && OaLibFs::existLib(libDefs.libraryPath(lib)))
        return true;
    // Defined absolute: lib.defs reads relative paths against its own folder,
    // not against the directory this call was made from.
    const QString dir = expanded.isEmpty() ? QString() : QDir::cleanPath(QDir(expanded).absolutePath());
    if (OaLibFs::existLib(expanded)) {
        libDefs.defineLibrary(lib, dir);
        return true;
    }
    if (!create || !OaLibFs::createLibraryDir(expanded))
        return false;
    return libDefs.defineLibrary(lib, dir);
}

QString OaLibraries::changeCellData(const char* operation, const QString& lib, const QString& cell,
                                    const std::function<bool(OaDmFile&, QString&)>& change)
{
    const QString libDir = resolveLibPath(lib, QString());
    // An empty libDir needs no test beforehand, since cellDirPath returns an empty path for it.
    const QString cellDir = OaLibFs::cellDirPath(libDir, cell);
    if (libDir.isEmpty() || cellDir.isEmpty())
        return {};
    const QString file = QDir(cellDir).filePath(QStringLiteral("data.dm"));
    // The file is checked rather than its directory, so a data.dm that is a link out of the
    // library is refused as well.
    if (!OaLibFs::isInsideLibrary(libDir, file))
        return {};
    // Korvane hears of every change that was not stored: the operations
    // themselves return nothing.
    const auto failed = [&](const char* what, const QString& reason) {
        if (debug)
            std::printf("oadirect: %s: %s: %s\n", operation, what, reason.toUtf8().constData());
        // One arg call fills all four places in a single pass, so a "%1" inside a path or reason
        // is not replaced in turn.
        return QStringLiteral("Cell data of %1/%2 not saved (%3): %4").arg(lib, cell, file, reason);
    };
    OaDmFile dm;
    QString error;
    // Anything but Read returns before change runs, so save is not reached and the file stays as
    // it was.
    switch (dm.load(file, error)) {
    case OaDmFile::Load::Read: break;
    case OaDmFile::Load::Unreadable: return failed("read failed", error);
    case OaDmFile::Load::NotRewritable: return failed("not rewritten", error);
    }
    // The callback decides what follows: true saves, false without an error means there is nothing
    // to store, and false with an error is reported.
    if (!change(dm, error))
        return error.isEmpty() ? QString() : failed("not rewritten", error);
    if (!dm.save(file, error))
        return failed("write failed", error);
    return {};
}

QString OaLibraries::removeLayoutData(const QString& lib, const QString& cell)
{
    // When remove returns false, no error is set and the file is not saved.
    return changeCellData("removeLayoutData", lib, cell,
                          [](OaDmFile& dm, QString&) { return dm.remove(QStringLiteral("KorvaneData")); });
}

QString OaLibraries::writeLayoutData(const QString& lib, const QString& cell, const QString& data)
{
    return changeCellData("writeLayoutData", lib, cell, [&](OaDmFile& dm, QString& error) {
        if (data.isEmpty()) {
            // The result of remove is ignored here, so empty data leads to a save even if there
            // was no entry to remove.
            dm.remove(QStringLiteral("KorvaneData"));
            return true;
        }
        return dm.setText(QStringLiteral("KorvaneData"), data, error);
    });
}

QString OaLibraries::writeCdfData(const QString& lib, const QString& cell, const QString& cdf)
{
    return changeCellData("writeCdfData", lib, cell, [&](OaDmFile& dm, QString& error) {
        return dm.setText(QStringLiteral("cdfData"), cdf, error); // kept even when empty
    });
}
