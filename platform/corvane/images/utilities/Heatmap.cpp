// ImageUtilityHeatmap: monochrome values coloured along a gradient, with a process-wide range
// and gradient.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "Corvane/ImageUtilityDefs.h"
#include "core/Throw.h"
#include "images/convert/ConvertEngine.h"
#include "images/utilities/UtilitySupport.h"

namespace Corvane {

namespace {

using namespace detail::utilities;
using Color = ImageUtilityHeatmap::HeatmapColor;

// The range is in percent of full scale. Palette relies on low < high, by whose difference it
// divides, and on colours from 1 to 7; the setters enforce both.
struct HeatmapSettings {
    unsigned low = 0, high = 100;
    Color lowColor = ImageUtilityHeatmap::HEATMAP_BLUE, highColor = ImageUtilityHeatmap::HEATMAP_RED;
};

// Guards g_settings: reads go through CurrentSettings, and the setters lock it themselves.
std::mutex g_settingsMutex;
HeatmapSettings g_settings;

// Returns a copy, so the lock is held only briefly and the caller works with one consistent set.
HeatmapSettings CurrentSettings() {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    return g_settings;
}

// Indexed by colour number minus one; the order of the rows is the order of the gradient.
constexpr uint8_t kStops[7][3] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 255},  {0, 255, 0},
                                  {255, 255, 0}, {255, 0, 0},   {255, 255, 255}};

// Keeps numbers outside 1 to 7 out of the settings, where they would index beyond kStops.
void RequireColor(Color c) {
    if (c < ImageUtilityHeatmap::HEATMAP_BLACK || c > ImageUtilityHeatmap::HEATMAP_WHITE)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Heat map colour " << int(c) << " does not exist (1 to 7)");
}

// The colour of each value 0..full.
std::vector<uint8_t> Palette(const HeatmapSettings& s, unsigned bits) {
    // Collects the stops from low to high colour, both included, walking backwards when the low
    // colour has the larger number. Colours 2 to 5 give blue, cyan, green, yellow.
    std::vector<const uint8_t*> stops;
    const int step = s.highColor >= s.lowColor ? 1 : -1;
    for (int c = s.lowColor;; c += step) {
        stops.push_back(kStops[c - 1]);
        // Tested after the push, so equal colours leave a single stop.
        if (c == s.highColor) break;
    }
    const size_t entries = size_t(1) << bits;
    const double full = FullScale(bits);
    std::vector<uint8_t> palette(entries * 3);
    const size_t n = stops.size();
    for (size_t v = 0; v < entries; ++v) {
        const double p = 100.0 * double(v) / full;
        // Values below the range take the first stop and values above it the last. With range 20
        // to 70, 45 percent gives t = 0.5.
        const double t = std::min(std::max((p - s.low) / double(s.high - s.low), 0.0), 1.0);
        for (size_t k = 0; k < 3; ++k) {
            // A single stop colours everything alike; it must be handled before n - 2 below, which
            // would wrap.
            if (n == 1) {
                palette[v * 3 + k] = stops[0][k];
                continue;
            }
            const double position = t * double(n - 1);
            // At t = 1 the position is n - 1, which has no following stop; the limit keeps the
            // last pair, and the fraction of 1 then yields the last stop exactly.
            const size_t i = std::min(static_cast<size_t>(std::floor(position)), n - 2);
            const double a = stops[i][k], b = stops[i + 1][k];
            // With four stops blue, cyan, green, yellow and t = 0.5, the position is 1.5: halfway
            // from cyan to green, so the blue component is 127.5 and rounds to 128.
            palette[v * 3 + k] = static_cast<uint8_t>(std::floor(a + (b - a) * (position - double(i)) + 0.5));
        }
    }
    return palette;
}

