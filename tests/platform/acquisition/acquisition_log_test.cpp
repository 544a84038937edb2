/*
 * Runs a StreamEngine with a recording log handler attached and checks the events left by a run
 * that loses frames. The fixture raises the process-wide log level and registers the recorder; the
 * test then triggers four frames into a single buffer, stops the engine, flushes the logger and
 * searches the records by message text. The recorder locks its list because events can come from
 * the engine's thread while the test thread reads.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "Corvane/LoggingEventData.h"
#include "Corvane/LoggingEventHandler.h"
#include "acquisition/StreamEngine.h"
#include "logging/Logger.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::Eventually;
using Corvane::detail::testing::TinySensor;

namespace {

struct Record {
    std::string category, thread, context, message;
    int priority;
};

class Recorder : public LoggingEventHandler {
public:
    // Copies the event's texts into strings, so a record stays valid once the event is gone.
    void OnLogEvent(LoggingEventDataPtr e) override {
        std::lock_guard lock(m_mutex);
        m_records.push_back({e->GetCategoryName(), e->GetThreadName(), e->GetNDC(), e->GetLogMessage(), e->GetPriority()});
    }
    std::vector<Record> Matching(const std::string& text) {
        std::lock_guard lock(m_mutex);
        std::vector<Record> found;
        for (const auto& r : m_records)
            if (r.message.find(text) != std::string::npos) found.push_back(r);
        return found;
    }

private:
    std::mutex m_mutex;
    std::vector<Record> m_records;
};

class AcquisitionLog : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = Logger::Instance().Level();
        Logger::Instance().SetLevel(LOG_LEVEL_INFO);
        Logger::Instance().Handlers().Add(m_recorder);
    }
    // Flushes while the recorder is still registered, then removes it before the fixture destroys
    // it. The logger outlives the test, so the old level is put back as well.
    void TearDown() override {
        Logger::Instance().Flush();
        Logger::Instance().Handlers().Remove(m_recorder);
        Logger::Instance().SetLevel(m_previous);
    }
    Recorder m_recorder;
    CorvaneLogLevel m_previous = LOG_LEVEL_ERROR;
};

TEST_F(AcquisitionLog, StartStopAndLostFramesAreLoggedFromTheCamerasThread) {
    StreamEngine engine("LOG00001", nullptr);
    AcquisitionSettings s = TinySensor(64, 32);
    s.triggerMode = TriggerMode_On;
    s.exposureTimeUs = 100;
    s.bufferCount = 1;
    engine.Start(s);
    for (uint64_t i = 1; i <= 4; ++i) {
        ASSERT_TRUE(engine.ExecuteSoftwareTrigger());
        // Waiting until each frame is counted keeps the triggers apart: frame 1 is received,
        // frames 2 to 4 are lost, and the sum ends at 4.
        Eventually([&] {
            const auto st = engine.Statistics();
            return st.received + st.lost == i;
        });
    }
    const FrameHandle h = engine.GetNext(0);
    engine.Release(h);
    engine.Stop();
    Logger::Instance().Flush();

    const auto started = m_recorder.Matching("Acquisition started on camera LOG00001");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].category, "Acquisition");
    EXPECT_EQ(started[0].priority, LOG_LEVEL_INFO);
    EXPECT_EQ(m_recorder.Matching("Acquisition stopped on camera LOG00001 after 4 frames").size(), 1u);

    // Three frames found the only buffer taken; the first loss is reported at once, the rest
    // are summed up at most once a second.
    const auto lost = m_recorder.Matching("Camera LOG00001: frames lost or dropped");
    // Three losses give one to three reports, depending on how long the trigger loop takes; the
    // lower bound must be an assert because lost[0] is read below.
    ASSERT_GE(lost.size(), 1u);
    ASSERT_LE(lost.size(), 3u);
    EXPECT_NE(lost[0].message.find("dropped: 1 (OldestFirst, 1 buffers)"), std::string::npos) << lost[0].message;
    EXPECT_EQ(lost[0].priority, LOG_LEVEL_WARN);
    EXPECT_EQ(lost[0].thread, "Corvane-Acquisition-LOG00001");
    EXPECT_NE(lost[0].context.find("LOG00001"), std::string::npos) << lost[0].context;
}

}  // namespace
