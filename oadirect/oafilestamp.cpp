/*
 * Takes a file's identity, size and times from one stat call and judges whether those times are
 * old enough to rely on.
 */
#include "oafilestamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

std::optional<OaFileStamp> OaFileStamp::of(const QString& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a regular file gets its target's stamp.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    OaFileStamp stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
#ifdef __APPLE__
    stamp.modifiedNs = nanoseconds(st.st_mtimespec);
    stamp.changedNs = nanoseconds(st.st_ctimespec);
#else
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    stamp.changedNs = nanoseconds(st.st_ctim);
#endif
    return stamp;
}

bool OaFileStamp::settledAt(qint64 nowMs) const
{
    // The later time decides: a change at 10,000 ms counts as settled from 13,000 ms on.
    const qint64 latestMs = qMax(modifiedNs, changedNs) / 1000000;
    return latestMs <= nowMs - kSettleMs;
}
