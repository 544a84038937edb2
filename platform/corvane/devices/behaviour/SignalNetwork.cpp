/*
 * Turns host writes, input levels, exposures and timer deadlines into named signal edges and
 * processes them until they cause no more. The public entry points and the timer thread share one
 * pattern: under m_mutex they collect edges, call Run and empty m_outbox; after unlocking they
 * call Deliver. Run passes each edge to Edge and queues what it causes, including output line
 * changes found by Reevaluate. It ends with Rearm, which gives the timer thread its next deadline.
 */
#include "devices/behaviour/SignalNetwork.h"

#include <cstring>
#include <deque>
#include <utility>

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "devices/behaviour/EnumNames.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {
// Signals one edge may cause in turn (a counter ending resets another, which starts ...);
// a loop of sources that feed each other stops here instead of running forever.
constexpr size_t kMaxSignalsPerEdge = 64;
// Event identifiers of the I/O events (device-specific range).
constexpr uint64_t kEventIdBase = 0x9100;

// Names ending in Start or End mark a moment and have no level, so Run expands "ExposureEnd" into
// a rising and a falling edge; "ExposureActive" keeps the level it is queued with.
bool IsPulse(const std::string& name) {
    return name.size() > 3 && (name.ends_with("Start") || name.ends_with("End"));
}
}  // namespace

SignalNetwork::SignalNetwork(DeviceMemory& device, TriggerControl& triggers, DeviceClock& clock, CameraEvents& events)
    : m_device(device),
      m_triggers(triggers),
      m_clock(clock),
      m_events(events),
      m_lines(device),
      m_counters(device),
      m_timers(device) {}

SignalNetwork::~SignalNetwork() {
    {
        // Setting the flag under the mutex keeps the timer thread from missing it between its test
        // and its wait. The join must finish before the members that thread uses are destroyed.
        std::lock_guard lock(m_timerMutex);
        m_stopTimers = true;
    }
    m_timerWake.notify_all();
    if (m_timerThread.joinable()) m_timerThread.join();
}

// Run calls this with m_mutex held, which guards m_timers and keeps the order of the two locks.
// The thread is woken even when the deadline was removed, so that it stops waiting for the old
// one.
void SignalNetwork::Rearm() {
    const auto deadline = m_timers.NextDeadline();
    {
        std::lock_guard lock(m_timerMutex);
        m_deadline = deadline;
        if (deadline && !m_timerThread.joinable() && !m_stopTimers) m_timerThread = std::thread([this] { TimerLoop(); });
    }
    m_timerWake.notify_all();
}

void SignalNetwork::TimerLoop() {
    SetThreadName("Corvane-Timers");
    std::unique_lock lock(m_timerMutex);
    while (!m_stopTimers) {
        if (!m_deadline) {
            m_timerWake.wait(lock);
            continue;
        }
        // Only a timeout means the deadline passed; a new deadline, a stop or a spurious wake goes
        // back to the loop's tests.
        if (m_timerWake.wait_until(lock, *m_deadline) != std::cv_status::timeout) continue;
        // m_timerMutex must be free before m_mutex is taken, and Run locks it again through Rearm;
        // holding it here would deadlock.
        lock.unlock();
        std::vector<Event> events;
        {
            std::lock_guard network(m_mutex);
            Signals caused;
            m_timers.Advance(std::chrono::steady_clock::now(), caused);
            Run(std::move(caused));
            events = std::exchange(m_outbox, {});
        }
        Deliver(std::move(events));
        lock.lock();
    }
}

void SignalNetwork::Register(FeatureRoutes& routes) {
    const FeatureRoutes::Handler act = [this](std::string_view feature) { OnWrite(feature); };
    m_lines.Register(routes, act);
    m_counters.Register(routes, act);
    m_timers.Register(routes, act);
    routes.Add("SoftwareSignalPulse", act);  // reads back 0 as soon as the pulse is out
}

bool SignalNetwork::OnWrite(std::string_view feature) {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        Signals caused;
        if (m_lines.OnWrite(feature)) {
            Reevaluate(caused);
        } else if (feature == "SoftwareSignalPulse") {
            const std::string_view name = EnumSymbolic("SoftwareSignalSelector", m_device.ReadInt("SoftwareSignalSelector"));
            // The command register is cleared before the edges run, so anything they trigger
            // already sees 0.
            m_device.WriteInt("SoftwareSignalPulse", 0);
            caused.push_back({std::string(name), true});
            caused.push_back({std::string(name), false});
        } else if (!m_counters.OnWrite(feature, caused) && !m_timers.OnWrite(feature, caused)) {
            return false;
        }
        Run(std::move(caused));
        events = std::exchange(m_outbox, {});
    }
    Deliver(std::move(events));
    return true;
}

void SignalNetwork::Resync() {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        Signals caused;
        // Lines, counters and timers take over their registers first; Reevaluate comes last
        // because output lines may follow a counter's restored state.
        m_lines.Resync();
        m_counters.Resync(caused);
        m_timers.Resync(caused);
        Reevaluate(caused);
        Run(std::move(caused));
        events = std::exchange(m_outbox, {});
    }
    Deliver(std::move(events));
}

void SignalNetwork::DriveInput(size_t line, bool level) {
    if (line >= LineControl::kLines) return;
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        m_lines.SetInput(line, level);
        Signals caused;
        Reevaluate(caused);
        Run(std::move(caused));
        events = std::exchange(m_outbox, {});
    }
    Deliver(std::move(events));
}

