// A transport-layer interface: one host-side adapter and the cameras behind it.
#pragma once

#include "Corvane/CameraList.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/EventHandler.h"
#include "Corvane/GenApi/INodeMap.h"
#include "Corvane/TransportLayer.h"

namespace Corvane {

// One device's answer to an action command.
struct CORVANE_API ActionCommandResult {
    // An answer from no device, status OK.
    ActionCommandResult() : DeviceAddress(0), Status(ACTION_COMMAND_STATUS_OK) {}
    // The answering device's IPv4 address, as a 32-bit number.
    unsigned int DeviceAddress;  // the device's IPv4 address
    // Whether the device accepted the command (ACTION_COMMAND_STATUS_ constants).
    ActionCommandStatus Status;
};

// Virtual interfaces ("GEV-VIRTUAL-0", "U3V-VIRTUAL-0") add a plug/unplug control to their
// transport-layer node map, so that programs and tests can simulate cable pulls:
//
//   VirtualDeviceSerial   String, RW   serial number of the camera to act on
//   VirtualDevicePlug     Command      plugs that camera in   (device arrival is delivered)
//   VirtualDeviceUnplug   Command      unplugs that camera    (device removal is delivered)
//
// A camera can be plugged and unplugged through either interface's map; it always returns to
// the interface it belongs to. An unknown serial makes the command fail with
// CORVANE_ERR_INVALID_PARAMETER and changes nothing.
class CORVANE_API IInterface {
public:
    // An interface lives as long as any InterfacePtr to it.
    virtual ~IInterface() {}
    // The cameras found on this interface.
    // @param updateCameras  True to search the interface for cameras again first.
    // @throws CORVANE_ERR_INVALID_HANDLE when the interface is gone (unplugged, or the system
    //     released).
    // @return A new list; each entry keeps its camera alive.
    virtual CameraList GetCameras(bool updateCameras = true) const = 0;
    // Searches this interface for cameras again; arrivals and removals reach the registered handlers.
    // @return True when the set of cameras changed.
    virtual bool UpdateCameras() = 0;
    // The transport layer's node map of this interface (addresses, device list, action commands and,
    // for virtual interfaces, plug and unplug controls). It lives as long as the interface.
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;
    // Registers a device arrival or removal handler (or an InterfaceEventHandler) for this interface.
    // It is called on an SDK thread; keep it alive until it is unregistered.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a handler of another kind or one already registered.
    // @see UnregisterEventHandler
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    // Unregisters a handler; it is not called again once this returns.
    // @throws CORVANE_ERR_INVALID_PARAMETER when it is not registered.
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    // Whether a camera of this interface is held outside the interface's own lists.
    virtual bool IsInUse() const = 0;
    // Triggers every camera of this interface whose keys match. When pResultSize is given, at
    // most *pResultSize answers are written to results and *pResultSize becomes the number of devices
    // that answered.
    // @param deviceKey  Must equal the camera's ActionDeviceKey.
    // @param groupKey  Must equal the camera's ActionGroupKey.
    // @param groupMask  Must share a bit with the camera's ActionGroupMask.
    // @param actionTime  Time to act, on the cameras' timestamp clock, in nanoseconds; 0 for at once.
    // @param pResultSize  In: room in results; out: answers. May be null.
    // @param results  Receives the answers. May be null.
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                                   ActionCommandResult results[] = 0) const = 0;
    // Whether the interface is still present (false once unplugged or its system released).
    virtual bool IsValid() = 0;

    // Named access to the features of the interface's transport-layer node map.
    TransportLayerInterface TLInterface;

protected:
    explicit IInterface(GenApi::INodeMap* tlNodeMap) : TLInterface(tlNodeMap) {}

private:
    IInterface(const IInterface&);
    IInterface& operator=(const IInterface&);
};

}  // namespace Corvane
