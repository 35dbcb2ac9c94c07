#pragma once

#include <QFile>

// Opens `path` in `file` where it is a regular file, and nothing else. A
// library is shared, and anything may stand in a file's place: a pipe would
// hold a plain open until some writer came, and a device may never end.
bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode);