Result Heatmap(const ImagePtr& src) {
    // Taken once, so a setter called from another thread meanwhile cannot mix two gradients in one
    // image.
    const HeatmapSettings settings = CurrentSettings();
    const IImage& image = SourceOf(src);
    PixelView view = CheckedView(image);
    SampleFormat f = SamplesOf(view.pixelFormat);
    std::vector<uint8_t> converted;
    // Unsigned monochrome is read in place by ReadRow; any other format is converted to Mono8 or
    // Mono16 first.
    const bool mono = f.format != UNKNOWN_PIXELFORMAT && !f.colour && f.kind == SampleKind::Unsigned &&
                      detail::convert::ClassifyFormat(view.pixelFormat).family == detail::convert::Family::Mono;
    if (!mono) {
        const auto c = detail::convert::ClassifyFormat(view.pixelFormat);
        const PixelFormatEnums target = c.bits > 8 ? PixelFormat_Mono16 : PixelFormat_Mono8;
        // Comes before the buffer is allocated and filled.
        detail::convert::CheckConvertible(view.pixelFormat, target);
        const size_t stride = detail::PackedRowBytes(detail::PixelFormatInfoOf(target), view.width);
        converted.resize(stride * view.height);
        detail::convert::ConvertPixels(view, target, detail::convert::ResolveAlgorithm(DEFAULT),
                                       Image::GetNumDecompressionThreads(), converted.data(), stride);
        // From here the view refers to the local buffer, which must outlive the ForBands call
        // below.
        view.data = converted.data();
        view.stride = stride;
        view.imageSize = converted.size();
        view.pixelFormat = target;
        f = SamplesOf(target);
    }
    // Built for the depth of the samples actually read, so a sample value indexes it directly: 256
    // colours for 8 bits, 65536 for 16.
    const std::vector<uint8_t> palette = Palette(settings, f.bits);
    Result result = MakeResult(image, view.width, view.height, PixelFormat_RGB8);
    ForBands(view.height, view.width * 4, Image::GetNumDecompressionThreads(), [&](size_t, size_t begin, size_t end) {
        // Each band has its own row buffers and writes only its own output rows, so bands share
        // nothing they modify.
        std::vector<double> row(view.width);
        std::vector<uint16_t> scratch;
        for (size_t y = begin; y < end; ++y) {
            ReadRow(view, f, y, row.data(), scratch);
            uint8_t* out = result.data + y * result.stride;
            for (size_t x = 0; x < view.width; ++x) {
                const uint8_t* colour = &palette[static_cast<size_t>(row[x]) * 3];
                out[3 * x] = colour[0], out[3 * x + 1] = colour[1], out[3 * x + 2] = colour[2];
            }
        }
    });
    return result;
}

}  // namespace

ImagePtr ImageUtilityHeatmap::CreateHeatmap(const ImagePtr& src) { return Heatmap(src).image; }

void ImageUtilityHeatmap::CreateHeatmap(const ImagePtr& src, ImagePtr& dest) {
    // Precedes the rendering; Deliver then receives a finished image, and an exception in Heatmap
    // skips it.
    DestinationOf(dest);
    Deliver(Heatmap(src), dest);
}

void ImageUtilityHeatmap::SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue) {
    // Equal limits are refused as well, because Palette divides by their difference.
    if (!(newLowValue < newHighValue) || newHighValue > 100)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The heat map range " << newLowValue << " to " << newHighValue
                                                                           << " must satisfy 0 <= low < high <= 100");
    // Both limits change under one lock, so no reader sees a new low with an old high.
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings.low = newLowValue;
    g_settings.high = newHighValue;
}

void ImageUtilityHeatmap::GetHeatmapRange(unsigned int* currentLowValue, unsigned int* currentHighValue) {
    if (currentLowValue == nullptr || currentHighValue == nullptr)
        CORVANE_THROW(CORVANE_ERR_INVALID_ADDRESS, "A result pointer is null");
    // One snapshot supplies both outputs, so they belong to the same SetHeatmapRange call.
    const HeatmapSettings s = CurrentSettings();
    *currentLowValue = s.low;
    *currentHighValue = s.high;
}

void ImageUtilityHeatmap::SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor) {
    // Both colours are checked before either is stored; a bad second one leaves the gradient
    // unchanged.
    RequireColor(newLowColor);
    RequireColor(newHighColor);
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_settings.lowColor = newLowColor;
    g_settings.highColor = newHighColor;
}

void ImageUtilityHeatmap::GetHeatmapColorGradient(HeatmapColor* currentLowColor, HeatmapColor* currentHighColor) {
    if (currentLowColor == nullptr || currentHighColor == nullptr)
        CORVANE_THROW(CORVANE_ERR_INVALID_ADDRESS, "A result pointer is null");
    // Read as a pair, like the range, after both pointers have been checked.
    const HeatmapSettings s = CurrentSettings();
    *currentLowColor = s.lowColor;
    *currentHighColor = s.highColor;
}

}  // namespace Corvane
