// Two counters. A counter whose CounterEventSource is Off is idle; otherwise it waits for its
// CounterTriggerSource (or starts at once when that is Off), then counts the edges of its event
// source that CounterEventActivation names, and completes when CounterValue reaches a non-zero
// CounterDuration. CounterResetSource (or the CounterReset command) keeps the value in
// CounterValueAtReset and starts over. Starting and completing are the signals
// Counter<n>Start and Counter<n>End; Counter<n>Active is high while it counts.
// Not thread-safe: SignalNetwork guards it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/SelectedRegisters.h"

namespace Corvane::detail {

class CounterControl {
public:
    static constexpr size_t kCounters = 2;
    struct Signal {
        std::string name;  // "Counter0Start", "Counter0End", "Counter0Active"
        bool level;        // for Active; Start and End are pulses
        // When it happened, when that is not now (a timer's scheduled end).
        std::chrono::steady_clock::time_point when{};
    };

    explicit CounterControl(DeviceMemory& device);

    // A host write; returns whether it was a counter feature. Appends what it caused.
    bool OnWrite(std::string_view feature, std::vector<Signal>& out);
    // Registers the counter features with `act`.
    void Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const;
    void Resync(std::vector<Signal>& out);
    // An edge of `signal`; appends what it caused.
    void OnEdge(std::string_view signal, bool rising, std::vector<Signal>& out);
    bool Active(size_t counter) const;

private:
    std::string_view Text(const char* feature, size_t counter) const;
    void SetStatus(size_t counter, const char* status, std::vector<Signal>& out);
    // Idle, waiting for its trigger or counting, by its sources.
    void Restart(size_t counter, std::vector<Signal>& out);
    void Reset(size_t counter, std::vector<Signal>& out);

    SelectedRegisters m_counters;
};

}  // namespace Corvane::detail
