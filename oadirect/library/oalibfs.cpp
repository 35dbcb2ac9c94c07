#include "oalibfs.h"

#include "oadmnames.h"
#include "oaregularfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

const QString markerFile = QStringLiteral(".oalib");

const char markerText[] = "<?xml version=\"1.0\"?>\n"
                          "\n"
                          "<Library DMSystem=\"oaDMFileSys\">\n"
                          "    <oaDMFileSys libReadOnly=\"No\"\n"
                          "                 origFileSystem=\"Unix\"/>\n"
                          "</Library>\n";

const char placeholderText[] = "# placeholder lib.db written by oadirect (oaDumpLib) -- not a real\n"
                               "# OpenAccess SDK binary lib.db, see OaLibFs::createLibraryDir's comment.\n";

bool writeNewTextFile(const QString& path, const char* text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const qint64 size = qint64(qstrlen(text));
    return file.write(text, size) == size;
}

QStringList subDirectories(const QString& dir)
{
    return QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}

bool isCellEntry(const QString& entry)
{
    return !entry.isEmpty() && !entry.startsWith(QLatin1Char('.')) && entry != QLatin1String("data.dm")
           && entry != QLatin1String("tech.db");
}

// The directory of `name` inside `parent`: as written, under its mapped name
// in the name space of the library in libDir, or the first entry whose
// logical form is the name; a new directory gets the mapped name. Case counts:
// on a file system that tells INV from inv they are two cells, and a match
// ignoring case would read, save over or remove the other one (where the file
// system ignores case, the direct look-up already finds it).
// The library's marker is read only when the name is not found as written.
QString findEntryDir(const QString& parent, const QString& name, const QString& libDir, bool skipNonCells)
{
    const QDir dir(parent);
    const QString direct = dir.filePath(name);
    if (QFileInfo(direct).isDir())
        return direct;
    const oaDmNames::FileSystem fs = oaDmNames::origFileSystem(libDir);
    const QString mapped = dir.filePath(oaDmNames::toFsName(name, fs));
    if (mapped != direct && QFileInfo(mapped).isDir())
        return mapped;
    const QString logical = oaDmNames::toLogicalName(name, fs);
    for (const QString& entry : subDirectories(parent)) {
        if (skipNonCells && !isCellEntry(entry))
            continue;
        if (oaDmNames::toLogicalName(entry, fs) == logical)
            return dir.filePath(entry);
    }
    // Directories we create carry the mapped name, so that they list back
    // under the name they were created for.
    return mapped;
}

// A view directory names its primary file in master.tag or holds a *.oa file.
bool isViewDir(const QString& path)
{
    const QDir dir(path);
    return dir.exists(QStringLiteral("master.tag")) || !dir.entryList({QStringLiteral("*.oa")}, QDir::Files).isEmpty();
}

bool isCellDir(const QString& path)
{
    const QDir dir(path);
    const QStringList entries = subDirectories(path);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QString& view) { return isViewDir(dir.filePath(view)); });
}

// Removes `target`, a cell or view directory of the library found by its
// name. Only what `isRemovable` recognises goes: never a dot entry, the
// library's own files or a folder that merely lies in the library. A missing
// target counts as removed; a link is removed, never what it points at.
bool removeInside(const QString& libDir, const QString& target, bool (*isRemovable)(const QString&))
{
    if (target.isEmpty() || !OaLibFs::existLib(libDir))
        return false;
    const QFileInfo info(target);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.fileName().startsWith(QLatin1Char('.')) || !OaLibFs::isInsideLibrary(libDir, target)
        || !isRemovable(target))
        return false;
    if (info.isSymLink())
        return QFile::remove(target);
    return QDir(target).removeRecursively();
}

