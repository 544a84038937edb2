#include "devices/VirtualCamera.h"

#include <cmath>
#include <cstring>

#include "Corvane/TransportLayerDefs.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "acquisition/BufferHandlingModes.h"
#include "core/Throw.h"
#include "devices/behaviour/CompressionFeatures.h"
#include "events/DeliveryGate.h"
#include "features/FeatureNodes.h"
#include "images/ImageFactory.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {
template <size_t N>
constexpr size_t CountOf(const Virtual::RegisterSlot (&)[N]) {
    return N;
}

}  // namespace

VirtualCamera::VirtualCamera(CameraIdentity identity)
    : m_identity(std::move(identity)),
      m_clock(std::make_shared<DeviceClock>()),
      m_device("VirtualCamera", Virtual::kVirtualCameraRegisters, CountOf(Virtual::kVirtualCameraRegisters),
               Virtual::kVirtualCameraRegisterSpaceSize, "Camera" + m_identity.serialNumber),
      m_tlDevice("TLDevice", Virtual::kTLDeviceRegisters, CountOf(Virtual::kTLDeviceRegisters),
                 Virtual::kTLDeviceRegisterSpaceSize, "TLDevice" + m_identity.serialNumber),
      m_tlStream("TLStream", Virtual::kTLStreamRegisters, CountOf(Virtual::kTLStreamRegisters),
                 Virtual::kTLStreamRegisterSpaceSize, "TLStream" + m_identity.serialNumber),
      m_userSets(m_device, m_identity.modelName),
      m_fileAccess(m_device, m_userSets, m_identity.serialNumber, m_identity.modelName),
      m_pipeline(m_device, m_identity.sensorWidth, m_identity.sensorHeight),
      m_autoExposure(m_device),
      m_events(m_identity.serialNumber),
      m_engine(m_identity.serialNumber, m_clock) {
    const CameraIdentity& id = m_identity;
    for (DeviceMemory* memory : {&m_device, &m_tlDevice}) {
        memory->WriteText("DeviceSerialNumber", id.serialNumber);
        memory->WriteText("DeviceModelName", id.modelName);
        memory->WriteText("DeviceVendorName", id.vendorName);
        memory->WriteText("DeviceID", id.deviceID);
    }
    m_device.WriteInt("SensorWidth", static_cast<int64_t>(id.sensorWidth));
    m_device.WriteInt("SensorHeight", static_cast<int64_t>(id.sensorHeight));
    m_device.WriteInt("WidthMax", static_cast<int64_t>(id.sensorWidth));
    m_device.WriteInt("HeightMax", static_cast<int64_t>(id.sensorHeight));
    m_device.WriteInt("Width", static_cast<int64_t>(id.sensorWidth));
    m_device.WriteInt("Height", static_cast<int64_t>(id.sensorHeight));
    m_tlStream.WriteText("StreamID", "Stream0");
    // The sensor's mosaic decides which pixel formats and colour features the node map offers
    // (their availability reads this register). Entries' device values are their positions.
    m_device.WriteInt("PixelColorFilter", id.color ? PixelColorFilter_BayerRG : PixelColorFilter_None);
    // A polariser array makes the polarized formats available (a hidden 4-byte register, 0 or 1).
    const uint8_t polarizer[4] = {id.polarized ? uint8_t(1) : uint8_t(0), 0, 0, 0};
    m_device.Space().DeviceWrite(static_cast<int64_t>(Virtual::kVirtualCameraSensorPolarizerAddress), polarizer, 4);
    m_device.WriteInt("ActionDeviceKey", id.deviceKey);
    m_device.WriteInt("ActionGroupKey", id.groupKey);
    m_device.WriteInt("ActionGroupMask", id.groupMask);
    // Likewise the transport decides whether the GigE Vision features (Gev*) are there.
    m_device.WriteInt("DeviceTLType", id.interfaceKind == "USB3" ? DeviceTLType_USB3Vision : DeviceTLType_GigEVision);
    // The host's device info names the same transport (entries' device values are their positions).
    m_tlDevice.WriteInt("DeviceType", id.interfaceKind == "USB3" ? DeviceType_USB3Vision : DeviceType_GigEVision);

    m_device.Space().SetWriteHook([this](int64_t address, int64_t length) { OnDeviceWrite(address, length); });
    m_tlStream.Space().SetReadHook([this](int64_t, int64_t) { RefreshStreamCounters(); });
    // The sensor warms up while it streams and cools down when it rests.
    const int64_t temperatureAddress = static_cast<int64_t>(m_device.Slot("DeviceTemperature").address);
    m_device.Space().SetReadHook([this, temperatureAddress](int64_t address, int64_t length) {
        if (address <= temperatureAddress && temperatureAddress < address + length) {
            const double seconds = static_cast<double>(m_clock->NowNs()) / 1e9;
            const double warm = m_engine.IsStreaming() ? 9.0 : 0.0;
            m_device.WriteFloat("DeviceTemperature", 31.0 + warm + 0.25 * std::sin(seconds / 7.0));
        }
    });
    StreamObservers observers;
    observers.onFrame = [this](const FrameHandle& frame) { OnFrame(frame); };
    observers.onDropped = [this](const DroppedFrame& drop) { OnDropped(drop); };
    m_engine.SetObservers(std::move(observers));
    m_userSets.RememberFactory();  // as the camera leaves the factory
    RegisterRoutes();
}

