/*
 * Keeps an image's pixels, geometry and metadata in one ImageState, guarded by a recursive mutex.
 * The pixels may be allocated here, lent by the caller or belong to a stream. Release, the
 * destructor, DeepCopy and ResetImage hand a stream's buffer back through GiveBack; after Release,
 * reading the image throws until DeepCopy or ResetImage gives it new pixels. These two prepare and
 * check the new content first, then give back the old buffer, swap in the new state and call
 * Detach. ViewPixels hands out views that share ownership and so can outlast the image's own hold.
 */
#include "Corvane/Image.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <utility>

#include "Corvane/ChunkData.h"
#include "core/Crc32.h"
#include "core/Throw.h"
#include "images/chunks/ChunkLayout.h"
#include "images/ImageState.h"
#include "images/compression/ImageDecompression.h"

namespace Corvane {

using detail::ImageState;
using detail::PixelFormatInfoOf;

namespace {

// Shared by the whole process and atomic, so images made on several threads at once get different
// IDs.
std::atomic<uint64_t> g_nextImageID{1};

// Looks at the payload type alone. A pixel format can be compressed too, so IsCompressed and
// ResetImage also check the format's packing.
bool IsCompressedPayload(PayloadTypeInfoIDs type) {
    switch (type) {
        case PAYLOAD_TYPE_JPEG:
        case PAYLOAD_TYPE_JPEG2000:
        case PAYLOAD_TYPE_H264:
        case PAYLOAD_TYPE_LOSSLESS_COMPRESSED:
        case PAYLOAD_TYPE_LOSSY_COMPRESSED:
        case PAYLOAD_TYPE_JPEG_LOSSLESS_COMPRESSED:
        case PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED:
        case PAYLOAD_TYPE_CHUNK_DATA_LOSSY_COMPRESSED:
            return true;
        default:
            return false;
    }
}

// Decides whether GetChunkData parses the payload, whether DeepCopy copies beyond the image data,
// and whether ResetImage records a payload size and a CRC.
bool CarriesChunks(PayloadTypeInfoIDs type) {
    return type == PAYLOAD_TYPE_CHUNK_DATA || type == PAYLOAD_TYPE_EXTENDED_CHUNK || type == PAYLOAD_TYPE_CHUNK_ONLY ||
           type == PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED;
}

// Lets go of an acquired buffer, once: it goes back to its stream now, or when the last view
// of it is gone.
void GiveBack(ImageState& state) noexcept {
    // Makes a second call do nothing, and skips images that hold no stream buffer: their pixels
    // stay readable after Release.
    if (state.released || !state.acquired) return;
    state.released = true;
    state.decompressed = {};
    state.chunks->Release();
    // Drops just this image's share. Views made by ViewPixels hold shares of their own, which
    // delays the return.
    state.streamHold.reset();
}

// The image no longer shows a stream's buffer (after GiveBack).
void Detach(ImageState& state) noexcept {
    // Clearing released makes a released image readable again once it has new content. Calling
    // this before GiveBack would make GiveBack skip the buffer, because acquired would already be
    // false.
    state.acquired = false;
    state.released = false;
}

// A stream image gives its buffer back on Release; the stream refills it with later frames, so
// nothing may be read from it afterwards.
void RequireNotReleased(const ImageState& state) {
    // Call with the state's mutex held, otherwise another thread could release the image between
    // this check and the read.
    if (state.released)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "Image " << state.metadata.id << " (frame " << state.metadata.frameID
                                                        << ") has been released; its buffer went back to the stream");
}

}  // namespace

Image::Image() : m_state(std::make_unique<ImageState>()) {
    // fetch_add returns the value before the addition, so the first image gets ID 1. DeepCopy and
    // ResetImage keep this ID.
    m_state->metadata.id = g_nextImageID.fetch_add(1);
    m_state->metadata.tlPixelFormatNamespace = CORVANE_PIXELFORMAT_NAMESPACE_UNKNOWN;
}

// Gives back a stream buffer that was never released. Nothing is locked, since no other thread may
// still use an image that is being destroyed.
Image::~Image() { GiveBack(*m_state); }

detail::ImageState& Image::State() const { return *m_state; }

ImagePtr Image::Create() { return ImagePtr(std::make_shared<Image>()); }