// The cell's directory as cellDirPath finds it, but empty for a name that
// would be one of the library's own entries (a dot entry, data.dm, tech.db).
QString cellEntryDir(const QString& libDir, const QString& cell)
{
    const QString dir = OaLibFs::cellDirPath(libDir, cell);
    return dir.isEmpty() || !isCellEntry(QFileInfo(dir).fileName()) ? QString() : dir;
}

bool isHomeDir(const QString& dir)
{
    return QDir::cleanPath(QDir(dir).absolutePath()) == QDir::cleanPath(QDir::homePath());
}

// An existing directory that holds anything is someone's folder, not a
// library waiting to be made.
bool holdsEntries(const QString& dir)
{
    return !QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

// The primary file of a view directory whose master.tag names `tagged`.
QString primaryFileIn(const QString& viewDir, const QString& tagged)
{
    // master.tag names a file of the view directory itself, never a path.
    if (OaLibFs::isValidName(tagged)) {
        const QString path = QDir(viewDir).filePath(tagged);
        if (QFileInfo(path).isFile())
            return path;
    }
    // The first file "*.oa" in the directory's order, as a name filter would
    // find it (ignoring case) but without one: a filter is compiled into a
    // regular expression on every call, and every read of a view asks.
    QDirIterator files(viewDir, QDir::Files);
    while (files.hasNext()) {
        files.next();
        if (files.fileName().endsWith(QLatin1String(".oa"), Qt::CaseInsensitive))
            return files.fileInfo().absoluteFilePath();
    }
    return {};
}

} // namespace

bool OaLibFs::isValidName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

std::optional<QString> OaLibFs::masterTagName(const QString& viewDir)
{
    // Only opened, never handed on: any spelling of the path will do.
    oa::RegularFile file;
    if (file.open(viewDir + QLatin1String("/master.tag")) != oa::FileOpening::Opened)
        return std::nullopt;
    std::optional<QStringDecoder> decode;
    QString text; // decoded, from the start of a line not yet searched
    char chunk[512];
    for (;;) {
        const qint64 read = file.read(chunk, sizeof chunk);
        const qint64 got = std::remove(chunk, chunk + qMax<qint64>(read, 0), '\r') - chunk;
        const bool atEnd = read <= 0;
        if (got > 0) {
            const QByteArrayView bytes(chunk, got);
            if (!decode)
                decode.emplace(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
            text += (*decode)(bytes);
        }
        qsizetype from = 0;
        while (from < text.size()) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), from);
            if (end < 0 && !atEnd)
                break; // the rest of this line is still to come
            if (end < 0)
                end = text.size();
            const QStringView line = QStringView(text).sliced(from, end - from).trimmed();
            if (!line.isEmpty() && !line.startsWith(QLatin1String("--")))
                return line.toString();
            from = end + 1;
        }
        if (atEnd)
            return QString();
        text.remove(0, from);
    }
}

bool OaLibFs::existLib(const QString& dir)
{
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    if (isHomeDir(dir))
        return false;
    return QFileInfo::exists(QDir(dir).filePath(markerFile));
}

