// Copies an image into a frame of the recording's layout on the caller's thread, so that the
// caller may release or reuse the image as soon as Append returns. Formats other than Mono8,
// RGB8 and BGR8 go through the SDK's conversion engine.
#pragma once

#include "Corvane/IImage.h"
#include "Corvane/ImagePtr.h"
#include "Frame.h"

namespace Corvane::Video::detail {

// Whether a recording whose first image is this one is grey (monochrome sensors) or colour.
bool IsGreyImage(const IImage& image);

class FrameCapture {
public:
    explicit FrameCapture(bool grey) : m_grey(grey) {}

    // Fills `frame` (its memory is reused) with the image's pixels.
    void Capture(const IImage& image, Frame& frame);

private:
    bool m_grey;
    ImagePtr m_converted;  // reused across frames that need conversion
};

}  // namespace Corvane::Video::detail
