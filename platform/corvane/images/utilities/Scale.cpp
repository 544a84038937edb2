// ImageUtility::CreateScaled: nearest-neighbour resampling of whole pixels.
#include <cmath>
#include <cstring>
#include <vector>

#include "Corvane/ImageUtilityDefs.h"
#include "core/Throw.h"
#include "images/utilities/UtilitySupport.h"

namespace Corvane {

namespace {

using namespace detail::utilities;

constexpr double kMaxResultPixels = double(size_t(1) << 28);

// Rounds down but never to zero: 5 pixels at a factor of 0.1 give 0.5, which becomes 1.
size_t ScaledLength(size_t length, double factor) {
    return std::max<size_t>(1, static_cast<size_t>(std::floor(double(length) * factor)));
}

// Source index of each destination index.
std::vector<size_t> Sources(size_t from, size_t to, double factor) {
    // Samples at the centre of each destination pixel: 4 pixels halved take sources 1 and 3, and 2
    // pixels doubled take 0, 0, 1, 1. The limit matters when ScaledLength has raised a length to
    // 1: 5 pixels at 0.1 give 0.5 / 0.1 = 5, held at 4. `from` must be at least 1, or from - 1
    // would wrap.
    std::vector<size_t> index(to);
    for (size_t i = 0; i < to; ++i)
        index[i] = std::min(from - 1, static_cast<size_t>(std::floor((double(i) + 0.5) / factor)));
    return index;
}

Result Scaled(const ImagePtr& src, ImageUtility::ImageScalingAlgorithm algorithm, double factor) {
    if (algorithm != ImageUtility::NEAREST_NEIGHBOR)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Scaling algorithm " << int(algorithm) << " does not exist");
    if (!std::isfinite(factor) || !(factor > 0.0))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The scaling factor " << factor << " must be positive and finite");
    const IImage& image = SourceOf(src);
    const PixelView view = CheckedView(image);
    const auto& info = detail::PixelFormatInfoOf(view.pixelFormat);
    const auto family = detail::convert::ClassifyFormat(view.pixelFormat).family;
    // A YUV pixel of 24 bits carries its own three samples. In the other layouts neighbours share
    // chroma, so a pixel cannot be moved alone.
    const bool subsampled = family == detail::convert::Family::Yuv && info.bitsPerPixel != 24;
    // What remains has whole-byte pixels that stand by themselves. Picking single pixels out of a
    // mosaic would break its filter pattern.
    if (info.packing != detail::PixelPacking::Unpacked || info.colorFilter != detail::ColorFilter::None ||
        info.bitsPerPixel % 8 != 0 || info.bitsPerPixel == 0 || subsampled)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, info.name << " images cannot be scaled pixel by pixel; "
                                                              << "convert to Mono or RGB first");
    if (view.width == 0 || view.height == 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "An image without pixels cannot be scaled");
    // Sizes are compared as doubles, before any conversion to size_t could overflow. Each side is
    // tested as well as the product, because a side that rounds down to 0 makes the product 0
    // however long the other is.
    const double w = std::floor(double(view.width) * factor), h = std::floor(double(view.height) * factor);
    if (w * h > kMaxResultPixels || w > kMaxResultPixels || h > kMaxResultPixels)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Scaling by " << factor << " would make an image of more than 2^28 pixels");
    const size_t width = ScaledLength(view.width, factor), height = ScaledLength(view.height, factor);
    const size_t pixelBytes = info.bitsPerPixel / 8;
    Result result = MakeResult(image, width, height, view.pixelFormat);
    // Both index tables are built once and then only read, so the bands can share them; each band
    // writes its own rows of the result.
    const std::vector<size_t> columns = Sources(view.width, width, factor), rows = Sources(view.height, height, factor);
    ForBands(height, width * pixelBytes, Image::GetNumDecompressionThreads(), [&](size_t, size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            const uint8_t* in = view.data + rows[y] * view.stride;
            uint8_t* out = result.data + y * result.stride;
            if (pixelBytes == 1)
                for (size_t x = 0; x < width; ++x) out[x] = in[columns[x]];
            else
                for (size_t x = 0; x < width; ++x) std::memcpy(out + x * pixelBytes, in + columns[x] * pixelBytes, pixelBytes);
        }
    });
    return result;
}

}  // namespace

ImagePtr ImageUtility::CreateScaled(const ImagePtr& src, ImageScalingAlgorithm scalingAlg, double scalingFactor) {
    return Scaled(src, scalingAlg, scalingFactor).image;
}

void ImageUtility::CreateScaled(const ImagePtr& src, ImagePtr& dest, ImageScalingAlgorithm scalingAlg,
                                double scalingFactor) {
    // Rejects an unusable destination before the scaling work; Deliver looks it up again for the
    // copy.
    DestinationOf(dest);
    Deliver(Scaled(src, scalingAlg, scalingFactor), dest);
}

}  // namespace Corvane
