#pragma once

#include "oawriterecords.h"

#include <QList>
#include <QString>

// A cell's data.dm as the plug-in rewrites it: every property the file holds,
// in file order, hierarchical properties with their members and application
// values with their type, so that changing Korvane's texts keeps the rest as
// other OpenAccess tools wrote it.
class OaDmFile {
public:
    enum class Load {
        Read,          // the properties are here (none for a missing file)
        Unreadable,    // the file does not read
        NotRewritable, // it holds something a rewrite would not keep
    };
    // Reads the file at `path`; the reason in `error` unless Read.
    Load load(const QString& path, QString& error);

    // Whether the design itself has a property `name` (members of
    // hierarchical properties do not count).
    bool contains(const QString& name) const;
    // Sets the design's property `name` to `text`. One that exists keeps its
    // place, and its type when it holds a string or an application value
    // (whose bytes become the text's Latin-1 bytes); one of another type
    // becomes a string property and loses what it owned. A new one is a
    // string property after the others. False, changing nothing, when the
    // text does not fit the property's type.
    bool setText(const QString& name, const QString& text, QString& error);
    // Drops the design's properties named `name` with everything they own;
    // false when there is none.
    bool remove(const QString& name);

    // Writes the properties as the whole file at `path`, creating its folder.
    bool save(const QString& path, QString& error) const;

private:
    // Drops every property owned by a marked one, directly or through
    // others, and the marked ones unless `keepMarked`; renumbers owners.
    void dropOwnedBy(const QList<bool>& marked, bool keepMarked);

    QList<oa::WritePropRecord> m_props;
};
