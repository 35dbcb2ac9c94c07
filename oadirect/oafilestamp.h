#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the file system says of a file without reading it: which file it is,
// its size and when its content and its status last changed. Two equal
// stamps of one path are taken to mean the same content, as build tools
// take them. A stamp taken soon after a write is not to be trusted: a second
// write within the same tick of the file system's clock leaves the times as
// they were (settledAt).
struct OaFileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // since the epoch
    qint64 changedNs = 0;

    // The stamp of a regular file at `path`; none for anything else.
    static std::optional<OaFileStamp> of(const QString& path);
    // Whether both times lie at least kSettleMs before `nowMs` (since the
    // epoch), a span longer than the tick of any file system's clock (FAT's
    // is two seconds).
    bool settledAt(qint64 nowMs) const;

    bool operator==(const OaFileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs
            && changedNs == o.changedNs;
    }

    static constexpr qint64 kSettleMs = 3000;
};
