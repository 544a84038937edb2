/*
 * Keeps the saved sets in memory and steps through them as frames end. A host write reaches
 * OnWrite with the register already changed, so a refused mode change puts Off back before it
 * throws. OnBegin decides once per acquisition whether the sequencer runs and from which set;
 * OnFrameEnd then moves m_active and passes the new set's values to the stream engine. Clear drops
 * the sets and stops the walk together.
 */
#include "devices/behaviour/SequencerControl.h"

#include "core/Throw.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

namespace {
bool IsOn(DeviceMemory& device, const char* feature) { return EnumSymbolic(feature, device.ReadInt(feature)) == "On"; }
}  // namespace

SequencerControl::SequencerControl(DeviceMemory& device, StreamEngine& engine)
    : m_device(device),
      m_engine(engine),
      m_paths(device, "SequencerPathSelector", {"SequencerSetNext", "SequencerTriggerSource", "SequencerTriggerActivation"},
              kPaths) {}

void SequencerControl::Register(FeatureRoutes& routes) {
    // OnWrite's result can be dropped here: each feature routed below is one it recognises.
    const FeatureRoutes::Handler act = [this](std::string_view feature) { OnWrite(feature); };
    routes.Add({"SequencerSetSave", "SequencerSetLoad"}, act, FeatureRoutes::kFinishes | FeatureRoutes::kFailsWrite);
    routes.Add({"SequencerSetSelector", "SequencerMode", "SequencerConfigurationMode"}, act, FeatureRoutes::kFailsWrite);
    routes.Add(m_paths.Features(), act, FeatureRoutes::kFailsWrite);
}

bool SequencerControl::OnWrite(std::string_view feature) {
    // Save, Load and ShowValidity take no lock of their own and rely on this one, or on the one in
    // Clear.
    std::lock_guard lock(m_mutex);
    if (feature == "SequencerSetSave") {
        Save();
    } else if (feature == "SequencerSetLoad") {
        Load();
    } else if (feature == "SequencerSetSelector") {
        ShowValidity();
    } else if (feature == "SequencerMode") {
        if (IsOn(m_device, "SequencerMode")) {
            const int64_t start = m_device.ReadInt("SequencerSetStart");
            // Configuration mode is tested first, then the start set: with sets 0 and 1 saved and
            // SequencerSetStart at 3, the mode goes back to Off.
            const char* refusal = IsOn(m_device, "SequencerConfigurationMode") ? "SequencerConfigurationMode is On"
                                  : m_sets.count(start) == 0                  ? "the start set was never saved"
                                                                               : nullptr;
            if (refusal) {
                m_device.WriteInt("SequencerMode", *EnumDeviceValue("SequencerMode", "Off"));
                CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "SequencerMode cannot go On: " << refusal << " (SequencerSetStart "
                                                                                        << start << ")");
            }
        }
    } else if (feature == "SequencerConfigurationMode") {
        // The mirror of the check above: each mode refuses to go On while the other is. As saving
        // needs configuration mode, a host cannot save over a set while SequencerMode is On.
        if (IsOn(m_device, "SequencerConfigurationMode") && IsOn(m_device, "SequencerMode")) {
            m_device.WriteInt("SequencerConfigurationMode", *EnumDeviceValue("SequencerConfigurationMode", "Off"));
            CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "Turn SequencerMode Off before configuring the sequencer");
        }
    } else {
        // Path features need no action, since their registers already hold the values that Save
        // will read; only the ownership answer matters.
        return m_paths.OnWrite(feature);
    }
    return true;
}

void SequencerControl::Save() {
    if (!IsOn(m_device, "SequencerConfigurationMode"))
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "SequencerSetSave needs SequencerConfigurationMode On");
    const int64_t index = m_device.ReadInt("SequencerSetSelector");
    // Indexes 0 to 7 pass; 8 or -1 throws before anything is stored.
    if (index < 0 || static_cast<size_t>(index) >= kSets)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The sequencer has sets 0 to " << kSets - 1 << ", not " << index);
    Set set;
    set.exposureTimeUs = m_device.ReadFloat("ExposureTime");
    set.gainDb = m_device.ReadFloat("Gain");
    set.blackLevel = m_device.ReadFloat("BlackLevel");
    // Each path is read by its index, so both are saved whichever one SequencerPathSelector shows.
    for (size_t p = 0; p < kPaths; ++p)
        set.paths[p] = {m_paths.Int("SequencerSetNext", p), m_paths.Int("SequencerTriggerSource", p),
                        m_paths.Int("SequencerTriggerActivation", p)};
    m_sets[index] = set;
    // The selected set exists from here on, so SequencerSetValid has to turn to Yes.
    ShowValidity();
}

