#include "devices/behaviour/SelectedRegisters.h"

#include <cstring>

#include "CorvanePlatform/VirtualDeviceRegisters.h"
#include "core/Throw.h"

namespace Corvane::detail {

SelectedRegisters::SelectedRegisters(DeviceMemory& device, const char* selector, std::vector<const char*> features,
                                     size_t count)
    : m_device(device), m_selector(selector), m_count(count) {
    for (const char* name : features) {
        const Virtual::RegisterSlot& slot = device.Slot(name);
        Feature f{name, static_cast<int64_t>(slot.address), static_cast<int>(slot.length),
                  slot.kind == Virtual::SlotKind::Float, {}};
        f.values.assign(count, Bytes(f));
        m_features.push_back(std::move(f));
    }
    m_shown = Current();
}

std::vector<uint8_t> SelectedRegisters::Bytes(const Feature& f) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(f.length));
    m_device.Space().DeviceRead(f.address, bytes.data(), f.length);
    return bytes;
}

size_t SelectedRegisters::Current() const {
    const int64_t value = m_device.ReadInt(m_selector);
    return value >= 0 && static_cast<uint64_t>(value) < m_count ? static_cast<size_t>(value) : m_shown;
}

const SelectedRegisters::Feature* SelectedRegisters::Find(std::string_view feature) const {
    for (const Feature& f : m_features)
        if (feature == f.name) return &f;
    return nullptr;
}

SelectedRegisters::Feature& SelectedRegisters::Need(std::string_view feature) {
    for (Feature& f : m_features)
        if (feature == f.name) return f;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, m_selector << " selects no feature " << feature);
}

void SelectedRegisters::Show(size_t index) {
    m_shown = index;
    for (const Feature& f : m_features) m_device.Space().DeviceWrite(f.address, f.values[index].data(), f.length);
}

bool SelectedRegisters::OnWrite(std::string_view feature) {
    if (feature == m_selector) {
        Show(Current());
        return true;
    }
    for (Feature& f : m_features) {
        if (feature != f.name) continue;
        f.values[m_shown] = Bytes(f);
        return true;
    }
    return false;
}

int64_t SelectedRegisters::Int(std::string_view feature, size_t index) const {
    const Feature* f = Find(feature);
    if (!f || index >= m_count) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, m_selector << " has no " << feature << " " << index);
    uint64_t raw = 0;
    for (int i = f->length - 1; i >= 0; --i) raw = (raw << 8) | f->values[index][static_cast<size_t>(i)];
    return f->length == 8 ? static_cast<int64_t>(raw) : static_cast<int64_t>(raw & 0xFFFFFFFFu);
}

double SelectedRegisters::Float(std::string_view feature, size_t index) const {
    const Feature* f = Find(feature);
    if (!f || index >= m_count) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, m_selector << " has no " << feature << " " << index);
    if (f->length == 4) {
        float value;
        std::memcpy(&value, f->values[index].data(), 4);
        return value;
    }
    double value;
    std::memcpy(&value, f->values[index].data(), 8);
    return value;
}

void SelectedRegisters::SetInt(std::string_view feature, size_t index, int64_t value) {
    Feature& f = Need(feature);
    if (index >= m_count) return;
    for (int i = 0; i < f.length; ++i) f.values[index][static_cast<size_t>(i)] = static_cast<uint8_t>(uint64_t(value) >> (8 * i));
    if (index == m_shown) m_device.Space().DeviceWrite(f.address, f.values[index].data(), f.length);
}

void SelectedRegisters::SetFloat(std::string_view feature, size_t index, double value) {
    Feature& f = Need(feature);
    if (index >= m_count) return;
    if (f.length == 4) {
        const float narrow = static_cast<float>(value);
        std::memcpy(f.values[index].data(), &narrow, 4);
    } else {
        std::memcpy(f.values[index].data(), &value, 8);
    }
    if (index == m_shown) m_device.Space().DeviceWrite(f.address, f.values[index].data(), f.length);
}

void SelectedRegisters::Resync() {
    m_shown = Current();
    for (Feature& f : m_features) f.values.assign(m_count, Bytes(f));
}

}  // namespace Corvane::detail
