// Triggers: the per-selector trigger settings (TriggerSelector AcquisitionStart, FrameStart,
// FrameBurstStart, each with its mode, source, activation and delay) and the routing of the
// camera's signals to the acquisition engine: the TriggerSoftware command, line and user-output
// levels, action commands and counter ends. A level signal fires on the edge its activation
// names (a level activation on the edge that makes it active); with ExposureMode TriggerWidth
// the frame's exposure lasts as long as the signal stays active.
//
// Thread-safe: signals arrive from the host's writes and from the acquisition thread.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <string_view>

#include "acquisition/StreamEngine.h"
#include "acquisition/TriggerSettings.h"
#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/SelectedRegisters.h"

namespace Corvane::detail {

class TriggerControl {
public:
    using Clock = std::chrono::steady_clock;

    TriggerControl(DeviceMemory& device, StreamEngine& engine);

    // A host write; returns whether it was a trigger feature.
    bool OnWrite(std::string_view feature);
    // Registers the trigger features and the acquisition commands.
    void Register(FeatureRoutes& routes);
    TriggerSettings Read() const;

    // Signal `source` is now at `level`; a momentary signal (action command, counter end) is a
    // rise followed by a fall.
    void OnLevel(TriggerSourceEnums source, bool level, Clock::time_point when = Clock::now());

private:
    void Software();
    void Edge(TriggerSourceEnums source, bool rising, Clock::time_point when);

    DeviceMemory& m_device;
    StreamEngine& m_engine;
    mutable std::recursive_mutex m_mutex;
    SelectedRegisters m_selected;
    std::array<bool, NUM_TRIGGERSOURCE> m_level{};
    std::array<Clock::time_point, NUM_TRIGGERSOURCE> m_changed{};
};

}  // namespace Corvane::detail
