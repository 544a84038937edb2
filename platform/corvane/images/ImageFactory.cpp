#include "images/ImageFactory.h"

#include "Corvane/Image.h"
#include "core/Throw.h"

namespace Corvane::detail {

namespace {

// Gives the buffer back when the last share goes, on whichever thread drops it: the image's or
// a view's.
struct StreamHold {
    std::function<void()> giveBack;
    ~StreamHold() {
        try {
            giveBack();
        } catch (...) {
            // The stream is gone or refused: there is nothing else to give the buffer to.
        }
    }
};

}  // namespace

ImagePtr MakeFrameImage(const ImageGeometry& geometry, const ImageMetadata& metadata, PixelStorage pixels,
                        std::function<void()> onRelease, size_t compressedSize) {
    const size_t needed = compressedSize != 0 ? compressedSize : geometry.ImageBytes();
    if (pixels.data == nullptr && needed != 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The frame has no buffer");
    if (pixels.size < needed)
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "The frame buffer holds " << pixels.size << " bytes; a "
                                                                           << geometry.width << " x " << geometry.height
                                                                           << " " << PixelFormatInfoOf(geometry.pixelFormat).name
                                                                           << " frame needs " << needed);
    auto image = std::make_shared<Image>();
    ImageState& state = image->State();
    state.geometry = geometry;
    const uint64_t ownID = state.metadata.id;
    state.metadata = metadata;
    if (metadata.id == 0) state.metadata.id = ownID;
    state.pixels = std::move(pixels);
    state.dataSize = compressedSize;
    if (onRelease) {
        state.acquired = true;
        auto hold = std::make_shared<StreamHold>();
        hold->giveBack = std::move(onRelease);
        state.streamHold = std::move(hold);
    }
    return ImagePtr(std::move(image));
}

}  // namespace Corvane::detail
