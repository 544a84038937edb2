// ImageUtilityPolarization: Stokes parameters, angle and degree of linear polarisation and
// glare reduction, one value a 2 x 2 block of polariser angles; quadrant extraction.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Corvane/ImageUtilityDefs.h"
#include "core/Throw.h"
#include "images/convert/ConvertEngine.h"
#include "images/convert/PolarizedViews.h"
#include "images/utilities/UtilitySupport.h"

namespace Corvane {

namespace {

using namespace detail::utilities;
using detail::convert::PolarizationAngle;

// What Value computes for a block. Each quantity is brought to a nominal [0, 1], so Polarisation
// can scale them alike.
enum class Quantity { S0, S1, S2, Dolp, Aolp, Glare };

bool IsPolarised(PixelFormatEnums f) {
    const auto filter = detail::PixelFormatInfoOf(f).colorFilter;
    return filter == detail::ColorFilter::Polarized || filter == detail::ColorFilter::BayerRGPolarized;
}

// The four angles' intensities at half size, each scaled to [0, 1], in the order I0, I45,
// I90, I135; and the depth of the source's samples.
struct Quadrants {
    size_t width = 0, height = 0;
    std::vector<double> angle[4];
    unsigned bits = 8;
};

// Extracts the four quadrants one at a time, turns colour ones into monochrome and divides by full
// scale, so that Value works the same for every depth. The algorithm matters for colour quadrants
// only.
Quadrants QuadrantsOf(const IImage& image, ColorProcessingAlgorithm algorithm) {
    const PixelView source = CheckedView(image);
    if (!IsPolarised(source.pixelFormat))
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, detail::PixelFormatInfoOf(source.pixelFormat).name
                                                        << " is not a polarised format");
    const ColorProcessingAlgorithm resolved = detail::convert::ResolveAlgorithm(algorithm);
    Quadrants q;
    q.bits = detail::convert::ClassifyFormat(source.pixelFormat).bits;
    // Whole blocks only: a source 5 pixels wide gives 2 columns, and the odd column or row at the
    // edge is left out.
    q.width = source.width / 2;
    q.height = source.height / 2;
    for (int a = 0; a < 4; ++a) {
        ImagePtr quadrant = Image::Create();
        detail::convert::ExtractQuadrant(image, static_cast<Image&>(*quadrant.get()), PolarizationAngle(a));
        PixelView view = quadrant->ViewPixels();
        // Declared outside the branch because `view` points into it until the rows below have been
        // read.
        std::vector<uint8_t> mono;
        if (detail::convert::ClassifyFormat(view.pixelFormat).family == detail::convert::Family::Mosaic) {
            // A colour quadrant: demosaiced, then its luma.
            const PixelFormatEnums target = q.bits > 8 ? PixelFormat_Mono16 : PixelFormat_Mono8;
            const size_t stride = detail::PackedRowBytes(detail::PixelFormatInfoOf(target), view.width);
            mono.resize(stride * view.height);
            if (view.width > 0 && view.height > 0)
                detail::convert::ConvertPixels(view, target, resolved, Image::GetNumDecompressionThreads(), mono.data(),
                                               stride);
            // The view now describes the converted pixels. Data, stride and format have to change
            // together, since the reading below takes its layout from them.
            view.data = mono.data();
            view.stride = stride;
            view.imageSize = mono.size();
            view.pixelFormat = target;
        }
        const SampleFormat f = SamplesOf(view.pixelFormat);
        // Taken from the format now in `view`, not from q.bits: a 12-bit colour quadrant has
        // become Mono16 by this point and must be divided by 65535, not 4095.
        const double full = FullScale(f.bits);
        std::vector<double>& out = q.angle[a];
        out.resize(q.width * q.height);
        std::vector<double> row(view.width);
        std::vector<uint16_t> scratch;
        for (size_t y = 0; y < q.height; ++y) {
            ReadRow(view, f, y, row.data(), scratch);
            for (size_t x = 0; x < q.width; ++x) out[y * q.width + x] = row[x] / full;
        }
    }
    return q;
}

// Inputs are in [0, 1]. For light fully polarised at 0 degrees, i0 = 1, i45 = i135 = 0.5 and i90 =
// 0, so s0 = 1, s1 = 1 and s2 = 0. That gives S0 0.5, S1 1, S2 0.5, Dolp 1, Aolp 0 and Glare 0.
double Value(Quantity what, double i0, double i45, double i90, double i135) {
    // Each perpendicular pair adds up to the whole intensity, so s0 is the mean of two such sums
    // and lies in [0, 2]. s1 and s2 are differences in [-1, 1], which is why their cases shift by
    // 1 before halving.
    const double s0 = (i0 + i45 + i90 + i135) / 2, s1 = i0 - i90, s2 = i45 - i135;
    const double linear = std::sqrt(s1 * s1 + s2 * s2);
    switch (what) {
        case Quantity::S0: return s0 / 2;
        case Quantity::S1: return (s1 + 1) / 2;
        case Quantity::S2: return (s2 + 1) / 2;
        // A black block has no degree and gives 0 rather than dividing by zero. Samples that
        // disagree can push the ratio past 1: i0 = 1 with the rest 0 gives 1 / 0.5 = 2, held at 1.
        case Quantity::Dolp: return s0 > 0 ? std::min(linear / s0, 1.0) : 0.0;
        // atan2 gives twice the angle, so the factor 90 / pi yields degrees from -90 to 90, and
        // negative ones move up by 180. With s1 = 0 and s2 = -1 the angle is -45, then 135, stored
        // as 0.75.
        case Quantity::Aolp: {
            double degrees = std::atan2(s2, s1) * 90.0 / std::numbers::pi;  // half the angle
            if (degrees < 0) degrees += 180.0;
            // A tiny negative angle can round to exactly 180 when 180 is added. That is the same
            // orientation as 0 and is stored as 0.
            return degrees >= 180.0 ? 0.0 : degrees / 180.0;
        }
        case Quantity::Glare: return (s0 - linear) / 2;
    }
    return 0;
}

// Sources of up to 8 bits give Mono8 and deeper ones Mono16, spread over the full 16 bits even
// when the source has 12.
Result Polarisation(const ImagePtr& src, Quantity what, ColorProcessingAlgorithm algorithm) {
    const IImage& image = SourceOf(src);
    const Quadrants q = QuadrantsOf(image, algorithm);
    const bool deep = q.bits > 8;
    const double full = deep ? 65535.0 : 255.0;
    Result result = MakeResult(image, q.width, q.height, deep ? PixelFormat_Mono16 : PixelFormat_Mono8);
    for (size_t y = 0; y < q.height; ++y)
        for (size_t x = 0; x < q.width; ++x) {
            const size_t i = y * q.width + x;
            const double v = Value(what, q.angle[0][i], q.angle[1][i], q.angle[2][i], q.angle[3][i]);
            // Rounds half up, so 0.5 becomes 128 in Mono8. The clamp also catches Glare below
            // zero, which occurs when the linear part exceeds s0.
            const double stored = std::min(std::max(std::floor(full * v + 0.5), 0.0), full);
            if (deep) reinterpret_cast<uint16_t*>(result.data + y * result.stride)[x] = static_cast<uint16_t>(stored);
            else result.data[y * result.stride + x] = static_cast<uint8_t>(stored);
        }
    return result;
}

Result Quadrant(const ImagePtr& src, ImageUtilityPolarization::PolarizationQuadrant which) {
    const IImage& image = SourceOf(src);
    if (which < ImageUtilityPolarization::QUADRANT_I0 || which > ImageUtilityPolarization::QUADRANT_I135)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Polarisation quadrant " << int(which) << " does not exist (0 to 3)");
    // Called for its exceptions alone: a compressed image or too small a buffer is refused before
    // the extraction reads it.
    CheckedView(image);
    Result result;
    result.image = Image::Create();
    detail::convert::ExtractQuadrant(image, static_cast<Image&>(*result.image.get()), PolarizationAngle(int(which)));
    return result;
}

}  // namespace

