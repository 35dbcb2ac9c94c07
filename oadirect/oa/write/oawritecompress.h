#pragma once

// Whole-database compression of a finished design-file image: the header
// section becomes a slim header carrying the data-table map as a zlib chunk,
// and everything between the header section and the end-of-data marker one
// zlib stream.

#include <QByteArray>
#include <QString>

namespace oa {

// Rewrites `image` in place. False with the reason in `error` (the image
// unchanged) when it cannot be compressed; `error` is cleared on success.
bool compressWholeDatabaseBuffer(QByteArray& image, QString& error);

// The 1280-byte data-table map chunk of a header section (at least 1412 bytes).
QByteArray buildCompressedDbDataBlob(const QByteArray& header);

} // namespace oa
