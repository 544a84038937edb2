// Features selected by a selector (TriggerMode by TriggerSelector, LineMode by LineSelector,
// ...), each an indexed register with one element per selector value: the behaviours read and
// write a given selector value's element, whichever value the selector shows.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "devices/DeviceMemory.h"

namespace Corvane::detail {

class SelectedRegisters {
public:
    // `count` selector values (register values 0 .. count-1); every feature has that many elements.
    SelectedRegisters(DeviceMemory& device, const char* selector, std::vector<const char*> features, size_t count);

    // Whether a host write went to the selector or to one of its features.
    bool OnWrite(std::string_view feature) const;
    // The selector and its features: what a behaviour over them registers.
    std::vector<std::string_view> Features() const;
    size_t Count() const { return m_count; }
    // The selector value shown now.
    size_t Current() const;
    int64_t Int(std::string_view feature, size_t index) const { return m_device.ReadInt(feature, index); }
    double Float(std::string_view feature, size_t index) const { return m_device.ReadFloat(feature, index); }
    void SetInt(std::string_view feature, size_t index, int64_t value) { m_device.WriteInt(feature, index, value); }
    void SetFloat(std::string_view feature, size_t index, double value) { m_device.WriteFloat(feature, index, value); }

private:
    DeviceMemory& m_device;
    const char* m_selector;
    size_t m_count;
    std::vector<const char*> m_features;
};

}  // namespace Corvane::detail
