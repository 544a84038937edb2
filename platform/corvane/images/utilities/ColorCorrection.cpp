// ImageUtilityCCM::CreateColorCorrected: each pixel's colour multiplied by the settings' matrix,
// in linear light for sRGB.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/convert/ConvertEngine.h"
#include "images/utilities/ColorCorrectionMatrix.h"
#include "images/utilities/UtilitySupport.h"

namespace Corvane {

namespace {

using namespace detail::utilities;

// The sRGB curve from stored value to linear light, and its inverse below; both work on 0..1, with
// a straight piece near black.
double Decode(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }
double Encode(double y) { return y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1.0 / 2.4) - 0.055; }

// The source as interleaved 8- or 16-bit RGB/BGR: itself, or converted.
struct ColourSource {
    // Points into the source image or into converted below. Moving the struct keeps the vector's
    // buffer and so the pointer, but a copy's view would still refer to the original's buffer.
    PixelView view;
    SampleFormat samples;
    std::vector<uint8_t> converted;
};

ColourSource ColourOf(const IImage& image) {
    ColourSource s;
    s.view = CheckedView(image);
    s.samples = SamplesOf(s.view.pixelFormat);
    // Samples that fill a whole byte or word can be indexed directly by Correct, in either channel
    // order and with a fourth channel; anything else is converted first.
    const bool direct = s.samples.colour && ((s.samples.storage == detail::convert::Storage::Bytes && s.samples.bits == 8) ||
                                             (s.samples.storage == detail::convert::Storage::Words && s.samples.bits == 16));
    if (direct) return s;
    const auto c = detail::convert::ClassifyFormat(s.view.pixelFormat);
    const bool colour = c.family == detail::convert::Family::Mosaic || c.family == detail::convert::Family::Rgb ||
                        c.family == detail::convert::Family::Yuv;
    if (!colour)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, detail::PixelFormatInfoOf(s.view.pixelFormat).name
                                                        << " images have no colour to correct");
    // Sources deeper than 8 bits go to 16 so that the conversion does not drop their precision.
    const PixelFormatEnums target = c.bits > 8 ? PixelFormat_RGB16 : PixelFormat_RGB8;
    const size_t stride = detail::PackedRowBytes(detail::PixelFormatInfoOf(target), s.view.width);
    s.converted.resize(stride * s.view.height);
    detail::convert::ConvertPixels(s.view, target, detail::convert::ResolveAlgorithm(DEFAULT),
                                   Image::GetNumDecompressionThreads(), s.converted.data(), stride);
    // Redirects the view to the converted pixels, so Correct handles both cases alike. Width and
    // height carry over.
    s.view.data = s.converted.data();
    s.view.stride = stride;
    s.view.imageSize = s.converted.size();
    s.view.pixelFormat = target;
    s.view.channels = 3;
    s.samples = SamplesOf(target);
    return s;
}

// T must match the sample depth, uint8_t for 8 bits and uint16_t for 16; then no stored value can
// index past the table of 2^bits entries.
template <class T>
void Correct(const ColourSource& s, const Matrix3& m, bool srgb, const Result& result) {
    const double full = FullScale(s.samples.bits);
    const bool bgr = detail::convert::ClassifyFormat(s.samples.format).bgr;
    const size_t channels = s.samples.channels;
    // Decoding through a table: one entry a stored value.
    std::vector<double> linear(size_t(1) << s.samples.bits);
    // Filled once per image, which saves a pow call for each sample read.
    for (size_t v = 0; v < linear.size(); ++v) linear[v] = srgb ? Decode(double(v) / full) : double(v) / full;
    ForBands(s.view.height, s.view.width * 16, Image::GetNumDecompressionThreads(), [&](size_t, size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            const T* in = reinterpret_cast<const T*>(s.view.data + y * s.view.stride);
            T* out = reinterpret_cast<T*>(result.data + y * result.stride);
            for (size_t x = 0; x < s.view.width; ++x) {
                const T* p = in + x * channels;
                T* q = out + x * channels;
                // The matrix works in red, green, blue order, so BGR pixels are swapped on reading
                // and swapped back through the index at when written.
                const double rgb[3] = {linear[p[bgr ? 2 : 0]], linear[p[1]], linear[p[bgr ? 0 : 2]]};
                for (size_t row = 0; row < 3; ++row) {
                    double v = m[row * 3] * rgb[0] + m[row * 3 + 1] * rgb[1] + m[row * 3 + 2] * rgb[2];
                    // Negative coefficients can push a result below 0 and large ones above 1: the
                    // row 1.60, -0.40, -0.20 turns pure green into -0.40, stored as 0.
                    v = std::min(std::max(v, 0.0), 1.0);
                    // Clamped again, since rounding inside Encode must not carry the value outside
                    // what T can hold.
                    if (srgb) v = std::min(std::max(Encode(v), 0.0), 1.0);
                    const size_t at = bgr ? 2 - row : row;
                    // Rounds half up: 0.5 at full scale 255 becomes 128.
                    q[at] = static_cast<T>(std::floor(v * full + 0.5));
                }
                // The fourth channel is copied, not corrected.
                if (channels == 4) q[3] = p[3];
            }
        }
    });
}

// The settings are validated before the source is touched. The result takes the view's format, so
// a directly usable source keeps its own and a converted one yields RGB8 or RGB16.
Result Corrected(const ImagePtr& src, const CCMSettings& settings) {
    const Matrix3 m = MatrixOf(settings);
    const IImage& image = SourceOf(src);
    const ColourSource s = ColourOf(image);
    Result result = MakeResult(image, s.view.width, s.view.height, s.view.pixelFormat);
    if (s.samples.bits == 8) Correct<uint8_t>(s, m, settings.ColorSpace == sRGB, result);
    else Correct<uint16_t>(s, m, settings.ColorSpace == sRGB, result);
    return result;
}

}  // namespace

ImagePtr ImageUtilityCCM::CreateColorCorrected(const ImagePtr& src, const CCMSettings& settings) {
    return Corrected(src, settings).image;
}

void ImageUtilityCCM::CreateColorCorrected(const ImagePtr& src, ImagePtr& dest, const CCMSettings& settings) {
    // Runs before any pixel work; Deliver is reached only if the correction did not raise.
    DestinationOf(dest);
    Deliver(Corrected(src, settings), dest);
}

}  // namespace Corvane
