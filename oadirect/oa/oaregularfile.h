#pragma once

#include <QFile>

namespace oa {

// What opening a regular file made of a path.
enum class FileOpening { Opened, NotRegular, Failed };

// A regular file opened for reading, and nothing else. A library is shared,
// and anything may stand in the place of one of its files: a pipe would
// hold a plain open until some writer came, and a device may never end.
// Read with plain system calls: a database is read whole into its image and
// master.tag in a chunk or two, where a QFile would ask the system about
// the file twice more on the way.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens `path` without waiting, then asks the open file what it is: one
    // look-up, no race. Where the open itself fails, `failure` (when given)
    // gets the system's reason.
    FileOpening open(const QString& path, QString* failure = nullptr);
    // The file's size when it was opened.
    qint64 size() const { return m_size; }
    // Reads up to `most` bytes into `to`: how many, 0 at the end, -1 on a
    // failure errorString() names.
    qint64 read(char* to, qint64 most);
    QString errorString() const;
    // The open descriptor, handed to a caller that closes it.
    int release();

private:
    int m_fd = -1;
    qint64 m_size = 0;
    int m_error = 0;
};

// Opens `path` in `file` where it is a regular file, as RegularFile does,
// for readers that take a QIODevice.
FileOpening openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* failure = nullptr);

} // namespace oa
