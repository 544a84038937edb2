/*
 * Moves three timers through waiting, active and completed as trigger edges arrive and time
 * passes. OnEdge arms a timer by fixing its start and end times at once, and Advance then takes
 * the armed timers past the times that have come, appending signals to the caller's vector.
 * NextDeadline tells the caller when Advance will next have work. Settings and status live in the
 * device registers, while m_runs holds the progress of the current runs.
 */
#include "devices/behaviour/TimerControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "devices/behaviour/Activation.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

namespace {
// Timer settings are in microseconds; anything beyond an hour is as good as never.
std::chrono::nanoseconds Us(double us) {
    // A non-finite setting counts as 0. The clamp keeps the cast in range: 2.5 gives 2500 ns and
    // the upper bound gives 3.6e12 ns.
    const double bounded = std::isfinite(us) ? std::clamp(us, 0.0, 3.6e9) : 0.0;
    return std::chrono::nanoseconds(static_cast<int64_t>(bounded * 1000.0));
}
}  // namespace

TimerControl::TimerControl(DeviceMemory& device)
    : m_timers(device, "TimerSelector",
               {"TimerTriggerSource", "TimerTriggerActivation", "TimerDelay", "TimerDuration", "TimerValue", "TimerStatus"},
               kTimers) {}

std::string_view TimerControl::Text(const char* feature, size_t timer) const {
    return EnumSymbolic(feature, m_timers.Int(feature, timer));
}

void TimerControl::SetStatus(size_t timer, const char* status) {
    if (auto value = EnumDeviceValue("TimerStatus", status)) m_timers.SetInt("TimerStatus", timer, *value);
}

void TimerControl::Idle(size_t timer) {
    // A run cut short here leaves no trace: its outstanding Start or End signal is not sent.
    m_runs[timer] = Run{};
    m_timers.SetFloat("TimerValue", timer, 0.0);
    SetStatus(timer, Text("TimerTriggerSource", timer) == "Off" ? "TimerIdle" : "TimerTriggerWait");
}

void TimerControl::Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const {
    routes.Add(m_timers.Features(), act);
    routes.Add("TimerReset", act);
}

bool TimerControl::OnWrite(std::string_view feature, Signals&) {
    if (feature == "TimerReset") {
        Idle(m_timers.Current());
        return true;
    }
    if (!m_timers.OnWrite(feature)) return false;
    // A new source abandons the run in progress. Writes to the other settings leave the deadlines
    // already computed as they are.
    if (feature == "TimerTriggerSource") Idle(m_timers.Current());
    return true;
}

void TimerControl::Resync(Signals&) {
    for (size_t timer = 0; timer < kTimers; ++timer) Idle(timer);
}

void TimerControl::OnEdge(std::string_view signal, bool rising, Clock::time_point now, Signals& out) {
    for (size_t timer = 0; timer < kTimers; ++timer) {
        // A timer that is already pending ignores further edges, so a run is not restarted
        // halfway.
        if (m_runs[timer].pending || Text("TimerTriggerSource", timer) != signal ||
            !Activates(Text("TimerTriggerActivation", timer), rising))
            continue;
        Run& run = m_runs[timer];
        run.pending = true;
        run.activeAt = now + Us(m_timers.Float("TimerDelay", timer));
        // With a delay of 100 and a duration of 50, the timer is active from now + 100 us to now +
        // 150 us.
        run.endAt = run.activeAt + Us(m_timers.Float("TimerDuration", timer));
        m_timers.SetFloat("TimerValue", timer, 0.0);
        SetStatus(timer, "TimerTriggerWait");
    }
    // A timer with zero delay starts within this same call.
    Advance(now, out);
}

void TimerControl::Advance(Clock::time_point now, Signals& out) {
    for (size_t timer = 0; timer < kTimers; ++timer) {
        Run& run = m_runs[timer];
        if (!run.pending) continue;
        const std::string name = "Timer" + std::to_string(timer);
        if (!run.active && now >= run.activeAt) {
            run.active = true;
            SetStatus(timer, "TimerActive");
            out.push_back({name + "Start", true, run.activeAt});
        }
        // Not an else branch: a late call, or a zero duration, sends Start and End together. Both
        // carry their scheduled times, not the time of the call.
        if (run.active && now >= run.endAt) {
            // Copied first because resetting the run clears endAt.
            const Clock::time_point endAt = run.endAt;
            run = Run{};
            m_timers.SetFloat("TimerValue", timer, m_timers.Float("TimerDuration", timer));
            SetStatus(timer, "TimerCompleted");
            out.push_back({name + "End", true, endAt});
        }
    }
}

std::optional<TimerControl::Clock::time_point> TimerControl::NextDeadline() const {
    std::optional<Clock::time_point> next;
    for (const Run& run : m_runs) {
        if (!run.pending) continue;
        // An armed timer waits for its start, an active one for its end; with none pending the
        // result is empty.
        const Clock::time_point due = run.active ? run.endAt : run.activeAt;
        if (!next || due < *next) next = due;
    }
    return next;
}

}  // namespace Corvane::detail
