/*
 * Holds a colour algorithm and a thread count and passes them to the conversion routines with each
 * call. The calls check their image pointers, create a missing destination and then forward. The
 * overloads that return an image start from an empty pointer and go through those that fill one;
 * image lists are first combined into a single image.
 */
#include "Corvane/ImageProcessor.h"

#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/convert/ConvertEngine.h"
#include "images/convert/ImageConversion.h"

namespace Corvane {

namespace {

IImage& Source(const ImagePtr& image) {
    if (!image) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The source image is a null pointer");
    return *image.get();
}

// The destination image; a null pointer gets a new image.
Image& Destination(ImagePtr& image) {
    // The pointer is a reference, so the caller receives the new image through it.
    if (!image) image = Image::Create();
    auto* concrete = dynamic_cast<Image*>(image.get());
    if (concrete == nullptr)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination image was not made by this SDK");
    return *concrete;
}

}  // namespace

// Both settings are read from the process-wide values once; later changes to those do not reach
// this object.
ImageProcessor::ImageProcessor()
    : m_colorProcessing(Image::GetDefaultColorProcessing()), m_threads(Image::GetNumDecompressionThreads()) {}

// Atomics cannot be copied as such, so each value is loaded on its own.
ImageProcessor::ImageProcessor(const ImageProcessor& iface)
    : IImageProcessor(), m_colorProcessing(iface.m_colorProcessing.load()), m_threads(iface.m_threads.load()) {}

ImageProcessor& ImageProcessor::operator=(const ImageProcessor& iface) {
    m_colorProcessing = iface.m_colorProcessing.load();
    m_threads = iface.m_threads.load();
    return *this;
}

ImageProcessor::~ImageProcessor() = default;

void ImageProcessor::SetColorProcessing(ColorProcessingAlgorithm colorAlgorithm) {
    // Called only for its exception: the value is stored as given and resolved again by
    // ConvertImage at each conversion.
    detail::convert::ResolveAlgorithm(colorAlgorithm);  // refuses values outside the enumeration
    m_colorProcessing = colorAlgorithm;
}

ColorProcessingAlgorithm ImageProcessor::GetColorProcessing() { return m_colorProcessing; }

void ImageProcessor::SetNumDecompressionThreads(unsigned int numThreads) {
    if (numThreads == 0) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "At least one decompression thread is needed");
    m_threads = numThreads;
}

unsigned int ImageProcessor::GetNumDecompressionThreads() { return m_threads; }

void ImageProcessor::Convert(const ImageList& srcImageList, ImagePtr& destImage, PixelFormatEnums destFormat) const {
    const ImagePtr combined = detail::convert::CombineImageList(srcImageList, m_threads);
    Convert(combined, destImage, destFormat);
}

ImagePtr ImageProcessor::Convert(const ImageList& srcImageList, PixelFormatEnums destFormat) const {
    ImagePtr converted;
    // The qualified name binds to this class's overload, whatever a derived class overrides.
    ImageProcessor::Convert(srcImageList, converted, destFormat);
    return converted;
}

void ImageProcessor::Convert(const ImagePtr& srcImage, ImagePtr& destImage, PixelFormatEnums destFormat) const {
    // A null source is refused here, before Destination can create an image for the caller.
    const IImage& source = Source(srcImage);
    detail::convert::ConvertImage(source, Destination(destImage), destFormat, m_colorProcessing, m_threads);
}

ImagePtr ImageProcessor::Convert(const ImagePtr& srcImage, PixelFormatEnums destFormat) const {
    ImagePtr converted;
    ImageProcessor::Convert(srcImage, converted, destFormat);
    return converted;
}

void ImageProcessor::ApplyGamma(const ImagePtr& srcImage, ImagePtr& destImage, float gamma,
                                bool applyGammaInverse) const {
    // As in Convert, the source is checked before a destination is created.
    const IImage& source = Source(srcImage);
    detail::convert::ApplyGamma(source, Destination(destImage), gamma, applyGammaInverse, m_threads);
}

ImagePtr ImageProcessor::ApplyGamma(const ImagePtr& srcImage, float gamma, bool applyGammaInverse) const {
    ImagePtr result;
    ImageProcessor::ApplyGamma(srcImage, result, gamma, applyGammaInverse);
    return result;
}

}  // namespace Corvane