namespace {
// Event identifiers the virtual camera reports (device-specific range).
constexpr uint64_t kEventExposureEnd = 0x9001;
constexpr uint64_t kEventError = 0x9002;
constexpr uint64_t kEventTest = 0x4FFF;
constexpr uint64_t kEventInference = 0x9003;
}  // namespace

void VirtualCamera::RaiseDeviceEvent(const char* name, uint64_t eventId, uint64_t frameId, int64_t errorCode) {
    const std::string feature = std::string("Event") + name;
    const uint64_t timestamp = m_clock->NowNs();
    m_device.WriteInt(feature, static_cast<int64_t>(eventId));
    m_device.WriteInt(feature + "Timestamp", static_cast<int64_t>(timestamp));
    if (feature != "EventTest") m_device.WriteInt(feature + "FrameID", static_cast<int64_t>(frameId));
    if (feature == "EventError") m_device.WriteInt("EventErrorCode", errorCode);
    // The payload as a device sends it: event id, timestamp, frame id (little-endian).
    uint8_t payload[24];
    const uint64_t fields[3] = {eventId, timestamp, frameId};
    std::memcpy(payload, fields, sizeof payload);
    m_events.DeliverDeviceEvent(feature, eventId, payload, sizeof payload);
}

void VirtualCamera::OnFrame(const FrameHandle& frame) {
    m_signals.OnFrameExposed(frame.info.frameId);
    m_sequencer.OnFrameEnd();
    bool exposureEnd = false;
    {
        std::lock_guard lock(m_notificationMutex);
        exposureEnd = m_notifications.count(EventSelector_ExposureEnd) > 0;
    }
    if (exposureEnd) RaiseDeviceEvent("ExposureEnd", kEventExposureEnd, frame.info.frameId, 0);
    const AcquisitionSettings settings = m_engine.Settings();
    ChunkFeatures::AppendTo(frame, settings, m_device);
    CompressionFeatures::OnFrame(frame.info, m_device);
    if (m_identity.inference) {
        const auto payload = ChunkFeatures::InferenceEventPayload(settings, frame.info.frameId);
        m_events.DeliverDeviceEvent("EventInference", kEventInference, payload.data(), payload.size());
    }
    const bool exposureActive = m_autoExposure.OnFrame(frame.info.measurement);
    if (m_pipeline.OnFrame(frame.info.measurement) || exposureActive) ApplyAutomaticChange();
}

void VirtualCamera::ApplyAutomaticChange() {
    // A user's feature write holds the node map's lock, then the camera's: only try them, in
    // that order. What is not taken now is taken with a later frame.
    if (!m_device.HasMap()) return;
    std::unique_lock map(m_device.Map().Mutex(), std::try_to_lock);
    if (!map) return;
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock || !m_streaming) return;
    const AcquisitionSettings settings = UpdateDerivedFeatures(Derived::FrameRate);
    if (!(settings == m_engine.Settings())) m_engine.UpdateSettings(settings);
}

void VirtualCamera::OnDropped(const DroppedFrame& drop) {
    bool error = false;
    {
        std::lock_guard lock(m_notificationMutex);
        error = m_notifications.count(EventSelector_Error) > 0;
    }
    if (error) RaiseDeviceEvent("Error", kEventError, drop.frameId, static_cast<int64_t>(drop.reason) + 1);
}

VirtualCamera::~VirtualCamera() {
    try {
        m_engine.Abort();
    } catch (...) {
    }
}

