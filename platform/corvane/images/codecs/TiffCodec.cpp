// TIFF through libtiff: strips of grey, RGB or RGBA samples of 8 or 16 bits, with each
// compression TIFFOption names. libtiff reports errors through return values and a handler.
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane::detail {

const FileCapabilities kTiffCapabilities{"TIFF", true, true, true, true, true};

namespace {

// Holds the first error libtiff reports. libtiff keeps a pointer to it, so it must be declared
// before the Closer and thereby outlive the handle.
struct TiffMessages {
    std::string error;
};

// Returning 1 marks the message as handled, which keeps libtiff's global handler from printing it.
// Only the first error is kept, and text beyond 299 characters is cut.
int OnError(::TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* messages = static_cast<TiffMessages*>(user);
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    if (messages->error.empty()) messages->error = text;
    return 1;
}

int OnWarning(::TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Options {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    explicit Options(TiffMessages& messages, uint64_t maxAllocation) {
        if (options == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a TIFF reader");
        TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &messages);
        // Zero leaves libtiff's own setting. The reader passes its image limit, so a size claimed
        // by the file cannot make a single libtiff allocation larger than that.
        if (maxAllocation != 0) TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(maxAllocation));
    }
    ~Options() { TIFFOpenOptionsFree(options); }
};

// Closes the handle when an exception unwinds or the function returns. A null handle means that
// the closing has been taken over, as WriteTiff does at its end.
struct Closer {
    ::TIFF* tiff;
    ~Closer() {
        if (tiff != nullptr) TIFFClose(tiff);
    }
};

uint16_t CompressionTag(TIFFOption::CompressionMethod method) {
    switch (method) {
        case TIFFOption::NONE: return COMPRESSION_NONE;
        case TIFFOption::PACKBITS: return COMPRESSION_PACKBITS;
        case TIFFOption::DEFLATE: return COMPRESSION_DEFLATE;
        case TIFFOption::ADOBE_DEFLATE: return COMPRESSION_ADOBE_DEFLATE;
        case TIFFOption::CCITTFAX3: return COMPRESSION_CCITTFAX3;
        case TIFFOption::CCITTFAX4: return COMPRESSION_CCITTFAX4;
        case TIFFOption::LZW: return COMPRESSION_LZW;
        case TIFFOption::JPEG: return COMPRESSION_JPEG;
    }
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TIFF compression " << static_cast<int>(method)
                                                 << " does not exist; use a TIFFOption compression method (1 to 8)");
}

// --- reading from memory -----------------------------------------------------------------

struct MemoryFile {
    const EncodedBytes* file;
    // May lie past the end: SeekMemory allows it, and ReadMemory then returns 0 bytes.
    uint64_t offset = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* target, tmsize_t size) {
    auto* memory = static_cast<MemoryFile*>(handle);
    if (size < 0) return -1;
    const uint64_t left = memory->offset < memory->file->size ? memory->file->size - memory->offset : 0;
    const auto count = static_cast<size_t>(std::min<uint64_t>(left, static_cast<uint64_t>(size)));
    if (count != 0) std::memcpy(target, memory->file->data + memory->offset, count);
    memory->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    auto* memory = static_cast<MemoryFile*>(handle);
    uint64_t base = whence == SEEK_CUR ? memory->offset : whence == SEEK_END ? memory->file->size : 0;
    // toff_t is unsigned in libtiff, so a sum past 2^64 - 1 would wrap to a wrong position; it is
    // refused and the offset stays as it was.
    if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
    memory->offset = base + offset;
    return memory->offset;
}

int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return static_cast<MemoryFile*>(handle)->file->size; }
// Zero says the file cannot be mapped, and libtiff reads through ReadMemory instead.
int NoMap(thandle_t, void**, toff_t*) { return 0; }
void NoUnmap(thandle_t, void*, toff_t) {}

// T must be exactly the type libtiff stores for the tag, because the pointer passes through a
// variadic call unchecked: uint32_t for the image width, uint16_t for the bits per sample. The
// fallback serves when the tag is absent and libtiff has no default for it.
template <class T>
T Field(::TIFF* tiff, ttag_t tag, T fallback) {
    T value = fallback;
    if (!TIFFGetFieldDefaulted(tiff, tag, &value)) return fallback;
    return value;
}

