// Process-wide image settings: the default colour processing and the decompression threads.
#include <atomic>
#include <thread>

#include "Corvane/Image.h"
#include "core/Throw.h"

namespace Corvane {

namespace {
std::atomic<ColorProcessingAlgorithm> g_defaultColorProcessing{HQ_LINEAR};
// hardware_concurrency may return 0 when the number is unknown; the maximum with 1 keeps the start
// value usable.
std::atomic<unsigned int> g_decompressionThreads{std::max(1u, std::thread::hardware_concurrency())};
}  // namespace

void IImage::SetDefaultColorProcessing(ColorProcessingAlgorithm defaultMethod) {
    // The range test relies on DEFAULT being the lowest enumerator and WEIGHTED_DIRECTIONAL_FILTER
    // the highest; an algorithm added outside them would be refused.
    if (defaultMethod < DEFAULT || defaultMethod > WEIGHTED_DIRECTIONAL_FILTER)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Colour processing algorithm " << static_cast<int>(defaultMethod) << " does not exist");
    // DEFAULT names whatever the default is; it cannot be the default itself.
    if (defaultMethod == DEFAULT) return;
    g_defaultColorProcessing = defaultMethod;
}

ColorProcessingAlgorithm IImage::GetDefaultColorProcessing() { return g_defaultColorProcessing; }

// Forwards to IImage, so both classes read and change the same setting.
void Image::SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm) {
    IImage::SetDefaultColorProcessing(colorAlgorithm);
}

ColorProcessingAlgorithm Image::GetDefaultColorProcessing() { return IImage::GetDefaultColorProcessing(); }

void Image::SetNumDecompressionThreads(unsigned int numThreads) {
    // Together with the start value this keeps the stored number at 1 or more, so readers of it
    // need no test for zero.
    if (numThreads == 0) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "At least one decompression thread is needed");
    g_decompressionThreads = numThreads;
}

unsigned int Image::GetNumDecompressionThreads() { return g_decompressionThreads; }

}  // namespace Corvane
