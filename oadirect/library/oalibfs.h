#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How an OpenAccess library lies on disk: the marker that makes a directory a
// library, where cells and views live, which file holds a view and what kind of
// view it is, the technology database, and creating, listing and removing.
// Every operation that touches a library directory goes through here; cell and
// view directories are named by oaDmNames in the library's own name space.
//
// Names from outside (cells, views, master.tag entries) never lead out of the
// library: a name that is empty, "." or "..", or holds a separator or NUL gives
// no path, and nothing is removed outside the library directory.
class OaLibFs {
public:
    // Whether a cell, view or file name can name a directory entry.
    static bool isValidName(const QString& name);

    static bool existLib(const QString& dir);
    static QString libraryNameFromPath(const QString& path);
    // Creates the library's directory and marker files. Refuses the home
    // directory and an existing directory that holds anything but no marker.
    static bool createLibraryDir(const QString& dir);

    // The existing directory of the cell (view), found directly, by the mapped
    // name or by a scan for its logical name (case counts); for a new one, the
    // mapped name. Empty for an empty library directory or an invalid name.
    static QString cellDirPath(const QString& libDir, const QString& cell);
    static QString viewDirPath(const QString& libDir, const QString& cell, const QString& view);

    // Whether `path` lies strictly inside `libDir`, symbolic links resolved.
    static bool isInsideLibrary(const QString& libDir, const QString& path);
    // The directory a save writes a view's file into: the view's directory as
    // above, refused when it would lie outside the library (a link). Empty,
    // with the reason, when there is none.
    static QString saveViewDirPath(const QString& libDir, const QString& cell, const QString& view, QString* error);
    // The file `fileName` of that directory a save writes, refused like the
    // directory when it (a link) leads out of the library.
    static QString saveViewFilePath(const QString& libDir, const QString& cell, const QString& view,
                                    const QString& fileName, QString* error);

    // Remove the directory and all it holds; a missing one counts as removed.
    // Only a cell (a view: a directory with master.tag or a *.oa file) of a
    // library goes, never a dot entry or the library's own files; false for
    // anything else, which stays as it was.
    static bool removeCellDir(const QString& libDir, const QString& cell);
    static bool removeViewDir(const QString& libDir, const QString& cell, const QString& view);

    static bool isOaLibrary(QString path, QString* libName, QString* libDir);

    // The name a view directory's master.tag gives: its first line that is
    // neither blank nor a "--" comment, empty without one; nothing when it is
    // no regular file that opens. Read as a text stream would (UTF-8 unless a
    // byte-order mark says otherwise, and without the carriage returns a text
    // device drops), a chunk at a time and no further than that line.
    static std::optional<QString> masterTagName(const QString& viewDir);
    // How the look-ups below read a master.tag: masterTagName, or a reader
    // that keeps what it read.
    using MasterTagReader = std::function<std::optional<QString>(const QString& viewDir)>;
    // The file that holds a view: the one master.tag names, else the first
    // "*.oa" file of its directory; empty without one.
    static QString primaryOaFile(const QString& viewDir, const MasterTagReader& readTag = masterTagName);
    // The same for a view found as viewDirPath finds it.
    static QString viewFile(const QString& libDir, const QString& cell, const QString& view,
                            const MasterTagReader& readTag = masterTagName);
    // Makes a file just written the primary file of its view directory:
    // master.tag is rewritten when it would lead to another file. False when
    // master.tag cannot be written.
    static bool makePrimaryFile(const QString& file);
    static QString viewTypeFromPrimaryFile(const QString& file);
    static QString techDbPath(const QString& libDir);

    // Logical names, sorted ignoring case.
    static QStringList cellNames(const QString& libDir);
    static QStringList viewNames(const QString& libDir, const QString& cell);
};
