#pragma once

// The library directory around a database file: which library, cell and view
// it belongs to and the other files of its view directory. Only the file
// system is read.

#include <QList>
#include <QString>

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

} // namespace oa