GenApi::INodeMap& VirtualCamera::Connect() {
    std::lock_guard lock(m_mutex);
    m_device.Space().SetAccessMode(GenApi::RW);
    return m_device.Map();
}

void VirtualCamera::Opened(CameraNodes& features) {
    std::lock_guard lock(m_mutex);
    // The first session finds the sensor's own default format (the catalog's is monochrome).
    const bool firstTime = !m_everOpened;
    m_everOpened = true;
    m_features = &features;
    if (firstTime && m_identity.color) features.PixelFormat.SetValue(PixelFormat_BayerRG8);
    if (firstTime && m_identity.polarized)
        features.PixelFormat.SetValue(m_identity.color ? PixelFormat_BayerRGPolarized8 : PixelFormat_Polarized8);
    m_initialized = true;
    UpdateDerivedFeatures(Derived::All);
}

void VirtualCamera::Disconnect() {
    std::lock_guard lock(m_mutex);
    m_initialized = false;
    m_features = nullptr;
    // Nodes kept from before (node pointers, node proxies) are refused from now on, exactly as
    // the camera's feature members are, instead of reading stale caches or writing settings
    // into the next session.
    m_device.Space().SetAccessMode(GenApi::NA);
}

void VirtualCamera::SetReachable(bool reachable) {
    if (!reachable) m_fileAccess.PowerLoss();
    m_valid = reachable;
}

AcquisitionSettings VirtualCamera::ReadSettings() {
    AcquisitionSettings s;
    CameraNodes& f = *m_features;  // bound: settings are read only within a session
    s.sensorWidth = m_identity.sensorWidth;
    s.sensorHeight = m_identity.sensorHeight;
    s.width = static_cast<size_t>(m_device.ReadInt("Width"));
    s.height = static_cast<size_t>(m_device.ReadInt("Height"));
    s.offsetX = static_cast<size_t>(m_device.ReadInt("OffsetX"));
    s.offsetY = static_cast<size_t>(m_device.ReadInt("OffsetY"));
    s.binningHorizontal = static_cast<unsigned>(m_device.ReadInt("BinningHorizontal"));
    s.binningVertical = static_cast<unsigned>(m_device.ReadInt("BinningVertical"));
    s.decimationHorizontal = static_cast<unsigned>(m_device.ReadInt("DecimationHorizontal"));
    s.decimationVertical = static_cast<unsigned>(m_device.ReadInt("DecimationVertical"));
    s.reverseX = m_device.ReadInt("ReverseX") != 0;
    s.reverseY = m_device.ReadInt("ReverseY") != 0;
    s.pixelFormat = f.PixelFormat.GetValue();
    s.exposureTimeUs = m_device.ReadFloat("ExposureTime");
    s.gainDb = m_device.ReadFloat("Gain");
    s.blackLevelPercent = m_device.ReadFloat("BlackLevel");
    s.testPattern = f.TestPattern.GetValue();
    s.acquisitionFrameRate = m_device.ReadFloat("AcquisitionFrameRate");
    s.acquisitionFrameRateEnable = m_device.ReadInt("AcquisitionFrameRateEnable") != 0;
    s.acquisitionMode = f.AcquisitionMode.GetValue();
    s.acquisitionFrameCount = static_cast<uint64_t>(m_device.ReadInt("AcquisitionFrameCount"));
    s.trigger = m_triggers.Read();
    s.triggerMode = s.trigger[TriggerSelector_FrameStart].on ? TriggerMode_On : TriggerMode_Off;
    s.triggerSource = s.trigger[TriggerSelector_FrameStart].source;
    s.playbackFolder = m_identity.playbackFolder;
    s.polarization = {m_identity.polarized, m_identity.color};
    s.lineTimeNs = m_identity.lineTimeNs;
    s.pipeline = m_pipeline.Read();
    s.chunks = m_chunkFeatures.Read(m_device, m_identity.inference);
    s.compression = CompressionFeatures::Read(m_device);

    GenApi::INodeMap& stream = m_tlStream.Map();
    s.bufferCount = static_cast<size_t>(m_tlStream.ReadInt("StreamBufferCountManual"));
    if (auto* mode = dynamic_cast<GenApi::IEnumeration*>(stream.GetNode("StreamBufferHandlingMode")))
        if (GenApi::IEnumEntry* entry = mode->GetCurrentEntry()) s.bufferHandlingMode = BufferHandlingModeNamed(entry->GetSymbolic().c_str());
    return s;
}