// The copy has its own ID and its own pixel memory. A released source throws, as in DeepCopy.
ImagePtr Image::Create(const ImagePtr image) {
    if (!image) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image to copy is a null pointer");
    ImagePtr copy = Create();
    copy->DeepCopy(image);
    return copy;
}

ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData) {
    // A capacity of SIZE_MAX means the size of the memory is unknown, so ResetImage can't check
    // it. The pixels are not copied and nothing keeps them alive: the caller must hold pData valid
    // while the image uses it.
    return Create(width, height, offsetX, offsetY, pixelFormat, LentPixelData{pData, SIZE_MAX, nullptr});
}

ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) {
    return Create(width, height, offsetX, offsetY, pixelFormat, LentPixelData{pData, SIZE_MAX, nullptr},
                  dataPayloadType, dataSize);
}

// The checks of ResetImage apply; when one fails the exception leaves and the new image is
// dropped.
ImagePtr Image::Create(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       const LentPixelData& data, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) {
    auto image = std::make_shared<Image>();
    image->ResetImage(width, height, offsetX, offsetY, pixelFormat, data, dataPayloadType, dataSize);
    return ImagePtr(std::move(image));
}

// Forms the whole body of a getter: lock, refuse a released image, then evaluate the expression
// while the lock is still held. The mutex must be recursive because some methods call other
// getters under their own lock, as GetValidPayloadSize does with GetImageSize.
#define CORVANE_IMAGE_READ(expression)                      \
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex); \
    RequireNotReleased(*m_state);                               \
    return expression

size_t Image::GetWidth() const { CORVANE_IMAGE_READ(m_state->geometry.width); }
size_t Image::GetHeight() const { CORVANE_IMAGE_READ(m_state->geometry.height); }
size_t Image::GetStride() const { CORVANE_IMAGE_READ(m_state->geometry.Stride()); }
size_t Image::GetBitsPerPixel() const { CORVANE_IMAGE_READ(PixelFormatInfoOf(m_state->geometry.pixelFormat).bitsPerPixel); }
size_t Image::GetNumChannels() const { CORVANE_IMAGE_READ(PixelFormatInfoOf(m_state->geometry.pixelFormat).channels); }
size_t Image::GetXOffset() const { CORVANE_IMAGE_READ(m_state->geometry.offsetX); }
size_t Image::GetYOffset() const { CORVANE_IMAGE_READ(m_state->geometry.offsetY); }
size_t Image::GetXPadding() const { CORVANE_IMAGE_READ(m_state->geometry.xPadding); }
size_t Image::GetYPadding() const { CORVANE_IMAGE_READ(m_state->geometry.yPadding); }
uint64_t Image::GetFrameID() const { CORVANE_IMAGE_READ(m_state->metadata.frameID); }
uint64_t Image::GetID() const { CORVANE_IMAGE_READ(m_state->metadata.id); }
uint64_t Image::GetStreamIndex() const { CORVANE_IMAGE_READ(m_state->metadata.streamIndex); }
uint64_t Image::GetTimeStamp() const { CORVANE_IMAGE_READ(m_state->metadata.timeStamp); }
uint64_t Image::GetChunkLayoutId() const { CORVANE_IMAGE_READ(m_state->metadata.chunkLayoutId); }
size_t Image::GetPayloadType() const { CORVANE_IMAGE_READ(m_state->metadata.payloadType); }
PayloadTypeInfoIDs Image::GetTLPayloadType() const { CORVANE_IMAGE_READ(m_state->metadata.tlPayloadType); }
uint64_t Image::GetTLPixelFormat() const {
    // Without a recorded code, the device code belonging to the image's pixel format is reported.
    CORVANE_IMAGE_READ(m_state->metadata.tlPixelFormat.value_or(PixelFormatInfoOf(m_state->geometry.pixelFormat).deviceCode));
}
PixelFormatNamespaceID Image::GetTLPixelFormatNamespace() const {
    CORVANE_IMAGE_READ(m_state->metadata.tlPixelFormatNamespace);
}
PixelFormatEnums Image::GetPixelFormat() const { CORVANE_IMAGE_READ(m_state->geometry.pixelFormat); }
GenICam::gcstring Image::GetPixelFormatName() const {
    CORVANE_IMAGE_READ(GenICam::gcstring(PixelFormatInfoOf(m_state->geometry.pixelFormat).name));
}
PixelFormatIntType Image::GetPixelFormatIntType() const {
    CORVANE_IMAGE_READ(PixelFormatInfoOf(m_state->geometry.pixelFormat).intType);
}
ColorProcessingAlgorithm Image::GetColorProcessing() const { CORVANE_IMAGE_READ(m_state->metadata.colorProcessing); }
// The size of the storage, which can be larger than the image data that GetImageSize reports.
size_t Image::GetBufferSize() const { CORVANE_IMAGE_READ(m_state->pixels.size); }
size_t Image::GetImageSize() const {
    // A dataSize of 0 means none was recorded, and the size follows from the geometry. ResetImage
    // records one for compressed data, whose length can't be worked out from width and height.
    CORVANE_IMAGE_READ(m_state->dataSize != 0 ? m_state->dataSize : m_state->geometry.ImageBytes());
}
// Falls back to the image size when no payload size was recorded.
size_t Image::GetValidPayloadSize() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    return m_state->metadata.validPayloadSize.value_or(GetImageSize());
}
void* Image::GetPrivateData() const { CORVANE_IMAGE_READ(m_state->metadata.privateData); }
// The pointer is used after the lock is gone and holds no ownership. It can become invalid with
// Release, DeepCopy or ResetImage; ViewPixels is the way to keep the memory longer.
void* Image::GetData() const { CORVANE_IMAGE_READ(static_cast<void*>(m_state->pixels.data)); }
bool Image::IsIncomplete() const { CORVANE_IMAGE_READ(m_state->metadata.incomplete); }
// Doesn't refuse a released image, so a caller can ask this after Release and get false. Images
// that never held a stream buffer also give false.
bool Image::IsInUse() {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    return m_state->acquired && !m_state->released;
}
bool Image::HasCRC() const { CORVANE_IMAGE_READ(m_state->metadata.crc.has_value()); }
ImageStatus Image::GetImageStatus() const { CORVANE_IMAGE_READ(m_state->metadata.status); }

