// When each frame's exposure ends. Free-running frames keep to a fixed grid (start + k
// periods): a frame rendered late makes the next one skip to the next grid point instead of
// bunching up, so timestamps stay whole periods apart. Triggered frames end their exposure at
// trigger + delay + exposure; the frames of a burst follow one frame period apart. An
// acquisition-start trigger, when on, holds every frame back until it fires.
// Not thread-safe: the engine guards it with its own lock.
#pragma once

#include <chrono>
#include <cstdint>

#include "acquisition/AcquisitionSettings.h"

namespace Corvane::detail {

// The settings with TriggerMode/TriggerSource alone (no per-selector settings) read as a
// frame-start trigger.
AcquisitionSettings WithEffectiveTriggers(AcquisitionSettings settings);

class FrameSchedule {
public:
    using Clock = std::chrono::steady_clock;

    FrameSchedule(const AcquisitionSettings& settings, Clock::time_point start);

    // A trigger of `selector` fired at `when` (for TriggerWidth exposure: the start of the
    // active signal, and `widthNs` its length). False when ignored: that trigger is off, the
    // acquisition has not started yet, or a frame or burst is still pending (no overlap).
    bool Fire(TriggerSelectorEnums selector, Clock::time_point when, uint64_t widthNs = 0);
    // Frames wait for frame-start or frame-burst-start triggers.
    bool FramesTriggered() const;
    // A frame is on its way: free-running and started, or armed by a trigger.
    bool HasNext() const;
    // End of the next frame's exposure; needs HasNext.
    Clock::time_point NextDue() const;
    // Exposure of the next frame in ns (the trigger width for TriggerWidth exposure).
    uint64_t NextExposureNs() const;
    // The frame due was produced at `now`: moves to the following one.
    void Advance(Clock::time_point now);
    // Settings taken from the next frame on; a new frame period starts at the frame due.
    void Update(const AcquisitionSettings& settings);
    // AcquisitionStop / AcquisitionAbort: no frame until Resume; pending ones are dropped.
    void Halt();
    // AcquisitionStart after a stop: free-running frames start a new grid at `now`.
    void Resume(Clock::time_point now);

private:
    Clock::time_point GridDue() const { return m_origin + std::chrono::nanoseconds((m_k + 1) * m_periodNs); }

    AcquisitionSettings m_settings;
    uint64_t m_periodNs;
    bool m_started;  // no acquisition-start trigger pending
    bool m_halted = false;
    uint64_t m_triggers[NUM_TRIGGERSELECTOR] = {};  // triggers counted for TriggerDivider
    // A trigger kept while frames were pending (TriggerOverlap).
    bool m_queued = false;
    TriggerSelectorEnums m_queuedSelector = TriggerSelector_FrameStart;
    Clock::time_point m_queuedWhen{};
    uint64_t m_queuedWidthNs = 0;
    // Free-running grid.
    Clock::time_point m_origin;
    uint64_t m_k = 0;
    // Triggered frames still to come, the next one's exposure end and exposure.
    uint64_t m_armed = 0;
    Clock::time_point m_armedDue{};
    uint64_t m_armedExposureNs = 0;
};

}  // namespace Corvane::detail
