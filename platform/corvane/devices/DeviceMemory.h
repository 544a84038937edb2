// A virtual device's register space laid out by the catalog, with the node map that
// describes it. The map is built once and kept for the device's life, so nodes handed out
// earlier never dangle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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

    // Device-side access by feature name; throws for an unknown feature.
    int64_t ReadInt(const std::string& feature) const;
    void WriteInt(const std::string& feature, int64_t value);
    double ReadFloat(const std::string& feature) const;
    void WriteFloat(const std::string& feature, double value);
    void WriteText(const std::string& feature, const std::string& text);
    // The feature whose register covers address, or nullptr.
    const Virtual::RegisterSlot* SlotAt(int64_t address) const;
    const Virtual::RegisterSlot& Slot(const std::string& feature) const;

private:
    const char* m_description;
    std::string m_deviceName;
    std::shared_ptr<GenApi::impl::RegisterSpace> m_space;
    std::unique_ptr<GenApi::impl::NodeMapImpl> m_map;
    std::unordered_map<std::string, const Virtual::RegisterSlot*> m_slots;
    std::unordered_map<int64_t, const Virtual::RegisterSlot*> m_byAddress;
};

}  // namespace Corvane::detail
