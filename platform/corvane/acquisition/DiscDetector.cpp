/*
 * Computes the detector's result from the disc's known position instead of looking at pixels.
 * DetectDisc maps the disc's bounding square from sensor to image coordinates, measures how much
 * of it is visible, and then reports the same disc as three boxes with one class and confidence.
 * An early return hands back the default result, which means nothing was found.
 */
#include "acquisition/DiscDetector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "acquisition/FrameSynthesizer.h"

namespace Corvane::detail {
namespace {

// Rounds first, then saturates to the 16-bit range: 40000 becomes 32767 instead of wrapping.
int16_t Coordinate(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L)); }

}  // namespace

DetectorResult DetectDisc(const AcquisitionSettings& s, uint64_t frame) {
    DetectorResult found;
    if (s.testPattern != TestPattern_Off || !s.playbackFolder.empty()) return found;  // no disc is drawn
    const auto disc = FrameSynthesizer::DiscAt(s.sensorWidth, s.sensorHeight, frame);
    const double stepX = double(StepX(s)), stepY = double(StepY(s));
    // Sensor pixel -> delivered pixel: delivered column j reads sensor column (offsetX + j) * stepX.
    auto imageX = [&](double sx) {
        const double x = sx / stepX - double(s.offsetX);
        // Step 2 and offset 100 take sensor column 300 to 50; mirrored in a width of 640 it
        // becomes 589.
        return s.reverseX ? double(s.width) - 1.0 - x : x;
    };
    auto imageY = [&](double sy) {
        const double y = sy / stepY - double(s.offsetY);
        return s.reverseY ? double(s.height) - 1.0 - y : y;
    };
    const double r = double(disc.radius);
    const double x0 = imageX(double(disc.cx) - r), x1 = imageX(double(disc.cx) + r);
    const double y0 = imageY(double(disc.cy) - r), y1 = imageY(double(disc.cy) + r);
    // Mirroring swaps the ends, so they are put back in order before measuring.
    const double left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1), bottom = std::max(y0, y1);
    const double visibleW = std::min(right, double(s.width)) - std::max(left, 0.0);
    const double visibleH = std::min(bottom, double(s.height)) - std::max(top, 0.0);
    if (visibleW <= 0 || visibleH <= 0 || right <= left || bottom <= top) return found;
    // A 100 by 100 square with 25 columns left of the image gives 7500 / 10000 = 0.75.
    const double confidence = std::clamp(visibleW * visibleH / ((right - left) * (bottom - top)), 0.0, 1.0);

    // The path of the centre (FrameSynthesizer::DiscAt) and its derivative, in image pixels.
    const double t = double(frame % 3600);
    const double w = double(s.sensorWidth), h = double(s.sensorHeight);
    double vx = 0.35 * w * (2 * std::numbers::pi / 120.0) * std::cos(2 * std::numbers::pi * t / 120.0) / stepX;
    double vy = 0.30 * h * (2 * std::numbers::pi / 90.0) * std::cos(2 * std::numbers::pi * t / 90.0) / stepY;
    if (s.reverseX) vx = -vx;
    if (s.reverseY) vy = -vy;
    // At t = 0 with a 1440 x 1080 sensor, steps of 1 and no mirroring, vx is about 26.4 and vy
    // 22.6, so the angle rounds to 41 degrees.
    const double angle = std::atan2(vy, vx) * 180.0 / std::numbers::pi;

    const double cx = imageX(double(disc.cx)), cy = imageY(double(disc.cy));
    InferenceBoundingBox box{};
    box.classId = kDiscClassId;
    box.confidence = float(confidence);

    box.boxType = INFERENCE_BOX_TYPE_CIRCLE;
    box.circle = {Coordinate(cx), Coordinate(cy), Coordinate(r / stepX)};
    found.boxes.push_back(box);

    box = InferenceBoundingBox{};
    box.classId = kDiscClassId;
    box.confidence = float(confidence);
    box.boxType = INFERENCE_BOX_TYPE_RECTANGLE;
    box.rect = {Coordinate(left), Coordinate(top), Coordinate(right), Coordinate(bottom)};
    found.boxes.push_back(box);

    box = InferenceBoundingBox{};
    box.classId = kDiscClassId;
    box.confidence = float(confidence);
    box.boxType = INFERENCE_BOX_TYPE_ROTATED_RECTANGLE;
    // The corners are those of the unturned square; the turn is carried by the angle alone.
    box.rotatedRect = {Coordinate(cx - r / stepX), Coordinate(cy - r / stepY), Coordinate(cx + r / stepX),
                       Coordinate(cy + r / stepY), static_cast<short>(std::lround(angle))};
    found.boxes.push_back(box);

    found.result = kDiscClassId;
    found.confidence = confidence;
    return found;
}

}  // namespace Corvane::detail
