#include <cstdlib>

#include "core/Throw.h"
#include "images/ImageState.h"

namespace Corvane::detail {

PixelStorage PixelStorage::Allocate(size_t bytes) {
    // calloc: zeroed pages are only committed once written, so a large image costs what it uses.
    void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (memory == nullptr)
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate " << bytes << " bytes for the image");
    PixelStorage storage;
    storage.data = static_cast<uint8_t*>(memory);
    storage.size = bytes;
    storage.owner = std::shared_ptr<void>(memory, [](void* p) { std::free(p); });
    return storage;
}

}  // namespace Corvane::detail
