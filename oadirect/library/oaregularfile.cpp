/*
 * Opens a path only where a regular file stands, checking the opened descriptor itself on Unix and
 * the path elsewhere.
 */
#include "oaregularfile.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
#if defined(Q_OS_UNIX)
    // Opened without waiting, then asked what it is: one look-up, no race.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st;
    // AutoCloseHandle passes the descriptor to `file`; until that succeeds, this function must
    // close it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return QFileInfo(path).isFile() && file.open(mode);
#endif
}
