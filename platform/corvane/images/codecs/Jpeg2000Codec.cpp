// JPEG 2000 through OpenJPEG: JP2 files or bare codestreams, lossy at a rate set by the
// quality or lossless (reversible wavelet), with samples of the image's significant bits.
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane::detail {

// The fields left out keep their defaults: grey, RGB, RGBA and 16-bit samples are accepted, Mono1p
// is refused.
const FileCapabilities kJpeg2000Capabilities{"JPEG 2000"};

namespace {

// ReadJpeg2000 chooses the decoder by comparing the file's first bytes with these two tables; the
// file's name plays no part.
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};

// Keeps the first message only, since later ones tend to follow from it. Trailing newlines are cut
// so that the text fits inside an exception message. `user` is the string handed to Listen.
void OnError(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    if (text->empty()) {
        *text = message;
        while (!text->empty() && text->back() == '\n') text->pop_back();
    }
}
void OnOther(const char*, void*) {}

// These deleters let unique_ptr release the library's handles on each way out, including an
// exception thrown halfway through.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
using Codec = std::unique_ptr<opj_codec_t, CodecDeleter>;
using Stream = std::unique_ptr<opj_stream_t, StreamDeleter>;
using J2kImage = std::unique_ptr<opj_image_t, ImageDeleter>;

// The codec keeps the address of `errors`, so the string must outlive it. Both callers declare the
// string before the Codec, which makes it the later of the two to be destroyed.
void Listen(opj_codec_t* codec, std::string& errors) {
    opj_set_error_handler(codec, OnError, &errors);
    opj_set_warning_handler(codec, OnOther, nullptr);
    opj_set_info_handler(codec, OnOther, nullptr);
}

// --- reading from memory -----------------------------------------------------------------

struct MemoryFile {
    const EncodedBytes* file;
    // Stays at or below file->size: the callbacks clamp their moves or refuse them. ReadMemory and
    // SkipMemory rely on this, because `size - offset` is unsigned and would wrap to a huge count.
    OPJ_UINT64 offset = 0;
};

// OpenJPEG takes -1, not 0, as the end of the data. A request past the end gets what is left: with
// 100 bytes remaining, a read of 65536 returns 100 and the next one returns -1.
OPJ_SIZE_T ReadMemory(void* target, OPJ_SIZE_T size, void* user) {
    auto* memory = static_cast<MemoryFile*>(user);
    const OPJ_UINT64 left = memory->file->size - memory->offset;
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    const auto count = static_cast<OPJ_SIZE_T>(std::min<OPJ_UINT64>(left, size));
    std::memcpy(target, memory->file->data + memory->offset, count);
    memory->offset += count;
    return count;
}

// Moves in either direction, stops at the ends of the file and returns the distance really moved,
// with its sign. At offset 10, a count of -25 moves back 10 and returns -10.
OPJ_OFF_T SkipMemory(OPJ_OFF_T count, void* user) {
    auto* memory = static_cast<MemoryFile*>(user);
    const OPJ_UINT64 left = memory->file->size - memory->offset;
    if (count < 0) {
        const auto back = std::min<OPJ_UINT64>(memory->offset, static_cast<OPJ_UINT64>(-count));
        memory->offset -= back;
        return -static_cast<OPJ_OFF_T>(back);
    }
    const auto forward = std::min<OPJ_UINT64>(left, static_cast<OPJ_UINT64>(count));
    memory->offset += forward;
    return static_cast<OPJ_OFF_T>(forward);
}

OPJ_BOOL SeekMemory(OPJ_OFF_T position, void* user) {
    auto* memory = static_cast<MemoryFile*>(user);
    // A position equal to the size is allowed: it is the end of the file, where the next read
    // reports -1. A refused seek leaves the offset unchanged.
    if (position < 0 || static_cast<OPJ_UINT64>(position) > memory->file->size) return OPJ_FALSE;
    memory->offset = static_cast<OPJ_UINT64>(position);
    return OPJ_TRUE;
}

// --- writing into a file, every write checked --------------------------------------------

OPJ_SIZE_T WriteFile(void* data, OPJ_SIZE_T size, void* user) {
    auto* file = static_cast<std::FILE*>(user);
    // A short write counts as a failure. It also sets the FILE's error flag, which WriteJpeg2000
    // looks at once the encoder has stopped.
    return std::fwrite(data, 1, size, file) == size ? size : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T SkipFile(OPJ_OFF_T count, void* user) {
    return ::fseeko(static_cast<std::FILE*>(user), count, SEEK_CUR) == 0 ? count : -1;
}

// The output must be seekable: for a JP2 file the encoder goes back to fill in the length of the
// box around the codestream when it knows it.
OPJ_BOOL SeekFile(OPJ_OFF_T position, void* user) {
    return ::fseeko(static_cast<std::FILE*>(user), position, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

// For files whose content is at fault; layouts that are merely unsupported throw
// CORVANE_ERR_IM_NOT_SUPPORTED at their own checks. The library's message follows in brackets when
// there is one.
[[noreturn]] void Invalid(const EncodedBytes& file, const std::string& errors, const char* what) {
    CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a readable JPEG 2000 file: " << what
                                      << (errors.empty() ? "" : " (" + errors + ")"));
}

}  // namespace

// Copies the rows into OpenJPEG's separate 32-bit planes, sets the rate and wavelet, then encodes
// through the callbacks above into the caller's FILE. The whole image is held a second time, at
// four bytes a sample, while this runs.
void WriteJpeg2000(const PixelSource& source, const JPG2Option& option, bool codestream, ReplacingFile& file) {
    // Zero must be refused here because the rate below divides by the quality.
    if (option.quality == 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "JPEG 2000 quality 0 is out of range; use 1 to 99 (percent of the raw "
                                                     "size kept) or 100 (lossless)");
    // Checked before the casts below, which would silently drop the upper bits of a larger size.
    if (source.Width() > UINT32_MAX || source.Height() > UINT32_MAX)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "The image is too large for a JPEG 2000 file");
    const auto width = static_cast<OPJ_UINT32>(source.Width()), height = static_cast<OPJ_UINT32>(source.Height());
    const unsigned channels = source.Channels();
    std::vector<opj_image_cmptparm_t> components(channels);
    for (auto& c : components) {
        c = {};
        // A step of 1 in both directions means no subsampling: each plane has the full width and
        // height.
        c.dx = c.dy = 1;
        c.w = width;
        c.h = height;
        // The precision is the number of bits in use, not the size of the storage. A Mono12 image
        // sits in 16-bit words but is written as a 12-bit component.
        c.prec = source.SignificantBits();
        c.sgnd = 0;
    }
    J2kImage image(opj_image_create(channels, components.data(), channels == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
    if (!image) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate the JPEG 2000 image");
    // The image area runs from (0, 0) to (x1, y1). opj_image_create leaves these at zero, which
    // would describe an empty area.
    image->x1 = width;
    image->y1 = height;
    // Marks the fourth component as opacity, so that a JP2 file can tell readers it is not a
    // colour.
    if (channels == 4) image->comps[3].alpha = 1;
    std::vector<uint8_t> scratch;
    const bool wide = source.BitsPerSample() == 16;
    for (size_t y = 0; y < height; ++y) {
        // Row, not StoredRow: BGR images arrive here in RGB order, which is what the colour space
        // above promises. `scratch` is reused from row to row.
        const uint8_t* row = source.Row(y, scratch);
        for (size_t x = 0; x < width; ++x)
            for (unsigned c = 0; c < channels; ++c) {
                // Index of the sample within the interleaved row. For RGB, x = 5 and c = 2 give
                // 17; with 16-bit samples that one starts at byte 34.
                const size_t i = x * channels + c;
                uint16_t value = row[i];
                // memcpy, because nothing guarantees that a row starts at an address aligned for
                // uint16_t.
                if (wide) std::memcpy(&value, row + 2 * i, 2);
                image->comps[c].data[y * width + x] = value;
            }
    }

    opj_cparameters_t parameters;
    // Fills the whole structure, so it has to come before the settings below.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // Makes the encoder allocate bits by the compression ratios in tcp_rates.
    parameters.cp_disto_alloc = 1;
    if (option.quality >= 100) {
        parameters.tcp_rates[0] = 0;  // every bit: with the reversible wavelet, lossless
        parameters.irreversible = 0;
    } else {
        // The rate is a compression ratio: quality 25 gives 100 / 25 = 4, a quarter of the raw
        // size.
        parameters.tcp_rates[0] = 100.0f / static_cast<float>(option.quality);
        parameters.irreversible = 1;
    }
    // The colour transform works on the first three components together, so grey images cannot use
    // it and alpha is left alone. With the reversible wavelet its integer form is used, which
    // keeps the file lossless.
    parameters.tcp_mct = channels >= 3 ? 1 : 0;
    // Each resolution level halves the image; small images get fewer levels.
    int levels = 1;
    while (levels < 6 && (std::min(width, height) >> levels) >= 1) ++levels;
    // The count includes the full-size level. A shorter side of 10 gives 4 levels (10, 5, 2, 1), a
    // side of 1 gives 1, and from 32 up the limit of 6 applies.
    parameters.numresolution = levels;

    std::string errors;
    Codec codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a JPEG 2000 encoder");
    Listen(codec.get(), errors);
    if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
        CORVANE_THROW(CORVANE_ERR_IO, "Cannot set up the JPEG 2000 encoder: " << errors);
    // The library's own file stream ignores a failed final flush and close; this one reports
    // every failed write, and the caller checks the close.
    std::FILE* out = file.Stream();
    Stream stream(opj_stream_create(size_t(1) << 20, OPJ_FALSE));
    if (!stream) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a JPEG 2000 output stream");
    // No free function is passed: the FILE belongs to `file`, and destroying the stream must not
    // close it.
    opj_stream_set_user_data(stream.get(), out, nullptr);
    opj_stream_set_write_function(stream.get(), WriteFile);
    opj_stream_set_skip_function(stream.get(), SkipFile);
    opj_stream_set_seek_function(stream.get(), SeekFile);
    // The three steps must run in this order, and the first failure skips the rest.
    const bool ok = opj_start_compress(codec.get(), image.get(), stream.get()) && opj_encode(codec.get(), stream.get()) &&
                    opj_end_compress(codec.get(), stream.get());
    // Ends the library's use of the FILE before its error flag is read.
    stream.reset();
    // Looked at before `ok`, because a failed write makes the encoder fail as well, and the file's
    // own report says more than the library's message.
    if (std::ferror(out)) file.WriteFailed();
    if (!ok) CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << errors);
}

// Reads the header first and checks components, tile count and size limits on it. Only then are
// the pixels decoded, clamped and interleaved into the target.
ImagePtr ReadJpeg2000(const EncodedBytes& file, const DecodeLimits& limits) {
    OPJ_CODEC_FORMAT format;
    // The size is tested first, so that a file shorter than the table is never read past its end.
    if (file.size >= sizeof kJp2Signature && std::equal(kJp2Signature, kJp2Signature + 12, file.data))
        format = OPJ_CODEC_JP2;
    else if (file.size >= sizeof kCodestreamStart && std::equal(kCodestreamStart, kCodestreamStart + 4, file.data))
        format = OPJ_CODEC_J2K;
    else
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a JPEG 2000 file");
    std::string errors;
    Codec codec(opj_create_decompress(format));
    if (!codec) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a JPEG 2000 decoder");
    Listen(codec.get(), errors);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) Invalid(file, errors, "the decoder refused it");
    opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE);  // a truncated file is an error, not a blur

    // Declared before the stream, which holds its address, and so destroyed after it.
    MemoryFile memory{&file};
    Stream stream(opj_stream_create(1 << 16, OPJ_TRUE));
    if (!stream) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Unable to allocate a JPEG 2000 stream");
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    // The callbacks cannot tell the library how long the file is, so it is told here and can check
    // lengths against what remains.
    opj_stream_set_user_data_length(stream.get(), file.size);
    opj_stream_set_read_function(stream.get(), ReadMemory);
    opj_stream_set_skip_function(stream.get(), SkipMemory);
    opj_stream_set_seek_function(stream.get(), SeekMemory);

    opj_image_t* header = nullptr;
    const bool read = opj_read_header(stream.get(), codec.get(), &header);
    // Takes ownership before the result is tested, so that an image handed out by a failed call is
    // freed too.
    J2kImage image(header);
    if (!read || !image) Invalid(file, errors, "bad header");
    const OPJ_UINT32 channels = image->numcomps;
    if (channels != 1 && channels != 3 && channels != 4)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' has " << channels
                                                        << " components; grey, RGB and RGBA are supported");
    // The image may start away from the origin: x0 = 16 and x1 = 656 give a width of 640.
    const uint64_t width = image->x1 - image->x0, height = image->y1 - image->y0;
    OPJ_UINT32 precision = 0;
    for (OPJ_UINT32 c = 0; c < channels; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        if (component.dx != 1 || component.dy != 1 || component.sgnd || component.prec == 0 || component.prec > 16)
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source
                                                            << "' has subsampled, signed or over 16-bit components; they are not supported");
        // Components may differ in precision, and the largest decides the sample size for all.
        // With 10-bit colours and 8-bit alpha, alpha also takes 16-bit words but keeps its range
        // of 0 to 255.
        precision = std::max(precision, component.prec);
    }
    // Each tile needs at least a tile-part header (SOT and SOD markers, 14 bytes): a file too
    // short for its tiles is truncated, and decoding its missing tiles would cost time in
    // proportion to the tile count, not to the file.
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec.get());
    // Widened before multiplying, because the product of two 32-bit counts may not fit 32 bits.
    // Zero stands for missing information and is refused below.
    const uint64_t tiles = info != nullptr ? uint64_t(info->tw) * info->th : 0;
    opj_destroy_cstr_info(&info);
    // Dividing avoids multiplying the tile count: 1000 tiles need 14000 bytes, and a file of 13999
    // gives 999 and is refused.
    if (tiles == 0 || tiles > file.size / 14) Invalid(file, errors, "fewer bytes than its tiles need");
    // Values are not scaled up to the sample size: a 12-bit grey file becomes Mono16 with values
    // up to 4095.
    const bool wide = precision > 8;
    const PixelFormatEnums pixelFormat = channels == 1 ? (wide ? PixelFormat_Mono16 : PixelFormat_Mono8)
                                         : channels == 3 ? (wide ? PixelFormat_RGB16 : PixelFormat_RGB8)
                                                         : (wide ? PixelFormat_RGBa16 : PixelFormat_RGBa8);
    // Sized (and limited) before the decoder allocates its own planes.
    DecodedImage target(file.source, width, height, pixelFormat, limits);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Invalid(file, errors, "damaged image data");
    // The copy below indexes each plane with the target's width and height, so a missing plane or
    // one of another size must stop here.
    for (OPJ_UINT32 c = 0; c < channels; ++c)
        if (image->comps[c].data == nullptr || image->comps[c].w != width || image->comps[c].h != height)
            Invalid(file, errors, "damaged image data");
    for (size_t y = 0; y < height; ++y) {
        uint8_t* row = target.Row(y);
        for (size_t x = 0; x < width; ++x)
            for (OPJ_UINT32 c = 0; c < channels; ++c) {
                // The precision was checked to be 1 to 16, so the shift fits. For 12 bits the
                // maximum is 4095.
                const OPJ_INT32 maximum = (1 << image->comps[c].prec) - 1;
                // Planes hold signed 32-bit values. Clamping before the cast turns 4100 in a
                // 12-bit component into 4095 and -3 into 0, where the cast alone could wrap.
                const auto value = static_cast<uint16_t>(std::clamp(image->comps[c].data[y * width + x], 0, maximum));
                const size_t i = x * channels + c;
                if (wide) std::memcpy(row + 2 * i, &value, 2);
                else row[i] = static_cast<uint8_t>(value);
            }
    }
    return target.Take();
}

}  // namespace Corvane::detail
