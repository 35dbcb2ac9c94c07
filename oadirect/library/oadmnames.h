#pragma once

#include <QString>

// Mapping between the logical cell and view names Korvane shows and the names
// of their directories inside a library. A library's marker file .oalib says
// which of two name spaces it uses. The mapping is one-to-one: every name
// converts to exactly one directory name and reads back unchanged.
class oaDmNames {
public:
    enum FileSystem { Unix = 0, Windows = 1 };

    // The name space written in libDir/.oalib; Unix when unreadable or unset.
    static FileSystem origFileSystem(const QString& libDir);

    static QString toFsName(const QString& name, FileSystem fs);
    static QString toLogicalName(const QString& name, FileSystem fs);

    static QString toFsNameForLib(const QString& libDir, const QString& name);
    static QString toLogicalNameForLib(const QString& libDir, const QString& name);
};
