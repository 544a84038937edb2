// Features selected by a selector (TriggerMode by TriggerSelector, LineMode by LineSelector,
// ...): the device keeps one value per selector value and shows the selected one in the
// feature's register, as a device with a register window does. Host writes to a selected
// feature change the value of the current selector value only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeviceMemory.h"

namespace Corvane::detail {

class SelectedRegisters {
public:
    // `count` selector values (register values 0 .. count-1).
    SelectedRegisters(DeviceMemory& device, const char* selector, std::vector<const char*> features, size_t count);

    // After a host write: to the selector it shows that value's registers; to a selected feature
    // it keeps the new value for the current selector value. Returns whether it was one of them.
    bool OnWrite(std::string_view feature);
    size_t Count() const { return m_count; }
    size_t Current() const;
    int64_t Int(std::string_view feature, size_t index) const;
    double Float(std::string_view feature, size_t index) const;
    // A device-side value (a status): kept, and shown when that index is selected.
    void SetInt(std::string_view feature, size_t index, int64_t value);
    void SetFloat(std::string_view feature, size_t index, double value);
    // The registers were rewritten wholesale (a user set was loaded): every selector value takes
    // the values shown now.
    void Resync();

private:
    struct Feature {
        const char* name;
        int64_t address;
        int length;
        bool isFloat;
        std::vector<std::vector<uint8_t>> values;  // per selector value, the register's bytes
    };
    const Feature* Find(std::string_view feature) const;
    Feature& Need(std::string_view feature);
    void Show(size_t index);
    std::vector<uint8_t> Bytes(const Feature& f) const;

    DeviceMemory& m_device;
    const char* m_selector;
    size_t m_count;
    size_t m_shown = 0;
    std::vector<Feature> m_features;
};

}  // namespace Corvane::detail
