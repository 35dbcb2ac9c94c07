#pragma once

namespace spicetest {

// The engine starts once per process, so every test that starts it runs in a
// fresh child process of this test program. In the parent this runs the child,
// reports its result as the test's and returns false; in the child it returns
// true and the test goes on.
bool inOwnProcess();

} // namespace spicetest

#define SPICE_TEST_IN_OWN_PROCESS()      \
    do {                                 \
        if (!spicetest::inOwnProcess())  \
            return;                      \
    } while (false)
