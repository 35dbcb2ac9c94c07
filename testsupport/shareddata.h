#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace kvtest {

// The project's source folder (KV_SOURCE_DIR, else the folder it was built from).
QString sourceDir();

// The folder beside the checkout that holds real data ("../shared"), or an empty
// string when it is absent. KV_SHARED_DIR overrides the location.
QString sharedDir();

// "<shared>/oa-corpus", or empty when absent.
QString oaCorpusDir();

} // namespace kvtest

// Skips the current test with a clear message when the OpenAccess corpus is
// absent; otherwise declares `corpus` as its path.
#define KV_REQUIRE_OA_CORPUS(corpus)                                                       \
    const QString corpus = ::kvtest::oaCorpusDir();                                        \
    if (corpus.isEmpty())                                                                  \
        GTEST_SKIP() << "OpenAccess corpus not found (looked for ../shared/oa-corpus "     \
                        "beside the checkout, or $KV_SHARED_DIR/oa-corpus)"
