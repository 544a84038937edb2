// The option records of the video writer: each chooses a container and codec and carries
// their settings. Plain values with the defaults set by their constructors.
#pragma once

#include "Corvane/CorvaneDefs.h"

namespace Corvane {
namespace Video {

// Uncompressed frames in an AVI file: 8-bit grey as a palettised stream, colour as BGR24.
struct CORVANE_API AVIOption {
    // Frames per second: the time base of the file.
    float frameRate;
    // The frame size of the file; 0 takes the first image's. Other sizes are scaled to it.
    unsigned int width;
    unsigned int height;
    unsigned int reserved[192];

    AVIOption() : frameRate(15.0f), width(0), height(0), reserved() {}
};

// Motion JPEG in an AVI file.
struct CORVANE_API MJPGOption {
    float frameRate;
    // JPEG quality, 1 (smallest) to 100 (best); 0 counts as 1.
    unsigned int quality;
    unsigned int width;
    unsigned int height;
    unsigned int reserved[192];

    MJPGOption() : frameRate(15.0f), quality(75), width(0), height(0), reserved() {}
};

// H.264 in an MP4 file.
struct CORVANE_API H264Option {
    float frameRate;
    unsigned int width;
    unsigned int height;
    // Target bit rate in bits per second.
    unsigned int bitrate;
    unsigned int reserved[256];

    H264Option() : frameRate(15.0f), width(0), height(0), bitrate(1000000), reserved() {}
};

}  // namespace Video
}  // namespace Corvane
