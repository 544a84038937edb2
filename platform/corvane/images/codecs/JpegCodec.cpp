// Baseline and progressive JPEG through libjpeg-turbo. libjpeg reports errors with longjmp, so
// the functions that call it hold only plain values; buffers and images live in their callers.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane::detail {

// No RGBA and no 16-bit samples. That also rules out Mono10 to Mono14, which are held in 16-bit
// words.
const FileCapabilities kJpegCapabilities{"JPEG", true, true, false, false};

namespace {

// A progressive file may hold any number of scans, each costing a pass over the image; real
// files use about ten.
constexpr int kMaxScans = 100;

// The codec's `err` points at `manager`, and the callbacks cast that pointer back to the whole
// structure to reach the jump target and the text.
struct JpegCall {
    jpeg_error_mgr manager;  // first: libjpeg hands us a pointer to it
    // Each function that calls setjmp fills this anew, and a jump is valid only while that
    // function is still running.
    std::jmp_buf escape;
    char error[JMSG_LENGTH_MAX] = "";
};

// libjpeg requires that this does not return. The text is stored first, then the jump makes the
// running Encode, DecodeHeader or DecodeRows return false.
void OnError(j_common_ptr info) {
    auto* call = reinterpret_cast<JpegCall*>(info->err);
    info->err->format_message(info, call->error);
    std::longjmp(call->escape, 1);
}

void OnMessage(j_common_ptr info, int level) {
    // A file that ends early is an error, not a grey lower half.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) OnError(info);
}

// libjpeg calls this while it works through the scans, so a file is stopped as it reaches scan
// 101. The text is written here and the jump made directly, since OnError would overwrite it with
// a library message.
void OnProgress(j_common_ptr info) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    if (info->is_decompressor && decoder->input_scan_number > kMaxScans) {
        info->err->msg_code = JERR_NOTIMPL;
        auto* call = reinterpret_cast<JpegCall*>(info->err);
        std::snprintf(call->error, sizeof call->error, "more than %d scans", kMaxScans);
        std::longjmp(call->escape, 1);
    }
}

// jpeg_std_error fills in every handler, so it must run before the two replacements. Callers store
// the result in `err` before creating the codec, because creation can already report errors.
JpegCall* Prepare(JpegCall& call) {
    jpeg_std_error(&call.manager);
    call.manager.error_exit = OnError;
    call.manager.emit_message = OnMessage;
    return &call;
}

// Lives in the caller's frame, so what changes in it after setjmp is still well defined when an
// error jumps back.
struct JpegWrite {
    JpegCall call;
    jpeg_compress_struct codec;
    const PixelSource* source;
    const JPEGOption* option;
    FILE* file;
    JSAMPROW* rows;
};

bool Encode(JpegWrite& job) {
    if (setjmp(job.call.escape)) return false;
    const PixelSource& source = *job.source;
    jpeg_compress_struct& codec = job.codec;
    jpeg_stdio_dest(&codec, job.file);
    codec.image_width = static_cast<JDIMENSION>(source.Width());
    codec.image_height = static_cast<JDIMENSION>(source.Height());
    codec.input_components = static_cast<int>(source.Channels());
    // BGR rows go in as they are: libjpeg-turbo reads that order itself.
    codec.in_color_space = source.Channels() == 1 ? JCS_GRAYSCALE : source.StoredAsBgr() ? JCS_EXT_BGR : JCS_EXT_RGB;
    // Picks the file's colour space from in_color_space, which must therefore be set already. It
    // also resets quality and scan layout, so those calls have to follow.
    jpeg_set_defaults(&codec);
    // TRUE keeps the quantization values within the 8-bit range that baseline decoders accept,
    // which matters at low quality.
    jpeg_set_quality(&codec, static_cast<int>(job.option->quality), TRUE);
    if (job.option->progressive) jpeg_simple_progression(&codec);
    jpeg_start_compress(&codec, TRUE);
    // One call may take fewer rows than it is offered; next_scanline says where to go on.
    while (codec.next_scanline < codec.image_height)
        jpeg_write_scanlines(&codec, job.rows + codec.next_scanline, codec.image_height - codec.next_scanline);
    // Writes out what is still buffered, so a full disk may show up only here.
    jpeg_finish_compress(&codec);
    return true;
}

struct JpegRead {
    JpegCall call;
    jpeg_decompress_struct codec;
    jpeg_progress_mgr progress;
    const EncodedBytes* file;
};

