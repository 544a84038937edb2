// What a recording writes, taken from one of the option records and checked once at Open.
#pragma once

#include <string>

#include "Corvane/Video/VideoOptions.h"

namespace Corvane::Video::detail {

// The largest side any of the codecs writes.
constexpr unsigned kMaximumSide = 16384;

enum class Codec { Raw, Mjpeg, H264 };

struct RecordingSettings {
    Codec codec = Codec::Raw;
    // Frames per second as a fraction, the file's time base.
    int rateNumerator = 15;
    int rateDenominator = 1;
    // 0: from the first image.
    unsigned width = 0;
    unsigned height = 0;
    unsigned quality = 75;
    unsigned bitrate = 1000000;

    const char* ContainerName() const { return codec == Codec::H264 ? "mp4" : "avi"; }
};

RecordingSettings SettingsOf(const AVIOption& option);
RecordingSettings SettingsOf(const MJPGOption& option);
RecordingSettings SettingsOf(const H264Option& option);

}  // namespace Corvane::Video::detail
