/*
 * Works out the levels of lines and user outputs from their registers and the outside inputs.
 * OnWrite and SetInput only store what was asked; the levels that Level reports move when Evaluate
 * runs, so a call to it has to follow. Evaluate compares with the levels kept in m_status and
 * m_userOutput and returns just the differences.
 */
#include "devices/behaviour/LineControl.h"

#include "Corvane/CameraDefs.h"
#include "devices/behaviour/EnumNames.h"

namespace Corvane::detail {

LineControl::LineControl(DeviceMemory& device)
    : m_device(device),
      m_lines(device, "LineSelector", {"LineMode", "LineSource", "LineInverter", "LineStatus", "LineFormat"}, kLines),
      m_outputs(device, "UserOutputSelector", {"UserOutputValue"}, kUserOutputs) {}

void LineControl::Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const {
    routes.Add(m_lines.Features(), act);
    routes.Add(m_outputs.Features(), act);
    routes.Add({"UserOutputValueAll", "UserOutputValueAllMask"}, act);
}

bool LineControl::OnWrite(std::string_view feature) {
    if (feature == "UserOutputValueAll") {
        // Only the bits the mask names change.
        const int64_t mask = m_device.ReadInt("UserOutputValueAllMask");
        // With mask 0011 and value 0101, output 0 goes high, output 1 goes low, and outputs 2 and
        // 3 keep their values. Evaluate later rewrites UserOutputValueAll from the single outputs.
        const int64_t all = m_device.ReadInt("UserOutputValueAll");
        for (size_t i = 0; i < kUserOutputs; ++i)
            if ((mask >> i) & 1) m_outputs.SetInt("UserOutputValue", i, (all >> i) & 1);
        return true;
    }
    return m_lines.OnWrite(feature) || m_outputs.OnWrite(feature) || feature == "UserOutputValueAllMask";
}

void LineControl::Resync() {
    // Statuses are the device's own: loading settings does not change what the lines carry.
    for (size_t i = 0; i < kLines; ++i) m_lines.SetInt("LineStatus", i, m_status[i]);
}

// A name that is neither a line nor a user output gives false, just like a low level, which is why
// Evaluate also asks its callback.
bool LineControl::Level(std::string_view signal) const {
    for (size_t i = 0; i < kLines; ++i)
        if (signal == "Line" + std::to_string(i)) return m_status[i];
    for (size_t i = 0; i < kUserOutputs; ++i)
        if (signal == "UserOutput" + std::to_string(i)) return m_userOutput[i];
    return false;
}

// User outputs are settled first, so a line that follows one sees its new level within the same
// call.
std::vector<LineControl::Change> LineControl::Evaluate(const SignalLevel& level) {
    std::vector<Change> changes;
    int64_t all = 0;
    for (size_t i = 0; i < kUserOutputs; ++i) {
        const bool value = m_outputs.Int("UserOutputValue", i) != 0;
        if (value != m_userOutput[i]) changes.push_back({"UserOutput" + std::to_string(i), value});
        m_userOutput[i] = value;
        all |= int64_t(value) << i;
    }
    m_device.WriteIntIfChanged("UserOutputValueAll", all);
    // Output lines may follow lines before them; each line is computed once, in order.
    int64_t statusAll = 0;
    for (size_t i = 0; i < kLines; ++i) {
        const bool output = m_lines.Int("LineMode", i) == LineMode_Output;
        bool value = m_input[i];
        if (output) {
            const std::string_view source = EnumSymbolic("LineSource", m_lines.Int("LineSource", i));
            // A line later in the order still has its level from the previous call here: Line1
            // following Line3 sees the older one. Line names never reach the callback.
            value = Level(source) || (source.rfind("Line", 0) != 0 && level(source));
        }
        // Applies to inputs as well as outputs, and lines that follow this one get the inverted
        // level.
        if (m_lines.Int("LineInverter", i) != 0) value = !value;
        if (value != m_status[i]) {
            m_status[i] = value;
            m_lines.SetInt("LineStatus", i, value);
            changes.push_back({"Line" + std::to_string(i), value});
        }
        statusAll |= int64_t(value) << i;
    }
    m_device.WriteIntIfChanged("LineStatusAll", statusAll);
    return changes;
}

}  // namespace Corvane::detail