bool DecodeHeader(JpegRead& job) {
    if (setjmp(job.call.escape)) return false;
    jpeg_decompress_struct& codec = job.codec;
    // libjpeg reads straight from these bytes, so they must stay valid until DecodeRows has
    // finished.
    jpeg_mem_src(&codec, job.file->data, static_cast<unsigned long>(job.file->size));
    jpeg_read_header(&codec, TRUE);
    // libjpeg has no conversion from CMYK to RGB. No jump is needed here: the text is set and
    // false returned, as after an error.
    if (codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK) {
        std::snprintf(job.call.error, sizeof job.call.error, "CMYK images are not supported");
        return false;
    }
    codec.out_color_space = codec.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Makes output_width and output_height known before decompression starts, so that ReadJpeg can
    // check the limits and allocate in between.
    jpeg_calc_output_dimensions(&codec);
    return true;
}

// `rows` must hold output_height pointers, each to a full row of output.
bool DecodeRows(JpegRead& job, JSAMPROW* rows) {
    if (setjmp(job.call.escape)) return false;
    jpeg_decompress_struct& codec = job.codec;
    // For a progressive file this call reads all the scans, so it is here that OnProgress may stop
    // it.
    jpeg_start_decompress(&codec);
    while (codec.output_scanline < codec.output_height)
        jpeg_read_scanlines(&codec, rows + codec.output_scanline, codec.output_height - codec.output_scanline);
    jpeg_finish_decompress(&codec);
    return true;
}

}  // namespace

void WriteJpeg(const PixelSource& source, const JPEGOption& option, ReplacingFile& file) {
    if (option.quality < 1 || option.quality > 100)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "JPEG quality " << option.quality << " is out of range; use 1 to 100");
    if (source.Width() > JPEG_MAX_DIMENSION || source.Height() > JPEG_MAX_DIMENSION)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "JPEG files hold at most " << JPEG_MAX_DIMENSION << " x "
                                                    << JPEG_MAX_DIMENSION << " pixels");
    std::vector<JSAMPROW> rows(source.Height());
    // The rows point into the image without a copy, in BGR order if that is how they are stored.
    // The cast only satisfies libjpeg's type; the encoder does not write to them.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = const_cast<JSAMPROW>(source.StoredRow(y));
    JpegWrite job{};
    job.source = &source;
    job.option = &option;
    job.rows = rows.data();
    job.file = file.Stream();
    job.codec.err = &Prepare(job.call)->manager;
    jpeg_create_compress(&job.codec);
    const bool written = Encode(job);
    // Runs after success and failure alike, before anything below can throw.
    jpeg_destroy_compress(&job.codec);
    if (!written) {
        if (!job.call.error[0] || std::ferror(job.file)) file.WriteFailed();
        CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << file.Name() << "' failed: " << job.call.error);
    }
}

ImagePtr ReadJpeg(const EncodedBytes& file, const DecodeLimits& limits) {
    JpegRead job{};
    job.file = &file;
    job.codec.err = &Prepare(job.call)->manager;
    jpeg_create_decompress(&job.codec);
    // Declared after `job`, so it runs while the codec still exists, on return and on each throw
    // below.
    struct Cleanup {
        jpeg_decompress_struct& codec;
        ~Cleanup() { jpeg_destroy_decompress(&codec); }
    } cleanup{job.codec};
    job.progress.progress_monitor = OnProgress;
    // Set after jpeg_create_decompress, which clears the structure except for its error handler
    // and client data.
    job.codec.progress = &job.progress;
    // Asks libjpeg to hold its own working memory to the image limit; progressive files need
    // buffers for the whole image.
    job.codec.mem->max_memory_to_use = static_cast<long>(limits.maxImageBytes);
    if (!DecodeHeader(job)) {
        // The header reader has stored the precision by the time it objects to it, so the message
        // can name it.
        if (job.call.manager.msg_code == JERR_BAD_PRECISION)
            CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' holds " << job.codec.data_precision
                                                            << "-bit JPEG data; only 8-bit JPEG is supported");
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a readable JPEG file: " << job.call.error);
    }
    // Some libjpeg-turbo builds accept headers of higher precision, but the rows read below are
    // 8-bit samples.
    if (job.codec.data_precision != 8)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "'" << file.source << "' holds " << job.codec.data_precision
                                                        << "-bit JPEG data; only 8-bit JPEG is supported");
    DecodedImage image(file.source, job.codec.output_width, job.codec.output_height,
                       job.codec.out_color_space == JCS_GRAYSCALE ? PixelFormat_Mono8 : PixelFormat_RGB8, limits);
    std::vector<JSAMPROW> rows(job.codec.output_height);
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.Row(y);
    if (!DecodeRows(job, rows.data()))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a readable JPEG file: " << job.call.error);
    return image.Take();
}

}  // namespace Corvane::detail
