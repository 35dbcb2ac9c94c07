// Libraries through the kit: the names its definition lists give, their
// cells, views and components, and defining, opening or creating a library.
#include "oaconvert.h"
#include "korvanetexts.h"
#include "oakiterrors.h"
#include "oalibaccess.h"

#include <QDir>
#include <QFileInfo>

using oaKitErrors::guarded;
using oaKitErrors::print;
using oaKitErrors::printLine;

namespace {

QString nameOf(const oaCell* cell)
{
    // The name is rendered in the shared name space and then turned into text, so getViews can
    // compare it directly with the cell name its caller passes.
    oaString name;
    cell->getName(oaConvert::ns, name);
    return oaConvert::toString(name);
}

QString listPath(const oaLibDefList* list)
{
    oaString path;
    list->getPath(path);
    return oaConvert::toString(path);
}

// The names of one list and of the lists it references; `walk` holds the
// lists being walked, so that lists referencing each other end the walk.
QStringList libraryNames(oaLibDefList* list, QList<const oaLibDefList*>& walk)
{
    if (oaConvert::debug)
        print(QStringLiteral("load %1\n").arg(listPath(list)));
    // The list joins the walk before its members are read, so a list that references itself is
    // already found there and is skipped.
    walk << list;
    QStringList names;
    oaIter<oaLibDefListMem> members(list->getMembers());
    while (oaLibDefListMem* member = members.getNext()) {
        if (member->getType() == oacLibDefType) {
            oaScalarName name;
            static_cast<oaLibDef*>(member)->getLibName(name);
            names << oaConvert::toString(name);
        } else if (member->getType() == oacLibDefListRefType) {
            oaString path;
            static_cast<oaLibDefListRef*>(member)->getRefListPath(path);
            if (oaConvert::debug)
                print(QStringLiteral("reference to %1\n").arg(oaConvert::toString(path)));
            // A nested call that throws never reaches its own removeLast, so the length is kept
            // here for the handler. With the walk at [A], a failure inside B leaves [A, B], and
            // cutting back to length 1 restores [A].
            const qsizetype depth = walk.size();
            try {
                oaLibDefList* referenced = oaLibDefList::find(path);
                if (referenced && !walk.contains(referenced))
                    names += libraryNames(referenced, walk);
            } catch (...) {
                // Only the failing reference is lost: its partial names were never added to this
                // list's names, and the loop goes on with the next member.
                walk.resize(depth);
                if (oaConvert::debug)
                    print(QStringLiteral("fail to open %1\n").arg(oaConvert::toString(path)));
            }
        }
    }
    // The walk holds just the chain from the first list down to the current one, not every list
    // seen so far. If A references B and C and both reference D, D is walked twice and its names
    // appear twice in the result.
    walk.removeLast();
    return names;
}

// Names collected from a library under read access, sorted with their case;
// a library the kit does not know is said so and gives none.
template <class Collect>
QStringList namesInLibrary(const QString& lib, Collect&& collect)
{
    // The start-up opens the library definitions, which the lookup on the next line depends on.
    oaConvert::init();
    oaLib* library = oaLib::find(oaConvert::toOaScalarName(lib));
    if (!library) {
        print(QStringLiteral("lib not found %1\n").arg(lib));
        return {};
    }
    if (oaConvert::debug)
        print(QStringLiteral("check %1\n").arg(lib));
    // The collecting runs between getAccess and release. The names are copied into Qt strings
    // meanwhile, so the sorting can wait until the access has been given back.
    oaLibAccess access(library);
    library->getAccess(oacReadLibAccess, 0);
    QStringList names;
    collect(library, names);
    access.release();
    // Sorting with case puts capitals before small letters, so "Zeta" comes before "alpha".
    names.sort(Qt::CaseSensitive);
    return names;
}

QString dmSystem()
{
    // A variable that is set but empty counts as set and its empty text is used; the default
    // applies just when the variable is absent. The result matters only when checkLib creates a
    // library.
    return qEnvironmentVariableIsSet("DMSystem") ? qEnvironmentVariable("DMSystem") : QStringLiteral("oaDMSystem");
}

} // namespace