// Bytes from one row of a block to the next. Single bits are packed and each row starts on a whole
// byte: 10 one-bit pixels take (10 + 7) / 8 = 2 bytes.
size_t BlockRowBytes(uint32_t blockWidth, bool bilevel, size_t pixelBytes) {
    return bilevel ? (size_t(blockWidth) + 7) / 8 : size_t(blockWidth) * pixelBytes;
}

[[noreturn]] void Invalid(const EncodedBytes& file, const TiffMessages& messages, const char* what) {
    CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a readable TIFF file: " << what
                                      << (messages.error.empty() ? "" : " (") << messages.error
                                      << (messages.error.empty() ? "" : ")"));
}

}  // namespace

// Refuses what the compression cannot hold before opening anything, then sets the tags, writes the
// strips in order and last the directory. The tags come first because libtiff fixes the layout
// with the first strip.
void WriteTiff(const PixelSource& source, const TIFFOption& option, ReplacingFile& file) {
    const uint16_t compression = CompressionTag(option.compression);
    const bool bilevel = source.BitsPerSample() == 1;
    if ((compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4) && !bilevel)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "CCITT fax compression holds 1-bit (Mono1p) images only; the image has "
                                                    << source.Channels() << " channel(s) of " << source.SignificantBits()
                                                    << " bits: choose another TIFF compression");
    if (compression == COMPRESSION_JPEG && (source.BitsPerSample() != 8 || source.Channels() == 4))
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "JPEG compression in TIFF holds 8-bit grey or RGB images only; the image has "
                                                    << source.Channels() << " channel(s) of " << source.SignificantBits()
                                                    << " bits: choose another TIFF compression");
    if (source.Width() > UINT32_MAX || source.Height() > UINT32_MAX)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image is too large for a TIFF file");
    TiffMessages messages;
    Options options(messages, 0);
    // Classic TIFF ends at 4 GB; a larger image needs BigTIFF.
    const bool big = source.RowBytes() * source.Height() > (uint64_t(1) << 31);
    // libtiff writes through a duplicate of the temporary file's descriptor (TIFFClose closes
    // that one); the caller checks the close of its own.
    const int descriptor = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) file.WriteFailed();
    ::TIFF* tiff = TIFFFdOpenExt(descriptor, file.Name().c_str(), big ? "w8" : "w", options.options);
    // A failed open leaves the duplicate descriptor with us, so it is closed by hand; once closer
    // exists, TIFFClose does it.
    if (tiff == nullptr) {
        ::close(descriptor);
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot write '" << file.Name() << "': " << messages.error);
    }
    Closer closer{tiff};
    const auto channels = static_cast<uint16_t>(source.Channels());
    // The casts matter: TIFFSetField is variadic and reads each value with the type it expects for
    // the tag, so a size_t would not do.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(source.Width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(source.Height()));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(source.BitsPerSample()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    // Selecting the method sets up its codec, which is what makes TIFFTAG_JPEGCOLORMODE known
    // further down.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (channels == 4) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (compression == COMPRESSION_JPEG && channels == 3) {
        // The standard JPEG-in-TIFF colour layout: stored as YCbCr, handed over as RGB.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    }
    // Strips of about 256 KB: few writes, and readers still decode in small pieces. JPEG strips
    // hold whole 16-row blocks.
    const size_t rowBytes = source.RowBytes();
    // With 5760-byte rows, 262144 / 5760 = 45, rounded down to a multiple of 16, gives 32 rows.
    // Rows above 16384 bytes round down to 0, and the max lifts that to 1, or to 16 for JPEG.
    // TIFFDefaultStripSize lets the codec adjust the wish.
    const uint32_t rowsPerStrip = TIFFDefaultStripSize(
        tiff, static_cast<uint32_t>(std::max<size_t>(compression == COMPRESSION_JPEG ? 16 : 1,
                                                     (size_t(1) << 18) / rowBytes / 16 * 16)));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    // libtiff only reads the strips it is given for these methods (no predictor is set), so
    // rows stored back to back in R, G, B order are handed over where they are.
    const bool inPlace = !source.StoredAsBgr() && !bilevel && source.Height() > 1 &&
                         source.StoredRow(1) == source.StoredRow(0) + rowBytes &&
                         (compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                          compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE ||
                          compression == COMPRESSION_PACKBITS);
    std::vector<uint8_t> strip(inPlace ? 0 : rowBytes * std::min<size_t>(rowsPerStrip, source.Height())), scratch;
    for (size_t first = 0, index = 0; first < source.Height(); first += rowsPerStrip, ++index) {
        const size_t rows = std::min<size_t>(rowsPerStrip, source.Height() - first);
        // The const_cast is there because libtiff takes a plain pointer. Writing in place needs
        // the spacing between rows 0 and 1 to hold for the whole image.
        uint8_t* data = inPlace ? const_cast<uint8_t*>(source.StoredRow(first)) : strip.data();
        for (size_t y = 0; !inPlace && y < rows; ++y)
            std::memcpy(strip.data() + y * rowBytes, source.Row(first + y, scratch), rowBytes);
        // Mono1p keeps its first pixel in the lowest bit, TIFF in the highest.
        if (bilevel) TIFFReverseBits(strip.data(), static_cast<tmsize_t>(rows * rowBytes));
        // Uncompressed strips are the samples themselves: written without libtiff's copy.
        const auto bytes = static_cast<tmsize_t>(rows * rowBytes);
        // The raw call skips the codec and any byte swapping; 16-bit samples fit as they are
        // because the file was opened in the machine's own byte order.
        const tmsize_t written = compression == COMPRESSION_NONE
                                     ? TIFFWriteRawStrip(tiff, static_cast<uint32_t>(index), data, bytes)
                                     : TIFFWriteEncodedStrip(tiff, static_cast<uint32_t>(index), data, bytes);
        if (written < 0)
            CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << messages.error);
    }
    // From here the handle is closed by hand. TIFFClose returns nothing, so a failure while it
    // finishes the file shows only in messages, and Closer would run too late for the check below.
    closer.tiff = nullptr;
    if (!TIFFWriteDirectory(tiff)) {
        TIFFClose(tiff);
        CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << messages.error);
    }
    TIFFClose(tiff);
    if (!messages.error.empty()) CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << messages.error);
}

