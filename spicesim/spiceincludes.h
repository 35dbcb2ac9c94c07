#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace spice {

// Bounds on the files a netlist pulls in through ".include" and ".lib".
struct IncludeLimits {
    int maxDepth = 64;                   // nesting levels below the netlist
    qint64 maxTotalBytes = 256ll << 20;  // all distinct included files together
};

// Checks every file the netlist `lines` (title first) includes, and what those include in
// turn, before the engine reads any of them: the engine follows an include
// cycle until its stack overflows, and reads a device or pipe without end.
// Relative paths in the netlist are resolved against `baseDir` and rewritten
// as absolute ones; in included files, against the including file's folder,
// as the engine resolves them. A file that does not exist is left for the
// engine to report. False, with `err` naming the file, on a cycle, a file that
// is not a regular file or cannot be read, too deep a chain or too many bytes.
// `commandBlock`, when given, is set when an included file opens a command
// block (".control"), which the engine runs as if it were in the netlist.
bool resolveSpiceIncludes(QList<QByteArray>& lines, const QString& baseDir, QString* err,
                          bool* commandBlock = nullptr, const IncludeLimits& limits = {});

} // namespace spice