// Parses the payload again on each call and puts the new table into the shared chunks object. The
// ChunkData is made once, on the first call, so later calls return the same object. The reference
// must not be used after the image is gone.
const ChunkData& Image::GetChunkData() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    // Stays empty for payloads without chunks, so the caller gets chunk data with nothing in it
    // instead of an error.
    auto table = std::make_shared<detail::ChunkTable>();
    if (CarriesChunks(m_state->metadata.tlPayloadType)) {
        // The recorded payload size is cut to the storage size, so parsing can't run past the
        // buffer.
        const size_t payload = std::min(m_state->metadata.validPayloadSize.value_or(m_state->pixels.size), m_state->pixels.size);
        *table = detail::ParseChunks(m_state->pixels.data, payload);
    }
    m_state->chunks->Set(std::move(table));
    if (!m_state->chunkData) m_state->chunkData = std::make_shared<ChunkData>(m_state->chunks);
    return *m_state->chunkData;
}

#undef CORVANE_IMAGE_READ

float Image::GetDataAbsoluteMin() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    const auto& m = m_state->metadata;
    // Both limits at 0 mean that no range was recorded. Testing both keeps a recorded range such
    // as 0 to 4000 valid although its minimum is 0. GetDataAbsoluteMax uses the same test, so the
    // two values come from the same source.
    if (m.dataAbsoluteMin != 0.0f || m.dataAbsoluteMax != 0.0f) return m.dataAbsoluteMin;
    switch (PixelFormatInfoOf(m_state->geometry.pixelFormat).intType) {
        case IntType_INT8: return -128.0f;
        case IntType_INT16: return -32768.0f;
        default: return 0.0f;
    }
}

float Image::GetDataAbsoluteMax() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    const auto& m = m_state->metadata;
    if (m.dataAbsoluteMin != 0.0f || m.dataAbsoluteMax != 0.0f) return m.dataAbsoluteMax;
    // Without a recorded range, the largest value of the pixel type counts: 10 bits give 1023, 12
    // bits 4095, whether packed or not. Floating point pixels are taken to reach 1.0, and a type
    // not listed gives 0.
    switch (PixelFormatInfoOf(m_state->geometry.pixelFormat).intType) {
        case IntType_UINT8: return 255.0f;
        case IntType_INT8: return 127.0f;
        case IntType_UINT10: case IntType_UINT10p: case IntType_UINT10P: return 1023.0f;
        case IntType_UINT12: case IntType_UINT12p: case IntType_UINT12P: return 4095.0f;
        case IntType_UINT14: return 16383.0f;
        case IntType_UINT16: return 65535.0f;
        case IntType_INT16: return 32767.0f;
        case IntType_FLOAT32: return 1.0f;
        default: return 0.0f;
    }
}

bool Image::IsCompressed() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    // Either sign is enough: a compressed payload type, or a pixel format whose packing is
    // compressed.
    return IsCompressedPayload(m_state->metadata.tlPayloadType) ||
           PixelFormatInfoOf(m_state->geometry.pixelFormat).packing == detail::PixelPacking::Compressed;
}

bool Image::CheckCRC() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    // False means either that there is no CRC or that it doesn't match; HasCRC tells the two
    // apart.
    if (!m_state->metadata.crc) return false;
    // Covers the image data and is cut to the storage, so a recorded size larger than the buffer
    // isn't read beyond its end.
    return detail::Crc32(m_state->pixels.data, std::min(GetImageSize(), m_state->pixels.size)) == *m_state->metadata.crc;
}

