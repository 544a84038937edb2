// The camera's processing of the delivered planes after the analog chain, in this order:
// static defect correction, white balance, gamma, user LUT, colour transformation, saturation,
// sharpening. Planes hold linear 16-bit samples (0..65535): one (luma) for monochrome
// layouts, red, green and blue otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "acquisition/pipeline/PipelineSettings.h"

namespace Corvane::detail {

struct Planes {
    size_t width = 0, height = 0;
    unsigned channels = 1;
    std::array<std::vector<uint16_t>, 3> plane;

    void Resize(size_t w, size_t h, unsigned c);
    uint16_t* Row(unsigned channel, size_t y) { return plane[channel].data() + y * width; }
};

struct PixelPosition {
    size_t x, y;
};

class ImagePipeline {
public:
    explicit ImagePipeline(const PipelineSettings& settings);
    // True when Apply would change nothing: every stage off or at its identity.
    bool IsNeutral() const { return m_neutral; }
    // Corrects `defects` (delivered positions) when static defect correction is on, then runs
    // the stages. `greyArea` (x0, y0, x1, y1; empty for the whole frame) is measured before
    // white balance into `greyMeans` when it is not null.
    void Apply(Planes& planes, const std::vector<PixelPosition>& defects, const std::array<size_t, 4>& greyArea,
               std::array<double, 3>* greyMeans) const;

private:
    void CorrectDefects(Planes& planes, const std::vector<PixelPosition>& defects) const;
    void Sharpen(std::vector<uint16_t>& plane, size_t width, size_t height) const;

    // The stages that mix channels or neighbours, on rows [begin, end).
    void MixRows(Planes& planes, size_t begin, size_t end) const;

    PipelineSettings m_s;
    bool m_neutral = true;
    std::vector<uint16_t> m_tone;  // gamma then LUT, 65536 entries; empty when both are off
    // Per channel, white balance then the tone curve in one table of 65536 entries (the same
    // values the stages give one after the other); empty when none of them changes a sample.
    std::array<std::vector<uint16_t>, 3> m_pointwise;
};

}  // namespace Corvane::detail
