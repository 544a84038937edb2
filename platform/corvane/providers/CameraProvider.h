// The seam between the SDK's objects and the transports that reach cameras. A provider (the
// virtual cameras, and later real transports) offers interfaces and devices, tells of their
// arrival and removal, and gives each device a register port, a GenICam description read by
// the SDK's own node-map engine, a stream and an event source. System, Interface, Camera, the
// node maps and GetNextImage are written once over these classes (system/); nothing above this
// header knows which provider a camera came from.
//
// A new provider is a folder of its own under providers/ and one line in providers/Providers.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/CameraDefs.h"
#include "Corvane/Interface.h"
#include "Corvane/GenApi/INodeMap.h"
#include "acquisition/FrameHandle.h"

namespace Corvane::detail {

class CameraEvents;
struct CameraNodes;
struct ImageMetadata;

struct InterfaceIdentity {
    std::string id;           // "GEV-VIRTUAL-0", "U3V-VIRTUAL-0"
    std::string displayName;
    std::string kind;         // "GigE" or "USB3"
};

// What the SDK knows of a device without opening it.
struct DeviceIdentity {
    std::string serialNumber;
    std::string modelName;
    std::string vendorName = "Tervolo";
    std::string deviceID;
    std::string interfaceID;
    std::string interfaceKind = "GigE";  // "GigE" or "USB3": which transport's features it has
    uint32_t ipAddress = 0;              // GigE devices; 0 for USB
};

// One device as a provider hands it to the SDK. The SDK serialises the session calls (Connect
// to Disconnect, StartStream to StopStream) under its own lock and keeps the device object for
// the process's life; frames and port accesses may come from any thread.
class ProviderDevice {
public:
    virtual ~ProviderDevice() = default;

    virtual const DeviceIdentity& Identity() const = 0;

    // The register port: raw reads and writes of the device's registers.
    virtual void ReadPort(uint64_t address, void* buffer, size_t length) = 0;
    virtual void WritePort(uint64_t address, const void* buffer, size_t length) = 0;

    // The device's node map: its GenICam description over its port, made by the SDK's engine.
    // Connect brings it online (and makes it on first use); Opened follows once the SDK has
    // bound its typed feature nodes to it; Disconnect takes it offline again.
    virtual GenApi::INodeMap& Connect() = 0;
    virtual void Opened(CameraNodes& features) = 0;
    virtual void Disconnect() = 0;
    // The transport layer's descriptions of the device and of its stream.
    virtual GenApi::INodeMap& TLDeviceNodeMap() = 0;
    virtual GenApi::INodeMap& TLStreamNodeMap() = 0;

    // The stream. StopStream refuses while frames are held; AbortStream takes them back.
    virtual uint64_t NumDataStreams() const { return 1; }
    virtual void StartStream(const std::vector<UserBuffer>& userBuffers) = 0;
    virtual void StopStream() = 0;
    virtual void AbortStream() = 0;
    // Waits for the next filled buffer; throws CORVANE_ERR_TIMEOUT (or the stream's own error).
    virtual FrameHandle NextFrame(uint64_t timeoutMs) = 0;
    // What the frame's payload says beyond its geometry (chunks, compression).
    virtual void DescribeFrame(const FrameHandle& frame, ImageMetadata& metadata) = 0;
    virtual void ReleaseFrame(const FrameHandle& frame) = 0;
    virtual size_t FramesInUse() const = 0;
    // Bytes of one frame with the present settings (user buffers must hold at least this).
    virtual size_t PayloadSize() = 0;

    // The event source: the device's events and its frames reach the handlers registered here.
    virtual CameraEvents& Events() = 0;

    // Whether the SDK may use the device: false once it is removed or its system released.
    virtual void SetReachable(bool reachable) = 0;
};

// One interface (a network card, a USB controller) as a provider hands it to the SDK.
class ProviderInterface {
public:
    virtual ~ProviderInterface() = default;
    virtual const InterfaceIdentity& Identity() const = 0;
    virtual GenApi::INodeMap& TLNodeMap() = 0;
    // Action commands travel over GigE Vision only.
    virtual bool TakesActionCommands() const = 0;
    // Sends the command to the interface's devices; appends one answer per device that acknowledged.
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   std::vector<ActionCommandResult>& answers) = 0;
};

class CameraProvider {
public:
    virtual ~CameraProvider() = default;
    virtual const char* Name() const = 0;

    // Kept for the process's life, in a stable order.
    virtual std::vector<std::shared_ptr<ProviderInterface>> Interfaces() = 0;
    virtual bool IsInterfacePlugged(const std::string& interfaceID) const = 0;
    // Every device the provider ever found (kept for the process's life), and those present now.
    virtual std::vector<std::shared_ptr<ProviderDevice>> AllDevices() const = 0;
    virtual std::vector<std::shared_ptr<ProviderDevice>> PluggedDevices(const std::string& interfaceID = "") const = 0;

    // Arrival and removal. The SDK's one watcher hears of each change before anyone else and
    // without the provider's locks held.
    using DeviceWatcher = std::function<void(const std::shared_ptr<ProviderDevice>& device, bool plugged)>;
    using InterfaceWatcher = std::function<void(const std::string& interfaceID, bool plugged)>;
    virtual void Watch(DeviceWatcher devices, InterfaceWatcher interfaces) = 0;
};

}  // namespace Corvane::detail
