// A virtual camera, the simulator's device behind the virtual provider: its identity, its
// register spaces and node maps (device, transport-layer device, stream), its acquisition
// engine, and the behaviour groups that act on what the host writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <map>
#include <set>
#include <string>

#include "Corvane/GenApi/INodeMap.h"
#include "acquisition/DeviceClock.h"
#include "acquisition/StreamEngine.h"
#include "providers/CameraEvents.h"
#include "devices/DeviceMemory.h"
#include "devices/FileAccess.h"
#include "devices/behaviour/AutoExposure.h"
#include "devices/behaviour/ChunkFeatures.h"
#include "devices/behaviour/DeviceControl.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/PipelineControl.h"
#include "devices/behaviour/SequencerControl.h"
#include "devices/behaviour/SignalNetwork.h"
#include "devices/behaviour/TriggerControl.h"
#include "providers/CameraProvider.h"

namespace Corvane::detail {

struct CameraNodes;

// What the camera configuration says of a virtual camera: the transport's identity, plus its sensor.
struct CameraIdentity : DeviceIdentity {
    size_t sensorWidth = 1440;
    size_t sensorHeight = 1080;
    bool color = false;             // a Bayer sensor (RG order)
    bool polarized = false;         // a polariser array on the sensor (Polarized / BayerRGPolarized)
    uint64_t lineTimeNs = 4630;     // readout time of one sensor row: bounds the frame rate
    std::string playbackFolder;     // frames from image files instead of the synthetic scene
    uint32_t deviceKey = 0, groupKey = 0, groupMask = 0;  // action commands
    bool inference = false;         // runs the on-camera detector (chunks and events)
};

class VirtualCamera final : public ProviderDevice {
public:
    explicit VirtualCamera(CameraIdentity identity);
    ~VirtualCamera() override;

    const DeviceIdentity& Identity() const override { return m_identity; }
    const CameraIdentity& Configuration() const { return m_identity; }

    // ProviderDevice
    void ReadPort(uint64_t address, void* buffer, size_t length) override;
    void WritePort(uint64_t address, const void* buffer, size_t length) override;
    GenApi::INodeMap& Connect() override;
    void Opened(CameraNodes& features) override;
    void Disconnect() override;
    GenApi::INodeMap& TLDeviceNodeMap() override { return m_tlDevice.Map(); }
    GenApi::INodeMap& TLStreamNodeMap() override { return m_tlStream.Map(); }
    void StartStream(const std::vector<UserBuffer>& userBuffers) override;
    void StopStream() override;
    void AbortStream() override;
    FrameHandle NextFrame(uint64_t timeoutMs) override { return m_engine.GetNext(timeoutMs); }
    void DescribeFrame(const FrameHandle& frame, ImageMetadata& metadata) override;
    void ReleaseFrame(const FrameHandle& frame) override { m_engine.Release(frame); }
    size_t FramesInUse() const override { return m_engine.NumBuffersInUse(); }
    size_t PayloadSize() override;
    CameraEvents& Events() override { return m_events; }
    void SetReachable(bool reachable) override;

    // Power comes back (plugged in, or rebooted): the settings of the user set UserSetDefault
    // names, the timestamp clock from zero.
    void PowerUp();

    // An action command whose keys match triggers one frame; returns whether it matched.
    bool OnActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask);

    // The level outside the camera at an input line (a signal generator wired to it).
    void DriveInputLine(size_t line, bool level) { m_signals.DriveInput(line, level); }

    StreamEngine& Engine() { return m_engine; }
    // Which behaviour acts on a write of each feature.
    const FeatureRoutes& Routes() const { return m_routes; }

private:
    AcquisitionSettings ReadSettings();
    // The settings last read and the device space's write count they reflect.
    std::optional<AcquisitionSettings> m_settingsCache;
    uint64_t m_settingsCacheWrites = 0;
    // Each behaviour registers the features it acts on; a host write goes to its route.
    void RegisterRoutes();
    void OnDeviceWrite(int64_t address, int64_t length);
    // EventNotification for the selected event changed.
    void NotificationChanged();
    void RefreshStreamCounters();
    // User sets: the device's read-write settings saved under a selector value, and loaded back.
    void SaveUserSet();
    void FinishCommand(const Virtual::RegisterSlot& slot);
    void LoadUserSet();
    // Writes the user set's registers (no derived features: the node map may be offline).
    void ApplyUserSet(int set);
    // Throws when the settings do not fit together.
    void CheckSettings();
    // Rewrites the features derived from the settings (only those that changed); returns the
    // settings it read.
    // `written` names the feature a host write just changed: when nothing else was written
    // since the settings were last read, only that setting is read again.
    enum class Derived { All, FrameRate };
    AcquisitionSettings UpdateDerivedFeatures(Derived derived, std::string_view written = {});
    // A plain setting changed: the derived features follow, and the engine while it runs.
    void SettingChanged(Derived derived, std::string_view feature);
    // Refreshes the one setting `feature` holds in `s`; false when it is not a plain setting.
    bool RereadSetting(AcquisitionSettings& s, std::string_view feature);
    void OnFrame(const FrameHandle& frame);
    // While automatic controls run, the engine takes the settings they wrote (skipped when a
    // user call holds the camera; the next frame tries again).
    void ApplyAutomaticChange();
    void OnDropped(const DroppedFrame& drop);
    // Writes the event's feature registers, then delivers it (only when notification is on,
    // except for test events, which are asked for explicitly).
    void RaiseDeviceEvent(const char* name, uint64_t eventId, uint64_t frameId, int64_t errorCode);

    const CameraIdentity m_identity;
    mutable std::recursive_mutex m_mutex;
    // The SDK's session state as the device sees it (set by the session calls above).
    std::atomic<bool> m_valid{true};
    bool m_initialized = false;
    bool m_streaming = false;
    CameraNodes* m_features = nullptr;  // the SDK's typed nodes, bound from Opened to Disconnect
    bool m_everOpened = false;

    std::shared_ptr<DeviceClock> m_clock;
    DeviceMemory m_device;
    DeviceMemory m_tlDevice;
    DeviceMemory m_tlStream;
    UserSets m_userSets;
    FileAccess m_fileAccess;  // the camera's files: user sets, user data, firmware slots
    PipelineControl m_pipeline;
    AutoExposure m_autoExposure;
    ChunkFeatures m_chunkFeatures;
    std::mutex m_notificationMutex;
    std::set<int> m_notifications;  // EventSelectorEnums with notification on
    CameraEvents m_events;
    StreamEngine m_engine;
    TriggerControl m_triggers{m_device, m_engine};
    SignalNetwork m_signals{m_device, m_triggers, *m_clock, m_events};
    SequencerControl m_sequencer{m_device, m_engine};
    DeviceControl m_deviceControl{m_device, m_tlDevice, [this] { CheckSettings(); }};
    FeatureRoutes m_routes;
};

}  // namespace Corvane::detail
