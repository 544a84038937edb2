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
    ActionCommandResult() : DeviceAddress(0), Status(ACTION_COMMAND_STATUS_OK) {}
    unsigned int DeviceAddress;  // the device's IPv4 address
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
    virtual ~IInterface() {}
    virtual CameraList GetCameras(bool updateCameras = true) const = 0;
    virtual bool UpdateCameras() = 0;
    virtual GenApi::INodeMap& GetTLNodeMap() const = 0;
    virtual void RegisterEventHandler(EventHandler& evtHandlerToRegister) = 0;
    virtual void UnregisterEventHandler(EventHandler& evtHandlerToUnregister) = 0;
    virtual bool IsInUse() const = 0;
    // Triggers every camera of this interface whose keys match. When pResultSize is given, at
    // most *pResultSize answers are written to results and *pResultSize becomes the number
    // of devices that answered.
    virtual void SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                   unsigned long long actionTime = 0, unsigned int* pResultSize = 0,
                                   ActionCommandResult results[] = 0) const = 0;
    virtual bool IsValid() = 0;

    TransportLayerInterface TLInterface;

protected:
    explicit IInterface(GenApi::INodeMap* tlNodeMap) : TLInterface(tlNodeMap) {}

private:
    IInterface(const IInterface&);
    IInterface& operator=(const IInterface&);
};

}  // namespace Corvane
