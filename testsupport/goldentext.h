#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// Compares `actual` with the golden file at `goldenPath` (relative to the source
// folder, or absolute). On a mismatch the actual text is written to a temporary
// file and the failure names the command that would update the golden file.
::testing::AssertionResult matchesGolden(const QString& actual, const QString& goldenPath);

} // namespace kvtest
