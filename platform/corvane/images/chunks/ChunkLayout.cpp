/*
 * Splits a frame's payload into chunks, checks them and fills a ChunkTable, and writes blocks of
 * the same layout. SplitBlocks walks the trailers backwards and serves both ParseChunks, which
 * decodes values and verifies the CRC, and PeekChunkCRC, which looks only for the CRC value.
 * ChunkAppender does the reverse, putting data first and its trailer after it. Both sides rely on
 * the order of ChunkKind, which determines the chunk IDs and the rows of kKinds.
 */
#include "images/chunks/ChunkLayout.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sstream>

#include "core/Crc32.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

using K = ChunkKind;
using T = ChunkValueType;

// A row's position is its kind's number, which also sets the chunk ID. Inserting a kind in the
// middle shifts the IDs of those after it, so writer and reader must change together. The type
// decides how ParseChunks decodes the block.
constexpr ChunkKindInfo kKinds[kChunkKinds] = {
    {K::Image, "ChunkImage", T::Bytes},
    {K::CRC, "ChunkCRC", T::Int},
    {K::FrameID, "ChunkFrameID", T::Int},
    {K::OffsetX, "ChunkOffsetX", T::Int},
    {K::OffsetY, "ChunkOffsetY", T::Int},
    {K::Width, "ChunkWidth", T::Int},
    {K::Height, "ChunkHeight", T::Int},
    {K::ExposureTime, "ChunkExposureTime", T::Float},
    {K::Gain, "ChunkGain", T::Float},
    {K::BlackLevel, "ChunkBlackLevel", T::Float},
    {K::PixelFormat, "ChunkPixelFormat", T::Int},
    {K::Timestamp, "ChunkTimestamp", T::Int},
    {K::SequencerSetActive, "ChunkSequencerSetActive", T::Int},
    {K::SerialDataLength, "ChunkSerialDataLength", T::Int},
    {K::ExposureEndLineStatusAll, "ChunkExposureEndLineStatusAll", T::Int},
    {K::LineStatusAll, "ChunkLineStatusAll", T::Int},
    {K::CounterValue, "ChunkCounterValue", T::Int},
    {K::TimerValue, "ChunkTimerValue", T::Float},
    {K::EncoderValue, "ChunkEncoderValue", T::Int},
    {K::InferenceFrameId, "ChunkInferenceFrameId", T::Int},
    {K::InferenceResult, "ChunkInferenceResult", T::Int},
    {K::InferenceConfidence, "ChunkInferenceConfidence", T::Float},
    {K::InferenceBoundingBoxResult, "ChunkInferenceBoundingBoxResult", T::Bytes},
    {K::CompressionMode, "ChunkCompressionMode", T::Int},
    {K::CompressionRatio, "ChunkCompressionRatio", T::Float},
    {K::LinePitch, "ChunkLinePitch", T::Int},
    {K::PartSelector, "ChunkPartSelector", T::Int},
    {K::PixelDynamicRangeMin, "ChunkPixelDynamicRangeMin", T::Int},
    {K::PixelDynamicRangeMax, "ChunkPixelDynamicRangeMax", T::Int},
    {K::ScanLineSelector, "ChunkScanLineSelector", T::Int},
    {K::Scan3dAxisMin, "ChunkScan3dAxisMin", T::Float},
    {K::Scan3dAxisMax, "ChunkScan3dAxisMax", T::Float},
    {K::Scan3dCoordinateOffset, "ChunkScan3dCoordinateOffset", T::Float},
    {K::Scan3dCoordinateReferenceValue, "ChunkScan3dCoordinateReferenceValue", T::Float},
    {K::Scan3dCoordinateScale, "ChunkScan3dCoordinateScale", T::Float},
    {K::Scan3dInvalidDataValue, "ChunkScan3dInvalidDataValue", T::Float},
    {K::Scan3dTransformValue, "ChunkScan3dTransformValue", T::Float},
    {K::StreamChannelID, "ChunkStreamChannelID", T::Int},
    {K::TimestampLatchValue, "ChunkTimestampLatchValue", T::Int},
    {K::TransferBlockID, "ChunkTransferBlockID", T::Int},
    {K::TransferQueueCurrentBlockCount, "ChunkTransferQueueCurrentBlockCount", T::Int},
};

