// The chunk layout of a frame's payload, as the virtual cameras write it and the SDK reads it.
//
// A payload is a sequence of blocks; each block is its data followed by an 8-byte trailer:
// the chunk ID (4 bytes, big-endian) and the data length in bytes (4 bytes, big-endian). The
// last trailer ends the payload, so the blocks are found backwards from the end: read the
// trailer, step over the data, read the trailer before it, until the start of the payload is
// reached exactly. The image is the first block (the pixels start the payload). Chunk values
// are 8 bytes, little-endian: a signed 64-bit integer or an IEEE double; the inference box
// result is the binary form of InferenceBoundingBoxResult. Chunk IDs are 0x43480000 plus the
// chunk's number in the table of ChunkLayout.cpp (0x43480001 the image, 0x43480002 the CRC...).
//
// Nothing is trusted: a length running past the bytes before it, a payload that does not
// split exactly into blocks, a known chunk of the wrong size, or a CRC chunk that does not
// match the CRC-32 of the image block refuses the whole chunk data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::detail {

enum class ChunkKind : uint8_t {
    Image, CRC, FrameID, OffsetX, OffsetY, Width, Height, ExposureTime, Gain, BlackLevel, PixelFormat,
    Timestamp, SequencerSetActive, SerialDataLength, ExposureEndLineStatusAll, LineStatusAll, CounterValue,
    TimerValue, EncoderValue, InferenceFrameId, InferenceResult, InferenceConfidence, InferenceBoundingBoxResult,
    CompressionMode, CompressionRatio, LinePitch, PartSelector, PixelDynamicRangeMin, PixelDynamicRangeMax,
    ScanLineSelector, Scan3dAxisMin, Scan3dAxisMax, Scan3dCoordinateOffset, Scan3dCoordinateReferenceValue,
    Scan3dCoordinateScale, Scan3dInvalidDataValue, Scan3dTransformValue, StreamChannelID, TimestampLatchValue,
    TransferBlockID, TransferQueueCurrentBlockCount,
    Count
};
constexpr size_t kChunkKinds = static_cast<size_t>(ChunkKind::Count);

enum class ChunkValueType : uint8_t { Int, Float, Bytes };

struct ChunkKindInfo {
    ChunkKind kind;
    const char* feature;  // the camera's chunk feature ("ChunkExposureTime")
    ChunkValueType type;
};

constexpr uint32_t kChunkIdBase = 0x43480000;
constexpr size_t kChunkTrailerBytes = 8;
constexpr size_t kChunkValueBytes = 8;

const ChunkKindInfo& InfoOf(ChunkKind kind);
uint32_t ChunkIdOf(ChunkKind kind);

// The chunks of one payload, parsed and checked; the values are copies.
struct ChunkTable {
    bool refused = false;
    std::string refusal;  // why, when refused
    std::array<bool, kChunkKinds> present{};
    std::array<int64_t, kChunkKinds> ints{};
    std::array<double, kChunkKinds> floats{};
    std::vector<uint8_t> inference;   // the box result bytes
    size_t imageOffset = 0, imageBytes = 0;  // the image block within the payload

    bool Has(ChunkKind kind) const { return present[static_cast<size_t>(kind)]; }
};

// Parses `size` bytes; never reads outside them. A payload without a single block (too short
// for a trailer) gives a table without chunks and is not refused when `size` is 0.
ChunkTable ParseChunks(const uint8_t* payload, size_t size);

// Only the structure, without the CRC check (cheap: no pass over the image): the CRC chunk's
// value when the payload carries a well-formed one.
std::optional<uint32_t> PeekChunkCRC(const uint8_t* payload, size_t size);

// Writing: appends blocks to a payload whose first `used` bytes are taken.
class ChunkAppender {
public:
    ChunkAppender(uint8_t* payload, size_t capacity, size_t used) : m_out(payload), m_capacity(capacity), m_used(used) {}
    // The trailer of the block that ends at the current position (its data was written already).
    void CloseBlock(ChunkKind kind, size_t dataBytes);
    void AppendInt(ChunkKind kind, int64_t value);
    void AppendFloat(ChunkKind kind, double value);
    void AppendBytes(ChunkKind kind, const uint8_t* data, size_t bytes);
    size_t Used() const { return m_used; }

private:
    void Need(size_t bytes) const;
    uint8_t* m_out;
    size_t m_capacity, m_used;
};

// Bytes a block of that many data bytes takes.
constexpr size_t ChunkBlockBytes(size_t dataBytes) { return dataBytes + kChunkTrailerBytes; }

}  // namespace Corvane::detail
