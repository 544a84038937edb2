/*
 * Runs each counter as a small state machine whose whole state lives in the registers, so every
 * decision starts by reading them. Host writes, resyncs and signal edges lead to SetStatus, which
 * turns a change of status into signals. Those signals are only appended to the caller's list;
 * they are not fed back into OnEdge here.
 */
#include "devices/behaviour/CounterControl.h"

#include "devices/behaviour/Activation.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

CounterControl::CounterControl(DeviceMemory& device)
    : m_counters(device, "CounterSelector",
                 {"CounterEventSource", "CounterEventActivation", "CounterTriggerSource", "CounterTriggerActivation",
                  "CounterResetSource", "CounterResetActivation", "CounterDuration", "CounterValue",
                  "CounterValueAtReset", "CounterStatus"},
                 kCounters) {}

// The view points into a table that is never freed, so it stays valid after the register changes.
// An unknown value gives "", which equals none of the status names.
std::string_view CounterControl::Text(const char* feature, size_t counter) const {
    return EnumSymbolic(feature, m_counters.Int(feature, counter));
}

bool CounterControl::Active(size_t counter) const { return Text("CounterStatus", counter) == "CounterActive"; }

// Signals come from comparing activity before and after, so setting the same status again sends
// nothing. Counter 0 going from idle to active sends Counter0Start, then Counter0Active high;
// leaving that state sends only Counter0Active low.
void CounterControl::SetStatus(size_t counter, const char* status, std::vector<Signal>& out) {
    const bool wasActive = Active(counter);
    if (auto value = EnumDeviceValue("CounterStatus", status)) m_counters.SetInt("CounterStatus", counter, *value);
    const bool active = Active(counter);
    const std::string name = "Counter" + std::to_string(counter);
    if (active && !wasActive) out.push_back({name + "Start", true});
    if (active != wasActive) out.push_back({name + "Active", active});
}

// Leaves CounterValue alone, so a counter restarted by a change of source goes on from its present
// value; only Reset clears it.
void CounterControl::Restart(size_t counter, std::vector<Signal>& out) {
    if (Text("CounterEventSource", counter) == "Off")
        SetStatus(counter, "CounterIdle", out);
    else if (Text("CounterTriggerSource", counter) == "Off")
        SetStatus(counter, "CounterActive", out);
    else
        SetStatus(counter, "CounterTriggerWait", out);
}

void CounterControl::Reset(size_t counter, std::vector<Signal>& out) {
    m_counters.SetInt("CounterValueAtReset", counter, m_counters.Int("CounterValue", counter));
    m_counters.SetInt("CounterValue", counter, 0);
    // Passing through idle makes a counter that was already counting send Active low and then
    // Start and Active high again. Without this step Restart would see no change and send nothing.
    SetStatus(counter, "CounterIdle", out);
    Restart(counter, out);
}

void CounterControl::Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const {
    routes.Add(m_counters.Features(), act);
    routes.Add("CounterReset", act, FeatureRoutes::kFinishes);
}

bool CounterControl::OnWrite(std::string_view feature, std::vector<Signal>& out) {
    if (feature == "CounterReset") {
        Reset(m_counters.Current(), out);
        return true;
    }
    if (!m_counters.OnWrite(feature)) return false;
    // New sources take effect at once; a counter that completed stays so until reset.
    const size_t counter = m_counters.Current();
    if (feature != "CounterSelector" && feature != "CounterValue" && Text("CounterStatus", counter) != "CounterCompleted")
        Restart(counter, out);
    return true;
}

// Unlike OnWrite, this also takes completed counters out of that status.
void CounterControl::Resync(std::vector<Signal>& out) {
    for (size_t counter = 0; counter < kCounters; ++counter) Restart(counter, out);
}

// An edge does at most one thing per counter: reset comes before trigger, and trigger before
// counting. An edge that is both trigger and event source therefore starts the counter without
// being counted.
void CounterControl::OnEdge(std::string_view signal, bool rising, std::vector<Signal>& out) {
    for (size_t counter = 0; counter < kCounters; ++counter) {
        if (Text("CounterResetSource", counter) == signal && Activates(Text("CounterResetActivation", counter), rising)) {
            Reset(counter, out);
            continue;
        }
        const std::string_view status = Text("CounterStatus", counter);
        if (status == "CounterTriggerWait" && Text("CounterTriggerSource", counter) == signal &&
            Activates(Text("CounterTriggerActivation", counter), rising)) {
            SetStatus(counter, "CounterActive", out);
            continue;
        }
        if (status != "CounterActive" || Text("CounterEventSource", counter) != signal ||
            !Activates(Text("CounterEventActivation", counter), rising))
            continue;
        const int64_t value = m_counters.Int("CounterValue", counter) + 1;
        m_counters.SetInt("CounterValue", counter, value);
        const int64_t duration = m_counters.Int("CounterDuration", counter);
        // With a duration of 3, the third edge brings the value to 3 and completes the counter:
        // Active goes low first, then End is sent. A duration of 0 counts on without completing.
        if (duration > 0 && value >= duration) {
            SetStatus(counter, "CounterCompleted", out);
            out.push_back({"Counter" + std::to_string(counter) + "End", true});
        }
    }
}

}  // namespace Corvane::detail
