/*
 * Checks the dimensions a file claims against the decode limit, then creates the image and keeps
 * its data pointer and stride so that readers can fill it row by row.
 */
#include "images/codecs/DecodedImage.h"

#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::detail {

DecodedImage::DecodedImage(const std::string& source, uint64_t width, uint64_t height, PixelFormatEnums format,
                           const DecodeLimits& limits) {
    const auto& info = PixelFormatInfoOf(format);
    if (width == 0 || height == 0)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << source << "' describes an empty " << width << " x " << height << " image");
    // The limit is tested on whole pixels without row padding: 1000 x 1000 pixels of 3 bytes count
    // as 3000000 bytes.
    const uint64_t bytesPerPixel = info.bitsPerPixel / 8;
    // Both factors are below 2^32 once the first test passes, so the product cannot overflow.
    if (width > limits.maxImageBytes || height > limits.maxImageBytes ||
        width * bytesPerPixel > limits.maxImageBytes || height > limits.maxImageBytes / (width * bytesPerPixel))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << source << "' describes a " << width << " x " << height << " " << info.name
                                          << " image, larger than the " << limits.maxImageBytes
                                          << " bytes an image file may decode to");
    m_image = Image::Create();
    m_image->ResetImage(static_cast<size_t>(width), static_cast<size_t>(height), 0, 0, format);
    // Taken after ResetImage, which gives the image its size and format; Row computes addresses
    // from these two values.
    m_data = static_cast<uint8_t*>(m_image->GetData());
    m_stride = m_image->GetStride();
}

}  // namespace Corvane::detail
