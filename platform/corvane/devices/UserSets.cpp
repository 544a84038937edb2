/*
 * Keeps the saved user sets and the factory set in memory, and moves them between the camera's
 * registers and their file form. Capturing copies whole registers and applying writes them back;
 * import and export work on the stored copies and leave the registers alone. The Default set lives
 * apart from the map, and neither saving nor importing can replace it.
 */
#include "devices/UserSets.h"

#include "Corvane/CameraDefs.h"
#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

namespace {
// The set's entry name ("UserSet1"), as the user selected it; the register value otherwise.
std::string SetName(int set) {
    const std::string_view name = EnumSymbolic("UserSetSelector", set);
    return name.empty() ? std::to_string(set) : std::string(name);
}
}  // namespace

UserSets::UserSets(DeviceMemory& device, std::string modelName)
    : m_device(device), m_modelName(std::move(modelName)) {}

UserSetValues UserSets::Capture() const {
    UserSetValues values;
    for (const auto& slot : Virtual::kVirtualCameraRegisters) {
        if (!IsUserSetRegister(slot)) continue;
        // Every element of a register indexed by its selector belongs to the set.
        std::vector<uint8_t> bytes(size_t(slot.stride) * (slot.count - 1) + slot.length);
        // The buffer ends with the last element's value, not its stride: three 4-byte elements 8
        // apart take 8 * 2 + 4 = 20 bytes.
        m_device.Space().DeviceRead(static_cast<int64_t>(slot.address), bytes.data(), static_cast<int64_t>(bytes.size()));
        values.push_back({&slot, std::move(bytes)});
    }
    return values;
}

// Must run before files are imported: with no factory values, ParseUserSet refuses every setting
// line.
void UserSets::RememberFactory() { m_factory = Capture(); }

void UserSets::Save(int set) {
    if (set == UserSetSelector_Default)
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "The Default user set holds the factory settings and cannot be saved");
    m_sets[set] = Capture();
}

void UserSets::Apply(int set) {
    auto it = m_sets.find(set);
    // Thrown before the first register is written, so a refused load changes nothing. Past this
    // check, the iterator is used only for a set that exists.
    if (set != UserSetSelector_Default && it == m_sets.end())
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "User set " << SetName(set)
                      << " was never saved on this camera since it was powered up; select it and execute UserSetSave first");
    for (const auto& [slot, bytes] : set == UserSetSelector_Default ? m_factory : it->second)
        m_device.Space().DeviceWrite(static_cast<int64_t>(slot->address), bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string UserSets::Export(int set) const {
    if (set == UserSetSelector_Default) return FormatUserSet(m_factory, m_modelName);
    auto it = m_sets.find(set);
    return it == m_sets.end() ? std::string{} : FormatUserSet(it->second, m_modelName);
}

std::string UserSets::Import(int set, std::span<const uint8_t> file) {
    if (set == UserSetSelector_Default) return "the Default user set holds the factory settings and is read-only";
    UserSetValues values;
    std::string fault = ParseUserSet(file, m_modelName, m_factory, values);
    // Also creates a set that was never saved. The registers keep their values until the set is
    // applied.
    if (fault.empty()) m_sets[set] = std::move(values);
    return fault;
}

// Erasing a set that was never saved does nothing, and the Default set has no entry here to lose.
void UserSets::Erase(int set) { m_sets.erase(set); }

}  // namespace Corvane::detail