QString OaLibFs::libraryNameFromPath(const QString& path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

bool OaLibFs::createLibraryDir(const QString& dir)
{
    if (dir.isEmpty() || isHomeDir(dir))
        return false;
    const QDir library(dir);
    if (!library.exists(markerFile) && holdsEntries(dir))
        return false;
    if (!QDir().mkpath(dir))
        return false;
    if (!QFileInfo::exists(library.filePath(markerFile)) && !writeNewTextFile(library.filePath(markerFile), markerText))
        return false;
    // lib.db is a placeholder nobody reads; failing to write it is harmless.
    if (!QFileInfo::exists(library.filePath(QStringLiteral("lib.db"))))
        writeNewTextFile(library.filePath(QStringLiteral("lib.db")), placeholderText);
    return true;
}

QString OaLibFs::cellDirPath(const QString& libDir, const QString& cell)
{
    if (libDir.isEmpty() || !isValidName(cell))
        return {};
    return findEntryDir(libDir, cell, libDir, true);
}

QString OaLibFs::viewDirPath(const QString& libDir, const QString& cell, const QString& view)
{
    const QString cellDir = cellDirPath(libDir, cell);
    if (cellDir.isEmpty() || !isValidName(view))
        return {};
    return findEntryDir(cellDir, view, libDir, false);
}

QString OaLibFs::saveViewDirPath(const QString& libDir, const QString& cell, const QString& view, QString* error)
{
    const QString viewDir = viewDirPath(libDir, cell, view);
    if (viewDir.isEmpty()) {
        *error = QCoreApplication::translate("oaNativePlugInMain", "invalid cell or view name: %1/%2").arg(cell, view);
        return {};
    }
    if (!isInsideLibrary(libDir, viewDir)) {
        *error = QCoreApplication::translate("oaNativePlugInMain", "%1 lies outside the library").arg(viewDir);
        return {};
    }
    return viewDir;
}

QString OaLibFs::saveViewFilePath(const QString& libDir, const QString& cell, const QString& view,
                                  const QString& fileName, QString* error)
{
    const QString viewDir = saveViewDirPath(libDir, cell, view, error);
    if (viewDir.isEmpty())
        return {};
    // The save replaces the file where a link points: a linked file must
    // lead into the library too, and a dangling link leads nowhere known.
    const QString file = QDir(viewDir).filePath(fileName);
    if (!isInsideLibrary(libDir, file)) {
        *error = QCoreApplication::translate("oaNativePlugInMain", "%1 lies outside the library").arg(file);
        return {};
    }
    return file;
}

bool OaLibFs::isInsideLibrary(const QString& libDir, const QString& path)
{
    if (libDir.isEmpty() || path.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir(libDir).absolutePath());
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    if (!target.startsWith(root + QLatin1Char('/')))
        return false;
    // Resolve links: the nearest existing part of the path must still lie in
    // the library (or be the library itself when the rest is still to come).
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (realRoot.isEmpty())
        return false;
    // A dangling link counts as existing: it has no canonical path, so
    // whatever would be made through it is refused.
    QString existing = target;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink())
        existing = QFileInfo(existing).path();
    const QString realExisting = QFileInfo(existing).canonicalFilePath();
    if (realExisting.startsWith(realRoot + QLatin1Char('/')))
        return true;
    return realExisting == realRoot && existing != target;
}

bool OaLibFs::removeCellDir(const QString& libDir, const QString& cell)
{
    return removeInside(libDir, cellEntryDir(libDir, cell), isCellDir);
}

bool OaLibFs::removeViewDir(const QString& libDir, const QString& cell, const QString& view)
{
    if (cellEntryDir(libDir, cell).isEmpty())
        return false;
    return removeInside(libDir, viewDirPath(libDir, cell, view), isViewDir);
}

bool OaLibFs::isOaLibrary(QString path, QString* libName, QString* libDir)
{
    if (path.isEmpty())
        return false;
    path = QDir::fromNativeSeparators(path);
    const bool oaSuffix = path.endsWith(QLatin1String(".oa"), Qt::CaseInsensitive);
    const QFileInfo info(path);

    if (oaSuffix && info.isFile()) {
        // A view's file: the library is two levels above its directory.
        const auto cutLast = [](const QString& p) {
            const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
            return slash > 0 ? p.left(slash) : p;
        };
        const QString dir = cutLast(cutLast(QDir::fromNativeSeparators(info.absolutePath())));
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        const QString name = slash > 0 ? dir.mid(slash + 1) : dir;
        if (name.isEmpty())
            return false;
        if (libName)
            *libName = oaDmNames::toLogicalNameForLib(dir, name);
        if (libDir)
            *libDir = dir;
        return existLib(dir);
    }

    if (!path.contains(QLatin1Char('/')))
        return false;
    QString candidate = info.absoluteFilePath();
    QString name = info.fileName();
    if (oaSuffix && !info.exists()) {
        // A missing mylib.oa stands for the library directory mylib beside it.
        name = info.completeBaseName();
        candidate = info.absolutePath() + QLatin1Char('/') + name;
    }
    if (!existLib(candidate))
        return false;
    if (libName)
        *libName = oaDmNames::toLogicalNameForLib(candidate, name);
    if (libDir)
        *libDir = candidate;
    return true;
}

