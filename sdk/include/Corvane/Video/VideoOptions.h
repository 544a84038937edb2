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
    // The frame width of the file; 0 takes the first image's. Other sizes are scaled to it.
    unsigned int width;
    // The frame height of the file; 0 takes the first image's.
    unsigned int height;
    // Unused; keeps the record's size.
    unsigned int reserved[192];

    // 15 frames per second, the first image's size.
    AVIOption() : frameRate(15.0f), width(0), height(0), reserved() {}
};

// Motion JPEG in an AVI file.
struct CORVANE_API MJPGOption {
    // Frames per second.
    float frameRate;
    // JPEG quality, 1 (smallest) to 100 (best); 0 counts as 1.
    unsigned int quality;
    // The frame width; 0 takes the first image's.
    unsigned int width;
    // The frame height; 0 takes the first image's.
    unsigned int height;
    // Unused; keeps the record's size.
    unsigned int reserved[192];

    // 15 frames per second, quality 75, the first image's size.
    MJPGOption() : frameRate(15.0f), quality(75), width(0), height(0), reserved() {}
};

// H.264 in an MP4 file.
struct CORVANE_API H264Option {
    // Frames per second.
    float frameRate;
    // The frame width; 0 takes the first image's.
    unsigned int width;
    // The frame height; 0 takes the first image's.
    unsigned int height;
    // Target bit rate, in bits per second.
    unsigned int bitrate;
    // Unused; keeps the record's size.
    unsigned int reserved[256];

    // 15 frames per second, 1 Mbit/s, the first image's size.
    H264Option() : frameRate(15.0f), width(0), height(0), bitrate(1000000), reserved() {}
};

}  // namespace Video
}  // namespace Corvane
