/*
 * Drives the stream engine through its life: start, software triggers, delivery, release, and the
 * end by Stop, Abort or destruction. Most tests use triggered streams and wait until each frame is
 * accounted for, which makes IDs and counters exact; free-running streams are checked with bounds
 * instead. Frames pass from the acquisition side through a limited set of buffers to GetNext and
 * must come back through Release before a normal Stop. The buffer handling modes decide what
 * happens when they do not come back in time. Observers, user memory, live settings and the device
 * clock are covered too.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/FrameSynthesizer.h"
#include "acquisition/StreamEngine.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;
using Corvane::detail::testing::Eventually;
using Corvane::detail::testing::TinySensor;

namespace {

constexpr uint64_t kPatient = 20000;  // ms; only reached when something is broken

// Frames follow each other without a trigger at 1 ms exposure. Triggered builds on these settings.
AcquisitionSettings FreeRunning() {
    AcquisitionSettings s = TinySensor(64, 32);
    s.exposureTimeUs = 1000;
    s.bufferCount = 10;
    return s;
}

// The short exposure lets a test step through single frames quickly. Mode and buffer count are
// parameters because they decide which frames survive an idle consumer.
AcquisitionSettings Triggered(StreamBufferHandlingModeEnum mode = StreamBufferHandlingMode_OldestFirst,
                              size_t buffers = 10) {
    AcquisitionSettings s = FreeRunning();
    s.triggerMode = TriggerMode_On;
    s.exposureTimeUs = 100;
    s.bufferCount = buffers;
    s.bufferHandlingMode = mode;
    return s;
}

// Triggers `n` frames one after the other, each once the previous one is queued or lost.
void TriggerFrames(StreamEngine& engine, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Read before the trigger, so the wait below recognises this frame and not an earlier one.
        const uint64_t before = engine.Statistics().started;
        ASSERT_TRUE(engine.ExecuteSoftwareTrigger()) << "trigger " << i;
        Eventually([&] {
            const auto s = engine.Statistics();
            // A frame is settled once it is counted as received or lost. Without this wait the
            // next trigger could fall into the running frame and be ignored, and the IDs would no
            // longer be predictable.
            return s.started == before + 1 && s.received + s.lost == s.started;
        });
    }
}

// Takes frames until the output queue is empty and returns their IDs in delivery order. The count
// and the GetNext(0) are separate steps, so this suits a stream where no new frame is due and no
// other thread consumes.
std::vector<uint64_t> Drain(StreamEngine& engine) {
    std::vector<uint64_t> ids;
    for (;;) {
        const auto s = engine.Statistics();
        if (s.outputBuffers == 0) return ids;
        const FrameHandle h = engine.GetNext(0);
        ids.push_back(h.info.frameId);
        engine.Release(h);
    }
}

class Engine : public ::testing::Test {
protected:
    // Must stay above the engine, which is constructed from it. Tests also read it to compare with
    // frame timestamps.
    std::shared_ptr<DeviceClock> m_clock = std::make_shared<DeviceClock>();
    StreamEngine m_engine{"TEST0001", m_clock};
};

// The configured count and the expected one differ on purpose: SingleFrame is given 7 and must
// still produce one frame.
struct ModeCount {
    AcquisitionModeEnums mode;
    uint64_t frameCount;
    uint64_t expected;
};

// The parameter comes in through WithParamInterface, as Engine already derives from Test and a
// second Test base would be ambiguous.
class AcquisitionModes : public Engine, public ::testing::WithParamInterface<ModeCount> {};

TEST_P(AcquisitionModes, ProduceTheirNumberOfFramesThenFallSilent) {
    AcquisitionSettings s = FreeRunning();
    s.acquisitionMode = GetParam().mode;
    s.acquisitionFrameCount = GetParam().frameCount;
    m_engine.Start(s);
    for (uint64_t i = 0; i < GetParam().expected; ++i) {
        const FrameHandle h = m_engine.GetNext(kPatient);
        EXPECT_EQ(h.info.frameId, i);
        m_engine.Release(h);
    }
    // Waits, because the acquisition side may finish slightly after its last frame was delivered.
    Eventually([&] { return !m_engine.IsAcquiring(); });
    EXPECT_EQ(Catch([&] { m_engine.GetNext(50); }).code, CORVANE_ERR_TIMEOUT);
    EXPECT_TRUE(m_engine.IsStreaming()) << "the host still streams until EndAcquisition";
    const auto stats = m_engine.Statistics();
    // All three counters must agree: nothing was lost on the way, and no surplus frame was
    // started.
    EXPECT_EQ(stats.started, GetParam().expected);
    EXPECT_EQ(stats.received, GetParam().expected);
    EXPECT_EQ(stats.delivered, GetParam().expected);
    m_engine.Stop();
    EXPECT_FALSE(m_engine.IsStreaming());
}

INSTANTIATE_TEST_SUITE_P(Acquisition, AcquisitionModes,
                         ::testing::Values(ModeCount{AcquisitionMode_SingleFrame, 7, 1},
                                           ModeCount{AcquisitionMode_MultiFrame, 1, 1},
                                           ModeCount{AcquisitionMode_MultiFrame, 5, 5}),
                         [](const auto& info) { return std::to_string(info.index); });

// Takes thirty frames from a running stream and checks their metadata, then that the counters
// still balance after Stop.
TEST_F(Engine, ContinuousFramesCarryRisingIdsAndTimestamps) {
    AcquisitionSettings s = FreeRunning();
    s.pixelFormat = PixelFormat_BayerGB12p;
    m_engine.Start(s);
    // 64 x 32 samples of 12 bits are 3072 bytes.
    EXPECT_EQ(m_engine.PayloadSize(), 64u * 32 * 12 / 8);
    uint64_t lastId = 0, lastStamp = 0;
    for (int i = 0; i < 30; ++i) {
        const FrameHandle h = m_engine.GetNext(kPatient);
        // The first frame has no predecessor, and its ID can be 0, which would fail a strict
        // comparison with the initial 0.
        if (i > 0) {
            // Strictly rising but not necessarily by one, since a slow consumer on a free-running
            // stream can miss frames.
            EXPECT_GT(h.info.frameId, lastId);
            EXPECT_GT(h.info.timestampNs, lastStamp);
        }
        // Frames are stamped from the clock shared with the test, so no stamp may lie in the
        // future.
        EXPECT_LE(h.info.timestampNs, m_clock->NowNs());
        EXPECT_EQ(h.info.pixelFormat, PixelFormat_BayerGB12p);
        EXPECT_EQ(h.info.width, 64u);
        EXPECT_EQ(h.info.payloadSize, m_engine.PayloadSize());
        EXPECT_EQ(h.info.status, IMAGE_NO_ERROR);
        EXPECT_EQ(h.info.streamIndex, 0u);
        lastId = h.info.frameId, lastStamp = h.info.timestampNs;
        m_engine.Release(h);
    }
    m_engine.Stop();
    const auto stats = m_engine.Statistics();
    EXPECT_EQ(stats.delivered, 30u);
    // The stream runs on between the last GetNext and Stop, so more frames may have been started
    // than were delivered.
    EXPECT_GE(stats.started, 30u);
    EXPECT_EQ(stats.started, stats.received + stats.lost);
    EXPECT_EQ(stats.outputBuffers, 0u) << "queued frames are discarded at the end";
    // After the end all ten buffers are back on the input side, including those of the discarded
    // frames.
    EXPECT_EQ(stats.inputBuffers, 10u);
}

// Without a trigger nothing arrives; three triggers give IDs 0 to 2; afterwards the stream is
// silent again.
TEST_F(Engine, SoftwareTriggerMakesOneFrameEach) {
    m_engine.Start(Triggered());
    const auto timeout = Catch([&] { m_engine.GetNext(100); });
    EXPECT_EQ(timeout.code, CORVANE_ERR_TIMEOUT);
    EXPECT_NE(timeout.message.find("no image arrived within 100 ms"), std::string::npos) << timeout.message;
    TriggerFrames(m_engine, 3);
    EXPECT_EQ(Drain(m_engine), (std::vector<uint64_t>{0, 1, 2}));
    EXPECT_EQ(m_engine.Statistics().started, 3u);
    EXPECT_EQ(Catch([&] { m_engine.GetNext(20); }).code, CORVANE_ERR_TIMEOUT);
}

TEST_F(Engine, TriggerDuringAnExposureIsIgnoredAndCounted) {
    AcquisitionSettings s = Triggered();
    // Far longer than the test, so the second and third triggers are certain to meet a running
    // exposure.
    s.exposureTimeUs = 30'000'000;  // the first frame cannot finish during the test
    m_engine.Start(s);
    EXPECT_TRUE(m_engine.ExecuteSoftwareTrigger());
    EXPECT_FALSE(m_engine.ExecuteSoftwareTrigger());
    EXPECT_FALSE(m_engine.ExecuteSoftwareTrigger());
    EXPECT_EQ(m_engine.Statistics().triggersIgnored, 2u);
    m_engine.Abort();  // does not wait for the exposure
    EXPECT_FALSE(m_engine.IsStreaming());
    // The aborted exposure does not count as a started frame, nor do the two ignored triggers.
    EXPECT_EQ(m_engine.Statistics().started, 0u);
}

// The two refusals have their own codes: NOT_AVAILABLE without a stream, ACCESS_DENIED on a stream
// that is not in trigger mode.
TEST_F(Engine, TriggerNeedsTriggerModeAndAStream) {
    EXPECT_EQ(Catch([&] { m_engine.ExecuteSoftwareTrigger(); }).code, CORVANE_ERR_NOT_AVAILABLE);
    m_engine.Start(FreeRunning());
    EXPECT_EQ(Catch([&] { m_engine.ExecuteSoftwareTrigger(); }).code, CORVANE_ERR_ACCESS_DENIED);
    m_engine.Stop();
}

// What one buffer mode must do with the same six frames: the IDs still delivered, the counters,
// and the frames reported as dropped with their reason.
struct SlowConsumer {
    StreamBufferHandlingModeEnum mode;
    std::vector<uint64_t> drained;
    // lost counts frames that found no buffer; dropped counts frames that were received but
    // removed before delivery. So received is the number drained plus dropped, and received plus
    // lost is six.
    uint64_t received, lost, dropped, underruns;
    std::vector<uint64_t> reported;  // frame IDs the drop observer heard of, in order
    DropReason reason;
};

class SlowConsumerModes : public Engine, public ::testing::WithParamInterface<SlowConsumer> {};

// Three buffers, six triggered frames while nobody consumes, then the consumer drains.
TEST_P(SlowConsumerModes, DeliverAndCountAsTheModePrescribes) {
    const SlowConsumer& c = GetParam();
    // Guards the list of dropped frames, since observers do not run on the test's thread.
    std::mutex mutex;
    std::vector<DroppedFrame> dropped;
    std::atomic<int> rendered{0};
    m_engine.SetObservers({[&](const FrameHandle&) { ++rendered; },
                           [&](const DroppedFrame& d) {
                               std::lock_guard lock(mutex);
                               dropped.push_back(d);
                           }});
    m_engine.Start(Triggered(c.mode, 3));
    TriggerFrames(m_engine, 6);
    EXPECT_EQ(Drain(m_engine), c.drained);
    const auto stats = m_engine.Statistics();
    EXPECT_EQ(stats.started, 6u);
    EXPECT_EQ(stats.received, c.received);
    EXPECT_EQ(stats.lost, c.lost);
    EXPECT_EQ(stats.dropped, c.dropped);
    EXPECT_EQ(stats.underruns, c.underruns);
    EXPECT_EQ(stats.delivered, c.drained.size());
    EXPECT_EQ(stats.announcedBuffers, 3u);
    // The frame observer must run once for each received frame, including those dropped later, but
    // not for lost ones.
    EXPECT_EQ(uint64_t(rendered.load()), c.received);
    std::lock_guard lock(mutex);
    std::vector<uint64_t> reported;
    for (const auto& d : dropped) {
        reported.push_back(d.frameId);
        EXPECT_EQ(d.reason, c.reason);
    }
    EXPECT_EQ(reported, c.reported);
}

// OldestFirst keeps 0, 1, 2 and finds no buffer for 3, 4, 5. The overwriting mode gives up the
// oldest waiting frame each time, so 3 replaces 0 and 3, 4, 5 remain. NewestFirst drops the same
// frames but delivers 5, 4, 3. NewestOnly discards the waiting frame whenever a new one arrives,
// so a buffer is free each time and underruns stays 0.
INSTANTIATE_TEST_SUITE_P(
    Acquisition, SlowConsumerModes,
    ::testing::Values(
        SlowConsumer{StreamBufferHandlingMode_OldestFirst, {0, 1, 2}, 3, 3, 0, 3, {3, 4, 5}, DropReason::NoFreeBuffer},
        SlowConsumer{StreamBufferHandlingMode_OldestFirstOverwrite, {3, 4, 5}, 6, 0, 3, 3, {0, 1, 2}, DropReason::Overwritten},
        SlowConsumer{StreamBufferHandlingMode_NewestOnly, {5}, 6, 0, 5, 0, {0, 1, 2, 3, 4}, DropReason::Discarded},
        SlowConsumer{StreamBufferHandlingMode_NewestFirst, {5, 4, 3}, 6, 0, 3, 3, {0, 1, 2}, DropReason::Overwritten}),
    [](const auto& info) { return std::to_string(info.index); });

// Follows two frames, a and b, through a refused Stop, a double release and an Abort. The order
// matters: b has to be held during the Abort to show what that still blocks.
TEST_F(Engine, HeldImagesBlockEndAcquisitionButNotAbort) {
    m_engine.Start(Triggered());
    TriggerFrames(m_engine, 2);
    const FrameHandle a = m_engine.GetNext(0);
    EXPECT_EQ(m_engine.NumBuffersInUse(), 1u);
    const auto refused = Catch([&] { m_engine.Stop(); });
    EXPECT_EQ(refused.code, CORVANE_ERR_RESOURCE_IN_USE);
    EXPECT_NE(refused.message.find("release all images before EndAcquisition"), std::string::npos);
    EXPECT_TRUE(m_engine.IsStreaming()) << "a refused Stop changes nothing";
    // Frame 1 was queued before the refused Stop and must still be delivered.
    const FrameHandle b = m_engine.GetNext(0);
    EXPECT_EQ(b.info.frameId, 1u);
    m_engine.Release(a);
    // A handle is good for one release; the second is reported rather than putting the buffer back
    // twice.
    EXPECT_EQ(Catch([&] { m_engine.Release(a); }).code, CORVANE_ERR_INVALID_PARAMETER);
    m_engine.Abort();  // b still held
    EXPECT_EQ(Catch([&] { m_engine.GetNext(0); }).code, CORVANE_ERR_ABORT);
    // A new stream has to wait until the last image of the aborted one is back.
    EXPECT_EQ(Catch([&] { m_engine.Start(Triggered()); }).code, CORVANE_ERR_RESOURCE_IN_USE);
    // volatile keeps the compiler from removing a read whose result is unused. The last payload
    // byte is touched, so the whole image must still be there.
    volatile uint8_t touch = b.data[b.info.payloadSize - 1];  // memory stays valid until released
    (void)touch;
    m_engine.Release(b);
    m_engine.Start(Triggered());
    m_engine.Stop();
    // The state now comes from a normal Stop, so the code is NOT_AVAILABLE and no longer ABORT.
    EXPECT_EQ(Catch([&] { m_engine.GetNext(0); }).code, CORVANE_ERR_NOT_AVAILABLE);
    m_engine.Stop();  // no effect when not streaming
}

// The waiter has no timeout of its own, so only the end of the stream can release it, and the code
// it gets must tell Stop from Abort.
TEST_F(Engine, EndingTheStreamWakesABlockedGetNext) {
    struct Case {
        bool abort;
        Error expected;
    };
    for (const Case c : {Case{false, CORVANE_ERR_NOT_AVAILABLE}, Case{true, CORVANE_ERR_ABORT}}) {
        m_engine.Start(Triggered());
        auto waiter = std::async(std::launch::async, [&] { return Catch([&] { m_engine.GetNext(StreamEngine::kInfinite); }).code; });
        // Whether the waiter is already blocked or not, it must see the end of the stream.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (c.abort)
            m_engine.Abort();
        else
            m_engine.Stop();
        // A bounded wait turns a waiter that was not woken into a failure here, before get() would
        // block on it.
        ASSERT_EQ(waiter.wait_for(std::chrono::milliseconds(kPatient)), std::future_status::ready);
        EXPECT_EQ(waiter.get(), c.expected) << (c.abort ? "abort" : "stop");
    }
}

// One thread takes and releases images without pause while the test thread tries to stop the
// stream.
TEST_F(Engine, ConsumerThreadAndStopRace) {
    m_engine.Start(FreeRunning());
    std::atomic<int> got{0};
    auto consumer = std::async(std::launch::async, [&] {
        // The loop has no exit but the exception from GetNext, whose code becomes the result of
        // the future.
        for (;;) {
            try {
                const FrameHandle h = m_engine.GetNext(kPatient);
                ++got;
                m_engine.Release(h);
            } catch (const Exception& e) {
                return e.GetError();
            }
        }
    });
    // Makes sure the consumer is really in its loop before Stop is tried.
    Eventually([&] { return got.load() >= 20; });
    // Stop is refused whenever it catches the consumer holding an image; it must get through.
    Eventually([&] { return Catch([&] { m_engine.Stop(); }).code == CORVANE_ERR_SUCCESS; });
    ASSERT_EQ(consumer.wait_for(std::chrono::milliseconds(kPatient)), std::future_status::ready);
    // The consumer must see the regular end of the stream, not a timeout or an abort.
    EXPECT_EQ(consumer.get(), CORVANE_ERR_NOT_AVAILABLE);
    EXPECT_EQ(m_engine.NumBuffersInUse(), 0u);
}

// Frames must land directly in the memory given by the application, with the same content a
// separate synthesizer produces for the same settings and frame ID.
TEST_F(Engine, UserBuffersReceiveTheFrames) {
    AcquisitionSettings s = Triggered();
    s.testPattern = TestPattern_Increment;
    FrameSynthesizer reference(s);
    std::vector<std::vector<uint8_t>> memory(3, std::vector<uint8_t>(reference.PayloadSize()));
    std::vector<UserBuffer> buffers;
    for (auto& m : memory) buffers.push_back({m.data(), m.size()});
    m_engine.SetUserBuffers(buffers);
    m_engine.Start(s);
    // The buffers cannot be exchanged while the engine is writing to them.
    EXPECT_EQ(Catch([&] { m_engine.SetUserBuffers(buffers); }).code, CORVANE_ERR_ACCESS_DENIED);
    // The three given buffers count, not the bufferCount of 10 in the settings.
    EXPECT_EQ(m_engine.Statistics().announcedBuffers, 3u);
    TriggerFrames(m_engine, 2);
    for (uint64_t id = 0; id < 2; ++id) {
        const FrameHandle h = m_engine.GetNext(0);
        EXPECT_TRUE(h.userBuffer);
        // The image pointer must be the start of one of the given blocks, which shows that no copy
        // lies between.
        EXPECT_TRUE(std::any_of(memory.begin(), memory.end(), [&](const auto& m) { return m.data() == h.data; }));
        std::vector<uint8_t> expected(reference.PayloadSize());
        reference.Render(id, expected.data(), expected.size());
        EXPECT_EQ(0, std::memcmp(h.data, expected.data(), expected.size())) << "frame " << id;
        m_engine.Release(h);
    }
    m_engine.Stop();

    // One byte short is the tightest failing size. It is accepted when set and refused at Start,
    // the point where the payload size is known from the settings.
    std::vector<uint8_t> small(reference.PayloadSize() - 1);
    m_engine.SetUserBuffers({{small.data(), small.size()}});
    EXPECT_EQ(Catch([&] { m_engine.Start(s); }).code, CORVANE_ERR_BUFFER_TOO_SMALL);
    EXPECT_FALSE(m_engine.IsStreaming());
    // From here on the engine has to use its own memory again, and the failed Start must not stand
    // in the way.
    m_engine.ClearUserBuffers();
    m_engine.Start(s);
    TriggerFrames(m_engine, 1);
    const FrameHandle h = m_engine.GetNext(0);
    EXPECT_FALSE(h.userBuffer);
    m_engine.Release(h);
    m_engine.Stop();
}

// The observer tries to stop the stream from inside its own callback. That must be refused with
// BUSY and leave the stream running.
TEST_F(Engine, FrameObserverRunsOnTheAcquisitionThreadAndCannotStopIt) {
    std::atomic<int> calls{0};
    std::atomic<bool> otherThread{true};
    std::atomic<int> stopFromObserver{0};
    const auto testThread = std::this_thread::get_id();
    m_engine.SetObservers({[&](const FrameHandle& h) {
                               // Keeps a false result once found, so a single call on the test's
                               // thread is enough to fail.
                               otherThread = otherThread && std::this_thread::get_id() != testThread;
                               // Only the first call tries Stop. Catch turns the exception into a
                               // code, so nothing is thrown out of the callback into the engine.
                               if (calls++ == 0) stopFromObserver = Catch([&] { m_engine.Stop(); }).code;
                               EXPECT_NE(h.data, nullptr);
                           },
                           {}});
    m_engine.Start(Triggered());
    TriggerFrames(m_engine, 2);
    EXPECT_EQ(calls.load(), 2);
    EXPECT_TRUE(otherThread.load());
    EXPECT_EQ(stopFromObserver.load(), CORVANE_ERR_BUSY);
    EXPECT_TRUE(m_engine.IsStreaming());
    m_engine.Stop();
}

// Gain and exposure may change during a stream. The width may not, and a gain out of range is
// refused as it would be at Start.
TEST_F(Engine, LiveSettingsApplyToTheNextFrame) {
    AcquisitionSettings s = Triggered();
    m_engine.Start(s);
    AcquisitionSettings wider = s;
    wider.width = 32;
    EXPECT_EQ(Catch([&] { m_engine.UpdateSettings(wider); }).code, CORVANE_ERR_ACCESS_DENIED);
    AcquisitionSettings bad = s;
    bad.gainDb = 100;
    EXPECT_EQ(Catch([&] { m_engine.UpdateSettings(bad); }).code, CORVANE_ERR_INVALID_PARAMETER);
    // Triggers one frame and returns the mean of its payload bytes as a measure of brightness. It
    // gives the buffer back at once, so each call sees a newly made frame.
    auto meanOfNext = [&] {
        TriggerFrames(m_engine, 1);
        const FrameHandle h = m_engine.GetNext(0);
        const double mean = std::accumulate(h.data, h.data + h.info.payloadSize, 0.0) / double(h.info.payloadSize);
        m_engine.Release(h);
        return mean;
    };
    s.exposureTimeUs = 2000;
    m_engine.UpdateSettings(s);
    const double before = meanOfNext();
    s.gainDb = 12;
    m_engine.UpdateSettings(s);
    // 12 dB is a factor of about 4 in amplitude, so 1.5 is a loose bound that noise will not
    // cross.
    EXPECT_GT(meanOfNext(), 1.5 * before);
    EXPECT_EQ(m_engine.Settings().gainDb, 12);
    m_engine.Stop();
}

// A refused first Start must leave the engine usable, and a refused second Start must leave the
// running stream alone.
TEST_F(Engine, StartRejectsBadSettingsAndASecondStart) {
    AcquisitionSettings bad = FreeRunning();
    bad.width = 65;
    EXPECT_EQ(Catch([&] { m_engine.Start(bad); }).code, CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_FALSE(m_engine.IsStreaming());
    m_engine.Start(FreeRunning());
    EXPECT_EQ(Catch([&] { m_engine.Start(FreeRunning()); }).code, CORVANE_ERR_BUSY);
    m_engine.Stop();
    EXPECT_EQ(Catch([&] { m_engine.GetNext(0); }).code, CORVANE_ERR_NOT_AVAILABLE);
}

// Uses one engine twice: both rounds must see IDs 0 and 1 and a count of two, so nothing carries
// over from the stream before.
TEST_F(Engine, FrameIdsAndCountersRestartWithEachAcquisition) {
    for (int round = 0; round < 2; ++round) {
        m_engine.Start(Triggered());
        TriggerFrames(m_engine, 2);
        EXPECT_EQ(Drain(m_engine), (std::vector<uint64_t>{0, 1})) << "round " << round;
        EXPECT_EQ(m_engine.Statistics().started, 2u);
        m_engine.Stop();
    }
}

// Destroys the engine without calling Stop, once while frames are running and once while it waits
// for a trigger. It also passes no clock, which the engine must accept.
TEST(StreamEngineLifetime, DestroyingAStreamingEngineStopsItsThread) {
    for (auto s : {FreeRunning(), Triggered()}) {
        auto engine = std::make_unique<StreamEngine>("TEST0002", nullptr);
        engine->Start(s);
        engine.reset();
    }
}

TEST(DeviceClock, CountsFromCreationAndCanBeResetAndLatched) {
    DeviceClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint64_t before = clock.NowNs();
    // sleep_for lasts at least the time asked for, so this bound holds on a busy machine as well.
    EXPECT_GE(before, 5'000'000u);
    // Taken before Reset, while elapsed is measured after the reading. The real interval thus
    // encloses the device's own, and the bound holds however slowly the thread runs.
    const auto resetAt = std::chrono::steady_clock::now();
    clock.Reset();
    const uint64_t afterReset = clock.NowNs();
    const auto elapsed = std::chrono::steady_clock::now() - resetAt;
    EXPECT_LE(afterReset, uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
    const uint64_t latched = clock.Latch();
    // The latched value stays put while the clock itself goes on.
    EXPECT_EQ(clock.LatchedNs(), latched);
    EXPECT_GE(clock.NowNs(), latched);
}

}  // namespace
