#pragma once

#include <QByteArray>
#include <QString>

namespace oatest {

// Loads an image and, when it loads, asks for everything a caller can: a full
// dump, every decode group, the technology and pcell queries, and the nets
// and instance terminals decoded after the other tables, as a layout read
// leaves them, which must be those of one decode (else qFatal). Format
// errors that may leave decoding are caught; the dump must not let any out.
// Returns the load error, or an empty text when the image loaded. Shared by
// the robustness test and the fuzz target.
QString exerciseDatabase(const QByteArray& image);

} // namespace oatest