QStringList oaConvert::getLibraries()
{
    return guarded("getLibraries", QStringList(), [] {
        init();
        // The start-up does its work once per process, so a top list that is still missing would
        // not be made by init again. This call tries once more before the list is read.
        createLibDefs();
        oaLibDefList* top = oaLibDefList::getTopList();
        if (!top) {
            if (debug)
                printLine(QStringLiteral("create lib list failed"));
            return QStringList();
        }
        // The overload gives the names in walk order, with those of a referenced list at the place
        // of its reference, so the sorting is done here.
        QStringList names = getLibraries(top);
        names.sort(Qt::CaseSensitive);
        return names;
    }, "  ");
}

QStringList oaConvert::getLibraries(oaLibDefList* list)
{
    // Each call starts with an empty walk, so nothing carries over from an earlier one.
    QList<const oaLibDefList*> walk;
    return libraryNames(list, walk);
}

QStringList oaConvert::getCells(const QString& lib)
{
    return guarded("getCells", QStringList(), [&] {
        return namesInLibrary(lib, [](oaLib* library, QStringList& names) {
            oaIter<oaCell> cells(library->getCells());
            while (const oaCell* cell = cells.getNext()) {
                names << nameOf(cell);
                if (debug)
                    print(QStringLiteral("cell: %1\n").arg(names.last()));
            }
        });
    });
}

QStringList oaConvert::getViews(const QString& lib, const QString& cellName)
{
    return guarded("getViews", QStringList(), [&] {
        return namesInLibrary(lib, [&](oaLib* library, QStringList& names) {
            oaIter<oaCell> cells(library->getCells());
            while (const oaCell* cell = cells.getNext()) {
                // The cell is found by comparing name texts over the whole library, so an unknown
                // cell gives an empty list without any message.
                if (nameOf(cell) != cellName)
                    continue;
                oaIter<oaCellView> views(cell->getCellViews());
                while (const oaCellView* cellView = views.getNext()) {
                    oaString view;
                    // The name comes from the view behind the cell view, since the cell view is
                    // just the pairing of a cell with a view.
                    cellView->getView()->getName(ns, view);
                    names << toString(view);
                    if (debug)
                        print(QStringLiteral("view: %1\n").arg(names.last()));
                }
            }
        });
    });
}

QString oaConvert::getViewType(const QString& lib, const QString& cell, const QString& view)
{
    return guarded("getViewType", QString(), [&] {
        init();
        oaLib* library = oaLib::find(toOaScalarName(lib));
        // Unlike getCells and getViews, an unknown library is not reported here. The caller gets
        // empty text, the same answer as for a cell view that does not exist.
        if (!library)
            return QString();
        if (debug)
            print(QStringLiteral("check view type %1/%2/%3\n").arg(lib, cell, view));
        oaLibAccess access(library);
        library->getAccess(oacReadLibAccess, 0);
        QString type;
        // The type name is copied into a Qt string while the read access is held, so it stays
        // valid after the release.
        if (const oaCellView* cellView = oaCellView::find(library, toOaScalarName(cell), toOaScalarName(view))) {
            oaString name;
            cellView->getView()->getViewType()->getName(name);
            type = toString(name);
        }
        access.release();
        if (debug)
            print(QStringLiteral("type is %1\n").arg(type));
        return type;
    });
}

QStringList oaConvert::getComponents(const QString& lib, const QString& libPath)
{
    return guarded("getComponents ", QStringList(), [&] {
        init();
        // With a path given, this lookup may open the library and, through checkLib, also enter it
        // in lib.defs. It does not create a library.
        oaLib* library = getLib(toOaScalarName(lib), toOaPath(libPath));
        if (!library)
            throw 'e';
        // A missing library leaves the lambda as a thrown character instead of an empty list,
        // which keeps it apart from a library without symbols.
        oaLibAccess access(library);
        library->getAccess(oacReadLibAccess, 0);
        QStringList names;
        // A cell counts as a component only if it has a view named "symbol". The name is built
        // once, ahead of the loop, because it is the same for each cell.
        const oaScalarName symbol = toOaScalarName(QStringLiteral("symbol"));
        oaIter<oaCell> cells(library->getCells());
        while (const oaCell* cell = cells.getNext()) {
            oaScalarName name;
            cell->getName(name);
            if (oaCellView::find(library, name, symbol))
                names << nameOf(cell);
        }
        access.release();
        // The names stay in the kit's order; unlike getCells, nothing is sorted here.
        return names;
    });
}

