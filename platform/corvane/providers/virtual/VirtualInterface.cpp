/*
 * Offers each interface of the device registry as a GenICam node map over two blocks of registers
 * in memory. The first block describes the interface and the selected camera, and is brought up to
 * date from the registry by a hook when the host reads it. The second is a control panel: a hook
 * on its writes plugs cameras or the whole interface in and out, or drives a camera's input line.
 * Plug state itself lives in the shared DeviceRegistry, so the registers mirror it rather than own
 * it. Action commands bypass the registers and go straight to the plugged cameras.
 */
#include "providers/virtual/VirtualInterface.h"

#include <algorithm>

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"
#include "devices/DeviceDescriptions.h"
#include "logging/Logger.h"

namespace Corvane::detail {

namespace {

// Takes the array by reference so its length is deduced at compile time; a plain pointer would not
// compile.
template <size_t N>
constexpr size_t CountOf(const Virtual::RegisterSlot (&)[N]) {
    return N;
}

// The plug/unplug control: a serial number and two commands acting on it.
constexpr int64_t kSerialAddress = 0x00;
// The text fills 0x00 to 0x3F, which is why the first command register sits at 0x40. These
// addresses and lengths are repeated in the XML below and must be changed together with it.
constexpr int64_t kSerialLength = 64;
constexpr int64_t kPlugAddress = 0x40;
constexpr int64_t kUnplugAddress = 0x44;
constexpr int64_t kInterfacePlugAddress = 0x48;
constexpr int64_t kInterfaceUnplugAddress = 0x4C;
constexpr int64_t kInputLineAddress = 0x50;
constexpr int64_t kInputLevelAddress = 0x54;
// One past the last register: 0x54 plus its 4 bytes. A register added at the end has to raise this
// too, or it lies outside the control memory.
constexpr size_t kControlSpaceSize = 0x58;

// Merged into the interface's standard description when the node map is built. Its registers name
// the port VirtualControl, which the InterfaceMemory constructor connects to the control memory
// under that same name. NoCache makes each read go to the memory, needed because the write hook
// sets command registers back to 0 behind the node map's back.
const char* const kControlDescription = R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="TLInterface" VendorName="Tervolo" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="0c7b7a0e-5d0e-4c1b-9a55-3f1a8a2d6e01" VersionGuid="0c7b7a0e-5d0e-4c1b-9a55-3f1a8a2d6e02" xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Category Name="Root" NameSpace="Standard">
    <pFeature>VirtualDeviceControl</pFeature>
  </Category>
  <Category Name="VirtualDeviceControl" NameSpace="Custom">
    <DisplayName>Virtual Device Control</DisplayName>
    <ToolTip>Plugs virtual cameras in and out, as a cable would.</ToolTip>
    <pFeature>VirtualDeviceSerial</pFeature>
    <pFeature>VirtualDevicePlug</pFeature>
    <pFeature>VirtualDeviceUnplug</pFeature>
    <pFeature>VirtualInterfacePlug</pFeature>
    <pFeature>VirtualInterfaceUnplug</pFeature>
    <pFeature>VirtualDeviceInputLine</pFeature>
    <pFeature>VirtualDeviceInputLevel</pFeature>
  </Category>
  <StringReg Name="VirtualDeviceSerial" NameSpace="Custom">
    <DisplayName>Virtual Device Serial</DisplayName>
    <ToolTip>Serial number of the camera that VirtualDevicePlug and VirtualDeviceUnplug act on.</ToolTip>
    <Address>0x0</Address>
    <Length>64</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
  </StringReg>
  <Command Name="VirtualDevicePlug" NameSpace="Custom">
    <DisplayName>Virtual Device Plug</DisplayName>
    <ToolTip>Plugs the camera named by VirtualDeviceSerial in; device arrival is delivered.</ToolTip>
    <pValue>VirtualDevicePlugReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="VirtualDevicePlugReg">
    <Address>0x40</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Command Name="VirtualDeviceUnplug" NameSpace="Custom">
    <DisplayName>Virtual Device Unplug</DisplayName>
    <ToolTip>Unplugs the camera named by VirtualDeviceSerial; device removal is delivered.</ToolTip>
    <pValue>VirtualDeviceUnplugReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="VirtualDeviceUnplugReg">
    <Address>0x44</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Command Name="VirtualInterfacePlug" NameSpace="Custom">
    <DisplayName>Virtual Interface Plug</DisplayName>
    <ToolTip>Enables this interface with its cameras; interface arrival is delivered.</ToolTip>
    <pValue>VirtualInterfacePlugReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="VirtualInterfacePlugReg">
    <Address>0x48</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Command Name="VirtualInterfaceUnplug" NameSpace="Custom">
    <DisplayName>Virtual Interface Unplug</DisplayName>
    <ToolTip>Disables this interface as if its adapter were removed; its cameras go with it and interface removal is delivered.</ToolTip>
    <pValue>VirtualInterfaceUnplugReg</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntReg Name="VirtualInterfaceUnplugReg">
    <Address>0x4C</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Integer Name="VirtualDeviceInputLine" NameSpace="Custom">
    <DisplayName>Virtual Device Input Line</DisplayName>
    <ToolTip>The line of the camera named by VirtualDeviceSerial that VirtualDeviceInputLevel drives.</ToolTip>
    <pValue>VirtualDeviceInputLineReg</pValue>
    <Min>0</Min>
    <Max>3</Max>
  </Integer>
  <IntReg Name="VirtualDeviceInputLineReg">
    <Address>0x50</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Boolean Name="VirtualDeviceInputLevel" NameSpace="Custom">
    <DisplayName>Virtual Device Input Level</DisplayName>
    <ToolTip>The electrical level applied to that input line, as a signal generator wired to it would.</ToolTip>
    <pValue>VirtualDeviceInputLevelReg</pValue>
    <OnValue>1</OnValue>
    <OffValue>0</OffValue>
  </Boolean>
  <IntReg Name="VirtualDeviceInputLevelReg">
    <Address>0x54</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>VirtualControl</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="VirtualControl" NameSpace="Custom">
    <DisplayName>Virtual Control</DisplayName>
  </Port>
</RegisterDescription>
)";

// Treats both ranges as half-open, so neighbours do not touch: a 4-byte write at 0x40 misses the
// register at 0x44, because 0x44 < 0x44 is false. An 8-byte write at 0x40 overlaps both.
bool Overlaps(int64_t address, int64_t length, int64_t start, int64_t size) {
    return address < start + size && start < address + length;
}

}  // namespace

