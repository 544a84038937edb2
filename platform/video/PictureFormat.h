// The picture format frames are brought to before they are written or encoded.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "RecordingSettings.h"

namespace Corvane::Video::detail {

inline AVPixelFormat PictureFormat(Codec codec, bool grey) {
    switch (codec) {
        case Codec::Raw: return grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGR24;
        case Codec::Mjpeg: return AV_PIX_FMT_YUVJ420P;  // full-range BT.601, as JPEG
        case Codec::H264: return AV_PIX_FMT_YUV420P;    // video-range BT.601, what players expect
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace Corvane::Video::detail
