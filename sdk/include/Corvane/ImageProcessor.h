// The SDK's image processor: its colour processing and worker threads start as the
// process-wide defaults and are then its own.
#pragma once

#include <atomic>

#include "Corvane/IImageProcessor.h"

namespace Corvane {

class CORVANE_API ImageProcessor : public IImageProcessor {
public:
    // A processor whose colour processing and threads start as the process-wide defaults.
    ImageProcessor();
    // A processor with the same settings.
    ImageProcessor(const ImageProcessor& iface);
    // Takes the other processor's settings.
    ImageProcessor& operator=(const ImageProcessor& iface);
    // A processor holds only its settings.
    virtual ~ImageProcessor();

    void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) override;
    ColorProcessingAlgorithm GetColorProcessing() override;
    void SetNumDecompressionThreads(unsigned int numThreads) override;
    unsigned int GetNumDecompressionThreads() override;

    void Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const override;
    ImagePtr Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const override;
    void Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const override;
    ImagePtr Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const override;
    void ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                    bool applyGammaInverse = false) const override;
    ImagePtr ApplyGamma(const ImagePtr& srcImage, float gamma, bool applyGammaInverse = false) const override;

private:
    std::atomic<ColorProcessingAlgorithm> m_colorProcessing;
    std::atomic<unsigned int> m_threads;
};

}  // namespace Corvane
