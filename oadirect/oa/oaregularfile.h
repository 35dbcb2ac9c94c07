#pragma once

#include <QFile>

namespace oa {

// What openRegularFile made of a path.
enum class FileOpening { Opened, NotRegular, Failed };

// Opens `path` in `file` where it is a regular file, and nothing else. A
// library is shared, and anything may stand in the place of one of its
// files: a pipe would hold a plain open until some writer came, and a
// device may never end.
// Where the open itself fails, `failure` (when given) gets the system's reason.
FileOpening openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* failure = nullptr);

} // namespace oa
