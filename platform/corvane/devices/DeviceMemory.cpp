/*
 * Lays out a register space from a table of slots, fills in the initial values and gives device
 * code access to the registers by feature name. A name is turned into its table row by Slot, and a
 * numeric access then gets the element's address from ElementAddress before the register space
 * moves the bytes. Map builds the node map over that same space on demand, so nodes and device
 * code work on the same registers.
 */
#include "devices/DeviceMemory.h"

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"
#include "devices/DeviceDescriptions.h"
#include "genapi/NodeMapFactory.h"

namespace Corvane::detail {

using Virtual::RegisterSlot;
using Virtual::SlotKind;

// The look-up maps keep pointers into the slot table and views of its names, and m_description
// keeps the bare pointer, so all of these must outlive this object.
DeviceMemory::DeviceMemory(const char* description, const RegisterSlot* slots, size_t slotCount, size_t spaceSize,
                           std::string deviceName)
    : m_description(description),
      m_deviceName(std::move(deviceName)),
      m_space(std::make_shared<GenApi::impl::RegisterSpace>(spaceSize, Virtual::kRegisterBase)) {
    for (size_t i = 0; i < slotCount; ++i) {
        const RegisterSlot& slot = slots[i];
        m_slots.emplace(slot.feature, &slot);
        for (uint64_t element = 0; element < slot.count; ++element) {
            // A slot at 0x1000 with stride 4 has its element 2 at 0x1008. Each element gets the
            // same initial value; a slot with a count of 0 gets none and has no valid index later.
            const uint64_t address = slot.address + element * slot.stride;
            m_byAddress.emplace(static_cast<int64_t>(address), &slot);
            switch (slot.kind) {
                case SlotKind::Int:
                    m_space->WriteUInt(address, slot.length, static_cast<uint64_t>(slot.initialInt));
                    break;
                case SlotKind::Float:
                    m_space->WriteFloat(address, slot.length, slot.initialFloat);
                    break;
                case SlotKind::String:
                    m_space->WriteString(address, slot.length, slot.initialText ? slot.initialText : "");
                    break;
                case SlotKind::Bytes:
                    break;
            }
        }
    }
}

GenApi::impl::NodeMapImpl& DeviceMemory::Map() {
    // A failed build leaves m_map null, so the next call tries again.
    if (!m_map) {
        const char* xml = FindDeviceDescription(m_description);
        if (!xml) CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "No description '" << m_description << "' in this SDK build");
        m_map = GenApi::impl::CreateConnectedNodeMap(xml, *m_space, m_deviceName);
    }
    return *m_map;
}

void DeviceMemory::Invalidate(int64_t address, int64_t length) {
    if (m_map) m_map->InvalidateRegisterRange(m_space.get(), address, length);
}

const RegisterSlot& DeviceMemory::Slot(std::string_view feature) const {
    // Literals sit a few bytes apart: mix the address so that neighbours use different entries.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(feature.data())) * 0x9E3779B97F4A7C15ull;
    auto& recent = m_recent[static_cast<size_t>(key >> 56) % kRecentSlots];
    // Relaxed order is enough: an entry is null or points to a table row that was complete before
    // this object was built, and a stale entry only costs a hash look-up.
    if (const RegisterSlot* hit = recent.load(std::memory_order_relaxed); hit && feature == hit->feature) return *hit;
    auto it = m_slots.find(feature);
    if (it == m_slots.end()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, m_deviceName << " has no register for " << feature);
    recent.store(it->second, std::memory_order_relaxed);
    return *it->second;
}

// Matches only the start of an element: with one at 0x1000, address 0x1002 gives nullptr even if
// the register covers it.
const RegisterSlot* DeviceMemory::SlotAt(int64_t address) const {
    auto it = m_byAddress.find(address);
    return it == m_byAddress.end() ? nullptr : it->second;
}

uint64_t DeviceMemory::ElementAddress(const RegisterSlot& slot, uint64_t index) {
    if (index >= slot.count)
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX, slot.feature << " has " << slot.count << " element(s); there is no element "
                                                              << index);
    return slot.address + index * slot.stride;
}

int64_t DeviceMemory::ReadInt(std::string_view feature, uint64_t index) const {
    const RegisterSlot& slot = Slot(feature);
    const uint64_t raw = m_space->ReadUInt(ElementAddress(slot, index), slot.length);
    // Shorter registers come back without sign extension: -1 written to a 4-byte register reads as
    // 4294967295. Only 8-byte registers return negative values.
    return slot.length == 8 ? static_cast<int64_t>(raw) : static_cast<int64_t>(raw & 0xFFFFFFFFu);
}

void DeviceMemory::WriteInt(std::string_view feature, int64_t value) { WriteInt(feature, 0, value); }

void DeviceMemory::WriteInt(std::string_view feature, uint64_t index, int64_t value) {
    const RegisterSlot& slot = Slot(feature);
    m_space->WriteUInt(ElementAddress(slot, index), slot.length, static_cast<uint64_t>(value));
}

bool DeviceMemory::WriteIntIfChanged(std::string_view feature, int64_t value) {
    return WriteIntIfChanged(feature, 0, value);
}

bool DeviceMemory::WriteIntIfChanged(std::string_view feature, uint64_t index, int64_t value) {
    const RegisterSlot& slot = Slot(feature);
    const uint64_t address = ElementAddress(slot, index);
    // Cut to the register's width because the value read back is unsigned: -1 for a 4-byte
    // register becomes 0xFFFFFFFF and matches one already stored, where the uncut value would
    // count as a change each time.
    const uint64_t raw = static_cast<uint64_t>(value) & (slot.length == 8 ? ~uint64_t{0} : 0xFFFFFFFFu);
    if (m_space->ReadUInt(address, slot.length) == raw) return false;
    m_space->WriteUInt(address, slot.length, raw);
    return true;
}

bool DeviceMemory::WriteFloatIfChanged(std::string_view feature, double value) {
    return WriteFloatIfChanged(feature, 0, value);
}

bool DeviceMemory::WriteFloatIfChanged(std::string_view feature, uint64_t index, double value) {
    const RegisterSlot& slot = Slot(feature);
    const uint64_t address = ElementAddress(slot, index);
    // Compared exactly, without a tolerance; NaN equals nothing, itself included, so it is written
    // each time.
    if (m_space->ReadFloat(address, slot.length) == value) return false;
    m_space->WriteFloat(address, slot.length, value);
    return true;
}

double DeviceMemory::ReadFloat(std::string_view feature, uint64_t index) const {
    const RegisterSlot& slot = Slot(feature);
    return m_space->ReadFloat(ElementAddress(slot, index), slot.length);
}

void DeviceMemory::WriteFloat(std::string_view feature, double value) { WriteFloat(feature, 0, value); }

void DeviceMemory::WriteFloat(std::string_view feature, uint64_t index, double value) {
    const RegisterSlot& slot = Slot(feature);
    m_space->WriteFloat(ElementAddress(slot, index), slot.length, value);
}

// Writes at the slot's base address, so of a feature with several elements it reaches the first.
void DeviceMemory::WriteText(std::string_view feature, const std::string& text) {
    const RegisterSlot& slot = Slot(feature);
    m_space->WriteString(slot.address, slot.length, text);
}

}  // namespace Corvane::detail
