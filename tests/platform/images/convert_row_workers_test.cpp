// The row workers: every row once, bands on several threads at a time, errors carried back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "images/convert/RowWorkers.h"

using namespace Corvane::detail::convert;

// The counters are atomic because bands may land on different threads. The small row counts
// include cases with more threads than rows, such as 8 threads for 1 row.
TEST(ConvertRowWorkers, EveryRowOnceWhateverTheThreadCount) {
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
        for (size_t rows : {size_t(1), size_t(7), size_t(1000)}) {
            std::vector<std::atomic<int>> seen(rows);
            ForEachRowBand(rows, 1 << 20, threads, [&](size_t begin, size_t end) {
                for (size_t y = begin; y < end; ++y) seen[y]++;
            });
            for (size_t y = 0; y < rows; ++y) ASSERT_EQ(seen[y].load(), 1) << threads << " threads, row " << y;
        }
    }
}

TEST(ConvertRowWorkers, BandsRunConcurrently) {
    // Each band waits (a bounded time) for a second band to be running alongside it.
    std::atomic<int> running{0}, mostAtOnce{0};
    ForEachRowBand(64, 1 << 20, 2, [&](size_t, size_t) {
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        // If the bands ran one after the other, the deadline lets the wait end, so the test fails
        // on the count below instead of hanging.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mostAtOnce.load() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
        // Leaving the count only after the wait keeps a band counted as running for as long as it
        // looks for a partner.
        --running;
    });
    EXPECT_EQ(mostAtOnce.load(), 2);
}

TEST(ConvertRowWorkers, AFailingBandIsReportedAfterAllFinish) {
    std::atomic<size_t> done{0};
    EXPECT_THROW(ForEachRowBand(1000, 1 << 20, 2,
                                [&](size_t begin, size_t end) {
                                    // Exactly one band starts at row 0, so one band throws and the
                                    // others add their row counts.
                                    if (begin == 0) throw std::runtime_error("band failed");
                                    done += end - begin;
                                }),
                 std::runtime_error);
    // Checked as more than zero because the band boundaries, and so the exact sum, are the
    // splitter's choice.
    EXPECT_GT(done.load(), 0u);
}
