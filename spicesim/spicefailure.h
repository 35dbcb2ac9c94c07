#pragma once

#include <QString>

namespace spice {

// Writes `message` into `err` when there is one and returns false: the shape
// of every failure the plug-in hands back.
inline bool failWith(QString* err, const QString& message)
{
    if (err)
        *err = message;
    return false;
}

} // namespace spice