// Builds the registers first and the node map over them second. The map is given the addresses of
// the two memory blocks inside this object, so the object must stay where it is; its owner holds
// it by unique_ptr for that.
InterfaceMemory::InterfaceMemory(const InterfaceIdentity& identity)
    : tl("TLInterface", Virtual::kTLInterfaceRegisters, CountOf(Virtual::kTLInterfaceRegisters),
         Virtual::kTLInterfaceRegisterSpaceSize, identity.id),
      control(kControlSpaceSize, 0) {
    // The interface's own identity is written once, here; the camera fields are left to
    // RefreshRegisters.
    tl.WriteText("InterfaceID", identity.id);
    tl.WriteText("InterfaceDisplayName", identity.displayName);
    // InterfaceType: GigEVision 0, USB3Vision 4 (the values of the description's entries).
    tl.WriteInt("InterfaceType", identity.kind == "GigE" ? 0 : 4);
    const char* xml = FindDeviceDescription("TLInterface");
    if (!xml) CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "No description 'TLInterface' in this SDK build");
    map = std::make_unique<GenApi::impl::NodeMapImpl>(identity.id);
    // Both descriptions become one map, so the plug controls appear beside the interface's
    // standard features.
    map->LoadXMLFromStringInject(xml, kControlDescription);
    // Each port name must exist in the merged description; a failed connection stops construction,
    // as features behind that port could not reach their registers.
    if (!map->Connect(&tl.Space(), "Device") || !map->Connect(&control, "VirtualControl"))
        CORVANE_THROW(CORVANE_ERR_ERROR, "The interface description of " << identity.id << " lacks a port");
}

// Builds the list on the first call, in the registry's order, and returns the same objects
// afterwards. Initialisation of a function-local static runs once even when several threads call
// together.
const std::vector<std::shared_ptr<VirtualInterface>>& VirtualInterface::All() {
    // Never destroyed, like the registry: programs may hold nodes until the process ends.
    static auto* all = [] {
        auto* interfaces = new std::vector<std::shared_ptr<VirtualInterface>>();
        for (const auto& identity : DeviceRegistry::Instance().Interfaces())
            interfaces->push_back(
                std::make_shared<VirtualInterface>(std::make_unique<InterfaceMemory>(identity), identity));
        return interfaces;
    }();
    return *all;
}

VirtualInterface::VirtualInterface(std::unique_ptr<InterfaceMemory> memory, InterfaceIdentity identity)
    : m_identity(std::move(identity)), m_memory(std::move(memory)) {
    // Both hooks capture this, so the object must not move; All creates it in place through a
    // shared_ptr. The parameter memory is already empty here, having been moved into m_memory.
    m_memory->tl.Space().SetReadHook([this](int64_t, int64_t) { RefreshRegisters(); });
    m_memory->control.SetWriteHook([this](int64_t address, int64_t length) { OnControlWritten(address, length); });
    // Gives the registers valid contents before the first host read.
    RefreshRegisters();
}

VirtualInterface::~VirtualInterface() = default;

