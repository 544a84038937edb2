#include "images/ImageFactory.h"

#include "Corvane/Image.h"
#include "core/Throw.h"

namespace Corvane::detail {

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
    state.onRelease = std::move(onRelease);
    return ImagePtr(std::move(image));
}

}  // namespace Corvane::detail
