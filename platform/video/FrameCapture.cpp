/*
 * Copies or converts one image into a pooled FFmpeg picture. The constructor fixes the target
 * format and size and sizes the pool from them; Capture then views the pixels, converts them
 * through the SDK if needed, takes a buffer from the pool and fills it by a plain row copy or
 * through libswscale. The converted image and the scaler are kept between calls, so one
 * FrameCapture serves one thread at a time.
 */
#include "FrameCapture.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include "Corvane/Image.h"
#include "FfmpegCheck.h"
#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::Video::detail {

using Corvane::detail::ColorFilter;
using Corvane::detail::PixelFormatInfoOf;

namespace {

// Rows aligned for the encoders' vector code.
constexpr int kRowAlignment = 64;

}  // namespace

// Each row is padded to a multiple of kRowAlignment: a grey 100 x 50 frame takes 128 * 50 = 6400
// bytes. Capture must lay out its planes with the same alignment, or they would not fit the pool's
// buffers.
FrameCapture::FrameCapture(bool grey, AVPixelFormat format, int width, int height)
    : m_grey(grey), m_format(format), m_width(width), m_height(height) {
    const int bytes = CheckFfmpeg(av_image_get_buffer_size(format, width, height, kRowAlignment),
                                  "The frame size is not possible");
    m_bytes = static_cast<size_t>(bytes);
    m_pool.reset(av_buffer_pool_init(m_bytes, av_buffer_alloc));
    if (!m_pool) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for video frames");
}

// One channel alone does not make an image grey: a one-channel format with a colour filter other
// than Polarized still gives a colour recording.
bool IsGreyImage(const IImage& image) {
    const auto& info = PixelFormatInfoOf(image.GetPixelFormat());
    const bool rawMonochrome = info.colorFilter == ColorFilter::None || info.colorFilter == ColorFilter::Polarized;
    return info.channels == 1 && rawMonochrome;
}

void FrameCapture::Capture(const IImage& image, Frame& frame) {
    PixelView view = image.ViewPixels();
    if (view.width == 0 || view.height == 0 || view.pixelFormat == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image holds no pixels");

    AVPixelFormat source = AV_PIX_FMT_GRAY8;
    PixelFormatEnums wanted = PixelFormat_Mono8;
    if (!m_grey) {
        const bool rgb = view.pixelFormat == PixelFormat_RGB8;
        source = rgb ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_BGR24;
        wanted = rgb ? PixelFormat_RGB8 : PixelFormat_BGR8;
    }
    // From here on the view may point into m_converted, which has to stay unchanged until the
    // pixels are copied below.
    if (view.pixelFormat != wanted) {
        if (!m_converted) m_converted = Image::Create();
        image.Convert(m_converted, wanted);
        view = m_converted->ViewPixels();
    }
    // The last row needs no padding: a 640 x 480 BGR8 view with a stride of 2048 must hold 2048 *
    // 479 + 1920 = 982912 bytes.
    const size_t rowBytes = view.width * (m_grey ? 1 : 3);
    // Never read beyond what the image says it holds.
    if (view.stride < rowBytes || view.imageSize < view.stride * (view.height - 1) + rowBytes)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The image's buffer is smaller than its size says");

    if (!frame.picture) frame.picture.reset(av_frame_alloc());
    AVFrame* picture = frame.picture.get();
    if (picture == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for a video frame");
    // A spare frame still refers to its previous buffer. Letting go of it first allows the pool to
    // hand the same memory out again; if the encoder still holds a reference, the pool supplies
    // another buffer.
    av_frame_unref(picture);
    picture->buf[0] = av_buffer_pool_get(m_pool.get());
    if (picture->buf[0] == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for a video frame");
    picture->format = m_format;
    picture->width = m_width;
    picture->height = m_height;
    CheckFfmpeg(av_image_fill_arrays(picture->data, picture->linesize, picture->buf[0]->data, m_format, m_width,
                                     m_height, kRowAlignment),
                "The frame size is not possible");
    frame.bytes = m_bytes;
    uint8_t* const* planes = picture->data;
    const int* strides = picture->linesize;

    const int width = static_cast<int>(view.width), height = static_cast<int>(view.height);
    // Holds only for uncompressed recordings, as the encoders take YUV. The copy goes row by row
    // because the two strides can differ. RGB8 into BGR24 does not match and goes through the
    // scaler, which swaps the channels.
    if (source == m_format && width == m_width && height == m_height) {
        av_image_copy_plane(planes[0], strides[0], view.data, static_cast<int>(view.stride), static_cast<int>(rowBytes),
                            height);
        return;
    }
    // A change of format alone needs only the cheapest chroma filter; a change of size a good one.
    // Rounded to nearest: without it the converter truncates, and every colour comes out about
    // half a level low in Y, U and V (a flat grey gets U and V of 127, a green-blue cast).
    const int filter = (width == m_width && height == m_height ? SWS_FAST_BILINEAR : SWS_BICUBIC) | SWS_ACCURATE_RND;
    // The call takes over the old context: it returns it when the parameters are unchanged and
    // otherwise frees it, hence release() rather than get().
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), width, height, source, m_width, m_height, m_format, filter,
                                        nullptr, nullptr, nullptr));
    if (!m_scaler)
        CORVANE_THROW(CORVANE_ERR_IM_CONVERT, "A " << width << " x " << height
                                                   << " image cannot be brought to the recording's format");
    const uint8_t* const sourcePlanes[4] = {view.data, nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {static_cast<int>(view.stride), 0, 0, 0};
    sws_scale(m_scaler.get(), sourcePlanes, sourceStrides, 0, height, planes, strides);
}

}  // namespace Corvane::Video::detail
