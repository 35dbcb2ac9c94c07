#include "oaregularfile.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace oa {

FileOpening openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* failure)
{
#if defined(Q_OS_UNIX)
    // Opened without waiting, then asked what it is: one look-up, no race.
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
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        if (failure)
            *failure = file.errorString();
        ::close(fd);
        return FileOpening::Failed;
    }
    return FileOpening::Opened;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return FileOpening::NotRegular;
    file.setFileName(path);
    if (!file.open(mode)) {
        if (failure)
            *failure = file.errorString();
        return FileOpening::Failed;
    }
    return FileOpening::Opened;
#endif
}

} // namespace oa
