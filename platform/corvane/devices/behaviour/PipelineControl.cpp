/*
 * Keeps the balance ratios, lookup table and colour matrix behind the selector registers, and
 * builds from them the settings that Read hands to the camera. A host write goes into the kept
 * values, then back to the selected registers, then into the settings. Automatic white balance
 * instead starts from a frame's measurement and changes only the balance. m_mutex guards the kept
 * values and the settings, and m_unread records an automatic change until Read collects it.
 */
#include "devices/behaviour/PipelineControl.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "devices/DeviceMemory.h"

namespace Corvane::detail {
namespace {

// Limits for loaded and automatic ratios: a channel is lowered or raised by at most a factor of
// eight.
constexpr double kMinRatio = 0.125, kMaxRatio = 8.0;

}  // namespace

PipelineControl::PipelineControl(DeviceMemory& device, size_t sensorWidth, size_t sensorHeight)
    : m_device(device), m_lut(PipelineSettings::kLutSize), m_defects(scene::HotPixels(sensorWidth, sensorHeight)) {
    // Each value maps to itself, so switching on an untouched table changes nothing.
    for (size_t i = 0; i < m_lut.size(); ++i) m_lut[i] = uint16_t(i);
    m_device.WriteInt("DefectTablePixelCount", int64_t(m_defects.size()));
    StoreAll();
    ShowSelected();
    Renew();
}

// BalanceRatio (per BalanceRatioSelector) and LUTValue (per LUTIndex) have one register element
// per selector value: the values kept here are written to all of them.
void PipelineControl::StoreAll() {
    for (size_t i = 0; i < m_balance.size(); ++i) m_device.WriteFloatIfChanged("BalanceRatio", i, m_balance[i]);
    for (size_t i = 0; i < m_lut.size(); ++i) m_device.WriteIntIfChanged("LUTValue", i, m_lut[i]);
}

void PipelineControl::LoadAll() {
    for (size_t i = 0; i < m_balance.size(); ++i)
        m_balance[i] = std::clamp(m_device.ReadFloat("BalanceRatio", i), kMinRatio, kMaxRatio);
    // Clamping comes before narrowing to 16 bits: 70000 becomes 4095, where a bare cast would wrap
    // it to 4464.
    for (size_t i = 0; i < m_lut.size(); ++i)
        m_lut[i] = uint16_t(std::clamp<int64_t>(m_device.ReadInt("LUTValue", i), 0, 4095));
}

void PipelineControl::Register(FeatureRoutes& routes, std::function<void()> settled) {
    static const std::vector<std::string_view> kFeatures = {
        "BalanceRatioSelector", "BalanceRatio", "BalanceWhiteAuto", "GammaEnable", "Gamma", "LUTSelector", "LUTEnable",
        "LUTIndex", "LUTValue", "ColorTransformationSelector", "ColorTransformationEnable",
        "ColorTransformationValueSelector", "ColorTransformationValue", "SaturationEnable", "Saturation",
        "SharpeningEnable", "Sharpening", "SharpeningThreshold", "DefectCorrectStaticEnable", "DefectCorrectionMode",
        "DefectTableIndex"};
    routes.Add(kFeatures,
               [this, settled = std::move(settled)](std::string_view feature) {
                   // Has released the lock by the time it returns, so the callback may call Read.
                   OnWrite(feature);
                   settled();
               },
               FeatureRoutes::kInSession);
}

// Brings the registers that depend on a selector in line with the kept values. A selector out of
// range leaves its value register alone, but an unknown defect index shows coordinates 0, 0. After
// construction, callers hold m_mutex.
void PipelineControl::ShowSelected() {
    const int64_t ratio = m_device.ReadInt("BalanceRatioSelector");
    // Index 0 is the red ratio and 1 the blue; green has none, being the fixed reference.
    if (ratio >= 0 && ratio < 2) m_device.WriteFloatIfChanged("BalanceRatio", uint64_t(ratio), m_balance[size_t(ratio)]);
    const int64_t value = m_device.ReadInt("ColorTransformationValueSelector");
    if (value >= 0 && value < 12) m_device.WriteFloatIfChanged("ColorTransformationValue", m_transform[size_t(value)]);
    const int64_t index = m_device.ReadInt("LUTIndex");
    if (index >= 0 && size_t(index) < m_lut.size())
        m_device.WriteIntIfChanged("LUTValue", uint64_t(index), m_lut[size_t(index)]);
    const int64_t defect = m_device.ReadInt("DefectTableIndex");
    const bool known = defect >= 0 && size_t(defect) < m_defects.size();
    m_device.WriteIntIfChanged("DefectTableCoordinateX", known ? m_defects[size_t(defect)].x : 0);
    m_device.WriteIntIfChanged("DefectTableCoordinateY", known ? m_defects[size_t(defect)].y : 0);
}

// The written value must be taken into the kept copy before ShowSelected runs, which would
// otherwise overwrite the register with the old one. A selector write changes no kept value and
// only refreshes what is shown.
void PipelineControl::OnWrite(std::string_view feature) {
    std::lock_guard lock(m_mutex);
    if (feature == "BalanceRatio") {
        const int64_t ratio = m_device.ReadInt("BalanceRatioSelector");
        if (ratio >= 0 && ratio < 2) m_balance[size_t(ratio)] = m_device.ReadFloat("BalanceRatio", uint64_t(ratio));
    } else if (feature == "ColorTransformationValue") {
        const int64_t value = m_device.ReadInt("ColorTransformationValueSelector");
        if (value >= 0 && value < 12) m_transform[size_t(value)] = m_device.ReadFloat("ColorTransformationValue");
    } else if (feature == "LUTValue") {
        const int64_t index = m_device.ReadInt("LUTIndex");
        if (index >= 0 && size_t(index) < m_lut.size())
            m_lut[size_t(index)] = uint16_t(std::clamp<int64_t>(m_device.ReadInt("LUTValue", uint64_t(index)), 0, 4095));
    }
    ShowSelected();
    Renew();
}

void PipelineControl::AfterUserSetLoad(bool factoryDefault) {
    // For the defaults the kept values are the source and are stored to the registers; for any
    // other set the registers are the source and are loaded.
    if (factoryDefault) {
        std::lock_guard lock(m_mutex);
        m_balance = {1.0, 1.0};
        // The first nine values are the identity matrix and the last three are zero, so colours
        // pass unchanged.
        m_transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (size_t i = 0; i < m_lut.size(); ++i) m_lut[i] = uint16_t(i);
        StoreAll();
        ShowSelected();
        Renew();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        LoadAll();  // a user set holds every selector value's element
    }
    // Called outside the scope above because it takes the lock itself. The name makes it pick up
    // the selected matrix value, and the same call refreshes the registers and the settings.
    OnWrite("ColorTransformationValue");
}

// Reads the registers as they stand, so it comes last, after the kept values and registers agree.
void PipelineControl::Renew() {
    PipelineSettings& s = m_settings;
    s.balanceRatio = {m_balance[0], 1.0, m_balance[1]};
    s.gammaEnable = m_device.ReadInt("GammaEnable") != 0;
    s.gamma = m_device.ReadFloat("Gamma");
    s.lutEnable = m_device.ReadInt("LUTEnable") != 0;
    // The table is copied only when in use; otherwise the settings carry an empty one.
    s.lut = s.lutEnable ? m_lut : std::vector<uint16_t>{};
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
}

PipelineSettings PipelineControl::Read() const {
    std::lock_guard lock(m_mutex);
    // Marks the automatic change as collected, so OnFrame stops reporting it while balancing is
    // off.
    m_unread = false;
    return m_settings;
}

bool PipelineControl::OnFrame(const SceneMeasurement& m) {
    const int64_t mode = m_device.ReadInt("BalanceWhiteAuto");
    if (mode == BalanceWhiteAuto_Off || !m.valid) {
        std::lock_guard lock(m_mutex);
        return m_unread;  // a change the camera has not taken yet
    }
    const double r = m.greyPatch[0], g = m.greyPatch[1], b = m.greyPatch[2];
    // A dark channel gives no usable ratio. Balance and mode stay as they are, so Once waits for a
    // later frame.
    if (r <= 0 || g <= 0 || b <= 0) return false;
    // Measured before white balance: one step brings the patch to grey.
    const std::array<double, 2> wanted{std::clamp(g / r, kMinRatio, kMaxRatio), std::clamp(g / b, kMinRatio, kMaxRatio)};
    // A patch of 0.5, 0.4, 0.2 asks for 0.8 on red and 2.0 on blue; a quotient of 10 would be held
    // at 8.
    std::array<double, 2> balance{};
    {
        std::lock_guard lock(m_mutex);
        // Differences up to 0.1 % are ignored: a ratio of 2.0 stays put until the wanted one is
        // more than 0.002 away, so small noise does not cause constant changes.
        for (size_t i = 0; i < 2; ++i)
            if (std::fabs(wanted[i] - m_balance[i]) > 1e-3 * m_balance[i]) m_balance[i] = wanted[i], m_unread = true;
        if (m_unread) m_settings.balanceRatio = {m_balance[0], 1.0, m_balance[1]};
        // Copied under the lock, so the register writes below use one consistent pair.
        balance = m_balance;
    }
    // Register writes reach the node map's lock: not while holding ours (a user's write holds
    // that lock first, then ours). Each ratio has its own element (per BalanceRatioSelector).
    for (size_t i = 0; i < 2; ++i) m_device.WriteFloatIfChanged("BalanceRatio", i, balance[i]);
    // One step is enough for Once, because the measurement does not depend on the balance being
    // set.
    if (mode == BalanceWhiteAuto_Once) m_device.WriteInt("BalanceWhiteAuto", BalanceWhiteAuto_Off);
    return true;
}

}  // namespace Corvane::detail
