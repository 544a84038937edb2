/*
 * Computes the next exposure time and gain from one frame's measured brightness, as a damped
 * feedback step. Modes, target and limits are read from the device registers on each call, and
 * results go back to the same registers. Exposure is solved first and gain covers what remains.
 */
#include "devices/behaviour/AutoExposure.h"

#include <algorithm>
#include <cmath>

#include "Corvane/CameraDefs.h"
#include "devices/DeviceMemory.h"

namespace Corvane::detail {
namespace {

// What the camera's own ExposureTime and Gain features accept.
constexpr double kMinExposureUs = 10.0, kMaxExposureUs = 30'000'000.0, kMaxGainDb = 48.0;

double Linear(double db) { return std::pow(10.0, db / 20.0); }
double Decibels(double linear) { return 20.0 * std::log10(linear); }

}  // namespace

// Returns true whenever a control is on and the measurement is valid, even if no register was
// written.
bool AutoExposure::OnFrame(const SceneMeasurement& m) {
    const int64_t exposureMode = m_device.ReadInt("ExposureAuto"), gainMode = m_device.ReadInt("GainAuto");
    const bool exposureAuto = exposureMode != ExposureAuto_Off, gainAuto = gainMode != GainAuto_Off;
    if ((!exposureAuto && !gainAuto) || !m.valid) return false;

    // Continuous modes stay on; only a mode read as Once goes to Off.
    auto finishOnce = [&] {
        if (exposureMode == ExposureAuto_Once) m_device.WriteInt("ExposureAuto", ExposureAuto_Off);
        if (gainMode == GainAuto_Once) m_device.WriteInt("GainAuto", GainAuto_Off);
    };
    const double ev = std::clamp(m_device.ReadFloat("AutoExposureEVCompensation"), -3.0, 3.0);
    // One EV doubles the target: 30 percent at +1 EV gives 0.6, while 50 percent is capped at
    // 0.99.
    const double target = std::clamp(m_device.ReadFloat("AutoExposureTargetGreyValue") / 100.0 * std::exp2(ev), 0.01, 0.99);
    const double mean = std::max(m.meanLevel, 1e-4);
    if (std::fabs(mean - target) < kSettledBand) {
        finishOnce();
        return true;
    }
    const double damping = std::clamp(m_device.ReadFloat("AutoExposureControlLoopDamping"), 0.0, 0.99);
    // A saturated frame tells only that it is too bright: at least halve.
    double factor = target / mean;
    if (mean > 0.98) factor = std::min(factor, 0.5);
    // With target 0.5, mean 0.25 and damping 0.5, the factor 2 becomes a step of about 1.41.
    const double step = std::pow(factor, 1.0 - damping);

    double eLo = std::max(kMinExposureUs, m_device.ReadFloat("AutoExposureExposureTimeLowerLimit"));
    double eHi = std::min(kMaxExposureUs, m_device.ReadFloat("AutoExposureExposureTimeUpperLimit"));
    double gLo = std::max(0.0, m_device.ReadFloat("AutoExposureGainLowerLimit"));
    double gHi = std::min(kMaxGainDb, m_device.ReadFloat("AutoExposureGainUpperLimit"));
    // std::clamp needs ordered bounds, so with crossed limits the lower one wins.
    if (eHi < eLo) eHi = eLo;
    if (gHi < gLo) gHi = gLo;

    double exposure = m.exposureTimeUs, gainDb = m.gainDb;
    const double signal = exposure * Linear(gainDb) * step;  // exposure x gain the frame needs
    if (exposureAuto) {
        // Dividing by the lowest allowed gain makes exposure as long as its limit permits before
        // gain rises.
        const double gainFloor = gainAuto ? Linear(gLo) : Linear(gainDb);
        exposure = std::clamp(signal / gainFloor, eLo, eHi);
    }
    if (gainAuto) gainDb = std::clamp(Decibels(std::max(signal / exposure, 1e-9)), gLo, gHi);

    if (exposureAuto && std::fabs(exposure - m_device.ReadFloat("ExposureTime")) > 1e-3 * exposure)
        m_device.WriteFloat("ExposureTime", exposure);
    if (gainAuto && std::fabs(gainDb - m_device.ReadFloat("Gain")) > 1e-3) m_device.WriteFloat("Gain", gainDb);
    // Held at a limit: Once has done what it can.
    if (exposure == m.exposureTimeUs && gainDb == m.gainDb) finishOnce();
    return true;
}

}  // namespace Corvane::detail
