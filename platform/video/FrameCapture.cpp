#include "FrameCapture.h"

#include <cstring>

#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::Video::detail {
namespace {

using Corvane::detail::ColorFilter;
using Corvane::detail::PixelFormatInfoOf;

}  // namespace

bool IsGreyImage(const IImage& image) {
    const auto& info = PixelFormatInfoOf(image.GetPixelFormat());
    const bool rawMonochrome = info.colorFilter == ColorFilter::None || info.colorFilter == ColorFilter::Polarized;
    return info.channels == 1 && rawMonochrome;
}

void FrameCapture::Capture(const IImage& image, Frame& frame) {
    PixelView view = image.ViewPixels();
    if (view.width == 0 || view.height == 0 || view.pixelFormat == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image holds no pixels");

    SampleLayout layout = SampleLayout::Gray8;
    PixelFormatEnums target = PixelFormat_Mono8;
    if (!m_grey) {
        layout = view.pixelFormat == PixelFormat_RGB8 ? SampleLayout::Rgb24 : SampleLayout::Bgr24;
        target = view.pixelFormat == PixelFormat_RGB8 ? PixelFormat_RGB8 : PixelFormat_BGR8;
    }
    if (view.pixelFormat != target) {
        if (!m_converted) m_converted = Image::Create();
        image.Convert(m_converted, target);
        view = m_converted->ViewPixels();
    }

    frame.width = view.width;
    frame.height = view.height;
    frame.layout = layout;
    const size_t rowBytes = frame.RowBytes();
    // Never read beyond what the image says it holds.
    if (view.stride < rowBytes || view.imageSize < view.stride * (view.height - 1) + rowBytes)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The image's buffer is smaller than its size says");
    frame.pixels.resize(rowBytes * view.height);
    if (view.stride == rowBytes) {
        std::memcpy(frame.pixels.data(), view.data, rowBytes * view.height);
    } else {
        for (size_t y = 0; y < view.height; ++y)
            std::memcpy(frame.pixels.data() + y * rowBytes, view.data + y * view.stride, rowBytes);
    }
}

}  // namespace Corvane::Video::detail
