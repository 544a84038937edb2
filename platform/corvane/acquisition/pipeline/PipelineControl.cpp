/*
 * Keeps the values behind the selector features: two balance ratios, the 4096-entry LUT, twelve
 * matrix values and the defect table. The registers show one entry of each at a time, so a write
 * is first stored under the current selector and the registers are then refreshed from the store.
 * Read gathers everything into one PipelineSettings, while OnFrame computes white balance from a
 * measured frame and tells its caller whether the settings should be taken again. m_mutex guards
 * the stored values and the flag m_unread that links these two.
 */
#include "acquisition/pipeline/PipelineControl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "devices/DeviceMemory.h"

namespace Corvane::detail {
namespace {

// Bounds for the ratios OnFrame computes: a patch with green 0.5 and red 0.05 would ask for 10 and
// gets 8.
constexpr double kMinRatio = 0.125, kMaxRatio = 8.0;

}  // namespace

// The features must already exist in the device memory, because the body writes the defect count
// and reads the selectors.
PipelineControl::PipelineControl(DeviceMemory& device, size_t sensorWidth, size_t sensorHeight)
    : m_device(device), m_lut(PipelineSettings::kLutSize), m_defects(scene::HotPixels(sensorWidth, sensorHeight)) {
    for (size_t i = 0; i < m_lut.size(); ++i) m_lut[i] = uint16_t(i);
    m_device.WriteInt("DefectTablePixelCount", int64_t(m_defects.size()));
    ShowSelected();
}

// Selectors and indices belong here too: writing one stores nothing, but OnWrite must then show
// the entry it now points at.
bool PipelineControl::Handles(std::string_view f) {
    static constexpr std::string_view kFeatures[] = {
        "BalanceRatioSelector", "BalanceRatio", "BalanceWhiteAuto", "GammaEnable", "Gamma", "LUTSelector", "LUTEnable",
        "LUTIndex", "LUTValue", "ColorTransformationSelector", "ColorTransformationEnable",
        "ColorTransformationValueSelector", "ColorTransformationValue", "SaturationEnable", "Saturation",
        "SharpeningEnable", "Sharpening", "SharpeningThreshold", "DefectCorrectStaticEnable", "DefectCorrectionMode",
        "DefectTableIndex"};
    return std::find(std::begin(kFeatures), std::end(kFeatures), f) != std::end(kFeatures);
}

// OnWrite calls this with m_mutex held, so it must not lock again. A balance, matrix or LUT
// selector out of range leaves the shown value as it was.
void PipelineControl::ShowSelected() {
    const int64_t ratio = m_device.ReadInt("BalanceRatioSelector");
    if (ratio >= 0 && ratio < 2) m_device.WriteFloatIfChanged("BalanceRatio", m_balance[size_t(ratio)]);
    const int64_t value = m_device.ReadInt("ColorTransformationValueSelector");
    if (value >= 0 && value < 12) m_device.WriteFloatIfChanged("ColorTransformationValue", m_transform[size_t(value)]);
    const int64_t index = m_device.ReadInt("LUTIndex");
    if (index >= 0 && size_t(index) < m_lut.size()) m_device.WriteIntIfChanged("LUTValue", m_lut[size_t(index)]);
    const int64_t defect = m_device.ReadInt("DefectTableIndex");
    // With an empty table no index is known, and both coordinates read 0.
    const bool known = defect >= 0 && size_t(defect) < m_defects.size();
    m_device.WriteIntIfChanged("DefectTableCoordinateX", known ? m_defects[size_t(defect)].x : 0);
    m_device.WriteIntIfChanged("DefectTableCoordinateY", known ? m_defects[size_t(defect)].y : 0);
}

// Storing comes before ShowSelected: the other way round, the refresh would overwrite the user's
// new register value with the old stored one.
void PipelineControl::OnWrite(std::string_view feature) {
    std::lock_guard lock(m_mutex);
    if (feature == "BalanceRatio") {
        const int64_t ratio = m_device.ReadInt("BalanceRatioSelector");
        if (ratio >= 0 && ratio < 2) m_balance[size_t(ratio)] = m_device.ReadFloat("BalanceRatio");
    } else if (feature == "ColorTransformationValue") {
        const int64_t value = m_device.ReadInt("ColorTransformationValueSelector");
        if (value >= 0 && value < 12) m_transform[size_t(value)] = m_device.ReadFloat("ColorTransformationValue");
    } else if (feature == "LUTValue") {
        const int64_t index = m_device.ReadInt("LUTIndex");
        // A LUTValue of 5000 is stored as 4095, and ShowSelected then puts 4095 back into the
        // register.
        if (index >= 0 && size_t(index) < m_lut.size())
            m_lut[size_t(index)] = uint16_t(std::clamp<int64_t>(m_device.ReadInt("LUTValue"), 0, 4095));
    }
    ShowSelected();
}

PipelineSettings PipelineControl::Read() const {
    std::lock_guard lock(m_mutex);
    // Cleared under the same lock as the copy, so a ratio OnFrame changes later raises the flag
    // again and is not lost.
    m_unread = false;
    PipelineSettings s;
    // Selector 0 is red and 1 is blue; green is the fixed reference.
    s.balanceRatio = {m_balance[0], 1.0, m_balance[1]};
    s.gammaEnable = m_device.ReadInt("GammaEnable") != 0;
    s.gamma = m_device.ReadFloat("Gamma");
    s.lutEnable = m_device.ReadInt("LUTEnable") != 0;
    // Left empty when off, which spares the copy and keeps unused entries out of comparisons
    // between settings.
    if (s.lutEnable) s.lut = m_lut;
    // Only the RGB-to-RGB matrix is built; the camera delivers no YUV through it.
    s.colorTransformationEnable = m_device.ReadInt("ColorTransformationEnable") != 0 &&
                                  m_device.ReadInt("ColorTransformationSelector") == ColorTransformationSelector_RGBtoRGB;
    s.colorTransformation = m_transform;
    s.saturationEnable = m_device.ReadInt("SaturationEnable") != 0;
    s.saturation = m_device.ReadFloat("Saturation");
    s.sharpeningEnable = m_device.ReadInt("SharpeningEnable") != 0;
    s.sharpening = m_device.ReadFloat("Sharpening");
    s.sharpeningThreshold = m_device.ReadFloat("SharpeningThreshold");
    s.defectCorrection = m_device.ReadInt("DefectCorrectStaticEnable") != 0;
    s.defectCorrectionMode = DefectCorrectionModeEnums(m_device.ReadInt("DefectCorrectionMode"));
    return s;
}

bool PipelineControl::OnFrame(const SceneMeasurement& m) {
    const int64_t mode = m_device.ReadInt("BalanceWhiteAuto");
    if (mode == BalanceWhiteAuto_Off || !m.valid) {
        std::lock_guard lock(m_mutex);
        return m_unread;  // a change the camera has not taken yet
    }
    const double r = m.greyPatch[0], g = m.greyPatch[1], b = m.greyPatch[2];
    // A channel at zero gives no usable ratio. Once stays armed and tries again with the next
    // frame.
    if (r <= 0 || g <= 0 || b <= 0) return false;
    // Measured before white balance: one step brings the patch to grey.
    const std::array<double, 2> wanted{std::clamp(g / r, kMinRatio, kMaxRatio), std::clamp(g / b, kMinRatio, kMaxRatio)};
    double shown = 0;
    int64_t selected = -1;
    {
        std::lock_guard lock(m_mutex);
        // Changes up to 0.1 % are ignored: at a ratio of 2.0 the new one must differ by more than
        // 0.002 to be stored and flagged.
        for (size_t i = 0; i < 2; ++i)
            if (std::fabs(wanted[i] - m_balance[i]) > 1e-3 * m_balance[i]) m_balance[i] = wanted[i], m_unread = true;
        selected = m_device.ReadInt("BalanceRatioSelector");
        if (selected >= 0 && selected < 2) shown = m_balance[size_t(selected)];
    }
    // Register writes reach the node map's lock: not while holding ours (a user's write holds
    // that lock first, then ours).
    if (selected >= 0 && selected < 2) m_device.WriteFloatIfChanged("BalanceRatio", shown);
    // Reached only after a usable measurement, so Once ends with the first frame that gave ratios.
    if (mode == BalanceWhiteAuto_Once) m_device.WriteInt("BalanceWhiteAuto", BalanceWhiteAuto_Off);
    return true;
}

}  // namespace Corvane::detail
