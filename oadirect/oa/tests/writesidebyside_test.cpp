// Runs of a long list worked on side by side.

#include "oawritesidebyside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

namespace {

TEST(SideBySide, EveryRunIsWorkedOnOnceAndWhatOneThrowsComesBackAfterAll)
{
    for (int runs = 1; runs <= oa::kMaxRuns; ++runs) {
        // One counter for each possible run, not just those asked for, so a call with a number
        // from `runs` up shows as a count that should be 0. They are atomic because runs may
        // overlap.
        std::atomic<int> times[oa::kMaxRuns] = {};
        oa::sideBySide(runs, [&times](int r) { ++times[r]; });
        for (int r = 0; r < oa::kMaxRuns; ++r)
            EXPECT_EQ(times[r].load(), r < runs ? 1 : 0) << runs << " runs, run " << r;
    }

    // The runs that throw are not the last to end: the others still finish
    // before the first failure comes back to the caller.
    std::atomic<int> finished{0};
    const auto work = [&finished](int r) {
        // Runs 0, 2 and 4 get past this, which is the 3 counted at the end.
        if (r == 1 || r == 3)
            throw std::runtime_error("run " + std::to_string(r));
        ++finished;
    };
    try {
        oa::sideBySide(5, work);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        // Run 3 may throw earlier in time, yet the failure expected is that of the lowest run
        // number.
        EXPECT_STREQ(e.what(), "run 1");
    }
    EXPECT_EQ(finished.load(), 3);
}

TEST(SideBySide, RunsCoverAListOnceWhateverItsLength)
{
    for (const qsizetype shapes : {qsizetype(0), qsizetype(1), qsizetype(7), oa::kShapesPerRun - 1,
             20 * oa::kShapesPerRun + 3}) {
        for (int asked = 0; asked <= oa::kMaxRuns + 2; ++asked) {
            const int runs = oa::runsFor(shapes, asked);
            EXPECT_GE(runs, 1);
            // No more runs than shapes, so 7 shapes give at most 7; an empty list still gets one
            // run.
            EXPECT_LE(runs, std::min<qsizetype>(oa::kMaxRuns, std::max<qsizetype>(shapes, 1)));
            if (asked == 0 && shapes < 2 * oa::kShapesPerRun) {
                EXPECT_EQ(runs, 1) << shapes;
            }
            EXPECT_EQ(oa::runBegin(shapes, 0, runs), 0);
            EXPECT_EQ(oa::runBegin(shapes, runs, runs), shapes);
            // Run r ends where run r + 1 begins, so with both ends fixed, boundaries that never
            // step back leave no gap or overlap.
            for (int r = 0; r < runs; ++r)
                EXPECT_LE(oa::runBegin(shapes, r, runs), oa::runBegin(shapes, r + 1, runs));
        }
    }
}

} // namespace