void SequencerControl::Load() {
    if (!IsOn(m_device, "SequencerConfigurationMode"))
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "SequencerSetLoad needs SequencerConfigurationMode On");
    const int64_t index = m_device.ReadInt("SequencerSetSelector");
    auto it = m_sets.find(index);
    if (it == m_sets.end())
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "Sequencer set " << index << " was never saved");
    const Set& set = it->second;
    m_device.WriteFloat("ExposureTime", set.exposureTimeUs);
    m_device.WriteFloat("Gain", set.gainDb);
    m_device.WriteFloat("BlackLevel", set.blackLevel);
    for (size_t p = 0; p < kPaths; ++p) {
        m_paths.SetInt("SequencerSetNext", p, set.paths[p].next);
        m_paths.SetInt("SequencerTriggerSource", p, set.paths[p].triggerSource);
        m_paths.SetInt("SequencerTriggerActivation", p, set.paths[p].triggerActivation);
    }
}

// The two registers answer different questions: with only set 2 saved and the selector at 5,
// SequencerSetValid is No while SequencerConfigurationValid is Yes.
void SequencerControl::ShowValidity() {
    const bool valid = m_sets.count(m_device.ReadInt("SequencerSetSelector")) > 0;
    m_device.WriteIntIfChanged("SequencerSetValid", *EnumDeviceValue("SequencerSetValid", valid ? "Yes" : "No"));
    m_device.WriteIntIfChanged("SequencerConfigurationValid",
                               *EnumDeviceValue("SequencerConfigurationValid", m_sets.empty() ? "No" : "Yes"));
}

AcquisitionSettings SequencerControl::Apply(AcquisitionSettings settings, const Set& set) {
    settings.exposureTimeUs = set.exposureTimeUs;
    settings.gainDb = set.gainDb;
    settings.blackLevelPercent = set.blackLevel;
    return settings;
}

AcquisitionSettings SequencerControl::OnBegin(AcquisitionSettings settings) {
    std::lock_guard lock(m_mutex);
    m_running = IsOn(m_device, "SequencerMode");
    if (!m_running) return settings;
    m_active = m_device.ReadInt("SequencerSetStart");
    auto it = m_sets.find(m_active);
    // The start set was checked when the mode went On, but the register is read anew here. If that
    // set does not exist, this acquisition runs with the settings it was given.
    if (it == m_sets.end()) {
        m_running = false;
        return settings;
    }
    m_device.WriteInt("SequencerSetActive", m_active);
    return Apply(std::move(settings), it->second);
}

void SequencerControl::OnFrameEnd() {
    std::lock_guard lock(m_mutex);
    if (!m_running) return;
    // The lookup cannot insert an empty set: while m_running is true, m_active names a saved set,
    // because OnBegin and the step below check for it and Clear resets m_running.
    const Set& current = m_sets[m_active];
    // The first path with FrameStart as its source decides. If path 0 leads to set 1 and path 1 to
    // set 2, both on FrameStart, the walk goes to set 1.
    for (const Path& path : current.paths) {
        if (EnumSymbolic("SequencerTriggerSource", path.triggerSource) != "FrameStart") continue;
        auto next = m_sets.find(path.next);
        if (next == m_sets.end()) return;  // an unsaved set ends the walk where it is
        m_active = path.next;
        m_device.WriteInt("SequencerSetActive", m_active);
        try {
            // Starting from the engine's present settings keeps every field the sequencer does not
            // control. m_active has already moved, so after a refusal the next frame end continues
            // from the new set.
            m_engine.UpdateSettings(Apply(m_engine.Settings(), next->second));
        } catch (const Exception&) {
            // A set the running acquisition cannot take (out of range): the frame keeps the last one.
        }
        return;
    }
}

void SequencerControl::Clear() {
    std::lock_guard lock(m_mutex);
    m_sets.clear();
    m_running = false;
    ShowValidity();
}

}  // namespace Corvane::detail
