/*
 * Exercises the interface layer against the process-wide device registry. One test plugs in an
 * extra camera and sends it action commands, once through the system and otherwise through the
 * interface, checking the count and records that come back. The other drives plugging through the
 * interface's own nodes and watches the device count and camera list follow. Both leave the
 * registry's plugged cameras as they found them, because the registry is shared by the whole
 * process.
 */
#include <gtest/gtest.h>

#include "Corvane/Corvane.h"
#include "devices/DeviceRegistry.h"
#include "genapi/NodeMapFactory.h"

using namespace Corvane;

namespace {
// A GigE camera that answers device key 3, group key 4, group mask bit 0, plugged in for one
// test only: the other tests in this process count the configured cameras.
class KeyedCamera {
public:
    KeyedCamera() {
        auto& registry = detail::DeviceRegistry::Instance();
        // The registry is a singleton, so a second KeyedCamera in the same process finds the
        // serial already there. It is then plugged in again instead of added twice, and its
        // address is taken from the existing entry.
        if (auto existing = registry.Find(kSerial)) {
            registry.Plug(kSerial);
            address = existing->Identity().ipAddress;
            return;
        }
        detail::CameraIdentity identity;
        identity.serialNumber = kSerial;
        identity.modelName = "Keyed";
        identity.deviceKey = 3;
        identity.groupKey = 4;
        identity.groupMask = 1;
        address = registry.Add(identity, "GigE")->Identity().ipAddress;
    }
    ~KeyedCamera() { detail::DeviceRegistry::Instance().Unplug(kSerial); }
    KeyedCamera(const KeyedCamera&) = delete;
    KeyedCamera& operator=(const KeyedCamera&) = delete;

    static constexpr const char* kSerial = "40000001";
    uint32_t address = 0;
};
}  // namespace

TEST(Interface, ActionCommandAnswersFillTheCallersRecords) {
    const KeyedCamera keyed;
    const uint32_t address = keyed.address;
    ASSERT_NE(address, 0u);
    SystemPtr system = System::GetInstance();
    InterfaceList interfaces = system->GetInterfaces();
    ASSERT_EQ(interfaces.GetSize(), 2u);
    InterfacePtr gev = interfaces[0];

    ActionCommandResult results[3];
    // A marker value: with one camera answering, only results[0] may be written, so 77 must
    // survive in the next slot.
    results[1].DeviceAddress = 77;
    // The size goes in as the capacity of the array and comes back as the number of cameras that
    // answered: 3 in, 1 out.
    unsigned int size = 3;
    gev->SendActionCommand(3, 4, 1, 0, &size, results);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(results[0].DeviceAddress, address);
    EXPECT_EQ(results[0].Status, ACTION_COMMAND_STATUS_OK);
    EXPECT_EQ(results[1].DeviceAddress, 77u);

    // No room: nothing is written, the count still says who answered.
    ActionCommandResult untouched;
    size = 0;
    system->SendActionCommand(3, 4, 1, 0, &size, &untouched);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(untouched.DeviceAddress, 0u);

    size = 3;
    gev->SendActionCommand(3, 5, 1, 0, &size, results);  // another group
    EXPECT_EQ(size, 0u);
    gev->SendActionCommand(3, 4, 1);  // no buffers at all
}

TEST(Interface, PlugControlNodesChangeWhatIsListedAndKeepDeviceCountLive) {
    SystemPtr system = System::GetInstance();
    InterfacePtr gev = system->GetInterfaces()[0];
    GenApi::INodeMap& map = gev->GetTLNodeMap();
    EXPECT_EQ(GenApi::impl::GetString(map, "InterfaceID").GetValue(), "GEV-VIRTUAL-0");
    EXPECT_EQ(gev->TLInterface.DeviceCount.GetValue(), 1);
    // The serial has to be set first, since the unplug and plug commands act on the camera it
    // names.
    GenApi::impl::GetString(map, "VirtualDeviceSerial").SetValue("21000001");
    GenApi::impl::GetCommand(map, "VirtualDeviceUnplug").Execute();
    EXPECT_FALSE(detail::DeviceRegistry::Instance().IsPlugged("21000001"));
    EXPECT_EQ(gev->TLInterface.DeviceCount.GetValue(), 0);
    EXPECT_EQ(gev->GetCameras().GetSize(), 0u);
    // Plugging the camera back in also restores the shared registry for tests that run later.
    GenApi::impl::GetCommand(map, "VirtualDevicePlug").Execute();
    EXPECT_EQ(gev->TLInterface.DeviceCount.GetValue(), 1);
    EXPECT_EQ(gev->GetCameras().GetSize(), 1u);

    // An unknown serial makes the command throw, and the camera list keeps its one entry.
    GenApi::impl::GetString(map, "VirtualDeviceSerial").SetValue("no such camera");
    EXPECT_THROW(GenApi::impl::GetCommand(map, "VirtualDevicePlug").Execute(), Exception);
    EXPECT_EQ(gev->GetCameras().GetSize(), 1u);
}
