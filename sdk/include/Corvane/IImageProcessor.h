// The image processor's interface: conversions and gamma correction with per-object settings.
#pragma once

#include "Corvane/CorvaneDefs.h"
#include "Corvane/ImageList.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

class CORVANE_API IImageProcessor {
public:
    virtual ~IImageProcessor() {}

    virtual void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) = 0;
    virtual ColorProcessingAlgorithm GetColorProcessing() = 0;
    virtual void SetNumDecompressionThreads(unsigned int numThreads) = 0;
    virtual unsigned int GetNumDecompressionThreads() = 0;

    // An image list converts as one frame: its only image, or its red, green and blue planes.
    virtual void Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    virtual ImagePtr Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const = 0;
    virtual void Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    virtual ImagePtr Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const = 0;
    // out = full * (in / full)^(1 / gamma); the inverse raises to gamma instead.
    virtual void ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                            bool isGammaInverse = false) const = 0;
    virtual ImagePtr ApplyGamma(const ImagePtr& srcImage, float gamma, bool isGammaInverse = false) const = 0;

protected:
    IImageProcessor() {}
};

}  // namespace Corvane