QString oaConvert::getLibPath(const QString& lib)
{
    // The empty path limits the lookup to libraries the definitions already name, so asking for a
    // path neither opens a directory by path nor changes lib.defs.
    const oaLib* library = getLib(toOaScalarName(lib), oaString());
    if (!library)
        return {};
    oaString path;
    library->getFullPath(path);
    return toString(path);
}

bool oaConvert::existLib(const QString& path)
{
    // The kit's answer alone is not enough: the directory must also differ from the home directory
    // and hold a .oalib file. checkLib uses the result to choose between opening and creating.
    if (!oaLib::exists(toOaPath(path)))
        return false;
    // The path is made absolute first, so that "/home/u/" and a relative spelling both compare
    // equal to the home directory "/home/u".
    const QString dir = QDir(path).absolutePath();
    if (dir == QDir::homePath())
        return false;
    return QFileInfo::exists(dir + QStringLiteral("/.oalib"));
}

bool oaConvert::isOaLibrary(const QString& path, QString* lib, QString* libPath)
{
    if (path.isEmpty() || !path.endsWith(QLatin1String(".oa")))
        return false;
    QString libName;
    // libPath works in both directions: its incoming text is where a bare library name is looked
    // for, and on the way out it receives the directory that was found.
    QString libDir = libPath ? *libPath : QString();
    try {
        init();
        if (!QFileInfo::exists(path)) {
            if (!path.contains(QLatin1Char('/'))) {
                // Three characters are cut for the ".oa" ending, so "cells.oa" names the library
                // "cells". The name is handed out before the lookup, so the caller has it even
                // when the result is false.
                libName = path.left(path.size() - 3);
                if (lib)
                    *lib = libName;
                const oaLib* library = getLib(toOaScalarName(libName), toOaPath(libDir));
                if (!library)
                    return false;
                oaString found;
                library->getPath(found);
                if (libPath)
                    *libPath = toString(found);
                return true;
            }
            // A path that does not exist but has a directory part stands for a library beside it:
            // "/work/cells.oa" gives library "cells" in "/work/cells". Passing false to checkLib
            // means it is opened and defined if present, but not created.
            const QFileInfo file(path);
            libName = file.baseName();
            libDir = file.absolutePath() + QLatin1Char('/') + libName;
            if (lib)
                *lib = libName;
            if (libPath)
                *libPath = libDir;
            return checkLib(libName, libDir, false);
        }
        // library/cell/view/file: each step strips one component.
        QString rest = path;
        auto strip = [&rest](QString* part) {
            const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
            // A slash at the very start does not count, so the path never shrinks to empty text. A
            // failed step leaves both the rest and the part unchanged.
            if (slash <= 0)
                return false;
            if (part)
                *part = rest.mid(slash + 1);
            rest.truncate(slash);
            return true;
        };
        QString view, cell;
        // The steps run from the right and stop at the first that fails.
        // "/work/cells/inv/layout/layout.oa" loses its file name, then gives view "layout" and
        // cell "inv", and leaves "/work/cells".
        const bool stripped = strip(nullptr) && strip(&view) && strip(&cell);
        if (stripped) {
            libDir = rest;
            if (libPath)
                *libPath = libDir;
        }
        // The last component of what remains is the library name, "cells" in the example. A
        // relative rest without a slash is the name as a whole.
        const qsizetype slash = rest.lastIndexOf(QLatin1Char('/'));
        libName = slash > 0 ? rest.mid(slash + 1) : rest;
        if (debug)
            print(QStringLiteral("use lib %1 %2 %3 %4\n").arg(view, cell, libName, libDir));
        // In this branch the library name is handed out only after the check succeeds, unlike the
        // two branches for paths that do not exist.
        if (!checkLib(libName, libDir, false))
            return false;
        if (lib)
            *lib = libName;
        return true;
    } catch (...) {
        // A failure in the kit, including one during start-up, reads as "not a library".
        return false;
    }
}