constexpr bool TableInOrder() {
    for (size_t i = 0; i < kChunkKinds; ++i)
        if (static_cast<size_t>(kKinds[i].kind) != i) return false;
    return true;
}
// This also catches a forgotten row: the array's tail would be zero-filled, and its kind would
// then read as Image instead of its own number.
static_assert(TableInOrder(), "the chunk table follows ChunkKind");

uint32_t ReadBigEndian32(const uint8_t* p) {
    // Each byte is widened to uint32_t before the shift; as a promoted int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void WriteBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint64_t ReadLittleEndian64(const uint8_t* p) {
    uint64_t v = 0;
    // Starts at the most significant byte, the last one in memory, so 02 01 and six zeros give
    // 258.
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void WriteLittleEndian64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Starts from a fresh table, so values decoded before the problem was found are not handed out
// with the refusal.
ChunkTable Refuse(std::string why) {
    ChunkTable table;
    table.refused = true;
    table.refusal = std::move(why);
    return table;
}

struct Block {
    uint32_t id;
    // The offset is where the block's data starts in the payload, and the length excludes the
    // trailer.
    size_t offset, length;
};

// The blocks from the last to the first; false (with why) when the payload does not split
// exactly into blocks. Each step consumes at least a trailer, so this ends after size/8 steps.
bool SplitBlocks(const uint8_t* payload, size_t size, std::vector<Block>& blocks, std::string& why) {
    // Marks the end of the part not yet split. With a 16-byte image and one 8-byte value the
    // payload is 40 bytes: the trailer at 32 gives data at 24 and end = 24, then the trailer at 16
    // gives data at 0 and end = 0.
    size_t end = size;
    while (end > 0) {
        if (end < kChunkTrailerBytes) {
            std::ostringstream text;
            text << end << " bytes before offset " << end << " are too few for a chunk trailer";
            why = text.str();
            return false;
        }
        const uint8_t* trailer = payload + end - kChunkTrailerBytes;
        const uint32_t id = ReadBigEndian32(trailer);
        const size_t length = ReadBigEndian32(trailer + 4);
        const size_t room = end - kChunkTrailerBytes;
        // Comparing with the room left comes before any subtraction, because room - length is
        // unsigned and would wrap to a huge offset.
        if (length > room) {
            std::ostringstream text;
            text << "chunk 0x" << std::hex << id << std::dec << " claims " << length << " bytes but only " << room
                 << " precede its trailer";
            why = text.str();
            return false;
        }
        blocks.push_back({id, room - length, length});
        end = room - length;
    }
    return true;
}

}  // namespace

const ChunkKindInfo& InfoOf(ChunkKind kind) { return kKinds[static_cast<size_t>(kind)]; }

// The first kind has number 0 but ID base + 1, so FrameID, number 2, gets 0x43480003.
uint32_t ChunkIdOf(ChunkKind kind) { return kChunkIdBase + 1 + static_cast<uint32_t>(kind); }

ChunkTable ParseChunks(const uint8_t* payload, size_t size) {
    ChunkTable table;
    if (size == 0) return table;
    if (payload == nullptr) return Refuse("the payload is missing");
    std::vector<Block> blocks;
    std::string why;
    if (!SplitBlocks(payload, size, blocks, why)) return Refuse(why);
    // Payload order: a chunk sent twice keeps its later value.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const Block& block = *it;
        // The valid IDs run from base + 1 to base + kChunkKinds inclusive. Filtering here keeps
        // the cast below within the enumeration and the array indexes in range.
        if (block.id <= kChunkIdBase || block.id > kChunkIdBase + kChunkKinds) continue;  // not ours: skipped
        const ChunkKind kind = static_cast<ChunkKind>(block.id - kChunkIdBase - 1);
        const ChunkKindInfo& info = InfoOf(kind);
        const uint8_t* data = payload + block.offset;
        const size_t k = static_cast<size_t>(kind);
        if (info.type == ChunkValueType::Bytes) {
            // The pixels are not copied: the table records only where they lie, and the length
            // doubles as the chunk's integer value.
            if (kind == ChunkKind::Image) {
                table.imageOffset = block.offset;
                table.imageBytes = block.length;
                table.ints[k] = static_cast<int64_t>(block.length);
            } else {
                table.inference.assign(data, data + block.length);
            }
        } else {
            // One value chunk of the wrong size refuses the table as a whole, including chunks
            // already decoded; unknown IDs were skipped earlier and may have any length.
            if (block.length != kChunkValueBytes) {
                std::ostringstream text;
                text << info.feature << " holds " << block.length << " bytes instead of " << kChunkValueBytes;
                return Refuse(text.str());
            }
            const uint64_t raw = ReadLittleEndian64(data);
            if (info.type == ChunkValueType::Int)
                table.ints[k] = static_cast<int64_t>(raw);
            else
                std::memcpy(&table.floats[k], &raw, sizeof raw);
        }
        table.present[k] = true;
    }
    // Checked after the loop so that the block order does not matter and, with repeated chunks,
    // the values finally kept are the ones compared.
    if (table.Has(ChunkKind::CRC)) {
        if (!table.Has(ChunkKind::Image)) return Refuse("a CRC chunk without an image chunk to check");
        const uint32_t actual = Crc32(payload + table.imageOffset, table.imageBytes);
        const int64_t sent = table.ints[static_cast<size_t>(ChunkKind::CRC)];
        // The comparison uses 64 bits, so a sent value with anything set above the low 32 bits
        // cannot match.
        if (sent != int64_t(actual)) {
            std::ostringstream text;
            text << "the CRC chunk says 0x" << std::hex << sent << " but the image's CRC-32 is 0x" << actual;
            return Refuse(text.str());
        }
    }
    return table;
}

