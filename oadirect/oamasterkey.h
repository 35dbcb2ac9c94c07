#pragma once

#include <QHash>
#include <QHashFunctions>
#include <QString>

// A master as a read asks for it: its names as they stand and the library
// where a name without a library is looked up (empty where the name is
// resolved already). Kept apart, names that run together when joined still
// make two masters. The key holds its own strings: the names it is made from
// belong to designs that a read lets go.
struct OaMasterKey {
    QString lib, cell, view, libPath;

    bool operator==(const OaMasterKey& other) const
    {
        return lib == other.lib && cell == other.cell && view == other.view && libPath == other.libPath;
    }
    friend size_t qHash(const OaMasterKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.lib, key.cell, key.view, key.libPath);
    }
};
