// Float samples from untrusted bytes, normalised: every bit pattern (NaN, infinities,
// subnormals, the largest floats) maps into the destination's range, and the order of the
// samples is kept: the finite ones span the whole range, an infinity lies beyond them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corvane/Image.h"
#include "Corvane/ImageUtilityDefs.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t count = std::min<size_t>(size / 4, 4096);
    if (count == 0) return 0;
    std::vector<float> samples(count);
    std::memcpy(samples.data(), data, count * 4);
    fuzz::Refusable([&] {
        Corvane::ImagePtr source = Corvane::Image::Create(count, 1, 0, 0, Corvane::PixelFormat_Mono32f, samples.data());
        Corvane::ImagePtr result = Corvane::ImageUtility::CreateNormalized(source, Corvane::PixelFormat_Mono16);
        const auto* out = static_cast<const uint16_t*>(result->GetData());
        double low = INFINITY, high = -INFINITY;
        for (float v : samples)
            if (std::isfinite(v)) low = std::min<double>(low, v), high = std::max<double>(high, v);
        uint16_t lowest = 0xFFFF, highest = 0;
        for (size_t i = 0; i < count; ++i) {
            const float v = samples[i];
            if (v == INFINITY && low < high && out[i] != 0xFFFF) std::abort();
            if (v == -INFINITY && low < high && out[i] != 0) std::abort();
            if (!std::isfinite(v)) continue;
            lowest = std::min(lowest, out[i]);
            highest = std::max(highest, out[i]);
        }
        if (low < high && (lowest != 0 || highest != 0xFFFF)) std::abort();  // the finite span, end to end
        // Sorted by sample, the finite samples' results never decrease.
        std::vector<size_t> order;
        for (size_t i = 0; i < count; ++i)
            if (std::isfinite(samples[i])) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return samples[a] < samples[b]; });
        for (size_t k = 1; k < order.size(); ++k)
            if (out[order[k]] < out[order[k - 1]]) std::abort();
    });
    return 0;
}