// Describes the pixels together with shared ownership of their memory, so a view of a stream image
// stays readable after Release. For lent memory without a keeper, the caller still has to keep the
// memory alive.
PixelView Image::ViewPixels() const {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    RequireNotReleased(*m_state);
    const auto& info = PixelFormatInfoOf(m_state->geometry.pixelFormat);
    PixelView view;
    view.memory = m_state->pixels.owner;
    if (m_state->streamHold) {
        // The view holds the stream buffer too: it goes back only when the view is gone.
        struct Shares {
            std::shared_ptr<void> memory, stream;
        };
        // One heap object holds both shares, so a single pointer in the view keeps the pixel
        // memory and the stream buffer alive together.
        auto shares = std::make_shared<Shares>(Shares{m_state->pixels.owner, m_state->streamHold});
        // This shared_ptr constructor shares ownership of the Shares object while pointing at the
        // pixels, so the last copy of the view lets go of both.
        view.memory = std::shared_ptr<const void>(shares, m_state->pixels.data);
    }
    view.data = m_state->pixels.data;
    view.width = m_state->geometry.width;
    view.height = m_state->geometry.height;
    view.stride = m_state->geometry.Stride();
    view.channels = info.channels;
    // Never more than the storage holds, even when the geometry or the recorded data size asks for
    // more.
    view.imageSize = std::min(GetImageSize(), m_state->pixels.size);
    view.pixelFormat = m_state->geometry.pixelFormat;
    view.intType = info.intType;
    // The view filled in above still shows the stored bytes; what the caller receives is the view
    // returned by PixelsOf, which is told whether they are compressed.
    return detail::compression::PixelsOf(*m_state, view, IsCompressed(), GetNumDecompressionThreads());
}

// May be called repeatedly; it does nothing for an image without a stream buffer.
void Image::Release() {
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    GiveBack(*m_state);
}

void Image::DeepCopy(const ImagePtr pSrcImage) {
    if (!pSrcImage) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The source image is a null pointer");
    auto* source = dynamic_cast<Image*>(pSrcImage.get());
    // Copying an image onto itself changes nothing; going on would give back its stream buffer and
    // detach it.
    if (source == this) return;
    // An image of another class behind the same interface has no ImageState to copy from.
    if (source == nullptr)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The source image was not made by this SDK");
    ImageState& from = source->State();
    detail::PixelStorage previous;  // let go of after the lock: its keeper may need other locks
    // Takes both mutexes without a fixed order but free of deadlock, so a.DeepCopy(b) and
    // b.DeepCopy(a) may run at the same time.
    std::scoped_lock lock(m_state->mutex, from.mutex);
    RequireNotReleased(from);
    // A payload with chunks is copied whole, so the copy keeps its chunk data.
    const size_t payload = CarriesChunks(from.metadata.tlPayloadType)
                               ? std::max(source->GetImageSize(), from.metadata.validPayloadSize.value_or(0))
                               : source->GetImageSize();
    // Limited to what the source really stores. With 1000 bytes of image data, a valid payload of
    // 1200 and a buffer of 4096, a payload with chunks copies 1200 bytes and one without copies
    // 1000.
    const size_t bytes = std::min(payload, from.pixels.size);
    // Allocated and filled before this image is touched: if memory runs out, its old content and
    // buffer are still in place.
    auto pixels = detail::PixelStorage::Allocate(bytes);
    if (bytes != 0) std::memcpy(pixels.data, from.pixels.data, bytes);
    GiveBack(*m_state);
    m_state->geometry = from.geometry;
    // The ID belongs to the image object and not to its content, so it is saved across the copied
    // metadata.
    const uint64_t id = m_state->metadata.id;
    m_state->metadata = from.metadata;
    m_state->metadata.id = id;
    m_state->metadata.privateData = nullptr;  // belongs to the source's stream
    m_state->dataSize = from.dataSize;
    m_state->decompressed = from.decompressed;  // the same payload's pixels: shared, never written
    previous = std::exchange(m_state->pixels, std::move(pixels));
    // The new pixels are this image's own, so a target that had been released can be read again.
    Detach(*m_state);
}

