#pragma once

// Long lists of shapes worked on in runs side by side, a thread a run: one
// thread reads a million records slower than the memory gives them.

#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <thread>

namespace oa {

// Past about this many threads the memory gives no more.
constexpr int kMaxRuns = 8;
// Lists shorter than this many shapes a run are worked on in fewer runs: a
// thread's start would cost more than its share of the work.
constexpr qsizetype kShapesPerRun = qsizetype(1) << 16;

// How many runs a list of `shapes` is worked on in: `asked`, or when that is
// 0 as many as the list's length and the processors make worth it; at least
// one, and no more than there are shapes.
inline int runsFor(qsizetype shapes, int asked)
{
    // Asked once: the system reads a file to answer.
    static const qsizetype processors = qsizetype(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype wanted = asked > 0 ? asked : std::min(shapes / kShapesPerRun, processors);
    return int(std::clamp<qsizetype>(wanted, 1, std::clamp<qsizetype>(shapes, 1, kMaxRuns)));
}

// The first shape of run `run` of `runs` over `shapes` (run `runs` is the end).
inline qsizetype runBegin(qsizetype shapes, int run, int runs)
{
    return shapes * run / runs;
}

// work(0) .. work(runs - 1) (at most kMaxRuns), each on a thread of its own
// but the first, which is this one; a run no thread could be had for is
// worked on here too. What a run throws is thrown here once every run is done.
template <typename Work>
void sideBySide(int runs, const Work& work)
{
    Q_ASSERT(runs <= kMaxRuns);
    runs = std::min(runs, kMaxRuns);
    std::exception_ptr thrown[kMaxRuns];
    const auto run = [&work, &thrown](int r) noexcept {
        try {
            work(r);
        } catch (...) {
            thrown[r] = std::current_exception();
        }
    };
    std::thread threads[kMaxRuns];
    for (int r = 1; r < runs; ++r) {
        try {
            threads[r] = std::thread(run, r);
        } catch (const std::exception&) {
            // Worked on below.
        }
    }
    run(0);
    for (int r = 1; r < runs; ++r) {
        if (threads[r].joinable())
            threads[r].join();
        else
            run(r);
    }
    for (int r = 0; r < runs; ++r)
        if (thrown[r])
            std::rethrow_exception(thrown[r]);
}

} // namespace oa
