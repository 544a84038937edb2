/*
 * Converts image objects into one another, joins separate red, green and blue planes into one
 * colour image, and applies gamma curves. ConvertImage is the central path: it decompresses and
 * views the source under the source's lock, converts into memory chosen under the destination's
 * lock, and only then rewrites the destination's state. ApplyGamma builds on it by converting to
 * the same format and running a lookup table over the result. The pixel loops run inside
 * Translated, so their failures surface as the SDK's exceptions.
 */
#include "images/convert/ImageConversion.h"

#include <cmath>
#include <mutex>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Throw.h"
#include "images/ImageState.h"
#include "images/compression/ImageDecompression.h"
#include "images/convert/ConvertEngine.h"
#include "images/convert/ConvertFormat.h"
#include "images/convert/RowWorkers.h"
#include "images/convert/SampleKernels.h"

namespace Corvane::detail::convert {

namespace {

// Refuses other implementations of the interface, since the conversion needs the State() of an
// Image. Constness is dropped because locking and decompressing the source change that state.
Image& Concrete(const IImage& image) {
    auto* concrete = dynamic_cast<const Image*>(&image);
    if (concrete == nullptr) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image was not made by this SDK");
    return const_cast<Image&>(*concrete);
}

// Runs the engine; failures other than the SDK's own become the SDK's.
template <class Body>
void Translated(const Body& body) {
    // The order of the handlers matters: the SDK's own exceptions keep their error code, and
    // bad_alloc must come before its base std::exception, or lack of memory would be reported as a
    // failed conversion.
    try {
        body();
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Not enough memory to convert the image");
    } catch (const std::exception& e) {
        CORVANE_THROW(CORVANE_ERR_IM_CONVERT, "The conversion failed: " << e.what());
    }
}

}  // namespace

void ConvertImage(const IImage& source, Image& destination, PixelFormatEnums format,
                  ColorProcessingAlgorithm algorithm, unsigned threads) {
    const ColorProcessingAlgorithm resolved = ResolveAlgorithm(algorithm);
    ImageState& from = Concrete(source).State();
    ImageState& to = destination.State();
    ImageGeometry geometry;
    ImageMetadata metadata;
    PixelView view;
    {
        // View, geometry and metadata are read under one lock, after decompression, so that they
        // describe the same pixels. The lock ends with this block, so it is not held while waiting
        // for the destination's.
        std::lock_guard<std::recursive_mutex> lock(from.mutex);
        ::Corvane::detail::compression::EnsureDecompressed(from, threads);  // on this conversion's threads
        view = source.ViewPixels();
        geometry = from.geometry;
        metadata = from.metadata;
    }
    // Checked before the destination is released or given new memory, so an unsupported pair of
    // formats leaves it as it was.
    CheckConvertible(view.pixelFormat, format);
    geometry.pixelFormat = format;
    geometry.xPadding = geometry.yPadding = 0;
    const size_t bytes = geometry.ImageBytes();

    // The destination's own memory is reused when it is large enough and the image alone
    // holds it; a stream's buffer is given back instead. Never written: the source's memory,
    // memory lent read-only, and memory a view still shows (it must not change under it).
    if (destination.IsInUse()) destination.Release();
    PixelStorage storage;
    {
        std::lock_guard<std::recursive_mutex> lock(to.mutex);
        // Kernels write whole words and vectors: memory lent at an odd address is not reused.
        const bool aligned = reinterpret_cast<uintptr_t>(to.pixels.data) % 16 == 0;
        // The use count must be read before storage copies to.pixels, which adds an owner.
        // Comparing the data pointers catches a second image object that shows the source's
        // memory.
        const bool reusable = &to != &from && to.pixels.owner && to.pixels.owner.use_count() == 1 &&
                              to.pixels.writable && to.pixels.size >= bytes && !to.acquired &&
                              to.pixels.data != view.data && aligned;
        if (reusable) storage = to.pixels;
    }
    if (!storage.owner) storage = PixelStorage::Allocate(bytes);
    Translated([&] { ConvertPixels(view, format, resolved, threads, storage.data, geometry.Stride()); });

    // Declared ahead of the lock because locals are destroyed in reverse order: the mutex is
    // unlocked first, then the old storage goes.
    PixelStorage previous;  // let go of after the lock: its keeper may need other locks
    std::lock_guard<std::recursive_mutex> lock(to.mutex);
    // The destination keeps its own id; the other metadata comes from the source and is corrected
    // below where it no longer fits.
    const uint64_t id = to.metadata.id;
    to.geometry = geometry;
    to.metadata = metadata;
    to.metadata.id = id;
    to.metadata.tlPixelFormat.reset();
    to.metadata.validPayloadSize.reset();
    to.metadata.crc.reset();
    to.metadata.dataAbsoluteMin = to.metadata.dataAbsoluteMax = 0.0f;
    to.metadata.privateData = nullptr;
    to.metadata.colorProcessing = resolved;
    to.dataSize = 0;
    // The converted buffer holds pixels alone: no compressed payload, no chunks.
    to.metadata.tlPayloadType = PAYLOAD_TYPE_IMAGE;
    to.metadata.chunkLayoutId = 0;
    to.decompressed = {};
    previous = std::exchange(to.pixels, storage);
    to.streamHold.reset();
    to.acquired = false;
    to.released = false;
}

ImagePtr CombineImageList(const ImageList& list, unsigned threads) {
    const unsigned count = list.GetSize();
    if (count == 0) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image list is empty");
    if (count == 1) return list.GetByIndex(0);
    // The planes of one frame: one red, one green and one blue image of one size.
    ImagePtr planes[3];
    // Each image must claim a free plane. A fourth image therefore fails here, as it either
    // repeats a colour or is no plane, while two different planes pass the loop and fail the check
    // for gaps after it.
    for (unsigned i = 0; i < count; ++i) {
        ImagePtr image = list.GetByIndex(i);
        const std::string_view name = PixelFormatInfoOf(image->GetPixelFormat()).name;
        const ConvertFormat f = ClassifyFormat(image->GetPixelFormat());
        // The letter counts only when a digit follows it: a name such as R8 gives plane 0, whereas
        // RGB8 has a G in second place and gives -1.
        const int plane = name.size() > 1 && name[1] >= '0' && name[1] <= '9'
                              ? (name[0] == 'R' ? 0 : name[0] == 'G' ? 1 : name[0] == 'B' ? 2 : -1)
                              : -1;
        if (plane < 0 || planes[plane] || f.family != Family::Mono)
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                          "An image list converts when it holds one image, or the red, green and blue planes of one "
                          "frame; it holds "
                              << count << " images, one of them " << name);
        planes[plane] = image;
    }
    for (const ImagePtr& p : planes)
        if (!p)
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image list lacks a red, green or blue plane");
    PixelView views[3];
    ConvertFormat formats[3];
    unsigned bits = 8;
    for (int c = 0; c < 3; ++c) {
        views[c] = planes[c]->ViewPixels();
        formats[c] = ClassifyFormat(views[c].pixelFormat);
        bits = std::max(bits, formats[c].bits);
        if (views[c].width != views[0].width || views[c].height != views[0].height)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The colour planes of the image list differ in size");
        const size_t rowBytes = PackedRowBytes(PixelFormatInfoOf(views[c].pixelFormat), views[c].width);
        // The last row needs no padding after it: with stride 8, rowBytes 4 and height 3, 8 * 2 +
        // 4 = 20 bytes suffice. Testing the height first keeps height - 1 from being taken at
        // zero.
        if (views[c].height > 0 && (views[c].stride < rowBytes ||
                                    views[c].imageSize < views[c].stride * (views[c].height - 1) + rowBytes))
            CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "A colour plane holds fewer bytes than its size needs");
    }
    const size_t width = views[0].width, height = views[0].height;
    const PixelFormatEnums combined = bits == 8 ? PixelFormat_RGB8 : PixelFormat_RGB16;
    ImagePtr image = Image::Create();
    image->ResetImage(width, height, planes[0]->GetXOffset(), planes[0]->GetYOffset(), combined);
    const PixelView target = image->ViewPixels();
    uint8_t* out = const_cast<uint8_t*>(target.data);
    Translated([&] {
        ForEachRowBand(height, width * 6, threads, [&](size_t begin, size_t end) {
            std::vector<uint16_t> row(width);
            for (size_t y = begin; y < end; ++y) {
                for (int c = 0; c < 3; ++c) {
                    UnpackRow(views[c].data + y * views[c].stride, formats[c].storage, formats[c].bits, width, row.data());
                    if (bits == 8) {
                        uint8_t* o = out + y * target.stride;
                        for (size_t x = 0; x < width; ++x) o[3 * x + c] = uint8_t(row[x]);
                    } else {
                        // Rescaled in place to 16 bits, so planes of different depths end on one
                        // scale.
                        RescaleRow(row.data(), formats[c].bits, row.data(), 16, width);
                        uint16_t* o = reinterpret_cast<uint16_t*>(out + y * target.stride);
                        for (size_t x = 0; x < width; ++x) o[3 * x + c] = row[x];
                    }
                }
            }
        });
    });
    return image;
}

