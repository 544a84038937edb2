// Brings an image into a frame of the recording on the caller's thread, so that the caller may
// release or reuse the image as soon as Append returns and the encoder thread only encodes.
// Pixel formats other than Mono8, RGB8 and BGR8 go through the SDK's conversion engine (to
// Mono8 for a grey recording, BGR8 for a colour one); libswscale then converts to the picture
// format and scales frames of another size to the recording's.
#pragma once

#include "Corvane/IImage.h"
#include "Corvane/ImagePtr.h"
#include "FfmpegHandles.h"
#include "Frame.h"

namespace Corvane::Video::detail {

// Whether a recording whose first image is this one is grey (monochrome sensors) or colour.
bool IsGreyImage(const IImage& image);

class FrameCapture {
public:
    FrameCapture(bool grey, AVPixelFormat format, int width, int height);

    // Fills `frame` with the image's pixels, in memory of the capture's pool (reused once the
    // encoder lets go of it).
    void Capture(const IImage& image, Frame& frame);

private:
    bool m_grey;
    AVPixelFormat m_format;
    int m_width, m_height;
    size_t m_bytes;
    BufferPoolPtr m_pool;
    ImagePtr m_converted;  // reused across images that need the SDK's conversion
    ScalerPtr m_scaler;
};

}  // namespace Corvane::Video::detail
