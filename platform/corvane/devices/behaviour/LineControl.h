// Digital I/O: four lines, each an input (its level comes from outside the camera) or an
// output (its level follows LineSource: a user output, another line, a counter's activity,
// the exposure), inverted by LineInverter; LineStatus and LineStatusAll show the result. Four
// user outputs set by UserOutputValue (selected by UserOutputSelector) or UserOutputValueAll
// under UserOutputValueAllMask. Not thread-safe: SignalNetwork guards it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "devices/behaviour/SelectedRegisters.h"

namespace Corvane::detail {

class LineControl {
public:
    static constexpr size_t kLines = 4;
    static constexpr size_t kUserOutputs = 4;
    struct Change {
        std::string signal;  // "Line0", "UserOutput2"
        bool level;
    };
    // The current level of an internal signal that an output line may follow.
    using SignalLevel = std::function<bool(std::string_view signal)>;

    explicit LineControl(DeviceMemory& device);

    // A host write; returns whether it was an I/O feature.
    bool OnWrite(std::string_view feature);
    // Registers the line and user-output features with `act`.
    void Register(FeatureRoutes& routes, const FeatureRoutes::Handler& act) const;
    void Resync();
    void SetInput(size_t line, bool level) { m_input[line] = level; }
    // Takes the user outputs from their registers and recomputes every line; returns the
    // signals (user outputs, lines) whose level changed, in order.
    std::vector<Change> Evaluate(const SignalLevel& level);
    bool Level(std::string_view signal) const;

private:
    DeviceMemory& m_device;
    SelectedRegisters m_lines;
    SelectedRegisters m_outputs;
    std::array<bool, kLines> m_input{};
    std::array<bool, kLines> m_status{};
    std::array<bool, kUserOutputs> m_userOutput{};
};

}  // namespace Corvane::detail
