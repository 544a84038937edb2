/*
 * Writes one AVI or MP4 file through libavformat. The constructor opens the path and writes the
 * header, Write adds one frame's packets at a time, and Finish writes the trailer and closes the
 * output. FinishedSizeWith and Write use the open output, so both must come before Finish. They
 * share m_frames, which Write raises and the size estimate multiplies by a per-frame cost.
 */
#include "VideoFile.h"

#include "FfmpegCheck.h"
#include "core/Throw.h"

namespace Corvane::Video::detail {
namespace {

// What finishing adds to a file, bounded from above: per frame (chunk header, padding and the
// two index entries of AVI; fragment headers and the random-access entry of MP4) and once.
struct ContainerOverhead {
    uint64_t perFrame;
    uint64_t once;
};

ContainerOverhead OverheadOf(Codec codec) {
    return codec == Codec::H264 ? ContainerOverhead{320, 8192} : ContainerOverhead{40, 4096};
}

}  // namespace

VideoFile::VideoFile(const std::string& path, const RecordingSettings& settings, const FrameEncoder& encoder)
    : m_settings(settings) {
    CheckFfmpeg(avformat_alloc_output_context2(&m_container, nullptr, settings.ContainerName(), nullptr),
                "The container could not be set up");
    try {
        m_stream = avformat_new_stream(m_container, nullptr);
        if (m_stream == nullptr) CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "No memory for the video stream");
        encoder.DescribeStream(*m_stream->codecpar);
        // Only a request: avformat_write_header may choose another time base, which is why Write
        // rescales each packet.
        m_stream->time_base = AVRational{settings.rateDenominator, settings.rateNumerator};
        m_stream->avg_frame_rate = AVRational{settings.rateNumerator, settings.rateDenominator};
        m_stream->r_frame_rate = m_stream->avg_frame_rate;
        // "file:" keeps a name with a colon from being read as another protocol.
        const int opened = avio_open(&m_container->pb, ("file:" + path).c_str(), AVIO_FLAG_WRITE);
        if (opened < 0)
            CORVANE_THROW(CORVANE_ERR_IO, "The video file '" << path << "' cannot be written: " << FfmpegErrorText(opened));
        AVDictionary* options = nullptr;
        if (settings.codec == Codec::H264)
            av_dict_set(&options, "movflags", "empty_moov+default_base_moof+frag_every_frame", 0);
        const int written = avformat_write_header(m_container, &options);
        // Freed before the result is checked, since the check may throw.
        av_dict_free(&options);
        CheckFfmpeg(written, "The header of '" + path + "' could not be written");
        avio_flush(m_container->pb);
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the output and the
        // context are released here.
        if (m_container->pb != nullptr) avio_closep(&m_container->pb);
        avformat_free_context(m_container);
        throw;
    }
}

VideoFile::~VideoFile() {
    // Only reached unfinished after a failure: what was written stays as it is.
    if (m_container->pb != nullptr) avio_closep(&m_container->pb);
    avformat_free_context(m_container);
}

uint64_t VideoFile::FinishedSizeWith(const std::vector<PacketPtr>& packets) const {
    const ContainerOverhead overhead = OverheadOf(m_settings.codec);
    // The per-frame cost covers the frames already written too, as their index entries come only
    // at the end. An AVI at 1000000 bytes with 99 frames and a new packet of 50000 gives 1000000 +
    // 4096 + 40 * 100 + 50000 = 1058096.
    uint64_t size = static_cast<uint64_t>(avio_tell(m_container->pb)) + overhead.once +
                    overhead.perFrame * static_cast<uint64_t>(m_frames + 1);
    for (const auto& packet : packets) size += static_cast<uint64_t>(packet->size);
    return size;
}

void VideoFile::Write(std::vector<PacketPtr>& packets) {
    const AVRational codecBase{m_settings.rateDenominator, m_settings.rateNumerator};
    for (auto& packet : packets) {
        // A negative value means no packet has been seen yet. In a file whose first packet is
        // stamped 120, stamps 120 and 121 become 0 and 1. The packets are changed in place.
        if (m_firstTimestamp < 0) m_firstTimestamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (packet->pts != AV_NOPTS_VALUE) packet->pts -= m_firstTimestamp;
        if (packet->dts != AV_NOPTS_VALUE) packet->dts -= m_firstTimestamp;
        packet->stream_index = m_stream->index;
        av_packet_rescale_ts(packet.get(), codecBase, m_stream->time_base);
        CheckFfmpeg(av_write_frame(m_container, packet.get()), "A frame could not be written");
    }
    // Close the frame's fragment (MP4) and hand everything to the operating system.
    CheckFfmpeg(av_write_frame(m_container, nullptr), "A frame could not be written");
    avio_flush(m_container->pb);
    // avio_flush returns nothing; a failed write shows only in the output's error field.
    CheckFfmpeg(m_container->pb->error, "A frame could not be written");
    ++m_frames;
}

void VideoFile::Finish() {
    if (m_finished) return;
    // Set before the trailer is written, so a failed Finish is not tried again by a second call.
    // If the trailer fails, the output stays open and the destructor closes it.
    m_finished = true;
    CheckFfmpeg(av_write_trailer(m_container), "The video file could not be finished");
    CheckFfmpeg(avio_closep(&m_container->pb), "The video file could not be closed");
}

}  // namespace Corvane::Video::detail
