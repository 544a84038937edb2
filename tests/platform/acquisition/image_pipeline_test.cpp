// The camera's pipeline on planes large enough to be split into row bands across threads,
// against the stages' documented formulas applied one after the other, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "acquisition/pipeline/ImagePipeline.h"

using namespace Corvane::detail;

namespace {

// Clamps to 0..65535 and otherwise rounds halves up, since the cast truncates after adding 0.5:
// 99.5 becomes 100, 70000 becomes 65535 and -3 becomes 0.
uint16_t Round16(double v) { return v <= 0 ? 0 : v >= 65535.0 ? 65535 : uint16_t(v + 0.5); }

// The fixed seed gives the same planes on each run. One generator fills the planes in turn, so the
// channels hold different samples.
Planes RandomPlanes(size_t width, size_t height, unsigned channels) {
    Planes p;
    p.Resize(width, height, channels);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> sample(0, 65535);
    for (unsigned c = 0; c < channels; ++c)
        for (uint16_t& v : p.plane[c]) v = uint16_t(sample(rng));
    return p;
}

// The stages as the header documents them: white balance (colour), gamma, the 12-bit LUT,
// the 3 x 3 transformation with offsets, saturation around BT.601 luma.
void Reference(const PipelineSettings& s, Planes& p) {
    const bool colour = p.channels == 3;
    for (size_t i = 0; i < p.width * p.height; ++i) {
        double v[3] = {};
        for (unsigned c = 0; c < p.channels; ++c) {
            uint16_t x = p.plane[c][i];
            // Each stage rounds back to 16 bits before the next one reads the sample. Carrying a
            // double through the whole chain would give other results than the stages applied in
            // turn.
            if (colour) x = Round16(x * s.balanceRatio[c]);
            if (s.gammaEnable) x = Round16(65535.0 * std::pow(x / 65535.0, s.gamma));
            // The top 12 bits select the entry, and its 12-bit value is stretched to 16 bits.
            // Adding 2047, just under half of 4095, rounds to nearest: entry 4095 gives 65535 and
            // entry 2048 gives 32776.
            if (s.lutEnable) x = uint16_t((uint32_t(s.lut[x >> 4]) * 65535u + 2047u) / 4095u);
            v[c] = x;
        }
        if (colour && s.colorTransformationEnable) {
            const auto& m = s.colorTransformation;
            // The inputs are copied first because the loop overwrites v channel by channel, and
            // each output needs all three old values.
            const double R = v[0], G = v[1], B = v[2];
            for (unsigned c = 0; c < 3; ++c)
                v[c] = Round16(m[3 * c] * R + m[3 * c + 1] * G + m[3 * c + 2] * B + m[9 + c] * 65535.0);
        }
        if (colour && s.saturationEnable) {
            // Luma comes from the transformed channels and is taken once, before the loop starts
            // changing them.
            const double Y = 0.299 * v[0] + 0.587 * v[1] + 0.114 * v[2];
            for (unsigned c = 0; c < 3; ++c) v[c] = Round16(Y + s.saturation * (v[c] - Y));
        }
        for (unsigned c = 0; c < p.channels; ++c) p.plane[c][i] = uint16_t(v[c]);
    }
}

// Turns every stage of Reference on with settings that also reach the limits: a balance ratio of
// 1.7 clips samples above 38550. The table falls from 4095 at index 0 to 2048 at index 4095, so a
// skipped or misplaced lookup shows clearly.
PipelineSettings EveryPointStage() {
    PipelineSettings s;
    s.balanceRatio = {1.7, 1.0, 0.6};
    s.gammaEnable = true;
    s.gamma = 0.55;
    s.lutEnable = true;
    s.lut.resize(PipelineSettings::kLutSize);
    for (size_t i = 0; i < s.lut.size(); ++i) s.lut[i] = uint16_t(4095 - i / 2);
    s.colorTransformationEnable = true;
    // Three rows of three weights, then one offset per output channel as a fraction of full scale.
    // Each row of weights sums to 1, so a grey pixel is moved only by the offsets; 0.01 adds
    // 655.35 to red.
    s.colorTransformation = {1.2, -0.1, -0.1, 0.05, 1.1, -0.15, -0.2, 0.3, 0.9, 0.01, -0.02, 0.0};
    s.saturationEnable = true;
    s.saturation = 1.6;
    return s;
}

}  // namespace

// The same settings run on one and on three channels. With one channel Reference skips balance,
// transformation and saturation although they are configured, so the pipeline has to skip them
// too.
TEST(ImagePipelineBands, EqualTheStagesAppliedInTurn) {
    for (unsigned channels : {1u, 3u}) {
        const PipelineSettings s = EveryPointStage();
        // The copy is taken before Apply, which changes its planes in place.
        Planes planes = RandomPlanes(1024, 700, channels), expected = planes;
        ImagePipeline(s).Apply(planes, {}, {}, nullptr);
        Reference(s, expected);
        for (unsigned c = 0; c < channels; ++c)
            ASSERT_EQ(planes.plane[c], expected.plane[c]) << channels << " channel(s), plane " << c;
    }
}

// Recomputes each sample from its 3 x 3 mean, with the rows around a band edge treated like all
// others.
TEST(ImagePipelineBands, SharpeningMatchesTheUnsharpMaskAcrossBandEdges) {
    PipelineSettings s;
    s.sharpeningEnable = true;
    s.sharpening = 0.7;
    s.sharpeningThreshold = 0.01;
    Planes planes = RandomPlanes(640, 900, 1);
    // Keeps the unsharpened samples, because Apply overwrites the plane and the expected mean
    // needs the original neighbours.
    const std::vector<uint16_t> in = planes.plane[0];
    ImagePipeline(s).Apply(planes, {}, {}, nullptr);
    const size_t w = planes.width, h = planes.height;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            double sum = 0;
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx) {
                    // Signed arithmetic lets row 0 reach -1 before clamping instead of wrapping to
                    // a huge index. Edge samples are repeated, so at the top left corner that
                    // sample counts four times in the sum of nine.
                    const size_t yy = size_t(std::clamp<long>(long(y) + dy, 0, long(h) - 1));
                    const size_t xx = size_t(std::clamp<long>(long(x) + dx, 0, long(w) - 1));
                    sum += in[yy * w + xx];
                }
            const double v = in[y * w + x], detail = v - sum / 9.0;
            // The threshold is 655.35 and must be exceeded. A sample of 10000 with mean 9000 has
            // detail 1000 and becomes 10700; with mean 9500 the detail of 500 leaves it unchanged.
            const uint16_t want = std::fabs(detail) > 0.01 * 65535.0 ? Round16(v + 0.7 * detail) : in[y * w + x];
            ASSERT_EQ(planes.plane[0][y * w + x], want) << "at " << x << ", " << y;
        }
}
