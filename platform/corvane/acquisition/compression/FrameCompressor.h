// Camera side of lossless frame compression: the rendered pixels of a frame are replaced by
// their compressed form (images/compression/CompressedLayout.h) before chunks are appended.
// zstd at level 1: its entropy stage also shrinks the sensor's noise, which a match-only coder
// cannot, and it still decompresses at over a gigabyte a second a thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/FrameHandle.h"
#include "acquisition/compression/CompressionSettings.h"
#include "images/compression/CompressedLayout.h"

namespace Corvane::detail {

// Largest payload a frame of `rawBytes` pixel bytes can take (rawBytes when compression is off).
size_t CompressedFrameBound(const CompressionSettings& settings, size_t rawBytes);

// Compresses `rawBytes` pixels into `out` (at least CompressedFrameBound bytes) on up to
// `threads` threads; returns the compressed image's bytes.
size_t CompressPixels(const uint8_t* pixels, const compression::Header& header, uint8_t* out, size_t capacity,
                      unsigned threads);

// On the acquisition thread, after rendering: with compression on, compresses the frame's
// pixels in its buffer and records the compressed size (info.compressedBytes) and the
// payload's actual size (compressed image plus chunks) in info.payloadSize.
void CompressFrame(const AcquisitionSettings& settings, FrameHandle& frame);

}  // namespace Corvane::detail
