#include "FrameEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include "FfmpegCheck.h"
#include "JpegQuality.h"
#include "PictureFormat.h"
#include "core/Throw.h"

namespace Corvane::Video::detail {
namespace {

// The H.264 speed/size trade-off: the fastest preset keeps 1280 x 1024 above 60 frames/s on two
// cores shared with other work; at the same bit rate "superfast" gains under 1 dB PSNR for 1.5
// times the work.
constexpr const char* kH264Preset = "ultrafast";
constexpr int kMjpegThreads = 2;
// A key frame every two seconds: players can seek, and a damaged file loses little.
constexpr double kKeyFrameSeconds = 2.0;

uint16_t* CopyTable(const std::array<uint16_t, 64>& table) {
    auto* copy = static_cast<uint16_t*>(av_malloc(sizeof(uint16_t) * table.size()));  // freed with the context
    if (copy == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for the JPEG quantisation tables");
    std::memcpy(copy, table.data(), sizeof(uint16_t) * table.size());
    return copy;
}

const AVCodec* FindEncoder(Codec codec) {
    const AVCodec* encoder = codec == Codec::Mjpeg ? avcodec_find_encoder(AV_CODEC_ID_MJPEG)
                                                   : avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr && codec == Codec::H264) encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (encoder == nullptr)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "FFmpeg on this machine has no "
                                                     << (codec == Codec::Mjpeg ? "Motion JPEG" : "H.264") << " encoder");
    return encoder;
}

}  // namespace

void FrameEncoder::RequireRecordingPicture(const AVFrame& picture) const {
    if (picture.format != PictureFormat(m_settings.codec, m_geometry.grey) ||
        picture.width != static_cast<int>(m_geometry.width) || picture.height != static_cast<int>(m_geometry.height))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "A frame does not match the recording's picture format");
}

FrameEncoder::FrameEncoder(const RecordingSettings& settings, const RecordingGeometry& geometry, bool globalHeader)
    : m_settings(settings), m_geometry(geometry) {
    const AVPixelFormat format = PictureFormat(settings.codec, geometry.grey);
    const int width = static_cast<int>(geometry.width), height = static_cast<int>(geometry.height);
    CheckFfmpeg(av_image_check_size(geometry.width, geometry.height, 0, nullptr), "The frame size is not possible");

    if (settings.codec == Codec::Raw) return;

    const AVCodec* encoder = FindEncoder(settings.codec);
    m_codec.reset(avcodec_alloc_context3(encoder));
    if (!m_codec) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for the video encoder");
    AVCodecContext& c = *m_codec;
    c.width = width;
    c.height = height;
    c.pix_fmt = format;
    c.time_base = AVRational{settings.rateDenominator, settings.rateNumerator};
    c.framerate = AVRational{settings.rateNumerator, settings.rateDenominator};
    if (settings.codec == Codec::Mjpeg) {
        // Frames on two threads: their packets come out a frame or two late, which intra-only
        // files take in their stride.
        c.thread_count = kMjpegThreads;
        c.thread_type = FF_THREAD_FRAME;
    } else {
        // Threads within a frame only: each frame comes out as its packet before the next goes
        // in, so that a file can end before any frame.
        c.thread_count = 0;
        c.thread_type = FF_THREAD_SLICE;
    }
    if (globalHeader) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (settings.codec == Codec::Mjpeg) {
        // Quantisation by the quality's tables: a fixed scale of 8 makes them the tables used.
        const JpegQuantTables tables = QuantTablesForQuality(settings.quality);
        c.intra_matrix = CopyTable(tables.luma);
        c.chroma_intra_matrix = CopyTable(tables.chroma);
        c.flags |= AV_CODEC_FLAG_QSCALE;
        c.global_quality = 8 * FF_QP2LAMBDA;
        c.color_range = AVCOL_RANGE_JPEG;
        av_dict_set(&options, "huffman", "default", 0);
    } else {
        c.bit_rate = settings.bitrate;
        c.max_b_frames = 0;
        const double rate = static_cast<double>(settings.rateNumerator) / settings.rateDenominator;
        c.gop_size = static_cast<int>(std::clamp(std::lround(rate * kKeyFrameSeconds), 1L, 600L));
        c.color_range = AVCOL_RANGE_MPEG;
        c.colorspace = AVCOL_SPC_SMPTE170M;
        c.color_primaries = AVCOL_PRI_SMPTE170M;
        c.color_trc = AVCOL_TRC_SMPTE170M;
        av_dict_set(&options, "preset", kH264Preset, 0);
        // One packet out for each frame in: a split or a crash never strands frames inside the encoder.
        av_dict_set(&options, "tune", "zerolatency", 0);
    }
    const int opened = avcodec_open2(m_codec.get(), encoder, &options);
    av_dict_free(&options);
    CheckFfmpeg(opened, "The video encoder refused its settings");
}

