// PNG through libpng. libpng reports errors with longjmp, so the functions that call it hold
// only plain values; buffers and images live in their callers.
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/ImageCodecs.h"
#include "images/codecs/PngImageData.h"

namespace Corvane::detail {

// The defaults apply: grey, RGB and RGBA with 8 or 16 bits. Mono1p is refused, though PNG itself
// has 1-bit grey.
const FileCapabilities kPngCapabilities{"PNG"};

namespace {

struct PngCall {
    // A fixed array, so that storing a message allocates nothing before the jump. Longer messages
    // are cut to 199 characters.
    char error[200] = "";
};

// libpng requires that this does not return. The jump lands in the setjmp of the function now
// running, which returns false with the text left in PngCall.
void OnError(png_structp png, png_const_charp message) {
    auto* call = static_cast<PngCall*>(png_get_error_ptr(png));
    std::snprintf(call->error, sizeof call->error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// --- writing -----------------------------------------------------------------------------

struct PngWrite {
    PngCall call;
    const PixelSource* source;
    const PNGOption* option;
    FILE* file;
    const PngImageData* data;  // null: libpng filters and compresses the rows itself
};

// Writes the header chunks, then either the image data compressed beforehand or the rows through
// libpng. False means that an error jumped back here, with its text in job.call.
bool EncodeRows(png_structp png, png_infop info, PngWrite& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    const PixelSource& source = *job.source;
    png_init_io(png, job.file);
    const int colourType = source.Channels() == 1   ? PNG_COLOR_TYPE_GRAY
                           : source.Channels() == 3 ? PNG_COLOR_TYPE_RGB
                                                    : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(source.Width()), static_cast<png_uint_32>(source.Height()),
                 static_cast<int>(source.BitsPerSample()), colourType,
                 job.option->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, static_cast<int>(job.option->compressionLevel));
    // zlib's default strategy on adaptively filtered rows: about 1.5 times faster than the
    // filtered strategy libpng picks by itself, for files some 10 % larger.
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    // Level 0 stores the data uncompressed, so choosing a filter for each row would cost time and
    // save nothing.
    if (job.option->compressionLevel == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // libpng writes an IDAT chunk whenever this buffer fills, so 128 KiB gives fewer and larger
    // chunks.
    png_set_compression_buffer_size(png, 1 << 17);
    if (source.SignificantBits() != source.BitsPerSample()) {
        // Mono12 and the like: the samples keep their values; sBIT tells readers the range.
        png_color_8 bits{};
        const auto significant = static_cast<png_byte>(source.SignificantBits());
        // All the fields are set; libpng uses those that belong to the colour type.
        bits.gray = bits.red = bits.green = bits.blue = significant;
        if (source.Channels() == 4) bits.alpha = significant;
        png_set_sBIT(png, info, &bits);
    }
    // Writes the chunks that precede the image data, so the header, sBIT and compression settings
    // must be complete by now.
    png_write_info(png, info);
    // The parts go out as they are: the byte swap and BGR settings below act on rows given to
    // libpng and do not reach them.
    if (job.data != nullptr) {
        // Image data compressed beforehand, on several threads.
        for (const auto& part : job.data->parts)
            if (!part.empty()) png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), part.data(), part.size());
        // Written by hand, because png_write_end reports an error when libpng has not written any
        // image data itself.
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
        return true;
    }
    // PNG stores 16-bit samples with the high byte first.
    if (source.BitsPerSample() == 16) png_set_swap(png);  // our samples are little-endian
    if (source.StoredAsBgr()) png_set_bgr(png);
    // Gives 7 for an interlaced image and 1 otherwise. Each pass must be given all the rows;
    // libpng picks the pixels it needs from them.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (size_t y = 0; y < source.Height(); ++y)
            png_write_row(png, const_cast<png_bytep>(source.StoredRow(y)));
    png_write_end(png, info);
    return true;
}

// --- reading -----------------------------------------------------------------------------

struct PngRead {
    PngCall call;
    const EncodedBytes* file;
    size_t offset = 0;
    png_uint_32 width = 0, height = 0;
    int channels = 0, bitDepth = 0;
};

void ReadFromMemory(png_structp png, png_bytep target, size_t length) {
    auto* job = static_cast<PngRead*>(png_get_io_ptr(png));
    // `offset` never passes the size, so the subtraction cannot wrap. png_error does not return,
    // so a short read never reaches the copy.
    if (job->file->size - job->offset < length) png_error(png, "the file ends early (truncated)");
    std::memcpy(target, job->file->data + job->offset, length);
    job->offset += length;
}

// Sets up the conversions and then reports the layout they lead to, which ReadPng needs to
// allocate the image before DecodeRows fills it.
bool DecodeHeader(png_structp png, png_infop info, PngRead& job) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &job, ReadFromMemory);
    png_read_info(png, info);
    // Every file becomes grey, RGB or RGBA with 8 or 16 bits per sample.
    png_set_expand(png);  // palettes, grey under 8 bits, transparency chunks
    const png_byte colourType = png_get_color_type(png, info);
    // Grey with alpha has two channels and no pixel format in FormatOf; as RGB with alpha it has
    // four.
    if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (png_get_bit_depth(png, info) == 16) png_set_swap(png);
    // Lets png_read_image run the passes of an interlaced file by itself.
    png_set_interlace_handling(png);
    // Applies the conversions asked for above. From here on the queries describe the rows as they
    // will be delivered: a palette file now reports 3 channels, or 4 with transparency, instead of
    // 1.
    png_read_update_info(png, info);
    job.width = png_get_image_width(png, info);
    job.height = png_get_image_height(png, info);
    job.channels = png_get_channels(png, info);
    job.bitDepth = png_get_bit_depth(png, info);
    return true;
}