bool VirtualCamera::RereadSetting(AcquisitionSettings& s, std::string_view feature) {
    struct IntSetting {
        const char* feature;
        size_t AcquisitionSettings::*field;
    };
    static const IntSetting kSizes[] = {{"Width", &AcquisitionSettings::width},
                                        {"Height", &AcquisitionSettings::height},
                                        {"OffsetX", &AcquisitionSettings::offsetX},
                                        {"OffsetY", &AcquisitionSettings::offsetY}};
    for (const auto& setting : kSizes)
        if (feature == setting.feature) {
            s.*setting.field = static_cast<size_t>(m_device.ReadInt(setting.feature));
            return true;
        }
    if (feature == "ExposureTime") {
        s.exposureTimeUs = m_device.ReadFloat("ExposureTime");
    } else if (feature == "AcquisitionFrameRate") {
        s.acquisitionFrameRate = m_device.ReadFloat("AcquisitionFrameRate");
    } else if (feature == "AcquisitionFrameRateEnable") {
        s.acquisitionFrameRateEnable = m_device.ReadInt("AcquisitionFrameRateEnable") != 0;
    } else if (feature == "PixelFormat") {
        s.pixelFormat = m_features->PixelFormat.GetValue();
    } else {
        return false;
    }
    return true;
}

AcquisitionSettings VirtualCamera::UpdateDerivedFeatures(Derived derived, std::string_view written) {
    // A host write of one plain setting, with nothing else written since the settings were
    // read (no automatic control, no frame, no other feature), changes only that setting.
    AcquisitionSettings s;
    if (!written.empty() && !m_streaming && m_settingsCache &&
        m_device.Space().WriteCount() == m_settingsCacheWrites + 1) {
        s = *m_settingsCache;
        if (!RereadSetting(s, written)) s = ReadSettings();
    } else {
        s = ReadSettings();
    }
    // Whatever fails below, the cache must not outlive this write.
    m_settingsCache.reset();
    try {
        if (derived == Derived::All) {
            const size_t payload = detail::PayloadSize(s);
            m_device.WriteIntIfChanged("PayloadSize", static_cast<int64_t>(payload));
            m_device.WriteIntIfChanged("WidthMax", static_cast<int64_t>(MaxWidth(s)));
            m_device.WriteIntIfChanged("HeightMax", static_cast<int64_t>(MaxHeight(s)));
        }
        m_device.WriteFloatIfChanged("AcquisitionResultingFrameRate", ResultingFrameRate(s));
    } catch (const Exception&) {
        // An inconsistent region while the user is still changing it: derived values wait.
        return s;
    }
    m_settingsCache = s;
    m_settingsCacheWrites = m_device.Space().WriteCount();
    return s;
}

void VirtualCamera::RegisterRoutes() {
    using Routes = FeatureRoutes;
    // The region and the format: the payload and the largest region follow them. While
    // streaming only the offsets get here (the rest is locked): the region moves.
    m_routes.Add({"Width", "Height", "OffsetX", "OffsetY", "PixelFormat", "BinningHorizontal", "BinningVertical",
                  "DecimationHorizontal", "DecimationVertical", "ImageCompressionMode"},
                 [this](std::string_view feature) { SettingChanged(Derived::All, feature); }, Routes::kInSession);
    // Settings the engine takes while it runs: they leave the geometry alone, only the resulting
    // frame rate may move.
    m_routes.Add({"ExposureTime", "Gain", "BlackLevel", "AcquisitionFrameRate", "AcquisitionFrameRateEnable",
                  "TestPattern", "ReverseX", "ReverseY"},
                 [this](std::string_view feature) { SettingChanged(Derived::FrameRate, feature); }, Routes::kInSession);
    // The clock.
    m_routes.Add("TimestampReset", [this](std::string_view) { m_clock->Reset(); }, Routes::kFinishes);
    m_routes.Add("TimestampLatch",
                 [this](std::string_view) {
                     m_device.WriteInt("TimestampLatchValue", static_cast<int64_t>(m_clock->Latch()));
                 },
                 Routes::kFinishes);
    // Device events.
    m_routes.Add("EventNotification", [this](std::string_view) { NotificationChanged(); }, Routes::kInSession);
    m_routes.Add("TestEventGenerate", [this](std::string_view) { RaiseDeviceEvent("Test", kEventTest, 0, 0); },
                 Routes::kFinishes);
    // User sets: one that cannot be saved or loaded fails the command that asked for it.
    const unsigned userSetFlags = Routes::kInSession | Routes::kFinishes | Routes::kFailsWrite;
    m_routes.Add("UserSetSave", [this](std::string_view) { SaveUserSet(); }, userSetFlags);
    m_routes.Add("UserSetLoad", [this](std::string_view) { LoadUserSet(); }, userSetFlags);
    // The behaviour groups, each with the features it lists itself.
    m_routes.AddMatching(&FileAccess::Handles,
                         [this](std::string_view feature) { m_fileAccess.OnWrite(feature, m_streaming); });
    m_triggers.Register(m_routes);
    m_signals.Register(m_routes);
    m_sequencer.Register(m_routes);
    m_deviceControl.Register(m_routes);
    m_chunkFeatures.Register(m_routes, m_device, [this] {
        if (m_initialized) UpdateDerivedFeatures(Derived::All);
    });
    m_pipeline.Register(m_routes, [this] {
        // The pipeline leaves the geometry alone: only the resulting frame rate may move.
        const AcquisitionSettings settings = UpdateDerivedFeatures(Derived::FrameRate);
        if (m_streaming) m_engine.UpdateSettings(settings);
    });
}