void FrameEncoder::DescribeStream(AVCodecParameters& parameters) const {
    if (m_codec) {
        CheckFfmpeg(avcodec_parameters_from_context(&parameters, m_codec.get()), "The stream could not be described");
        return;
    }
    parameters.codec_type = AVMEDIA_TYPE_VIDEO;
    parameters.codec_id = AV_CODEC_ID_RAWVIDEO;
    parameters.codec_tag = 0;  // an uncompressed bitmap
    parameters.width = static_cast<int>(m_geometry.width);
    parameters.height = static_cast<int>(m_geometry.height);
    parameters.format = m_geometry.grey ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    parameters.bits_per_coded_sample = m_geometry.grey ? 8 : 24;
}

std::vector<PacketPtr> FrameEncoder::RawPacket(const Frame& frame, int64_t index) {
    const size_t bytes = m_geometry.width * m_geometry.height * (m_geometry.grey ? 1 : 3);
    const AVFrame& picture = *frame.picture;
    RequireRecordingPicture(picture);
    PacketPtr packet(av_packet_alloc());
    if (!packet) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for a video packet");
    CheckFfmpeg(av_new_packet(packet.get(), static_cast<int>(bytes)), "No memory for a video packet");
    CheckFfmpeg(av_image_copy_to_buffer(packet->data, packet->size, picture.data, picture.linesize,
                                        static_cast<AVPixelFormat>(picture.format), picture.width, picture.height, 1),
                "A frame could not be copied");
    if (m_geometry.grey) {
        // The identity grey palette with every packet: the muxer puts it into the header of
        // whichever file the packet opens (and writes nothing for an unchanged one).
        uint8_t* palette = av_packet_new_side_data(packet.get(), AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
        if (palette == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for the grey palette");
        for (uint32_t level = 0; level < 256; ++level) {
            const uint32_t entry = 0xFF000000u | level << 16 | level << 8 | level;
            std::memcpy(palette + 4 * level, &entry, 4);
        }
    }
    packet->pts = packet->dts = index;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    std::vector<PacketPtr> packets;
    packets.push_back(std::move(packet));
    return packets;
}

std::vector<PacketPtr> FrameEncoder::Encode(const Frame& frame, int64_t index) {
    if (!m_codec) return RawPacket(frame, index);
    AVFrame& picture = *frame.picture;
    RequireRecordingPicture(picture);
    picture.pts = index;
    picture.quality = m_codec->global_quality;
    picture.pict_type = AV_PICTURE_TYPE_NONE;
    // The encoder takes a reference to the frame's memory, no copy.
    CheckFfmpeg(avcodec_send_frame(m_codec.get(), &picture), "The video encoder failed");
    return Drain();
}

std::vector<PacketPtr> FrameEncoder::Flush() {
    if (!m_codec) return {};
    CheckFfmpeg(avcodec_send_frame(m_codec.get(), nullptr), "The video encoder failed to finish");
    return Drain();
}

std::vector<PacketPtr> FrameEncoder::Drain() {
    std::vector<PacketPtr> packets;
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        if (!packet) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for a video packet");
        const int result = avcodec_receive_packet(m_codec.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        CheckFfmpeg(result, "The video encoder failed");
        packets.push_back(std::move(packet));
    }
    return packets;
}

}  // namespace Corvane::Video::detail
