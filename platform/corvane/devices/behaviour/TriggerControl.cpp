/*
 * Turns host writes and changes of signal level into trigger calls on the stream engine. OnLevel
 * reduces reported levels to edges, and Edge matches an edge against freshly read settings, so a
 * register write takes effect at the next edge. m_level and m_changed keep the last level of a
 * source and when it changed, which gives trigger-width exposures their length. OnWrite, Read and
 * OnLevel take m_mutex, which must be recursive because Edge calls Read while OnLevel holds it.
 */
#include "devices/behaviour/TriggerControl.h"

#include <algorithm>

#include "devices/behaviour/Activation.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

namespace {
// Read fills the slots of these selectors and Edge looks at no others; the remaining slots keep
// their TriggerSettings defaults.
constexpr TriggerSelectorEnums kSelectors[] = {TriggerSelector_AcquisitionStart, TriggerSelector_FrameStart,
                                               TriggerSelector_FrameBurstStart};

bool ActivatesOn(TriggerActivationEnums activation, bool rising) {
    return Activates(EnumSymbolic("TriggerActivation", activation), rising);
}
}  // namespace

TriggerControl::TriggerControl(DeviceMemory& device, StreamEngine& engine)
    : m_device(device),
      m_engine(engine),
      m_selected(device, "TriggerSelector",
                 {"TriggerMode", "TriggerSource", "TriggerActivation", "TriggerDelay", "TriggerDivider",
                  "TriggerMultiplier", "TriggerOverlap"},
                 NUM_TRIGGERSELECTOR) {}

void TriggerControl::Register(FeatureRoutes& routes) {
    // The handler captures this, so the object must outlive the routes that can call it.
    const FeatureRoutes::Handler act = [this](std::string_view feature) { OnWrite(feature); };
    routes.Add({"TriggerSoftware", "AcquisitionStart", "AcquisitionStop", "AcquisitionAbort"}, act,
               FeatureRoutes::kFinishes);
    routes.Add(m_selected.Features(), act);
}

bool TriggerControl::OnWrite(std::string_view feature) {
    std::lock_guard lock(m_mutex);
    if (feature == "TriggerSoftware") {
        Software();
        return true;
    }
    if (feature == "AcquisitionStart" || feature == "AcquisitionStop" || feature == "AcquisitionAbort") {
        // Stop and abort have the same effect here: both make acquisition inactive.
        m_engine.SetAcquisitionActive(feature == "AcquisitionStart");
        return true;
    }
    return m_selected.OnWrite(feature);
}

TriggerSettings TriggerControl::Read() const {
    std::lock_guard lock(m_mutex);
    TriggerSettings t;
    for (TriggerSelectorEnums selector : kSelectors) {
        const size_t i = static_cast<size_t>(selector);
        TriggerSlot& slot = t[selector];
        slot.on = m_selected.Int("TriggerMode", i) == TriggerMode_On;
        slot.source = static_cast<TriggerSourceEnums>(m_selected.Int("TriggerSource", i));
        slot.activation = static_cast<TriggerActivationEnums>(m_selected.Int("TriggerActivation", i));
        slot.delayUs = m_selected.Float("TriggerDelay", i);
        // The lower bound is applied while the value is still signed. A register holding -1
        // becomes 1; cast first, it would become a huge divider.
        slot.divider = static_cast<uint64_t>(std::max<int64_t>(m_selected.Int("TriggerDivider", i), 1));
        slot.multiplier = static_cast<uint64_t>(std::max<int64_t>(m_selected.Int("TriggerMultiplier", i), 1));
        slot.overlap = static_cast<TriggerOverlapEnums>(m_selected.Int("TriggerOverlap", i));
    }
    t.burstFrameCount = static_cast<uint64_t>(m_device.ReadInt("AcquisitionBurstFrameCount"));
    t.exposureMode = static_cast<ExposureModeEnums>(m_device.ReadInt("ExposureMode"));
    return t;
}

void TriggerControl::Software() {
    // The command acts on the selected trigger when it listens to software.
    const size_t i = m_selected.Current();
    // The selector value doubles as the register index, so the selected trigger is also the one
    // passed to the engine.
    if (m_selected.Int("TriggerMode", i) != TriggerMode_On || m_selected.Int("TriggerSource", i) != TriggerSource_Software)
        return;
    m_engine.Trigger(static_cast<TriggerSelectorEnums>(i));
}

void TriggerControl::OnLevel(TriggerSourceEnums source, bool level, Clock::time_point when) {
    // The source indexes the arrays below, so values outside the enumeration are dropped.
    if (source < 0 || source >= NUM_TRIGGERSOURCE) return;
    std::lock_guard lock(m_mutex);
    // A repeated level is no edge. Sources begin low, so a first report of low does nothing.
    if (m_level[source] == level) return;
    m_level[source] = level;
    // Edge must run before m_changed is updated, because it measures the pulse from the previous
    // change.
    Edge(source, level, when);
    m_changed[source] = when;
}

void TriggerControl::Edge(TriggerSourceEnums source, bool rising, Clock::time_point when) {
    const TriggerSettings t = Read();
    for (TriggerSelectorEnums selector : kSelectors) {
        const TriggerSlot& slot = t[selector];
        if (!slot.on || slot.source != source) continue;
        // Acquisition start has no exposure to time, and with AnyEdge no edge marks the end of a
        // pulse, so both take the plain edge path.
        const bool width = t.exposureMode == ExposureMode_TriggerWidth && selector != TriggerSelector_AcquisitionStart &&
                           slot.activation != TriggerActivation_AnyEdge;
        // In width mode the trigger is sent when the pulse ends. With a rising activation, a rise
        // at 10 ms sends nothing; the fall at 14 ms sends a width of 4000000 ns, stamped 10 ms.
        if (width) {
            // The exposure ran from the activating edge to this one.
            if (ActivatesOn(slot.activation, !rising) && when >= m_changed[source]) {
                // The time check above keeps this difference from being negative, which the
                // unsigned cast would turn into an enormous exposure.
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when - m_changed[source]).count();
                m_engine.Trigger(selector, static_cast<uint64_t>(ns), m_changed[source]);
            }
        } else if (ActivatesOn(slot.activation, rising)) {
            // A width of 0 is passed when the pulse does not set the exposure.
            m_engine.Trigger(selector, 0, when);
        }
    }
}

}  // namespace Corvane::detail
