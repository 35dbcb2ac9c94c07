/*
 * Opens a path only when it turns out to be a regular file and reads it with plain system calls;
 * openRegularFile runs the same check, then moves the descriptor into a QFile.
 */
#include "oaregularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace oa {

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FileOpening RegularFile::open(const QString& path, QString* failure)
{
    // O_NOCTTY keeps a terminal from becoming the process's controlling one, and O_CLOEXEC keeps
    // the descriptor out of programs it executes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (failure)
            *failure = qt_error_string(errno);
        return FileOpening::Failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileOpening::NotRegular;
    }
    // The earlier file is closed only now, so an open that fails leaves it readable.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    m_size = qint64(st.st_size);
    m_error = 0;
    return FileOpening::Opened;
}

qint64 RegularFile::read(char* to, qint64 most)
{
    for (;;) {
        const ssize_t got = ::read(m_fd, to, size_t(most));
        if (got >= 0)
            return qint64(got);
        // A read that a signal interrupts before any byte arrives is tried again.
        if (errno != EINTR) {
            m_error = errno;
            return -1;
        }
    }
}

QString RegularFile::errorString() const
{
    return qt_error_string(m_error);
}

int RegularFile::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

FileOpening openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* failure)
{
    RegularFile regular;
    const FileOpening opening = regular.open(path, failure);
    if (opening != FileOpening::Opened)
        return opening;
    const int fd = regular.release();
    // After release() the destructor no longer closes the descriptor, so a failed handover must.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (failure)
            *failure = file.errorString();
        ::close(fd);
        return FileOpening::Failed;
    }
    return FileOpening::Opened;
}

} // namespace oa
