// What every image utility needs: the images behind the pointers, a checked view of the
// source's pixels, samples read row by row whatever their storage, a new result image, and
// delivery into a destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Corvane/Image.h"
#include "images/PixelFormatInfo.h"
#include "images/convert/ConvertFormat.h"

namespace Corvane::detail::utilities {

// The image a source pointer holds; a null pointer raises CORVANE_ERR_INVALID_PARAMETER.
const IImage& SourceOf(const ImagePtr& src);
// The destination image; null or not made by this SDK: CORVANE_ERR_INVALID_PARAMETER.
Image& DestinationOf(ImagePtr& dest);

// The source's pixels, checked to hold every row its geometry claims.
PixelView CheckedView(const IImage& image);

// A new image of the given size and format at the source's offsets, with its memory.
struct Result {
    ImagePtr image;
    uint8_t* data = nullptr;
    size_t stride = 0;
};
Result MakeResult(const IImage& source, size_t width, size_t height, PixelFormatEnums format);

// Hands the result to the caller: the new image itself, or copied into the destination.
void Deliver(const Result& result, ImagePtr& dest);

// How the samples of a format are read: stored kind and depth.
enum class SampleKind { Unsigned, Signed8, Signed16, Float32 };
struct SampleFormat {
    PixelFormatEnums format = UNKNOWN_PIXELFORMAT;
    SampleKind kind = SampleKind::Unsigned;
    convert::Storage storage = convert::Storage::Bytes;
    unsigned bits = 8;         // significant bits (32 for Float32)
    unsigned channels = 1;     // samples a pixel as stored
    bool colour = false;       // interleaved RGB/BGR (with or without alpha)
};
// The format as plain samples, or nullopt-like `format == UNKNOWN_PIXELFORMAT` when the
// utilities cannot read it sample by sample (mosaics and subsampled layouts read as
// monochrome where the table says Mono).
SampleFormat SamplesOf(PixelFormatEnums format);

// One row of samples (width * channels of them) as doubles.
void ReadRow(const PixelView& view, const SampleFormat& f, size_t y, double* out, std::vector<uint16_t>& scratch);

// Runs `body(band, begin, end)` over rows [0, rows) split into `bands` bands on the worker
// threads (Image::GetNumDecompressionThreads of them).
template <class Body>
void ForBands(size_t rows, size_t costPerRow, size_t bands, const Body& body);

// Full-scale value of an unsigned integer depth.
inline double FullScale(unsigned bits) { return double((uint32_t(1) << bits) - 1u); }

}  // namespace Corvane::detail::utilities

#include "images/convert/RowWorkers.h"

namespace Corvane::detail::utilities {

template <class Body>
void ForBands(size_t rows, size_t costPerRow, size_t bands, const Body& body) {
    if (rows == 0) return;
    bands = bands == 0 ? 1 : bands > rows ? rows : bands;
    convert::ForEachRowBand(bands, costPerRow * rows / bands, Image::GetNumDecompressionThreads(),
                            [&](size_t first, size_t last) {
                                for (size_t band = first; band < last; ++band)
                                    body(band, band * rows / bands, (band + 1) * rows / bands);
                            });
}

}  // namespace Corvane::detail::utilities
