#pragma once

#include <QString>

namespace OaReaderCommon {

// A boolean value text is true when it holds a "1" anywhere or is "true" in
// any letter case.
bool isTrueText(const QString& value);

} // namespace OaReaderCommon
