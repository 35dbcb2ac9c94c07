#pragma once

// Small database images shared by the codec tests.

#include "oaimagebuilder.h"

#include <QByteArray>

#include <array>

namespace oatest {

// A design with metadata, a string table and three object tables (a Prop
// table, a Net table and a Shape table with index and box columns).
OaImageBuilder sampleDesign(bool opposite = false);

// An index-table column: 4-byte prefix, marker, width code, entries.
QByteArray indexColumn(const QList<quint32>& entries, quint32 width = 4);

// Raw file header and TOC with the given entries, padded to `fileSize`
// (entries: data ID, stored offset, size), in machine byte order.
QByteArray rawTocImage(quint16 dbType, const QList<std::array<quint64, 3>>& entries, qint64 fileSize);

} // namespace oatest
