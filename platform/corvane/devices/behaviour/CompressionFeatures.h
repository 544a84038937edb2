// The camera's compression features: ImageCompressionMode (Off, Lossless) chooses whether
// frames are sent compressed; CompressionRatio reports the last frame's ratio of uncompressed
// to compressed bytes. With chunks on, each compressed frame also carries the mode and its
// ratio (ChunkCompressionMode, ChunkCompressionRatio).
#pragma once

#include "acquisition/FrameHandle.h"
#include "acquisition/compression/CompressionSettings.h"
#include "devices/DeviceMemory.h"
#include "images/ImageState.h"

namespace Corvane::detail {

struct CompressionFeatures {
    static CompressionSettings Read(DeviceMemory& device);
    // On the acquisition thread: the frame's ratio into CompressionRatio.
    static void OnFrame(const FrameInfo& frame, DeviceMemory& device);
    // The image of a compressed frame: its payload type (chunks described already stay).
    static void Describe(const FrameInfo& frame, ImageMetadata& metadata);
};

}  // namespace Corvane::detail
