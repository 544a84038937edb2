// The sequencer: numbered sets of the sequenced features (ExposureTime, Gain, BlackLevel) and,
// per path, the set that follows and what moves there. SequencerSetSave stores the current
// values into the set SequencerSetSelector names and SequencerSetLoad brings them back, both
// only in SequencerConfigurationMode On. With SequencerMode On an acquisition starts at
// SequencerSetStart and each frame that a path's trigger (FrameStart) ends moves to that path's
// SequencerSetNext; SequencerSetActive tells the set of the frame being exposed.
//
// Thread-safe: host writes and the acquisition thread (frame ends) both reach it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/StreamEngine.h"
#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/SelectedRegisters.h"

namespace Corvane::detail {

class SequencerControl {
public:
    static constexpr size_t kSets = 8;
    static constexpr size_t kPaths = 2;

    SequencerControl(DeviceMemory& device, StreamEngine& engine);

    // A host write; returns whether it was a sequencer feature. Throws for a command or mode
    // change the sequencer refuses (the register goes back).
    bool OnWrite(std::string_view feature);
    // Registers the sequencer features: a refused sequencer setting fails the host's write.
    void Register(FeatureRoutes& routes);
    // Acquisition start: the settings of the start set when the sequencer runs.
    AcquisitionSettings OnBegin(AcquisitionSettings settings);
    // A frame ended (acquisition thread): moves along the path its trigger names.
    void OnFrameEnd();
    // Every set forgotten (user set loaded, reset).
    void Clear();

private:
    struct Path {
        int64_t next = 0;
        int64_t triggerSource = 0;
        int64_t triggerActivation = 0;
    };
    struct Set {
        double exposureTimeUs = 0, gainDb = 0, blackLevel = 0;
        std::array<Path, kPaths> paths{};
    };
    void Save();
    void Load();
    void ShowValidity();
    static AcquisitionSettings Apply(AcquisitionSettings settings, const Set& set);

    DeviceMemory& m_device;
    StreamEngine& m_engine;
    std::recursive_mutex m_mutex;
    SelectedRegisters m_paths;
    std::map<int64_t, Set> m_sets;
    bool m_running = false;
    int64_t m_active = 0;
};

}  // namespace Corvane::detail
