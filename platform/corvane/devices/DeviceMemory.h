// A virtual device's register space laid out by the catalog, with the node map that
// describes it. The map is built once and kept for the device's life, so nodes handed out
// earlier never dangle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "genapi/NodeMapImpl.h"
#include "genapi/RegisterSpace.h"

namespace Corvane::Virtual {
struct RegisterSlot;
}

namespace Corvane::detail {

class DeviceMemory {
public:
    // `description` names an embedded description ("VirtualCamera", "TLDevice", ...).
    DeviceMemory(const char* description, const Virtual::RegisterSlot* slots, size_t slotCount, size_t spaceSize,
                 std::string deviceName);

    GenApi::impl::RegisterSpace& Space() { return *m_space; }
    // Builds the node map on first use.
    GenApi::impl::NodeMapImpl& Map();
    bool HasMap() const { return m_map != nullptr; }
    // After a raw port write: nodes over those bytes read them afresh.
    void Invalidate(int64_t address, int64_t length);

    // Device-side access by feature name; throws for an unknown feature. A feature indexed by
    // its selector holds one element per selector value: `index` picks it (0 otherwise), and
    // an index past the elements throws CORVANE_ERR_INVALID_INDEX.
    int64_t ReadInt(std::string_view feature, uint64_t index = 0) const;
    void WriteInt(std::string_view feature, int64_t value);
    void WriteInt(std::string_view feature, uint64_t index, int64_t value);
    double ReadFloat(std::string_view feature, uint64_t index = 0) const;
    void WriteFloat(std::string_view feature, double value);
    void WriteFloat(std::string_view feature, uint64_t index, double value);
    void WriteText(std::string_view feature, const std::string& text);
    // Writes only a different value, so that nodes over an unchanged register keep their
    // caches and hear of nothing; returns whether it wrote.
    bool WriteIntIfChanged(std::string_view feature, int64_t value);
    bool WriteIntIfChanged(std::string_view feature, uint64_t index, int64_t value);
    bool WriteFloatIfChanged(std::string_view feature, double value);
    bool WriteFloatIfChanged(std::string_view feature, uint64_t index, double value);
    // The feature whose register (or one of whose elements) starts at address, or nullptr.
    const Virtual::RegisterSlot* SlotAt(int64_t address) const;
    // Address of element `index` of a feature's register; throws past its elements.
    static uint64_t ElementAddress(const Virtual::RegisterSlot& slot, uint64_t index);
    const Virtual::RegisterSlot& Slot(std::string_view feature) const;

private:
    const char* m_description;
    std::string m_deviceName;
    std::shared_ptr<GenApi::impl::RegisterSpace> m_space;
    std::unique_ptr<GenApi::impl::NodeMapImpl> m_map;
    // Keyed by the slot tables' static names: lookups by literal allocate nothing.
    std::unordered_map<std::string_view, const Virtual::RegisterSlot*> m_slots;
    // Recent look-ups by the address of the name's text: callers name features by literals, so
    // the next look-up of the same literal skips hashing. A hit is checked against the slot's
    // own name, so any other text at that address simply misses.
    static constexpr size_t kRecentSlots = 256;
    mutable std::array<std::atomic<const Virtual::RegisterSlot*>, kRecentSlots> m_recent{};
    std::unordered_map<int64_t, const Virtual::RegisterSlot*> m_byAddress;
};

}  // namespace Corvane::detail
