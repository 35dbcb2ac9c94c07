#pragma once

#include "oadmfile.h"
#include "oalibdefs.h"

#include <QString>
#include <QStringList>

#include <functional>

// The libraries Korvane sees through the plug-in: the lib.defs model, loaded
// once, turning library names and paths into library directories, registering
// libraries, and the library queries and maintenance operations.
class OaLibraries {
public:
    void setDebug(bool on) { debug = on; }

    // Loads lib.defs unless a load has already succeeded (a failed one is
    // retried by the next call).
    void ensureLibDefs();
    // The directory of a library given by name and/or path (a library
    // directory, a file beside it named LIB.oa, or LIB.oa alone); empty when
    // it cannot be found.
    QString resolveLibPath(const QString& name, const QString& path);

    QString libDefsFilename();
    QStringList libs();
    QString libPath(const QString& name);
    // Empty on success, else "invalid library path" or "cannot register library".
    QString registerLibrary(const QString& path);

    QStringList cellNames(const QString& lib);
    QStringList viewNames(const QString& lib, const QString& cell);
    QStringList components(const QString& lib, const QString& libPath);
    QString viewType(const QString& lib, const QString& cell, const QString& view);
    bool existLib(const QString& path) const;
    void removeView(const QString& lib, const QString& cell, const QString& view);
    void removeCell(const QString& lib, const QString& cell);
    bool isOaLibrary(const QString& path, QString* libName, QString* libDir);
    bool existComponent(const QString& device, const QString& lib);
    // Makes sure lib.defs knows `lib` as an existing library: accepts a valid
    // definition, defines `path` when it is a library, or creates it there.
    bool checkLib(const QString& lib, const QString& path, bool create);

    // Korvane's texts in a cell's data.dm: "KorvaneData" dropped, set (or
    // dropped when empty), and "cdfData" set. Every other property stays as
    // it was. Each returns why Korvane's change was not stored (the file is
    // then left as it was), or an empty text.
    QString removeLayoutData(const QString& lib, const QString& cell);
    QString writeLayoutData(const QString& lib, const QString& cell, const QString& data);
    QString writeCdfData(const QString& lib, const QString& cell, const QString& cdf);

private:
    // Reads the cell's data.dm, lets `change` edit it and writes it back
    // unless `change` returns false (with a reason in its second argument
    // when the change cannot be made).
    QString changeCellData(const char* operation, const QString& lib, const QString& cell,
                           const std::function<bool(OaDmFile&, QString&)>& change);

    OaLibDefs libDefs;
    bool libDefsLoaded = false;
    bool debug = false;
};
