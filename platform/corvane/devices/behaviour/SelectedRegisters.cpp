/*
 * Links a selector to the indexed registers behind it. The constructor rejects a feature with
 * fewer elements than the selector has values, so an index below the count fits every feature; the
 * name queries then serve route registration and the sorting of host writes.
 */
#include "devices/behaviour/SelectedRegisters.h"

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"

namespace Corvane::detail {

SelectedRegisters::SelectedRegisters(DeviceMemory& device, const char* selector, std::vector<const char*> features,
                                     size_t count)
    : m_device(device), m_selector(selector), m_count(count), m_features(std::move(features)) {
    for (const char* name : m_features)
        if (device.Slot(name).count < count)
            CORVANE_THROW(CORVANE_ERR_ERROR, name << " keeps " << device.Slot(name).count << " value(s), but " << selector
                                                  << " selects " << count);
}

std::vector<std::string_view> SelectedRegisters::Features() const {
    std::vector<std::string_view> names{m_selector};
    names.insert(names.end(), m_features.begin(), m_features.end());
    return names;
}

bool SelectedRegisters::OnWrite(std::string_view feature) const {
    if (feature == m_selector) return true;
    for (const char* name : m_features)
        if (feature == name) return true;
    return false;
}

size_t SelectedRegisters::Current() const {
    const int64_t value = m_device.ReadInt(m_selector);
    // A register value outside 0 .. count-1 reads as 0: with two selector values, both -1 and 2
    // give 0.
    return value >= 0 && static_cast<uint64_t>(value) < m_count ? static_cast<size_t>(value) : 0;
}

}  // namespace Corvane::detail
