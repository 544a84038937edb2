// Blocking waits the host program cuts short, and the timeout that names held buffers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AcquisitionTestSupport.h"
#include "Corvane/WaitInterruption.h"
#include "acquisition/StreamEngine.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Catch;
using Corvane::detail::testing::TinySensor;

namespace {

// The check is installed as a plain function pointer and can capture nothing, so its count and its
// limit live here.
std::atomic<int> g_asked{0};
std::atomic<int> g_stopAfter{0};

// Counts the call before comparing, so a limit of 3 answers true on the third call and on later
// ones.
bool StopAfterSomeChecks() { return ++g_asked >= g_stopAfter.load(); }

// Installs the counting check for one scope. The destructor removes it even when an assertion
// leaves the test early, so later waits do not ask it.
struct CheckInstalled {
    explicit CheckInstalled(int stopAfter) {
        // Both counters are set before the check is installed, so its first call already sees this
        // scope's values.
        g_asked = 0;
        g_stopAfter = stopAfter;
        SetWaitInterruptCheck(&StopAfterSomeChecks);
    }
    ~CheckInstalled() { SetWaitInterruptCheck(nullptr); }
};

// In trigger mode no frame comes without a software trigger, so a GetNext on an untriggered stream
// really has to wait.
AcquisitionSettings Triggered(size_t buffers) {
    AcquisitionSettings s = TinySensor(64, 32);
    s.triggerMode = TriggerMode_On;
    s.exposureTimeUs = 100;
    s.bufferCount = buffers;
    return s;
}

class InterruptibleWait : public ::testing::Test {
protected:
    // Declared before the engine, whose initializer uses it; members are constructed in
    // declaration order.
    std::shared_ptr<DeviceClock> m_clock = std::make_shared<DeviceClock>();
    StreamEngine m_engine{"TEST0002", m_clock};
};

// Finite and infinite waits alike end at the check's word, and the stream goes on.
TEST_F(InterruptibleWait, CheckEndsTheWaitWithAbort) {
    m_engine.Start(Triggered(4));
    for (uint64_t timeout : {uint64_t(60'000), StreamEngine::kInfinite}) {
        // A new guard in each pass starts the count from zero again.
        CheckInstalled check(3);
        const auto error = Catch([&] { m_engine.GetNext(timeout); });
        EXPECT_EQ(error.code, CORVANE_ERR_ABORT) << error.message;
        EXPECT_NE(error.message.find("interrupted"), std::string::npos) << error.message;
        // Exactly three: the wait must stop asking as soon as the check has said yes.
        EXPECT_EQ(g_asked.load(), 3);
    }
    EXPECT_TRUE(m_engine.IsStreaming());
    m_engine.Stop();
}

// The limit of 1 << 30 calls is out of reach within 70 ms, so the timeout has to end the wait,
// with its usual error code and message.
TEST_F(InterruptibleWait, ACheckThatNeverStopsKeepsTheTimeoutAndItsMessage) {
    m_engine.Start(Triggered(4));
    CheckInstalled check(1 << 30);
    const auto error = Catch([&] { m_engine.GetNext(70); });
    EXPECT_EQ(error.code, CORVANE_ERR_TIMEOUT);
    EXPECT_NE(error.message.find("no image arrived within 70 ms"), std::string::npos) << error.message;
    // Only a lower bound, since how often the check is asked depends on the timing of the wait.
    EXPECT_GE(g_asked.load(), 1);
    m_engine.Stop();
}

// Takes both buffers of a two-buffer stream and keeps them, so that the next wait cannot be served
// and its message must say why.
TEST_F(InterruptibleWait, TimeoutNamesBuffersTheApplicationHolds) {
    m_engine.Start(Triggered(2));
    std::vector<FrameHandle> held;
    for (int i = 0; i < 2; ++i) {
        // A trigger is ignored while the previous frame is still being finished: on a busy
        // machine that can outlast GetNext's return, so try again for a while.
        bool accepted = false;
        for (int attempt = 0; attempt < 2000 && !accepted; ++attempt) {
            accepted = m_engine.ExecuteSoftwareTrigger();
            if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(accepted);
        held.push_back(m_engine.GetNext(20'000));
    }
    const auto error = Catch([&] { m_engine.GetNext(30); });
    EXPECT_EQ(error.code, CORVANE_ERR_TIMEOUT);
    EXPECT_NE(error.message.find("the application holds all 2 stream buffers; call Release()"), std::string::npos)
        << error.message;
    for (const auto& h : held) m_engine.Release(h);
    // With the buffers returned, the wait still times out as nothing was triggered, but the hint
    // about held buffers must be gone.
    const auto plain = Catch([&] { m_engine.GetNext(30); });
    EXPECT_EQ(plain.message.find("holds all"), std::string::npos) << plain.message;
    m_engine.Stop();
}

}  // namespace
