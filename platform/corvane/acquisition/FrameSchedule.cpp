/*
 * Works out when the next frame's exposure ends, for free-running and for triggered acquisition.
 * Free-running frames derive it from an origin and a step count, so rounding and delays never add
 * up. For triggered frames Fire arms a number of frames and the first due time, and Advance counts
 * them down. A trigger that comes while frames are pending may be kept, and Advance then passes it
 * to Fire again. Callers check HasNext, read NextDue and NextExposureNs, and call Advance once the
 * frame is produced.
 */
#include "acquisition/FrameSchedule.h"

#include <algorithm>
#include <cmath>

namespace Corvane::detail {
namespace {
std::chrono::nanoseconds Ns(uint64_t ns) { return std::chrono::nanoseconds(static_cast<int64_t>(ns)); }
// Zero, negative and NaN times become 0, so the cast to unsigned never sees a negative value.
uint64_t UsToNs(double us) { return us > 0 ? static_cast<uint64_t>(std::llround(us * 1000.0)) : 0; }
}  // namespace

AcquisitionSettings WithEffectiveTriggers(AcquisitionSettings settings) {
    // TriggerMode/TriggerSource alone (without per-selector settings) mean a frame-start trigger.
    TriggerSlot& frameStart = settings.trigger[TriggerSelector_FrameStart];
    if (settings.triggerMode == TriggerMode_On && !frameStart.on) {
        frameStart.on = true;
        frameStart.source = settings.triggerSource;
    }
    return settings;
}

FrameSchedule::FrameSchedule(const AcquisitionSettings& settings, Clock::time_point start)
    : m_settings(WithEffectiveTriggers(settings)),
      m_periodNs(FramePeriodNs(settings)),
      m_started(!settings.trigger[TriggerSelector_AcquisitionStart].on),
      m_origin(start) {}

bool FrameSchedule::Fire(TriggerSelectorEnums selector, Clock::time_point when, uint64_t widthNs) {
    const TriggerSettings& t = m_settings.trigger;
    if (selector < 0 || selector >= NUM_TRIGGERSELECTOR || !t[selector].on) return false;
    const auto delay = Ns(UsToNs(t[selector].delayUs));
    if (selector == TriggerSelector_AcquisitionStart) {
        if (m_started) return false;
        m_started = true;
        m_origin = when + delay;  // the first free-running frame ends one period later
        m_k = 0;
        return true;
    }
    // The acquisition-start trigger is handled above this test, so it is accepted even while
    // halted; frames still wait for Resume.
    if (!m_started || m_halted) return false;
    // A burst trigger, when on, starts bursts; frame-start triggers then have nothing to start.
    const bool burst = t[TriggerSelector_FrameBurstStart].on;
    if (burst != (selector == TriggerSelector_FrameBurstStart)) return false;
    if (m_armed > 0) {
        // One trigger at most can wait. It is stored with its own time and width, so its delay
        // later counts from when it really fired.
        if (t[selector].overlap == TriggerOverlap_Off || m_queued) return false;
        m_queued = true;
        m_queuedSelector = selector;
        m_queuedWhen = when;
        m_queuedWidthNs = widthNs;
        return true;
    }
    // With a divider of 3, triggers 1 and 2 are accepted without arming anything and the third
    // arms frames. A divider of 0 counts as 1.
    if (++m_triggers[selector] % std::max<uint64_t>(t[selector].divider, 1) != 0) return true;  // divided away
    // Still holds the due time of the last armed frame, even after that frame was produced; it
    // must be read before it is overwritten below.
    const Clock::time_point previousDue = m_armedDue;
    m_armed = (burst ? t.burstFrameCount : 1) * std::max<uint64_t>(t[selector].multiplier, 1);
    const bool width = t.exposureMode == ExposureMode_TriggerWidth && widthNs > 0;
    m_armedExposureNs = width ? widthNs : UsToNs(m_settings.exposureTimeUs);
    m_armedDue = when + delay + Ns(m_armedExposureNs);
    // A kept trigger never ends its exposure before the frame it overlapped.
    if (previousDue != Clock::time_point{} && m_armedDue <= previousDue) m_armedDue = previousDue + Ns(m_periodNs);
    return true;
}

bool FrameSchedule::FramesTriggered() const { return m_settings.trigger.FramesTriggered(); }

bool FrameSchedule::HasNext() const {
    if (!m_started || m_halted) return false;
    return m_settings.trigger.FramesTriggered() ? m_armed > 0 : true;
}

FrameSchedule::Clock::time_point FrameSchedule::NextDue() const {
    return m_settings.trigger.FramesTriggered() ? m_armedDue : GridDue();
}

uint64_t FrameSchedule::NextExposureNs() const {
    return m_settings.trigger.FramesTriggered() ? m_armedExposureNs : UsToNs(m_settings.exposureTimeUs);
}

void FrameSchedule::Advance(Clock::time_point now) {
    if (m_settings.trigger.FramesTriggered()) {
        // Spaced by the longer of the two, so exposures in a burst never overlap: a 10 ms period
        // with a 25 ms exposure gives a frame every 25 ms.
        if (m_armed > 0 && --m_armed > 0) m_armedDue += Ns(std::max(m_periodNs, m_armedExposureNs));
        if (m_armed == 0 && m_queued) {
            // m_armed is 0 here, so Fire arms this trigger instead of keeping it again, and the
            // divider counts it now for the first time.
            m_queued = false;
            Fire(m_queuedSelector, m_queuedWhen, m_queuedWidthNs);
        }
        return;
    }
    ++m_k;
    // More than a period behind (rendering slower than the rate): skip to the next grid point.
    if (now > GridDue() + Ns(m_periodNs)) m_k = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_origin).count()) / m_periodNs;
}

// Leaves m_started alone, so Resume does not need another acquisition-start trigger.
void FrameSchedule::Halt() {
    m_halted = true;
    m_armed = 0;
    m_queued = false;
}

void FrameSchedule::Resume(Clock::time_point now) {
    if (!m_halted) return;
    m_halted = false;
    m_origin = now;
    m_k = 0;
}

void FrameSchedule::Update(const AcquisitionSettings& settings) {
    const uint64_t period = FramePeriodNs(settings);
    if (period != m_periodNs && !m_settings.trigger.FramesTriggered()) {
        // A new grid whose step 0 is the frame due now.
        m_origin = GridDue() - Ns(period);
        m_k = 0;
    }
    m_periodNs = period;
    // Frames already armed keep the due time and exposure that Fire gave them.
    m_settings = WithEffectiveTriggers(settings);
}

}  // namespace Corvane::detail
