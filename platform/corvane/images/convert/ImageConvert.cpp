// Image::Convert: the image's own conversions, with the process-wide thread count.
#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/convert/ImageConversion.h"

namespace Corvane {

// Starts from a new image on every call; the checks and the work are in the overload below.
ImagePtr Image::Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) const {
    ImagePtr converted = Image::Create();
    Convert(converted, format, colorAlgorithm);
    return converted;
}

// The pointer is passed by value, so a new image could not reach the caller: a null one is
// refused, not filled in.
void Image::Convert(ImagePtr destinationImage, PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm) const {
    if (!destinationImage) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination image is a null pointer");
    auto* destination = dynamic_cast<Image*>(destinationImage.get());
    if (destination == nullptr)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination image was not made by this SDK");
    detail::convert::ConvertImage(*this, *destination, format, colorAlgorithm, GetNumDecompressionThreads());
}

}  // namespace Corvane