// Before the host reads: the device count and the selected device's identity, as they are now.
void VirtualInterface::RefreshRegisters() {
    // The count and the selected camera come from this one list, so they agree even if a camera is
    // plugged or unplugged meanwhile.
    const auto cameras = DeviceRegistry::Instance().PluggedCameras(m_identity.id);
    DeviceMemory& tl = m_memory->tl;
    tl.WriteInt("DeviceCount", static_cast<int64_t>(cameras.size()));
    const int64_t selected = tl.ReadInt("DeviceSelector");
    DeviceIdentity identity;
    // The selector may point past the end after cameras leave. With two cameras, 0 and 1 are
    // present, while 2 yields blank texts and address 0 instead of an error.
    const bool present = selected >= 0 && static_cast<size_t>(selected) < cameras.size();
    if (present) identity = cameras[static_cast<size_t>(selected)]->Identity();
    tl.WriteText("DeviceID", present ? identity.deviceID : "");
    tl.WriteText("DeviceVendorName", present ? identity.vendorName : "");
    tl.WriteText("DeviceModelName", present ? identity.modelName : "");
    tl.WriteText("DeviceSerialNumber", present ? identity.serialNumber : "");
    tl.WriteInt("GevDeviceIPAddress", present ? identity.ipAddress : 0);
}

// Decides by the registers a write touches, not by the value written. Writes to the serial number
// or the input line number match no branch that acts: they are just stored until a later command
// or level write uses them.
void VirtualInterface::OnControlWritten(int64_t address, int64_t length) {
    const bool interfacePlug = Overlaps(address, length, kInterfacePlugAddress, 4);
    const bool interfaceUnplug = Overlaps(address, length, kInterfaceUnplugAddress, 4);
    if (interfacePlug || interfaceUnplug) {
        // Both registers are cleared before acting, so the command already reads as done while the
        // registry carries out the change.
        m_memory->control.WriteUInt(kInterfacePlugAddress, 4, 0);
        m_memory->control.WriteUInt(kInterfaceUnplugAddress, 4, 0);
        // Passing interfacePlug makes plugging win if one write covers both registers, such as 8
        // bytes at 0x48.
        DeviceRegistry::Instance().SetInterfacePlugged(m_identity.id, interfacePlug);
        return;
    }
    // The level register is a setting, not a command, so it is not cleared and the host can read
    // the level back.
    if (Overlaps(address, length, kInputLevelAddress, 4)) {
        DriveInputLine();
        return;
    }
    const bool plug = Overlaps(address, length, kPlugAddress, 4);
    const bool unplug = Overlaps(address, length, kUnplugAddress, 4);
    if (!plug && !unplug) return;
    // The command completes at once: IsDone reads the register back as 0.
    m_memory->control.WriteUInt(kPlugAddress, 4, 0);
    m_memory->control.WriteUInt(kUnplugAddress, 4, 0);
    const std::string serial = m_memory->control.ReadString(kSerialAddress, kSerialLength);
    // The command registers are already 0 here, so a refused command does not stay pending.
    if (serial.empty())
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Set VirtualDeviceSerial to the serial number of a camera first");
    // As with the interface commands, plug wins over unplug when a single write spans both.
    if (plug)
        DeviceRegistry::Instance().Plug(serial);
    else
        DeviceRegistry::Instance().Unplug(serial);
}

// Runs when the level is written, so the host has to set the serial number and the line
// beforehand. Changing the line number alone drives nothing.
void VirtualInterface::DriveInputLine() {
    const std::string serial = m_memory->control.ReadString(kSerialAddress, kSerialLength);
    const auto camera = DeviceRegistry::Instance().Find(serial);
    // Being found is not enough: the registry can know a camera that is unplugged, so the plug
    // state is asked for separately.
    if (!camera || !DeviceRegistry::Instance().IsPlugged(serial))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Set VirtualDeviceSerial to the serial number of a plugged camera first");
    const uint64_t line = m_memory->control.ReadUInt(kInputLineAddress, 4);
    // Any non-zero register value counts as a high level.
    camera->DriveInputLine(static_cast<size_t>(line), m_memory->control.ReadUInt(kInputLevelAddress, 4) != 0);
}

// Appends to answers without clearing it, so a caller can gather several interfaces in one vector.
// If two of three plugged cameras accept the keys and mask, two entries are added, and the third
// camera leaves no trace.
void VirtualInterface::SendActionCommand(unsigned int deviceKey, unsigned int groupKey, unsigned int groupMask,
                                         std::vector<ActionCommandResult>& answers) {
    for (const auto& camera : DeviceRegistry::Instance().PluggedCameras(m_identity.id)) {
        if (!camera->OnActionCommand(deviceKey, groupKey, groupMask)) continue;
        ActionCommandResult answer;
        answer.DeviceAddress = camera->Identity().ipAddress;
        answer.Status = ACTION_COMMAND_STATUS_OK;
        answers.push_back(answer);
    }
}

}  // namespace Corvane::detail