void ApplyGamma(const IImage& source, Image& destination, float gamma, bool inverse, unsigned threads) {
    if (!std::isfinite(gamma) || gamma <= 0.0f)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Gamma must be a positive number; it is " << gamma);
    const PixelFormatEnums format = source.GetPixelFormat();
    const ConvertFormat f = ClassifyFormat(format);
    const bool unpacked = (f.storage == Storage::Bytes && f.bits == 8) || f.storage == Storage::Words;
    if (!unpacked || f.family == Family::Unsupported || f.family == Family::Yuv)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                      "Gamma correction of " << f.name
                                             << " is not supported; convert the image to an unpacked format first");
    // The samples are copied in their own format into memory the destination does not share with
    // the source, so the table can overwrite them in place.
    ConvertImage(source, destination, format, NO_COLOR_PROCESSING, threads);
    const double exponent = inverse ? double(gamma) : 1.0 / double(gamma);
    const uint32_t full = (1u << f.bits) - 1;
    std::vector<uint16_t> table(size_t(full) + 1);
    // One entry per sample value spares a pow per sample. With 8 bits and gamma 2, 64 becomes 255
    // * sqrt(64 / 255), about 127.7, stored as 128; the inverse gives 16. The counter is wider
    // than 16 bits because v <= 65535 would never end in a uint16_t.
    for (uint32_t v = 0; v <= full; ++v)
        table[v] = uint16_t(std::lround(full * std::pow(double(v) / full, exponent)));
    const PixelView view = destination.ViewPixels();
    uint8_t* data = const_cast<uint8_t*>(view.data);
    const size_t width = view.width;
    // Alpha is taken to be the last channel, so stopping one short leaves it unchanged.
    const unsigned channels = f.channels, colours = f.alpha ? channels - 1 : channels;
    Translated([&] {
        ForEachRowBand(view.height, width * channels * 2, threads, [&](size_t begin, size_t end) {
            for (size_t y = begin; y < end; ++y) {
                for (size_t x = 0; x < width; ++x)
                    for (unsigned c = 0; c < colours; ++c) {
                        const size_t i = x * channels + c;
                        if (f.storage == Storage::Bytes) {
                            uint8_t* row = data + y * view.stride;
                            row[i] = uint8_t(table[row[i]]);
                        } else {
                            uint16_t* row = reinterpret_cast<uint16_t*>(data + y * view.stride);
                            // Masking keeps the index inside the table: a 10-bit format has 1024
                            // entries, and a word of 1025 reads entry 1.
                            row[i] = table[row[i] & full];
                        }
                    }
            }
        });
    });
}

}  // namespace Corvane::detail::convert
