/*
 * Drives FrameSchedule with made-up times, so no test sleeps or reads a real clock. A typical test
 * builds settings, constructs a schedule at kStart, fires triggers or changes its state, and then
 * lets Dues step through the coming frames and list when their exposures end. The order within a
 * step matters: HasNext must hold before NextDue is read, and Advance then moves the schedule on.
 * Trigger tests use the result of Fire to tell an accepted trigger from a refused one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "AcquisitionTestSupport.h"
#include "acquisition/FrameSchedule.h"

using namespace Corvane;
using namespace Corvane::detail;
using Corvane::detail::testing::TinySensor;
using Clock = FrameSchedule::Clock;
using std::chrono::nanoseconds;

namespace {

const Clock::time_point kStart{std::chrono::seconds(1000)};

// 10 rows of 1 us readout, 100 us exposure: the sensor's own period is 100 us.
AcquisitionSettings Settings() {
    AcquisitionSettings s = TinySensor(16, 10);
    s.lineTimeNs = 1000;
    // The 10 us readout does not lengthen the period: the tests expect frames 100 us apart, not
    // 110 us.
    s.exposureTimeUs = 100;
    return s;
}

int64_t Since(Clock::time_point t) { return std::chrono::duration_cast<nanoseconds>(t - kStart).count(); }

// Exposure ends of the next `n` frames, each produced `lateNs` after it was due.
std::vector<int64_t> Dues(FrameSchedule& schedule, size_t n, int64_t lateNs = 0) {
    // The loop stops early when no frame is pending, so asking for more frames than expected also
    // proves that none follow.
    std::vector<int64_t> dues;
    for (size_t i = 0; i < n && schedule.HasNext(); ++i) {
        dues.push_back(Since(schedule.NextDue()));
        schedule.Advance(schedule.NextDue() + nanoseconds(lateNs));
    }
    return dues;
}

TEST(FrameSchedule, FreeRunningFramesKeepToTheGridOfTheFramePeriod) {
    AcquisitionSettings s = Settings();
    s.acquisitionFrameRateEnable = true;
    s.acquisitionFrameRate = 1000;  // 1 ms, longer than the sensor's period
    FrameSchedule schedule(s, kStart);
    EXPECT_EQ(Dues(schedule, 3), (std::vector<int64_t>{1'000'000, 2'000'000, 3'000'000}));
    // Produced 2.5 periods late: the next frame skips to the next grid point.
    schedule.Advance(schedule.NextDue() + nanoseconds(2'500'000));
    // The fourth frame was due at 4 ms and produced at 6.5 ms, so the points at 5 and 6 ms are
    // dropped and 7 ms is next.
    EXPECT_EQ(Since(schedule.NextDue()), 7'000'000);
}

TEST(FrameSchedule, AFrameRateChangeStartsANewGridAtTheFrameDue) {
    AcquisitionSettings s = Settings();
    s.acquisitionFrameRateEnable = true;
    s.acquisitionFrameRate = 1000;
    FrameSchedule schedule(s, kStart);
    Dues(schedule, 2);
    s.acquisitionFrameRate = 500;
    // The frame already due at 3 ms keeps its time; the new 2 ms period counts from there, giving
    // 5 and 7 ms.
    schedule.Update(s);
    EXPECT_EQ(Dues(schedule, 3), (std::vector<int64_t>{3'000'000, 5'000'000, 7'000'000}));
}

struct TriggerCase {
    const char* name;
    TriggerSelectorEnums fired;
    bool frameStart, burstStart;
    uint64_t burstFrames;
    double delayUs;
    // Empty when the trigger must be refused.
    std::vector<int64_t> dues;  // ns after the trigger
};

class TriggeredSchedule : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggeredSchedule, FramesFollowTheTriggerDelayAndExposure) {
    const TriggerCase& c = GetParam();
    AcquisitionSettings s = Settings();
    s.trigger[TriggerSelector_FrameStart].on = c.frameStart;
    s.trigger[TriggerSelector_FrameBurstStart].on = c.burstStart;
    s.trigger[c.fired].delayUs = c.delayUs;
    s.trigger.burstFrameCount = c.burstFrames;
    FrameSchedule schedule(s, kStart);
    EXPECT_FALSE(schedule.HasNext());
    const bool accepted = schedule.Fire(c.fired, kStart);
    EXPECT_EQ(accepted, !c.dues.empty());
    // Fire comes first in the condition, so the second trigger is sent in every case; its refusal
    // is demanded only where the first was accepted.
    EXPECT_FALSE(schedule.Fire(c.fired, kStart + nanoseconds(1)) && accepted) << "overlapping trigger";
    EXPECT_EQ(Dues(schedule, 10), c.dues);
    EXPECT_FALSE(schedule.HasNext());
}

// Delayed is 250 us of delay plus 100 us of exposure. BurstOff fires a selector that is off, and
// FrameStartDuringBursts fires a frame start with no burst begun; both must be refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggeredSchedule,
    ::testing::Values(TriggerCase{"FrameStart", TriggerSelector_FrameStart, true, false, 1, 0, {100'000}},
                      TriggerCase{"Delayed", TriggerSelector_FrameStart, true, false, 1, 250, {350'000}},
                      TriggerCase{"Burst", TriggerSelector_FrameBurstStart, false, true, 3, 0, {100'000, 200'000, 300'000}},
                      TriggerCase{"BurstOff", TriggerSelector_FrameBurstStart, true, false, 3, 0, {}},
                      TriggerCase{"FrameStartDuringBursts", TriggerSelector_FrameStart, true, true, 2, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameSchedule, TriggerWidthExposesAsLongAsTheSignal) {
    AcquisitionSettings s = Settings();
    s.trigger[TriggerSelector_FrameStart].on = true;
    s.trigger.exposureMode = ExposureMode_TriggerWidth;
    FrameSchedule schedule(s, kStart);
    // The third argument is the length of the signal in ns; it replaces the 100 us exposure
    // setting, so the frame ends 5 ms after the trigger.
    ASSERT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart, 5'000'000));
    EXPECT_EQ(schedule.NextExposureNs(), 5'000'000u);
    EXPECT_EQ(Since(schedule.NextDue()), 5'000'000);
}

TEST(FrameSchedule, AnAcquisitionStartTriggerHoldsFramesBack) {
    AcquisitionSettings s = Settings();
    s.trigger[TriggerSelector_AcquisitionStart].on = true;
    s.trigger[TriggerSelector_AcquisitionStart].delayUs = 1000;
    FrameSchedule schedule(s, kStart);
    EXPECT_FALSE(schedule.HasNext());
    EXPECT_TRUE(schedule.Fire(TriggerSelector_AcquisitionStart, kStart + nanoseconds(50'000)));
    EXPECT_FALSE(schedule.Fire(TriggerSelector_AcquisitionStart, kStart)) << "already started";
    // A trigger at 50 us, 1000 us of delay and 100 us of exposure make 1150 us; after that the
    // frames run freely every 100 us.
    EXPECT_EQ(Dues(schedule, 2), (std::vector<int64_t>{1'150'000, 1'250'000}));
}

TEST(FrameSchedule, TriggerModeAloneMeansAFrameStartTrigger) {
    AcquisitionSettings s = Settings();
    s.triggerMode = TriggerMode_On;
    FrameSchedule schedule(s, kStart);
    EXPECT_TRUE(schedule.FramesTriggered());
    EXPECT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart));
}

}  // namespace

namespace {

TEST(FrameSchedule, WithOverlapOneTriggerDuringAFrameIsKeptForAfterIt) {
    AcquisitionSettings s = Settings();
    s.trigger[TriggerSelector_FrameStart].on = true;
    s.trigger[TriggerSelector_FrameStart].overlap = TriggerOverlap_ReadOut;
    FrameSchedule schedule(s, kStart);
    ASSERT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart));
    ASSERT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart + nanoseconds(30'000)));
    EXPECT_FALSE(schedule.Fire(TriggerSelector_FrameStart, kStart + nanoseconds(40'000))) << "one is kept at most";
    // The kept trigger counts from its own time: 30 us plus 100 us of exposure is 130 us.
    EXPECT_EQ(Dues(schedule, 5), (std::vector<int64_t>{100'000, 130'000}));
}

TEST(FrameSchedule, TheDividerSkipsTriggersAndTheMultiplierRepeatsFrames) {
    AcquisitionSettings s = Settings();
    s.trigger[TriggerSelector_FrameStart].on = true;
    s.trigger[TriggerSelector_FrameStart].divider = 2;
    s.trigger[TriggerSelector_FrameStart].multiplier = 2;
    FrameSchedule schedule(s, kStart);
    // Swallowed by the divider of 2, yet reported as accepted; the second trigger then yields both
    // frames.
    EXPECT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart));
    EXPECT_FALSE(schedule.HasNext());
    EXPECT_TRUE(schedule.Fire(TriggerSelector_FrameStart, kStart));
    EXPECT_EQ(Dues(schedule, 5), (std::vector<int64_t>{100'000, 200'000}));
}

TEST(FrameSchedule, AHaltedScheduleResumesOnANewGrid) {
    FrameSchedule schedule(Settings(), kStart);
    schedule.Halt();
    EXPECT_FALSE(schedule.HasNext());
    schedule.Resume(kStart + nanoseconds(5'000'000));
    // The first exposure ends one 100 us period after the resume time, not at once.
    EXPECT_EQ(Dues(schedule, 2), (std::vector<int64_t>{5'100'000, 5'200'000}));
}

}  // namespace
