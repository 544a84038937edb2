/*
 * Exercises the pool that passes frame buffers between a producer and a consumer. A buffer goes
 * from AcquireForFill through Commit into the queue, out through TakeNext as a handle, and back to
 * the free ones with Release. The tests play both sides on one thread, which makes the outcome of
 * each handling mode exact. They also check that stale handles are refused, that user memory is
 * used in place and that held buffers block reallocation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/BufferPool.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;

namespace {

struct ModeCase {
    StreamBufferHandlingModeEnum mode;
    std::vector<uint64_t> lost;       // frames that found no buffer
    std::vector<uint64_t> displaced;  // queued frames a newer one took the buffer of
    std::vector<uint64_t> discarded;  // queued frames a newer one replaced
    std::vector<uint64_t> drained;    // what the consumer gets afterwards, in order
};

class HandlingMode : public ::testing::TestWithParam<ModeCase> {};

// Three buffers, frames 0..5 arrive while nobody consumes, then the consumer drains.
TEST_P(HandlingMode, DecidesWhichFramesSurviveASlowConsumer) {
    const ModeCase& c = GetParam();
    BufferPool pool;
    pool.Allocate(3, 16);
    std::vector<uint64_t> lost, displaced, discarded, drained;
    for (uint64_t id = 0; id < 6; ++id) {
        const auto slot = pool.AcquireForFill(c.mode);
        if (!slot) {
            // A frame without a buffer is never committed, so it leaves no trace in the pool.
            lost.push_back(id);
            continue;
        }
        // Set when the buffer was taken from a frame still in the queue: with
        // OldestFirstOverwrite, frame 3 gets the buffer of frame 0.
        if (slot->displacedFrameId) displaced.push_back(*slot->displacedFrameId);
        // Marks the pixels with the frame id, so the drain loop can tell whether data and info
        // still belong together after buffers were reused.
        pool.Data(slot->buffer)[0] = uint8_t(id);
        FrameInfo info;
        info.frameId = id;
        // Commit returns the ids of queued frames that the new one replaces: in NewestOnly,
        // committing frame 1 returns 0, and so on up to 4.
        for (uint64_t d : pool.Commit(slot->buffer, info, c.mode)) discarded.push_back(d);
    }
    while (auto h = pool.TakeNext(c.mode)) {
        EXPECT_EQ(h->data[0], h->info.frameId) << "pixels belong to the frame";
        drained.push_back(h->info.frameId);
        pool.Release(*h);
    }
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(displaced, c.displaced);
    EXPECT_EQ(discarded, c.discarded);
    EXPECT_EQ(drained, c.drained);
    EXPECT_EQ(pool.Free(), 3u);
    EXPECT_EQ(pool.InUse(), 0u);
}

// The lists follow the field order lost, displaced, discarded, drained. In each row they add up to
// the six frames, so none vanishes unreported. NewestFirst displaces the same frames as
// OldestFirstOverwrite and differs in handing out the survivors in reverse.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, HandlingMode,
    ::testing::Values(ModeCase{StreamBufferHandlingMode_OldestFirst, {3, 4, 5}, {}, {}, {0, 1, 2}},
                      ModeCase{StreamBufferHandlingMode_OldestFirstOverwrite, {}, {0, 1, 2}, {}, {3, 4, 5}},
                      ModeCase{StreamBufferHandlingMode_NewestOnly, {}, {}, {0, 1, 2, 3, 4}, {5}},
                      ModeCase{StreamBufferHandlingMode_NewestFirst, {}, {0, 1, 2}, {}, {5, 4, 3}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(BufferPool, HeldBuffersAreNeitherFilledNorDisplaced) {
    for (auto mode : {StreamBufferHandlingMode_OldestFirst, StreamBufferHandlingMode_OldestFirstOverwrite,
                      StreamBufferHandlingMode_NewestOnly, StreamBufferHandlingMode_NewestFirst}) {
        BufferPool pool;
        pool.Allocate(2, 8);
        FrameInfo info;
        for (uint64_t id = 0; id < 2; ++id) {
            info.frameId = id;
            pool.Commit(pool.AcquireForFill(mode)->buffer, info, mode);
        }
        std::vector<FrameHandle> held;
        while (auto h = pool.TakeNext(mode)) held.push_back(*h);
        // In NewestOnly the second commit discards frame 0, so one buffer is held and the other is
        // free; that is why the check for a refused fill below leaves this mode out.
        EXPECT_EQ(pool.InUse(), mode == StreamBufferHandlingMode_NewestOnly ? 1u : 2u);
        if (mode != StreamBufferHandlingMode_NewestOnly) {
            EXPECT_FALSE(pool.AcquireForFill(mode)) << "all buffers held";
        }
        for (const auto& h : held) pool.Release(h);
        EXPECT_EQ(pool.InUse(), 0u);
    }
}

TEST(BufferPool, ReleaseRejectsHandlesThatAreNotOut) {
    BufferPool pool;
    pool.Allocate(2, 8);
    FrameInfo info;
    pool.Commit(pool.AcquireForFill(StreamBufferHandlingMode_OldestFirst)->buffer, info, StreamBufferHandlingMode_OldestFirst);
    const FrameHandle h = *pool.TakeNext(StreamBufferHandlingMode_OldestFirst);
    pool.Release(h);
    EXPECT_EQ(Catch([&] { pool.Release(h); }).code, CORVANE_ERR_INVALID_PARAMETER) << "twice";
    FrameHandle bogus = h;
    // The pool has buffers 0 and 1, so index 7 must be rejected before it is used to look anything
    // up.
    bogus.buffer = 7;
    EXPECT_EQ(Catch([&] { pool.Release(bogus); }).code, CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Catch([&] { pool.Release(FrameHandle{}); }).code, CORVANE_ERR_INVALID_PARAMETER);
    // A later hand-out of the same buffer is not released by the stale handle.
    pool.Commit(pool.AcquireForFill(StreamBufferHandlingMode_OldestFirst)->buffer, info, StreamBufferHandlingMode_OldestFirst);
    // Filling and taking both buffers ensures that the one h named is out again, whichever order
    // the pool reuses them in.
    pool.Commit(pool.AcquireForFill(StreamBufferHandlingMode_OldestFirst)->buffer, info, StreamBufferHandlingMode_OldestFirst);
    const FrameHandle a = *pool.TakeNext(StreamBufferHandlingMode_OldestFirst);
    const FrameHandle b = *pool.TakeNext(StreamBufferHandlingMode_OldestFirst);
    const FrameHandle& sameBuffer = a.buffer == h.buffer ? a : b;
    // The buffer index matches a handle that is out, so the pool has to tell one hand-out from the
    // next; otherwise the old handle would free a buffer its new holder is still reading.
    EXPECT_EQ(Catch([&] { pool.Release(h); }).code, CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(pool.InUse(), 2u);
    pool.Release(sameBuffer);
    EXPECT_EQ(pool.InUse(), 1u);
}

TEST(BufferPool, UserBuffersMustHoldAFrameAndAreUsedInPlace) {
    // Declared before the pool, so the memory it adopts outlives it.
    std::vector<uint8_t> a(100), b(99);
    BufferPool pool;
    // One buffer of 99 bytes is too small for 100 and fails the whole list, although the first
    // would fit.
    EXPECT_EQ(Catch([&] { pool.Adopt({{a.data(), a.size()}, {b.data(), b.size()}}, 100); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(pool.Count(), 0u) << "nothing adopted";
    EXPECT_EQ(Catch([&] { pool.Adopt({{nullptr, 100}}, 100); }).code, CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(Catch([&] { pool.Adopt({}, 100); }).code, CORVANE_ERR_INVALID_PARAMETER);
    pool.Adopt({{a.data(), a.size()}, {b.data(), b.size()}}, 99);
    EXPECT_TRUE(pool.HoldsUserBuffers());
    EXPECT_EQ(pool.Data(0), a.data());
    EXPECT_EQ(pool.Data(1), b.data());
    // Count and size do match here; the answer is false because the memory belongs to the user.
    EXPECT_FALSE(pool.Matches(2, 99)) << "internal buffers are allocated again after user buffers";
}

TEST(BufferPool, ReallocationWaitsForHeldBuffers) {
    BufferPool pool;
    pool.Allocate(1, 8);
    FrameInfo info;
    pool.Commit(pool.AcquireForFill(StreamBufferHandlingMode_OldestFirst)->buffer, info, StreamBufferHandlingMode_OldestFirst);
    const FrameHandle h = *pool.TakeNext(StreamBufferHandlingMode_OldestFirst);
    // The refusal must come before anything is freed, since h still points into the old memory;
    // after the release the same call succeeds.
    EXPECT_EQ(Catch([&] { pool.Allocate(4, 8); }).code, CORVANE_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(pool.Data(h.buffer), h.data) << "held memory stays";
    pool.Release(h);
    pool.Allocate(4, 8);
    EXPECT_EQ(pool.Count(), 4u);
}

}  // namespace