std::optional<uint32_t> PeekChunkCRC(const uint8_t* payload, size_t size) {
    if (payload == nullptr || size == 0) return std::nullopt;
    std::vector<Block> blocks;
    std::string why;
    if (!SplitBlocks(payload, size, blocks, why)) return std::nullopt;
    // The blocks are listed from last to first, so the first hit is the latest CRC chunk in the
    // payload, the same one ParseChunks would keep. One with a wrong length is passed over here.
    for (const Block& block : blocks)
        if (block.id == ChunkIdOf(ChunkKind::CRC) && block.length == kChunkValueBytes)
            return static_cast<uint32_t>(ReadLittleEndian64(payload + block.offset));
    return std::nullopt;
}

void ChunkAppender::Need(size_t bytes) const {
    // Comparing with the remaining space avoids overflow in m_used + bytes. It requires m_used not
    // to exceed m_capacity, which the constructor's caller has to ensure.
    if (bytes > m_capacity - m_used)
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "Chunk data needs " << bytes << " more bytes; the buffer has "
                                                                        << (m_capacity - m_used) << " left");
}

// The length must equal the data bytes written just before the current position, because a reader
// steps back by exactly that much to find the previous trailer.
void ChunkAppender::CloseBlock(ChunkKind kind, size_t dataBytes) {
    if (dataBytes > std::numeric_limits<uint32_t>::max())
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "A chunk of " << dataBytes << " bytes does not fit its length field");
    Need(kChunkTrailerBytes);
    WriteBigEndian32(m_out + m_used, ChunkIdOf(kind));
    WriteBigEndian32(m_out + m_used + 4, static_cast<uint32_t>(dataBytes));
    m_used += kChunkTrailerBytes;
}

// Takes 16 bytes in total, 8 for the value and 8 for the trailer, which is what ChunkBlockBytes(8)
// returns.
void ChunkAppender::AppendInt(ChunkKind kind, int64_t value) {
    Need(kChunkValueBytes);
    WriteLittleEndian64(m_out + m_used, static_cast<uint64_t>(value));
    m_used += kChunkValueBytes;
    CloseBlock(kind, kChunkValueBytes);
}

void ChunkAppender::AppendFloat(ChunkKind kind, double value) {
    uint64_t raw;
    // Carries the bit pattern through the integer path: 1.0 travels as 0x3FF0000000000000. Nothing
    // in the block marks it as a double; the reader goes by the kind's type in kKinds.
    std::memcpy(&raw, &value, sizeof raw);
    AppendInt(kind, static_cast<int64_t>(raw));
}

void ChunkAppender::AppendBytes(ChunkKind kind, const uint8_t* data, size_t bytes) {
    Need(bytes);
    // The guard allows a null pointer with zero bytes, which memcpy does not permit. Such a block
    // consists of its trailer alone.
    if (bytes != 0) std::memcpy(m_out + m_used, data, bytes);
    m_used += bytes;
    CloseBlock(kind, bytes);
}

}  // namespace Corvane::detail