void VirtualCamera::SettingChanged(Derived derived, std::string_view feature) {
    const AcquisitionSettings settings = UpdateDerivedFeatures(derived, feature);
    if (m_streaming) m_engine.UpdateSettings(settings);
}

void VirtualCamera::NotificationChanged() {
    const int selector = m_features->EventSelector.GetValue();
    const bool on = m_features->EventNotification.GetValue() == EventNotification_On;
    std::lock_guard events(m_notificationMutex);
    if (on)
        m_notifications.insert(selector);
    else
        m_notifications.erase(selector);
}

void VirtualCamera::OnDeviceWrite(int64_t address, int64_t length) {
    const Virtual::RegisterSlot* slot = m_device.SlotAt(address);
    if (!slot) return;
    const std::string_view feature = slot->feature;
    const FeatureRoutes::Route* route = m_routes.Find(feature);
    if (!route) return;
    const bool finishes = (route->flags & FeatureRoutes::kFinishes) != 0;
    std::lock_guard lock(m_mutex);
    try {
        if (m_initialized || !(route->flags & FeatureRoutes::kInSession)) route->handler(feature);
    } catch (const Exception& e) {
        if (finishes) FinishCommand(*slot);
        if (route->flags & FeatureRoutes::kFailsWrite) throw;
        // Other reactions are the device's own business and only logged.
        CORVANE_LOG(LOG_LEVEL_WARN, "Camera", "Camera " << m_identity.serialNumber << ": " << feature << ": "
                                                        << e.GetErrorMessage());
        return;
    }
    if (finishes) FinishCommand(*slot);
}

void VirtualCamera::FinishCommand(const Virtual::RegisterSlot& slot) {
    // Commands are done once the device has acted on them.
    if (slot.kind == Virtual::SlotKind::Int && slot.length == 4) m_device.WriteInt(slot.feature, 0);
}

void VirtualCamera::SaveUserSet() {
    const int set = static_cast<int>(m_features->UserSetSelector.GetValue());
    m_userSets.Save(set);
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << m_identity.serialNumber << ": user set " << set << " saved");
}

void VirtualCamera::LoadUserSet() {
    if (m_streaming) CORVANE_THROW(CORVANE_ERR_BUSY, "User sets cannot be loaded while the camera is streaming");
    const int set = static_cast<int>(m_features->UserSetSelector.GetValue());
    ApplyUserSet(set);
    UpdateDerivedFeatures(Derived::All);
    CORVANE_LOG(LOG_LEVEL_INFO, "Camera", "Camera " << m_identity.serialNumber << ": user set " << set << " loaded");
}

void VirtualCamera::PowerUp() {
    std::lock_guard lock(m_mutex);
    m_settingsCache.reset();
    m_clock->Reset();
    const int set = static_cast<int>(m_device.ReadInt("UserSetDefault"));
    try {
        ApplyUserSet(set);
    } catch (const Exception&) {
        ApplyUserSet(UserSetSelector_Default);  // a default set that was never saved: factory settings
    }
    m_deviceControl.PowerUp();
}

void VirtualCamera::CheckSettings() {
    if (!m_initialized) return;
    const AcquisitionSettings settings = ReadSettings();
    ValidateSettings(settings);
    detail::PayloadSize(settings);
}