bool oaConvert::existComponent(const QString& device, const QString& lib)
{
    return guarded("exist component ", false, [&] {
        return oaDesign::exists(toOaScalarName(lib), toOaScalarName(KorvaneText::toCellName(device)), toOaScalarName(KorvaneText::toViewName(device)));
    });
}

oaLib* oaConvert::getLib(const oaScalarName& lib, const oaString& path)
{
    // The lookups go from cheapest to most costly. The definitions are read again only when the
    // library is not known yet, which also picks up entries added since the start-up.
    if (oaLib* found = oaLib::find(lib))
        return found;
    oaLibDefList::openLibs();
    if (oaLib* found = oaLib::find(lib))
        return found;
    if (path.isEmpty())
        return nullptr;
    // A library opened here by its path is returned without being entered in lib.defs; that
    // happens only through checkLib.
    if (oaLib* opened = oaLib::open(lib, path, oaString(), oacSharedLibMode))
        return opened;
    // The result is not needed, because the lookup on the next line says whether the library is
    // known now.
    checkLib(lib, path, false);
    return oaLib::find(lib);
}

// A relative path names a directory from the working directory; the kit
// reads paths in lib.defs from the file's own directory, so the library is
// opened, created and defined under its absolute path.
bool oaConvert::checkLib(const oaScalarName& lib, const oaString& givenPath, bool create)
{
    init();
    // A known name ends the check at once: the path is not compared and lib.defs is left as it is.
    if (oaLib::find(lib))
        return true;
    // Empty text must stay empty, because QDir would turn it into the working directory and a
    // missing path would then look like a real one.
    const oaString path = givenPath.isEmpty() ? givenPath : toOaPath(QDir(toString(givenPath)).absolutePath());
    const oaLib* library = nullptr;
    if (!path.isEmpty() && existLib(toString(path)))
        library = oaLib::open(lib, path, oaString(), oacSharedLibMode);
    else if (!create)
        return false;
    else
        library = oaLib::create(lib, path, oacSharedLibMode, toOaString(dmSystem()), nullptr);
    // Nothing is written to lib.defs before the library is really open, so a failed open or create
    // leaves no entry behind.
    if (!library)
        return false;
    createLibDefs();
    oaLibDefList* top = oaLibDefList::getTopList();
    if (!top) {
        if (debug)
            printLine(QStringLiteral("lib.defs list problem"));
        // The library is open and usable in this process even though no definition could be
        // recorded, so the answer is still true.
        return true;
    }
    oaString topPath;
    top->getFullPath(topPath);
    // The list is requested in append mode to take a new entry beside the existing ones; mode 'w',
    // which createLibDefs uses for a new file, would start an empty list.
    oaLibDefList::get(topPath, 'a');
    oaLibDef::create(top, lib, path, oaString(), oacSharedLibMode, nullptr, nullptr);
    // Creating the definition changes the list in memory; saving writes it to the file, where
    // later sessions find it.
    top->save();
    if (debug)
        print(QStringLiteral("lib.defs add %1 (%2) at %3\n").arg(toString(lib), toString(path), toString(topPath)));
    return true;
}

bool oaConvert::checkLib(const QString& lib, const QString& path, bool create)
{
    return checkLib(toOaScalarName(lib), toOaPath(path), create);
}

QString oaConvert::registerLibraryPath(const QString& path)
{
    try {
        init();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            print(QStringLiteral("error %1\n").arg(path));
            return {};
        }
        // The last component becomes the name and the whole path the directory: "/work/cells"
        // gives library "cells" in "/work/cells". Passing true lets checkLib create it when none
        // is there.
        checkLib(path.mid(slash + 1), path, true);
        return {};
    } catch (const oaException& e) {
        return oaKitErrors::message(e);
    } catch (char c) {
        // A thrown character, such as the 'e' of getComponents, is passed on as a text of one
        // letter.
        return QString(QLatin1Char(c));
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

void oaConvert::openTechLib(const QString& lib)
{
    try {
        // A library that cannot be found is passed over silently; only an exception leads to the
        // message below.
        if (oaLib* library = getLib(toOaScalarName(lib), oaString())) {
            library->getAccess(oacReadLibAccess, 20);
            oaTech::open(library, 'r');
        }
    } catch (...) {
        print(QStringLiteral("can not open tech lib %1").arg(lib));
    }
}
