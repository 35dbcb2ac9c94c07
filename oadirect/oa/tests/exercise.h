#pragma once

#include <QByteArray>
#include <QString>

namespace oatest {

// Loads an image and, when it loads, asks for everything a caller can: every
// decode group, the technology and pcell queries and a full dump. Format
// errors that may leave decoding are caught. Returns the load error, or an
// empty text when the image loaded. Shared by the robustness test and the
// fuzz target.
QString exerciseDatabase(const QByteArray& image);

} // namespace oatest