void VirtualCamera::ApplyUserSet(int set) {
    m_userSets.Apply(set);  // the Default set: the factory settings, this camera's identity included
    m_pipeline.AfterUserSetLoad(set == UserSetSelector_Default);
    m_signals.Resync();
    m_sequencer.Clear();
}

void VirtualCamera::RefreshStreamCounters() {
    const StreamStatistics stats = m_engine.Statistics();
    m_tlStream.WriteInt("StreamStartedFrameCount", static_cast<int64_t>(stats.started));
    m_tlStream.WriteInt("StreamDeliveredFrameCount", static_cast<int64_t>(stats.delivered));
    m_tlStream.WriteInt("StreamReceivedFrameCount", static_cast<int64_t>(stats.received));
    m_tlStream.WriteInt("StreamLostFrameCount", static_cast<int64_t>(stats.lost));
    m_tlStream.WriteInt("StreamDroppedFrameCount", static_cast<int64_t>(stats.dropped));
    m_tlStream.WriteInt("StreamIncompleteFrameCount", static_cast<int64_t>(stats.incomplete));
    m_tlStream.WriteInt("StreamAnnouncedBufferCount", static_cast<int64_t>(stats.announcedBuffers));
    m_tlStream.WriteInt("StreamInputBufferCount", static_cast<int64_t>(stats.inputBuffers));
    m_tlStream.WriteInt("StreamOutputBufferCount", static_cast<int64_t>(stats.outputBuffers));
    m_tlStream.WriteInt("StreamIsGrabbing", m_engine.IsStreaming() ? 1 : 0);
}

void VirtualCamera::StartStream(const std::vector<UserBuffer>& userBuffers) {
    std::lock_guard lock(m_mutex);
    const AcquisitionSettings settings = m_sequencer.OnBegin(ReadSettings());
    if (!userBuffers.empty())
        m_engine.SetUserBuffers(userBuffers);
    else
        m_engine.ClearUserBuffers();
    m_engine.Start(settings);
    m_streaming = true;
    m_device.WriteInt("TLParamsLocked", 1);  // what the payload depends on is now read-only
    m_tlStream.WriteInt("StreamBufferCountResult", static_cast<int64_t>(settings.bufferCount));
}

void VirtualCamera::StopStream() {
    std::lock_guard lock(m_mutex);
    m_engine.Stop();  // refuses while images are held
    m_streaming = false;
    m_device.WriteInt("TLParamsLocked", 0);
}

void VirtualCamera::AbortStream() {
    std::lock_guard lock(m_mutex);
    m_engine.Abort();
    m_streaming = false;
    m_device.WriteInt("TLParamsLocked", 0);
}

void VirtualCamera::DescribeFrame(const FrameHandle& frame, ImageMetadata& metadata) {
    ChunkFeatures::Describe(frame, m_engine.Settings(), metadata);
    CompressionFeatures::Describe(frame.info, metadata);
}

size_t VirtualCamera::PayloadSize() { return static_cast<size_t>(m_device.ReadInt("PayloadSize")); }

void VirtualCamera::ReadPort(uint64_t address, void* buffer, size_t length) {
    m_device.Space().Read(buffer, static_cast<int64_t>(address), static_cast<int64_t>(length));
}

void VirtualCamera::WritePort(uint64_t address, const void* buffer, size_t length) {
    m_device.Space().Write(buffer, static_cast<int64_t>(address), static_cast<int64_t>(length));
    m_device.Invalidate(static_cast<int64_t>(address), static_cast<int64_t>(length));
}

bool VirtualCamera::OnActionCommand(uint32_t deviceKey, uint32_t groupKey, uint32_t groupMask) {
    std::lock_guard lock(m_mutex);
    if (!m_valid || deviceKey != static_cast<uint32_t>(m_device.ReadInt("ActionDeviceKey"))) return false;
    // The command matches when one of the camera's actions has its group key and shares a bit of
    // its group mask (the program sets them through ActionSelector; the configuration's keys are
    // the power-up values of action 0).
    bool matched = false;
    for (uint64_t action = 0; action < m_device.Slot("ActionGroupKey").count && !matched; ++action)
        matched = groupKey == static_cast<uint32_t>(m_device.ReadInt("ActionGroupKey", action)) &&
                  (groupMask & static_cast<uint32_t>(m_device.ReadInt("ActionGroupMask", action))) != 0;
    if (!matched) return false;
    m_signals.Pulse("Action0");  // acknowledged even when no trigger listens
    return true;
}

}  // namespace Corvane::detail