bool DecodeRows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its last pixel is an error too.
    png_read_end(png, nullptr);
    return true;
}

PixelFormatEnums FormatOf(int channels, int bitDepth) {
    const bool wide = bitDepth == 16;
    switch (channels) {
        case 1: return wide ? PixelFormat_Mono16 : PixelFormat_Mono8;
        case 3: return wide ? PixelFormat_RGB16 : PixelFormat_RGB8;
        case 4: return wide ? PixelFormat_RGBa16 : PixelFormat_RGBa8;
        // Any other channel count has no matching format, and ReadPng turns this value into an
        // error.
        default: return UNKNOWN_PIXELFORMAT;
    }
}

}  // namespace

void WritePng(const PixelSource& source, const PNGOption& option, ReplacingFile& file) {
    if (option.compressionLevel > 9)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "PNG compression level " << option.compressionLevel
                                                     << " is out of range; use 0 (none) to 9 (smallest)");
    // PNG keeps width and height in 31 bits. The check also protects the casts to 32 bits in
    // EncodeRows.
    if (source.Width() > PNG_UINT_31_MAX || source.Height() > PNG_UINT_31_MAX)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image is too large for a PNG file");
    // Interlaced rows go through libpng's own passes; plain ones are compressed in parallel.
    PngImageData data;
    // Done before any libpng structure exists, so an exception thrown here leaves none behind.
    if (!option.interlaced) data = CompressPngImageData(source, static_cast<int>(option.compressionLevel));
    PngWrite job{{}, &source, &option, file.Stream(), option.interlaced ? nullptr : &data};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.call, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If either structure could not be allocated, EncodeRows is skipped and the failure is handled
    // together with the others below.
    const bool written = info != nullptr && EncodeRows(png, info, job);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        if (!job.call.error[0] || std::ferror(job.file)) file.WriteFailed();
        CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << job.call.error);
    }
}

ImagePtr ReadPng(const EncodedBytes& file, const DecodeLimits& limits) {
    // The size test comes first because png_sig_cmp reads eight bytes. The job's offset still
    // starts at 0, as libpng reads the signature again itself.
    if (file.size < 8 || png_sig_cmp(file.data, 0, 8) != 0)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a PNG file");
    PngRead job;
    job.file = &file;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.call, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Holds references and is set up before the first check that can throw, so that whatever was
    // allocated is released on each way out.
    struct Cleanup {
        png_structp& png;
        png_infop& info;
        ~Cleanup() { png_destroy_read_struct(&png, &info, nullptr); }
    } cleanup{png, info};
    if (info == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a PNG reader");
    if (!DecodeHeader(png, info, job))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a valid PNG file: " << job.call.error);
    const PixelFormatEnums format = FormatOf(job.channels, job.bitDepth);
    if (format == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' has an unexpected PNG layout");
    // Sized from the converted layout, and given the limits, before any pixel is decoded.
    DecodedImage image(file.source, job.width, job.height, format, limits);
    std::vector<png_bytep> rows(job.height);
    // libpng decodes straight into the image through these pointers, so `image` must stay in place
    // until DecodeRows returns.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.Row(y);
    if (!DecodeRows(png, info, rows.data()))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a valid PNG file: " << job.call.error);
    return image.Take();
}

}  // namespace Corvane::detail
