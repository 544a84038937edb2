// The virtual camera's on-camera detector. The camera knows the moving disc it draws (see
// FrameSynthesizer::DiscAt: centre and radius in sensor pixels), so it reports exactly it, in
// the delivered image's coordinates (offset, binning, decimation and mirroring applied):
//   - a circle box: the centre, and the radius divided by the horizontal step;
//   - a rectangle box: the disc's bounding square [cx - r, cx + r] x [cy - r, cy + r];
//   - a rotated rectangle box: the same square about the same centre, turned to the disc's
//     direction of motion (rotationAngle = atan2(vy, vx) in whole degrees, vx, vy the
//     derivative of the centre's path in image pixels: +x right, +y down).
// Class ID 1 ("disc") for all three; confidence = the share of the square inside the image.
// No boxes (result -1, confidence 0) when the disc is outside the image or not drawn at all
// (a test pattern or played-back images).
#pragma once

#include <cstdint>
#include <vector>

#include "Corvane/InferenceBoundingBoxResult.h"
#include "acquisition/AcquisitionSettings.h"

namespace Corvane::detail {

constexpr size_t kMaxDetectorBoxes = 3;
constexpr int16_t kDiscClassId = 1;

struct DetectorResult {
    std::vector<InferenceBoundingBox> boxes;
    int64_t result = -1;      // the class found, or -1
    double confidence = 0.0;  // 0 to 1
};

DetectorResult DetectDisc(const AcquisitionSettings& settings, uint64_t frame);

}  // namespace Corvane::detail
