// A virtual camera: its identity, its register spaces and node maps (device, transport-layer
// device, stream), its acquisition engine, and the SDK rules for using them in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/ImagePtr.h"
#include "acquisition/DeviceClock.h"
#include "acquisition/StreamEngine.h"
#include "acquisition/pipeline/AutoExposure.h"
#include "acquisition/pipeline/PipelineControl.h"
#include "devices/CameraEvents.h"
#include "devices/DeviceMemory.h"
#include "devices/FileAccess.h"
#include "devices/behaviour/ChunkFeatures.h"
#include "devices/behaviour/DeviceControl.h"
#include "devices/behaviour/SequencerControl.h"
#include "devices/behaviour/SignalNetwork.h"
#include "devices/behaviour/TriggerControl.h"

namespace Corvane::detail {

struct CameraNodes;

struct CameraIdentity {
    std::string serialNumber;
    std::string modelName;
    std::string vendorName = "Tervolo";
    std::string deviceID;
    std::string interfaceID;
    size_t sensorWidth = 1440;
    size_t sensorHeight = 1080;
    bool color = false;             // a Bayer sensor (RG order)
    bool polarized = false;         // a polariser array on the sensor (Polarized / BayerRGPolarized)
    uint64_t lineTimeNs = 4630;     // readout time of one sensor row: bounds the frame rate
    std::string playbackFolder;     // frames from image files instead of the synthetic scene
    std::string interfaceKind = "GigE";  // "GigE" or "USB3": which transport's features it has
    uint32_t ipAddress = 0;         // GigE devices; 0 for USB
    uint32_t deviceKey = 0, groupKey = 0, groupMask = 0;  // action commands
    bool inference = false;         // runs the on-camera detector (chunks and events)
};

class CameraDevice : public std::enable_shared_from_this<CameraDevice> {
public:
    explicit CameraDevice(CameraIdentity identity);
    ~CameraDevice();

    const CameraIdentity& Identity() const { return m_identity; }

    void Init();
    void DeInit();
    bool IsInitialized() const;
    void BeginAcquisition();
    void EndAcquisition();
    bool IsStreaming() const;
    // False while unplugged or after its system was released.
    bool IsValid() const;
    void Invalidate();
    void Revalidate();
    // Power comes back (plugged in, or rebooted): the settings of the user set UserSetDefault
    // names, the timestamp clock from zero.
    void PowerUp();

    // The device's own node map; needs Init.
    GenApi::INodeMap& NodeMap();
    GenApi::INodeMap& TLDeviceNodeMap();
    GenApi::INodeMap& TLStreamNodeMap(uint64_t streamIndex);
    uint64_t NumDataStreams() const { return 1; }
    // The typed feature nodes that Camera's members refer to; bound from Init to DeInit.
    const std::shared_ptr<CameraNodes>& Features() const { return m_features; }

    ImagePtr GetNextImage(uint64_t timeoutMs, uint64_t streamIndex);
    // Each frame is delivered once: while image event handlers are registered they receive
    // every frame, and the application's own GetNextImage is refused (CORVANE_ERR_ACCESS_DENIED).
    void RequireNoImageHandlers(const char* operation) const;
    unsigned int NumImagesInUse() const;
    // `keeper` (may be empty) keeps `memory` alive while the camera may write there.
    void SetUserBuffers(void* memory, uint64_t totalSize, std::shared_ptr<void> keeper);
    void SetUserBuffers(void** buffers, uint64_t bufferCount, uint64_t bufferSize);
    uint64_t UserBufferCount() const;
    uint64_t UserBufferSize() const;
    uint64_t UserBufferTotalSize() const;

    // Raw register access of the device's port.
    void ReadPort(uint64_t address, void* buffer, size_t length);
    void WritePort(uint64_t address, const void* buffer, size_t length);

    // An action command whose keys match triggers one frame; returns whether it matched.
    bool OnActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask);

    // The level outside the camera at an input line (a signal generator wired to it).
    void DriveInputLine(size_t line, bool level) { m_signals.DriveInput(line, level); }

    StreamEngine& Engine() { return m_engine; }
    CameraEvents& Events() { return m_events; }
    const CameraEvents& Events() const { return m_events; }
    // Image handlers registered while streaming start receiving at once.
    void ImageHandlersChanged();
    // Joins the image delivery thread for good (process exit).
    void StopEventThreads();

private:
    void RequireValid(const char* operation) const;
    void RequireInitialized(const char* operation) const;
    // The device's node map goes offline with DeInit (and comes back with Init).
    void Disconnect();
    AcquisitionSettings ReadSettings();
    // The settings last read and the device space's write count they reflect.
    std::optional<AcquisitionSettings> m_settingsCache;
    uint64_t m_settingsCacheWrites = 0;
    void OnDeviceWrite(int64_t address, int64_t length);
    void OnStreamWrite(int64_t address, int64_t length);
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
    // Refreshes the one setting `feature` holds in `s`; false when it is not a plain setting.
    bool RereadSetting(AcquisitionSettings& s, std::string_view feature);
    void OnFrame(const FrameHandle& frame);
    // While automatic controls run, the engine takes the settings they wrote (skipped when a
    // user call holds the camera; the next frame tries again).
    void ApplyAutomaticChange();
    ImagePtr WrapFrame(const FrameHandle& frame);
    // While image handlers are registered, a delivery thread takes each frame from the stream
    // and hands it to them, as a program's GetNextImage loop would.
    void StartImageDelivery();
    void StopImageDelivery();
    bool OnDeliveryThread() const;
    void OnDropped(const DroppedFrame& drop);
    // Writes the event's feature registers, then delivers it (only when notification is on,
    // except for test events, which are asked for explicitly).
    void RaiseDeviceEvent(const char* name, uint64_t eventId, uint64_t frameId, int64_t errorCode);

    const CameraIdentity m_identity;
    mutable std::recursive_mutex m_mutex;
    std::atomic<bool> m_valid{true};
    bool m_initialized = false;
    bool m_streaming = false;

    std::shared_ptr<DeviceClock> m_clock;
    DeviceMemory m_device;
    DeviceMemory m_tlDevice;
    DeviceMemory m_tlStream;
    UserSets m_userSets;
    FileAccess m_fileAccess;  // the camera's files: user sets, user data, firmware slots
    PipelineControl m_pipeline;
    AutoExposure m_autoExposure;
    ChunkFeatures m_chunkFeatures;
    std::shared_ptr<CameraNodes> m_features;
    std::vector<UserBuffer> m_userBuffers;
    std::shared_ptr<void> m_userBufferKeeper;
    std::mutex m_notificationMutex;
    std::set<int> m_notifications;  // EventSelectorEnums with notification on
    CameraEvents m_events;
    std::mutex m_deliveryControl;  // serialises starting and stopping the delivery thread
    std::thread m_delivery;
    std::atomic<bool> m_deliveryRunning{false};
    std::atomic<std::thread::id> m_deliveryThreadId{};
    StreamEngine m_engine;
    TriggerControl m_triggers{m_device, m_engine};
    SignalNetwork m_signals{m_device, m_triggers, *m_clock, m_events};
    SequencerControl m_sequencer{m_device, m_engine};
    DeviceControl m_deviceControl{m_device, m_tlDevice, [this] { CheckSettings(); }};
};

}  // namespace Corvane::detail
