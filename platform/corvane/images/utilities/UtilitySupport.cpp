/*
 * Turns image pointers into pixels that the utilities can read and write. A source goes through
 * SourceOf and CheckedView, which refuse null, compressed and undersized images, and SamplesOf
 * then describes its samples for ReadRow. ReadRow does no checks of its own, so it relies on a
 * view and a SampleFormat that belong to the same image. Results are built in a new image from
 * MakeResult, and Deliver copies them into a caller's destination.
 */
#include "images/utilities/UtilitySupport.h"

#include <cstring>

#include "core/Throw.h"
#include "images/convert/SampleKernels.h"

namespace Corvane::detail::utilities {

const IImage& SourceOf(const ImagePtr& src) {
    if (!src) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The source image is a null pointer");
    return *src.get();
}

Image& DestinationOf(ImagePtr& dest) {
    if (!dest) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination image is a null pointer");
    // The pointer holds the interface, while callers need the concrete Image for DeepCopy. The
    // cast yields null for another implementation.
    auto* image = dynamic_cast<Image*>(dest.get());
    if (image == nullptr) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The destination image was not made by this SDK");
    return *image;
}

PixelView CheckedView(const IImage& image) {
    PixelView view = image.ViewPixels();
    if (view.encoded)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "A compressed image must be decompressed (converted) first");
    const size_t rowBytes = PackedRowBytes(PixelFormatInfoOf(view.pixelFormat), view.width);
    // The last row needs only its own bytes, not a full stride: 3 rows of 10 bytes at a stride of
    // 16 need 2 * 16 + 10 = 42. Empty images skip the test, as height - 1 would wrap at zero.
    if (view.height > 0 && view.width > 0 &&
        (view.data == nullptr || view.stride < rowBytes || view.imageSize < view.stride * (view.height - 1) + rowBytes))
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER, "The image holds fewer bytes than its width, height and stride need");
    return view;
}

Result MakeResult(const IImage& source, size_t width, size_t height, PixelFormatEnums format) {
    Result r;
    r.image = Image::Create();
    r.image->ResetImage(width, height, source.GetXOffset(), source.GetYOffset(), format);
    // Fetched after ResetImage, which sets the size and format. The pointer belongs to r.image and
    // must not outlive it.
    r.data = static_cast<uint8_t*>(r.image->GetData());
    r.stride = r.image->GetStride();
    return r;
}

void Deliver(const Result& result, ImagePtr& dest) { DestinationOf(dest).DeepCopy(result.image); }

SampleFormat SamplesOf(PixelFormatEnums format) {
    const PixelFormatInfo& info = PixelFormatInfoOf(format);
    SampleFormat f;
    f.channels = info.channels;
    // Float and signed formats are recognised here from the format table, for single-channel
    // unpacked layouts only; the rest goes through ClassifyFormat and is read as unsigned.
    if (info.packing == PixelPacking::Unpacked && info.channels == 1 && info.colorFilter == ColorFilter::None) {
        if (info.intType == IntType_FLOAT32 && info.bitsPerPixel == 32) {
            f.format = format, f.kind = SampleKind::Float32, f.bits = 32;
            return f;
        }
        if (info.intType == IntType_INT8 && info.bitsPerPixel == 8) {
            f.format = format, f.kind = SampleKind::Signed8, f.bits = 8;
            return f;
        }
        if (info.intType == IntType_INT16 && info.bitsPerPixel == 16) {
            f.format = format, f.kind = SampleKind::Signed16, f.storage = convert::Storage::Words, f.bits = 16;
            return f;
        }
    }
    const convert::ConvertFormat c = convert::ClassifyFormat(format);
    const bool mono = c.family == convert::Family::Mono || c.family == convert::Family::Mosaic;
    const bool rgb = c.family == convert::Family::Rgb && info.packing == PixelPacking::Unpacked;
    // f.format is still UNKNOWN_PIXELFORMAT here, which tells callers that the format cannot be
    // read as samples.
    if (!(mono || rgb) || c.bits == 0 || c.bits > 16) return f;
    f.format = format;
    f.storage = c.storage;
    f.bits = c.bits;
    f.colour = rgb;
    f.channels = rgb ? c.channels : 1;
    return f;
}

// `out` needs room for width * channels values. `scratch` is used for unsigned words and packed
// samples only; a caller that passes the same vector for each row saves allocating it again.
void ReadRow(const PixelView& view, const SampleFormat& f, size_t y, double* out, std::vector<uint16_t>& scratch) {
    const uint8_t* row = view.data + y * view.stride;
    const size_t count = view.width * f.channels;
    switch (f.kind) {
        case SampleKind::Float32:
            for (size_t i = 0; i < count; ++i) {
                float v;
                // Copied byte by byte because a row may start at an address not aligned for float.
                std::memcpy(&v, row + 4 * i, 4);
                out[i] = v;
            }
            return;
        case SampleKind::Signed8:
            for (size_t i = 0; i < count; ++i) out[i] = static_cast<int8_t>(row[i]);
            return;
        case SampleKind::Signed16:
            for (size_t i = 0; i < count; ++i) {
                int16_t v;
                std::memcpy(&v, row + 2 * i, 2);
                out[i] = v;
            }
            return;
        case SampleKind::Unsigned: break;
    }
    if (f.storage == convert::Storage::Bytes) {
        for (size_t i = 0; i < count; ++i) out[i] = row[i];
        return;
    }
    scratch.resize(count);
    if (f.storage == convert::Storage::Words) {
        std::memcpy(scratch.data(), row, 2 * count);
        // Drops bits above the sample's depth, as IndexRow does, so both ways of reading give the
        // same value.
        const uint16_t mask = static_cast<uint16_t>((uint32_t(1) << f.bits) - 1u);
        for (size_t i = 0; i < count; ++i) out[i] = scratch[i] & mask;
        return;
    }
    convert::UnpackRow(row, f.storage, f.bits, count, scratch.data());
    for (size_t i = 0; i < count; ++i) out[i] = scratch[i];
}

}  // namespace Corvane::detail::utilities
