// Automatic exposure and gain (ExposureAuto, GainAuto: Off, Once, Continuous): a control loop
// on the mean level of the rendered frames. Each frame moves exposure time and gain by the
// factor that brings the mean to the target grey value, less the damping:
//     step = (target / mean) ^ (1 - AutoExposureControlLoopDamping)
// Exposure time moves first, within its limits; gain makes up the rest within its limits.
// The loop stops within 1 % of full scale of the target; Once then turns itself Off (also
// when a limit holds it). From a tenfold error it settles within 10 frames at damping 0.5.
#pragma once

#include "acquisition/pipeline/SceneMeasurement.h"

namespace Corvane::detail {

class DeviceMemory;

class AutoExposure {
public:
    explicit AutoExposure(DeviceMemory& device) : m_device(device) {}
    // One step on a frame's measurement; writes ExposureTime and Gain, and returns whether
    // the loop runs (the camera then applies what changed).
    bool OnFrame(const SceneMeasurement& measurement);

    static constexpr double kSettledBand = 0.01;  // fraction of full scale

private:
    DeviceMemory& m_device;
};

}  // namespace Corvane::detail