void SignalNetwork::OnFrameExposed(uint64_t frameId) {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        // Set before Run, because RaiseEvent copies it into each event of this frame.
        m_frameId = frameId;
        // The whole exposure is played in one go. These six signals count towards the limit of 64,
        // leaving 58 for what they cause.
        Run({{"FrameStart", true},
             {"ExposureStart", true},
             {"ExposureActive", true},
             {"ExposureActive", false},
             {"ExposureEnd", true},
             {"FrameEnd", true}});
        events = std::exchange(m_outbox, {});
    }
    Deliver(std::move(events));
}

void SignalNetwork::Pulse(std::string_view signal) {
    std::vector<Event> events;
    {
        std::lock_guard lock(m_mutex);
        Run({{std::string(signal), true}, {std::string(signal), false}});
        events = std::exchange(m_outbox, {});
    }
    Deliver(std::move(events));
}

void SignalNetwork::Reevaluate(Signals& out) {
    // Only ExposureActive and the counters' Active signals have a level here; any other source
    // reads as low.
    const auto level = [this](std::string_view signal) {
        if (signal == "ExposureActive") return m_exposureActive;
        for (size_t i = 0; i < CounterControl::kCounters; ++i)
            if (signal == "Counter" + std::to_string(i) + "Active") return m_counters.Active(i);
        return false;
    };
    for (const LineControl::Change& change : m_lines.Evaluate(level)) out.push_back({change.signal, change.level});
}

void SignalNetwork::Run(Signals pending) {
    std::deque<CounterControl::Signal> queue(pending.begin(), pending.end());
    size_t handled = 0;
    while (!queue.empty()) {
        // The 65th signal ends the run. It is still in the queue, so the logged count includes it,
        // and Rearm is still reached.
        if (++handled > kMaxSignalsPerEdge) {
            CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "The camera's signal sources feed each other in a loop; "
                                                  << queue.size() << " signal edges were dropped");
            break;
        }
        const CounterControl::Signal signal = queue.front();
        queue.pop_front();
        // A signal that carries its own time keeps it; one without is stamped now. Triggers,
        // timers and event timestamps all use this value.
        m_signalTime = signal.when == std::chrono::steady_clock::time_point{} ? std::chrono::steady_clock::now() : signal.when;
        Signals caused;
        if (IsPulse(signal.name)) {
            Edge(signal.name, true, caused);
            Edge(signal.name, false, caused);
        } else {
            // Stored before the edge is handled, since Reevaluate reads this level for the output
            // lines.
            if (signal.name == "ExposureActive") m_exposureActive = signal.level;
            Edge(signal.name, signal.level, caused);
        }
        // Output lines may follow the signal that just changed.
        if (!signal.name.starts_with("Line") && !signal.name.starts_with("UserOutput")) Reevaluate(caused);
        // Consequences go to the back: whatever ExposureStart causes in a frame is handled after
        // that frame's FrameEnd.
        queue.insert(queue.end(), caused.begin(), caused.end());
    }
    Rearm();
}

void SignalNetwork::Edge(std::string_view signal, bool rising, Signals& out) {
    // Signals that are no TriggerSource entry skip the triggers but still reach counters and
    // timers.
    if (auto source = EnumDeviceValue("TriggerSource", signal))
        m_triggers.OnLevel(static_cast<TriggerSourceEnums>(*source), rising, m_signalTime);
    m_counters.OnEdge(signal, rising, out);
    m_timers.OnEdge(signal, rising, m_signalTime, out);
    const std::string name(signal);
    if (name == "Line0" || name == "Line1") {
        RaiseEvent("Event" + name + (rising ? "RisingEdge" : "FallingEdge"));
        RaiseEvent("Event" + name + "AnyEdge");
    } else if (rising && (name.starts_with("Counter") || name.starts_with("Timer")) &&
               (name.ends_with("Start") || name.ends_with("End"))) {
        // Run sends such a signal as a rising and a falling edge; taking only the rising one gives
        // one event per pulse.
        RaiseEvent("Event" + name);
    }
}

void SignalNetwork::RaiseEvent(const std::string& feature) {
    // With no handler for this name, the event's registers also stay as they were.
    if (!m_events.WantsNamed(feature)) return;
    const uint64_t timestamp = m_clock.ToDeviceNs(m_signalTime);
    // The id: the event's register slot, unique within the camera.
    const uint64_t eventId = kEventIdBase + (m_device.Slot(feature).address & 0xFFFF) / 8;
    m_device.WriteInt(feature, static_cast<int64_t>(eventId));
    m_device.WriteInt(feature + "Timestamp", static_cast<int64_t>(timestamp));
    m_device.WriteInt(feature + "FrameID", static_cast<int64_t>(m_frameId));
    // Three 8-byte values fill the 24-byte payload exactly: id, timestamp, frame id, in the host's
    // byte order.
    const uint64_t fields[3] = {eventId, timestamp, m_frameId};
    Event event{feature, eventId, {}};
    std::memcpy(event.payload, fields, sizeof event.payload);
    m_outbox.push_back(std::move(event));
}

void SignalNetwork::Deliver(std::vector<Event> events) {
    for (const Event& e : events)
        m_events.DeliverDeviceEvent(e.feature, e.id, e.payload, sizeof e.payload, /*namedOnly=*/true);
}

}  // namespace Corvane::detail
