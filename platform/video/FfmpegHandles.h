// Owning handles of FFmpeg's objects, freed by their own free functions.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libswscale/swscale.h>
}

namespace Corvane::Video::detail {

struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct CodecContextFree {
    void operator()(AVCodecContext* c) const {
        // FFmpeg 5.1 frees the intra and inter matrices with the context but not the chroma one
        // (later releases do); freed here first, a later release finds it already null.
        if (c) av_freep(&c->chroma_intra_matrix);
        avcodec_free_context(&c);
    }
};
struct BufferPoolFree {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
struct ScalerFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using AvFramePtr = std::unique_ptr<AVFrame, FrameFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, BufferPoolFree>;
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

}  // namespace Corvane::Video::detail
