// Three timers. A timer whose TimerTriggerSource is Off is idle; otherwise an edge of that
// source (as TimerTriggerActivation names it) starts it: TimerDelay later it becomes active
// (signal Timer<n>Start), TimerDuration after that it completes (Timer<n>End), and the next
// trigger starts it again. TimerValue is the time it has been active, as of its last change;
// TimerReset makes it wait for its trigger again. Not thread-safe: SignalNetwork guards it and
// calls Advance when the deadline it returns has come.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "devices/DeviceMemory.h"
#include "devices/behaviour/CounterControl.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/SelectedRegisters.h"

namespace Corvane::detail {

class TimerControl {
public:
    static constexpr size_t kTimers = 3;
    using Clock = std::chrono::steady_clock;
    using Signals = std::vector<CounterControl::Signal>;

    explicit TimerControl(DeviceMemory& device);

    // A host write; returns whether it was a timer feature.
    bool OnWrite(std::string_view feature, Signals& out);
    // Registers the timer features with `act`.
    void Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const;
    void Resync(Signals& out);
    void OnEdge(std::string_view signal, bool rising, Clock::time_point now, Signals& out);
    // Starts and ends due by `now`.
    void Advance(Clock::time_point now, Signals& out);
    // When Advance has something to do next.
    std::optional<Clock::time_point> NextDeadline() const;

private:
    struct Run {
        bool pending = false;  // started and not completed
        bool active = false;
        Clock::time_point activeAt{}, endAt{};
    };
    std::string_view Text(const char* feature, size_t timer) const;
    void SetStatus(size_t timer, const char* status);
    void Idle(size_t timer);

    SelectedRegisters m_timers;
    std::array<Run, kTimers> m_runs{};
};

}  // namespace Corvane::detail
