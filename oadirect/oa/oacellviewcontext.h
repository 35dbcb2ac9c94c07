#pragma once

// The library directory around a database file: which library, cell and view
// it belongs to, the other files of its view directory, and the DM property
// sections of the view, cell and library. Only the file system is read, and
// the "data.dm" files, each by a temporary database.

#include <QList>
#include <QString>

class QTextStream;

namespace oa {

// Where a database file lies in a library laid out as library/cell/view/file.
struct CellViewContext {
    QString libraryPath; // the directory holding ".oalib" or "lib.db", else the cell directory
    QString cellName;
    QString viewName;
    QString viewPath;    // the directory holding the database file and "master.tag"
    bool valid = false;  // set only when the whole detection succeeded
};

// One file of a view directory under its logical name.
struct ManagedFileRecord {
    QString logicalName;
    QString path; // absolute
};

// The context of a database file; a default (invalid) record when the path is
// no existing regular file or its directory holds no "master.tag".
CellViewContext detectCellViewContext(const QString& databasePath);
// The primary file of another view as a design in this context names it (an
// instance's master): in this library when its directory has the library's
// name, else in a sibling library directory of that name; the file is the one
// the view's "master.tag" names. Empty when there is none.
QString findViewFile(const CellViewContext& context, const QString& lib, const QString& cell, const QString& view);
// The plain files of the view directory except "master.tag", lock, cache,
// temporary, backup and text-dump files, ordered by logical name ignoring case
// (files whose logical names compare equal stay in file-name order). Empty for
// an invalid context.
QList<ManagedFileRecord> listManagedFiles(const CellViewContext& context);
// The view type of a primary file name ("layout.oa" is "maskLayout"), else
// "DMData" for "data.dm", "techDB" for "tech.db" (any case), else the name.
QString logicalNameForPhysicalFile(const QString& fileName);
// The view type of a primary file name, compared ignoring case; empty when the
// name is none.
QString viewTypeForFile(const QString& fileName);

// Writes the "view properties", "cell properties" and "library properties"
// sections from the "data.dm" files of the view directory, the cell directory
// and the library directory, each listing the file's top-level properties
// with hierarchical ones' children inside braces. A missing file, one that
// does not load or one without top-level properties gives no section; a
// failure while decoding one gives an error line in its place. Nothing for
// an invalid context.
void appendDmPropertySections(QTextStream& out, const CellViewContext& context);

} // namespace oa