// Defines both overloads for one quantity. The second calls DestinationOf first, for its
// exceptions, so that a bad destination fails before the image is processed.
#define CORVANE_POLARISATION_PAIR(Name, What)                                                                     \
    ImagePtr ImageUtilityPolarization::Name(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg) {   \
        return Polarisation(src, What, colorProcessingAlg).image;                                                  \
    }                                                                                                              \
    void ImageUtilityPolarization::Name(const ImagePtr& src, ImagePtr& dest, ColorProcessingAlgorithm colorProcessingAlg) { \
        DestinationOf(dest);                                                                                       \
        Deliver(Polarisation(src, What, colorProcessingAlg), dest);                                                \
    }
CORVANE_POLARISATION_PAIR(CreateAolp, Quantity::Aolp)
CORVANE_POLARISATION_PAIR(CreateDolp, Quantity::Dolp)
CORVANE_POLARISATION_PAIR(CreateStokesS0, Quantity::S0)
CORVANE_POLARISATION_PAIR(CreateStokesS1, Quantity::S1)
CORVANE_POLARISATION_PAIR(CreateStokesS2, Quantity::S2)
#undef CORVANE_POLARISATION_PAIR

ImagePtr ImageUtilityPolarization::CreateGlareReduced(const ImagePtr& src) {
    return Polarisation(src, Quantity::Glare, DEFAULT).image;
}

void ImageUtilityPolarization::CreateGlareReduced(const ImagePtr& src, ImagePtr& dest) {
    DestinationOf(dest);
    Deliver(Polarisation(src, Quantity::Glare, DEFAULT), dest);
}

ImagePtr ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr& src, PolarizationQuadrant desiredQuadrant) {
    return Quadrant(src, desiredQuadrant).image;
}

void ImageUtilityPolarization::ExtractPolarQuadrant(const ImagePtr& src, ImagePtr& destQuadImage,
                                                    PolarizationQuadrant desiredQuadrant) {
    DestinationOf(destQuadImage);
    const ImagePtr quadrant = Quadrant(src, desiredQuadrant).image;
    // The quadrant is extracted into a new image first, so the destination stays untouched if the
    // extraction throws.
    DestinationOf(destQuadImage).DeepCopy(quadrant);
}

}  // namespace Corvane
