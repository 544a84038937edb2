// The camera's internal signals and what they drive. Signals are named as the source
// enumerations name them ("Line0", "UserOutput1", "Counter0End", "ExposureStart", "Action0").
// Each edge reaches the triggers, the counters, the output lines that follow it, and the
// device events of lines, counters and timers. Those events have no EventSelector entry:
// a device event handler registered for one by name (e.g. "EventLine0RisingEdge") is its
// notification switch, and handlers for all events do not receive them.
//
// Thread-safe: edges come from host writes, from the outside world (an input line driven
// through the interface's control) and from the acquisition thread (exposures).
#pragma once

#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <string_view>
#include <vector>

#include "acquisition/DeviceClock.h"
#include "providers/CameraEvents.h"
#include "devices/DeviceMemory.h"
#include "devices/behaviour/CounterControl.h"
#include "devices/behaviour/LineControl.h"
#include "devices/behaviour/TimerControl.h"
#include "devices/behaviour/TriggerControl.h"

namespace Corvane::detail {

class SignalNetwork {
public:
    SignalNetwork(DeviceMemory& device, TriggerControl& triggers, DeviceClock& clock, CameraEvents& events);
    ~SignalNetwork();
    SignalNetwork(const SignalNetwork&) = delete;
    SignalNetwork& operator=(const SignalNetwork&) = delete;

    // A host write; returns whether it was an I/O or counter feature.
    bool OnWrite(std::string_view feature);
    // Registers the features of lines, user outputs, counters, timers and software signals.
    void Register(FeatureRoutes& routes);
    // After a user set was loaded.
    void Resync();
    // The level outside the camera at input line `line` (ignored for lines set to Output).
    void DriveInput(size_t line, bool level);
    // A frame was exposed (from the acquisition thread): ExposureStart, ExposureActive and
    // ExposureEnd happen in that order.
    void OnFrameExposed(uint64_t frameId);
    // A momentary signal from outside the I/O (an action command).
    void Pulse(std::string_view signal);

private:
    using Signals = std::vector<CounterControl::Signal>;
    void Run(Signals pending);
    void Edge(std::string_view signal, bool rising, Signals& out);
    void Reevaluate(Signals& out);
    // Writes the event's registers; it is delivered once the network's lock is released, so
    // a handler may use the camera again.
    void RaiseEvent(const std::string& feature);
    struct Event {
        std::string feature;
        uint64_t id;
        uint8_t payload[24];
    };
    void Deliver(std::vector<Event> events);
    // Timers: a thread that wakes at their next start or end (started with the first timer).
    void Rearm();
    void TimerLoop();

    DeviceMemory& m_device;
    TriggerControl& m_triggers;
    DeviceClock& m_clock;
    CameraEvents& m_events;
    std::recursive_mutex m_mutex;
    LineControl m_lines;
    CounterControl m_counters;
    TimerControl m_timers;
    std::mutex m_timerMutex;  // taken after m_mutex, never before
    std::condition_variable m_timerWake;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_stopTimers = false;
    std::thread m_timerThread;
    std::vector<Event> m_outbox;
    std::chrono::steady_clock::time_point m_signalTime;  // of the signal being handled
    bool m_exposureActive = false;
    uint64_t m_frameId = 0;
};

}  // namespace Corvane::detail
