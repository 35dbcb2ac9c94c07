#pragma once

#include "oawritebytes.h"

#include <QList>
#include <QString>

#include <vector>

namespace oa {

// A run of consecutive strings of a string list kept in several lists.
struct StringRun {
    const QStringView* first = nullptr;
    qsizetype count = 0;
};

// Appends the string table for the strings of `runs`, in order, at the
// writer's current position and returns, for each text in order, its byte
// offset in the pool. Each distinct text is stored once (UTF-8 plus a zero
// byte) in 128 KiB pages; a text that would cross a page boundary starts the
// next page.
QList<quint64> writeStringTable(ByteWriter& w, const std::vector<StringRun>& runs);
inline QList<quint64> writeStringTable(ByteWriter& w, const QList<QStringView>& strings)
{
    return writeStringTable(w, {{strings.constData(), strings.size()}});
}

// The header body with `saveTime` (seconds since 1970 UTC) stamped in.
QByteArray buildHeaderBody(qint64 saveTime);

} // namespace oa