void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat) {
    detail::ImageGeometry geometry{width, height, offsetX, offsetY, 0, 0, pixelFormat};
    // Done before locking and before any change, so a failed allocation leaves the image as it
    // was.
    auto pixels = detail::PixelStorage::Allocate(geometry.ImageBytes());
    detail::PixelStorage previous;  // let go of after the lock: its keeper may need other locks
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    GiveBack(*m_state);
    const uint64_t id = m_state->metadata.id;
    m_state->metadata = detail::ImageMetadata{};
    m_state->metadata.id = id;
    m_state->metadata.tlPixelFormatNamespace = CORVANE_PIXELFORMAT_NAMESPACE_UNKNOWN;
    m_state->geometry = geometry;
    // No recorded size: GetImageSize then works from the new geometry.
    m_state->dataSize = 0;
    // Pixels decompressed from the old payload don't belong to the new content.
    m_state->decompressed = {};
    previous = std::exchange(m_state->pixels, std::move(pixels));
    Detach(*m_state);
}

void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData) {
    ResetImage(width, height, offsetX, offsetY, pixelFormat, LentPixelData{pData, SIZE_MAX, nullptr});
}

void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) {
    ResetImage(width, height, offsetX, offsetY, pixelFormat, LentPixelData{pData, SIZE_MAX, nullptr}, dataPayloadType,
               dataSize);
}

void Image::ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                       const LentPixelData& data, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) {
    // The overloads taking pData end up here as well, so a null pointer is refused for them too.
    if (data.data == nullptr) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The pixel data pointer is null");
    detail::ImageGeometry geometry{width, height, offsetX, offsetY, 0, 0, pixelFormat};
    const size_t imageBytes = geometry.ImageBytes();
    const bool compressed = IsCompressedPayload(dataPayloadType) ||
                            PixelFormatInfoOf(pixelFormat).packing == detail::PixelPacking::Compressed;
    // A dataSize of 0 means that none was given. Compressed data is exempt because it is normally
    // shorter than the raw image. For 640 x 480 at 8 bits per pixel the image takes 307200 bytes,
    // so a dataSize of 300000 is refused.
    if (!compressed && dataSize != 0 && dataSize < imageBytes)
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "dataSize " << dataSize << " is smaller than the " << width << " x "
                                                             << height << " " << PixelFormatInfoOf(pixelFormat).name
                                                             << " image, which takes " << imageBytes << " bytes");
    // Compressed data needs just its own length. Otherwise the larger value counts: an image of
    // 307200 bytes with a dataSize of 310000, for instance with chunks behind it, needs 310000.
    // Compressed data without a size falls back to the size from the geometry.
    const size_t needed = compressed && dataSize != 0 ? dataSize : std::max(imageBytes, dataSize);
    // Only a known capacity can be checked; SIZE_MAX stands for an unknown one.
    if (data.capacity != SIZE_MAX && needed > data.capacity)
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "The pixel data holds " << data.capacity << " bytes; the " << width
                                                                         << " x " << height << " "
                                                                         << PixelFormatInfoOf(pixelFormat).name
                                                                         << " image needs " << needed);
    detail::PixelStorage previous;  // let go of after the lock: its keeper may need other locks
    std::lock_guard<std::recursive_mutex> lock(m_state->mutex);
    // The first change to the image; the checks above have passed, so a refused call leaves the
    // old content readable.
    GiveBack(*m_state);
    const uint64_t id = m_state->metadata.id;
    m_state->metadata = detail::ImageMetadata{};
    m_state->metadata.id = id;
    m_state->metadata.tlPixelFormatNamespace = CORVANE_PIXELFORMAT_NAMESPACE_UNKNOWN;
    m_state->metadata.tlPayloadType = dataPayloadType;
    m_state->geometry = geometry;
    // Uncompressed images record 0, so GetImageSize reports the pixels alone and not any chunks
    // counted in dataSize.
    m_state->dataSize = compressed ? dataSize : 0;
    // Without a dataSize the end of the payload is unknown, so neither a payload size nor a CRC is
    // recorded.
    if (CarriesChunks(dataPayloadType) && dataSize != 0) {
        m_state->metadata.validPayloadSize = dataSize;
        // Looked up now so that HasCRC and CheckCRC work without GetChunkData being called first.
        m_state->metadata.crc = detail::PeekChunkCRC(static_cast<const uint8_t*>(data.data), dataSize);
    }
    m_state->decompressed = {};
    // The storage points at the caller's memory without copying it. Its size, which GetBufferSize
    // reports and other methods use as their limit, is the known capacity or otherwise just the
    // bytes needed. The keeper is stored along with it.
    previous = std::exchange(m_state->pixels, detail::PixelStorage{static_cast<uint8_t*>(data.data),
                                           data.capacity != SIZE_MAX ? data.capacity : needed, data.keeper,
                                           !data.readOnly});
    Detach(*m_state);
}

}  // namespace Corvane
