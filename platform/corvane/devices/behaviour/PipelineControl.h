// The image pipeline's side of the camera's node map: reads the pipeline features into
// PipelineSettings, keeps the values behind the pipeline's selectors (BalanceRatioSelector,
// ColorTransformationValueSelector, LUTIndex) and shows the selected one in the value's
// register, publishes the sensor's defect table, and runs automatic white balance.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "acquisition/pipeline/DefaultScene.h"
#include "acquisition/pipeline/PipelineSettings.h"
#include "acquisition/pipeline/SceneMeasurement.h"
#include "devices/behaviour/FeatureRoutes.h"

namespace Corvane::detail {

class DeviceMemory;

class PipelineControl {
public:
    PipelineControl(DeviceMemory& device, size_t sensorWidth, size_t sensorHeight);

    // Features whose host writes this class takes.
    // Registers the pipeline's features (they act within a session); `settled` follows each.
    void Register(FeatureRoutes& routes, std::function<void()> settled);
    void OnWrite(std::string_view feature);
    PipelineSettings Read() const;
    // After a user set wrote the registers back: the Default set restores every selected value
    // too; another set holds the selected ones only, which the tables take.
    void AfterUserSetLoad(bool factoryDefault);
    // BalanceWhiteAuto Once or Continuous: balance ratios from the grey patch of a frame.
    // Returns whether it ran (the camera then applies what changed).
    bool OnFrame(const SceneMeasurement& measurement);

private:
    void ShowSelected();
    void StoreAll();
    void LoadAll();
    // Settings from the registers and tables; the camera asks for them on every feature write,
    // so they are kept, and renewed only when a pipeline register or table changes.
    void Renew();

    DeviceMemory& m_device;
    mutable std::mutex m_mutex;
    std::array<double, 2> m_balance{1.0, 1.0};  // Red, Blue
    mutable bool m_unread = false;              // white balance changed since the last Read
    std::array<double, 12> m_transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::vector<uint16_t> m_lut;
    std::vector<scene::Defect> m_defects;
    PipelineSettings m_settings;
};

}  // namespace Corvane::detail