// Reads the tags, picks the output format from them, then decodes strips or tiles one at a time
// into one buffer and copies their rows into the image. libtiff pulls the file's bytes through the
// MemoryFile callbacks.
ImagePtr ReadTiff(const EncodedBytes& file, const DecodeLimits& limits) {
    TiffMessages messages;
    Options options(messages, limits.maxImageBytes);
    // Must outlive the handle, as libtiff calls back with its address until TIFFClose; closer is
    // declared later and so destroyed first.
    MemoryFile memory{&file};
    ::TIFF* tiff = TIFFClientOpenExt(file.source.c_str(), "rm", &memory, ReadMemory, RefuseWrite, SeekMemory,
                                   CloseMemory, SizeOfMemory, NoMap, NoUnmap, options.options);
    if (tiff == nullptr) Invalid(file, messages, "no valid header");
    Closer closer{tiff};
    const auto width = Field<uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
    const auto height = Field<uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
    const auto bits = Field<uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    const auto samples = Field<uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    const auto photometric = Field<uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const auto planar = Field<uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const auto sampleFormat = Field<uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    const auto compression = Field<uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    const bool bilevel = bits == 1 && samples == 1;
    if ((bits != 8 && bits != 16 && !bilevel) || sampleFormat != SAMPLEFORMAT_UINT || planar != PLANARCONFIG_CONTIG)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' holds " << bits
                                                        << "-bit samples of format " << sampleFormat << " in planar layout "
                                                        << planar << "; 1-bit grey and 8 or 16-bit unsigned interleaved samples are supported");
    bool colour = false, palette = false, invert = false;
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
        // Set before the block sizes are asked for below: libtiff then delivers whole RGB pixels
        // and counts sizes for them rather than for subsampled YCbCr.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        colour = true;
    } else if (photometric == PHOTOMETRIC_RGB) {
        colour = true;
    } else if (photometric == PHOTOMETRIC_PALETTE && samples == 1) {
        palette = true;
    } else if (photometric == PHOTOMETRIC_MINISWHITE) {
        invert = true;
    } else if (photometric != PHOTOMETRIC_MINISBLACK) {
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' has TIFF photometric interpretation "
                                                        << photometric << "; grey, RGB, palette and JPEG YCbCr are supported");
    }
    const bool wide = bits == 16;
    PixelFormatEnums format;
    // Palette indices are expanded to three bytes a pixel. Bilevel images take the next branch,
    // having one sample and not being wide, and become Mono8.
    if (palette) format = PixelFormat_RGB8;
    else if (!colour && samples == 1) format = wide ? PixelFormat_Mono16 : PixelFormat_Mono8;
    else if (colour && samples == 3) format = wide ? PixelFormat_RGB16 : PixelFormat_RGB8;
    else if (colour && samples == 4) format = wide ? PixelFormat_RGBa16 : PixelFormat_RGBa8;
    else
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' has " << samples
                                                        << " samples per pixel; grey, RGB and RGBA are supported");
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (bilevel && (colour || palette))
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' is a 1-bit colour TIFF; it is not supported");
    // The three tables belong to libtiff and stay valid while the handle is open. Each has 256
    // entries for 8-bit samples, so a byte used as index cannot leave them.
    if (palette && (wide || !TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)))
        Invalid(file, messages, "a palette image without an 8-bit colour map");
    DecodedImage image(file.source, width, height, format, limits);

    // Decoded blocks (strips or tiles) are copied into the image row by row.
    // Bilevel files load as Mono8 with 0 and 255.
    const size_t sampleBytes = wide ? 2 : 1, pixelBytes = sampleBytes * samples;
    const bool tiled = TIFFIsTiled(tiff);
    // A strip counts as a block as wide as the image, so the loops below serve both layouts and
    // the inner one runs once for strips.
    const uint32_t blockWidth = tiled ? Field<uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0) : width;
    // libtiff's default for a missing rows-per-strip tag is the largest uint32_t, hence the cut to
    // the image height.
    const uint32_t blockHeight =
        tiled ? Field<uint32_t>(tiff, TIFFTAG_TILELENGTH, 0) : std::min(Field<uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, height), height);
    const tmsize_t blockSize = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    // A zero block width or height would keep the loops from advancing. The last test makes sure
    // the buffer holds every row the copy reads: a 256 x 256 RGB8 tile needs 196608 bytes.
    if (blockWidth == 0 || blockHeight == 0 || blockSize <= 0 ||
        static_cast<uint64_t>(blockSize) > limits.maxImageBytes ||
        static_cast<uint64_t>(blockSize) < uint64_t(blockHeight) * BlockRowBytes(blockWidth, bilevel, pixelBytes))
        Invalid(file, messages, "bad strip or tile size");
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    for (uint32_t top = 0; top < height; top += blockHeight) {
        for (uint32_t left = 0; left < width; left += blockWidth) {
            const tmsize_t got = tiled ? TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, left, top, 0, 0), block.data(), blockSize)
                                       : TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), block.data(), blockSize);
            // Blocks on the right and bottom edges may reach past the image: at 1000 x 600 with
            // 256-pixel tiles, the last tile gives 232 columns and 88 rows.
            const uint32_t rows = std::min(blockHeight, height - top), columns = std::min(blockWidth, width - left);
            const size_t blockRowBytes = BlockRowBytes(blockWidth, bilevel, pixelBytes);
            // Only the rows inside the image must have arrived, since the last strip may be
            // shorter than the rest.
            if (got < 0 || static_cast<uint64_t>(got) < uint64_t(rows) * blockRowBytes)
                Invalid(file, messages, "damaged image data");
            for (uint32_t y = 0; y < rows; ++y) {
                const uint8_t* from = block.data() + size_t(y) * blockRowBytes;
                uint8_t* to = image.Row(top + y) + left * (palette ? 3 : pixelBytes);
                if (bilevel) {
                    for (uint32_t x = 0; x < columns; ++x) {
                        // The first pixel is the highest bit: pixel 10 is bit 5 of byte 1.
                        const bool set = (from[x / 8] >> (7 - x % 8)) & 1;
                        to[x] = set != invert ? 255 : 0;
                    }
                } else if (palette) {
                    for (uint32_t x = 0; x < columns; ++x) {
                        // Colour map entries have 16 bits and the high byte serves as the 8-bit
                        // value, so 0xFFFF gives 255.
                        to[3 * x] = static_cast<uint8_t>(red[from[x]] >> 8);
                        to[3 * x + 1] = static_cast<uint8_t>(green[from[x]] >> 8);
                        to[3 * x + 2] = static_cast<uint8_t>(blue[from[x]] >> 8);
                    }
                } else {
                    std::memcpy(to, from, columns * pixelBytes);
                    // Flipping the bits equals the maximum minus the value, 10 becoming 245, and
                    // works byte by byte for 16-bit samples too.
                    if (invert)
                        for (size_t i = 0; i < columns * pixelBytes; ++i) to[i] = static_cast<uint8_t>(~to[i]);
                }
            }
        }
    }
    return image.Take();
}

}  // namespace Corvane::detail