QString OaLibFs::primaryOaFile(const QString& viewDir, const MasterTagReader& readTag)
{
    if (viewDir.isEmpty())
        return {};
    return primaryFileIn(viewDir, readTag(viewDir).value_or(QString()));
}

QString OaLibFs::viewFile(const QString& libDir, const QString& cell, const QString& view,
                          const MasterTagReader& readTag)
{
    // Nearly every view lies under its names as written and has a master.tag:
    // finding that proves both directories, which are then not looked up.
    if (!libDir.isEmpty() && isValidName(cell) && isValidName(view)) {
        const QString direct = QDir(QDir(libDir).filePath(cell)).filePath(view);
        if (const std::optional<QString> tagged = readTag(direct))
            return primaryFileIn(direct, *tagged);
    }
    return primaryOaFile(viewDirPath(libDir, cell, view), readTag);
}

bool OaLibFs::makePrimaryFile(const QString& file)
{
    const QFileInfo info(file);
    const QString viewDir = info.absolutePath();
    if (QFileInfo(primaryOaFile(viewDir)) == info)
        return true;
    const QString tagPath = QDir(viewDir).filePath(QStringLiteral("master.tag"));
    // A linked master.tag is replaced, never written through.
    if (QFileInfo(tagPath).isSymLink() && !QFile::remove(tagPath))
        return false;
    QSaveFile tag(tagPath);
    if (!tag.open(QIODevice::WriteOnly))
        return false;
    tag.write("-- Master.tag File, Rev:1.0\n" + info.fileName().toUtf8() + "\n");
    return tag.commit();
}

QString OaLibFs::viewTypeFromPrimaryFile(const QString& file)
{
    const QString name = QFileInfo(file).fileName().toLower();
    // "sch.oa" is the name real schematic views use for their file.
    if (name == QLatin1String("schematic.oa") || name == QLatin1String("sch.oa"))
        return QStringLiteral("schematic");
    if (name == QLatin1String("symbol.oa"))
        return QStringLiteral("schematicSymbol");
    if (name.endsWith(QLatin1String(".oa")))
        return QStringLiteral("maskLayout");
    return {};
}

QString OaLibFs::techDbPath(const QString& libDir)
{
    const QString path = QDir(libDir).filePath(QStringLiteral("tech.db"));
    return QFileInfo(path).isFile() ? path : QString();
}

QStringList OaLibFs::cellNames(const QString& libDir)
{
    if (!existLib(libDir))
        return {};
    const oaDmNames::FileSystem fs = oaDmNames::origFileSystem(libDir);
    QStringList names;
    for (const QString& entry : subDirectories(libDir)) {
        if (!isCellEntry(entry))
            continue;
        if (isCellDir(QDir(libDir).filePath(entry)))
            names << oaDmNames::toLogicalName(entry, fs);
    }
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList OaLibFs::viewNames(const QString& libDir, const QString& cell)
{
    const QString cellDir = cellDirPath(libDir, cell);
    if (cellDir.isEmpty() || !QFileInfo(cellDir).isDir())
        return {};
    const oaDmNames::FileSystem fs = oaDmNames::origFileSystem(libDir);
    QStringList names;
    for (const QString& entry : subDirectories(cellDir))
        if (!primaryOaFile(QDir(cellDir).filePath(entry)).isEmpty())
            names << oaDmNames::toLogicalName(entry, fs);
    names.removeDuplicates();
    names.sort(Qt::CaseInsensitive);
    return names;
}
