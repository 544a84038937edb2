// The image processor's interface: conversions and gamma correction with per-object settings.
#pragma once

#include "Corvane/CorvaneDefs.h"
#include "Corvane/ImageList.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

class CORVANE_API IImageProcessor {
public:
    // A processor holds only its settings.
    virtual ~IImageProcessor() {}

    // Sets the demosaicing method this processor's conversions use.
    // @param colorAlgorithm  A ColorProcessingAlgorithm constant other than DEFAULT.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown method.
    virtual void SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) = 0;
    // The demosaicing method this processor's conversions use.
    virtual ColorProcessingAlgorithm GetColorProcessing() = 0;
    // Number of threads this processor's decompression may use.
    // @param numThreads  Thread count, at least 1.
    // @throws CORVANE_ERR_INVALID_PARAMETER for 0.
    virtual void SetNumDecompressionThreads(unsigned int numThreads) = 0;
    // The number set by SetNumDecompressionThreads().
    virtual unsigned int GetNumDecompressionThreads() = 0;

    // An image list converts as one frame: its only image, or its red, green and blue planes.
    // @param srcImageList  The image, or three planes of equal size.
    // @param destImage  Receives the result (its memory is reused when large enough).
    // @param destFormat  Target pixel format.
    // @throws CORVANE_ERR_IM_NOT_SUPPORTED for a conversion that is not possible;
    //     CORVANE_ERR_INVALID_PARAMETER
    //     for an empty list or planes of different sizes.
    virtual void Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    // The same, as a new image.
    // @return The converted image.
    virtual ImagePtr Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const = 0;
    // Converts an image into another pixel format, written into destImage.
    // @param srcImage  The image to convert.
    // @param destImage  Receives the result.
    // @param destFormat  Target pixel format.
    // @throws CORVANE_ERR_IM_NOT_SUPPORTED for a conversion that is not possible.
    virtual void Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const = 0;
    // Converts an image into another pixel format.
    // @param srcImage  The image to convert.
    // @param destFormat  Target pixel format.
    // @throws CORVANE_ERR_IM_NOT_SUPPORTED for a conversion that is not possible.
    // @return The converted image.
    virtual ImagePtr Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const = 0;
    // Gamma correction: out = full * (in / full)^(1 / gamma); the inverse raises to gamma instead.
    // @param srcImage  The image.
    // @param destImage  Receives the result.
    // @param gamma  The gamma, greater than 0.
    // @param isGammaInverse  True for the inverse correction.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a gamma of 0 or less; CORVANE_ERR_IM_NOT_SUPPORTED for
    //     packed or
    //     compressed formats.
    virtual void ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                            bool isGammaInverse = false) const = 0;
    // The same, as a new image.
    // @return The corrected image.
    virtual ImagePtr ApplyGamma(const ImagePtr& srcImage, float gamma, bool isGammaInverse = false) const = 0;

protected:
    // A processor with the process-wide defaults.
    IImageProcessor() {}
};

}  // namespace Corvane
