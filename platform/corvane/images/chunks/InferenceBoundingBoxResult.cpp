/*
 * Converts inference results between packed little-endian bytes and a list of boxes. The decoding
 * constructor checks the length, then the header, then the space the boxes claim, and only after
 * that fills m_boxes, which the getters read. Encode goes the other way and keeps no state. Both
 * sides use one layout: version, box size and box count in the header, then per box a type, a
 * class, a confidence and five 16-bit values whose meaning depends on the type. A change to an
 * offset or to a type's case on one side needs the same change on the other.
 */
#include "Corvane/InferenceBoundingBoxResult.h"

#include <cstring>

#include "core/Throw.h"

namespace Corvane {
namespace {

// Joins the bytes low first, so neither the host's byte order nor the alignment of p matters. The
// bytes FE FF give 0xFFFE, which becomes -2.
int16_t ReadInt16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }

void WriteInt16(uint8_t* p, int16_t v) {
    p[0] = uint8_t(uint16_t(v));
    p[1] = uint8_t(uint16_t(v) >> 8);
}

// Copies the bit pattern instead of converting the number: 00 00 80 3F becomes 0x3F800000, which
// is 1.0. NaN and infinity pass through unchecked.
float ReadFloat32(const uint8_t* p) {
    const uint32_t raw = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &raw, sizeof v);
    return v;
}

void WriteFloat32(uint8_t* p, float v) {
    uint32_t raw;
    std::memcpy(&raw, &v, sizeof raw);
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(raw >> (8 * i));
}

}  // namespace

InferenceBoundingBoxResult::InferenceBoundingBoxResult() = default;

InferenceBoundingBoxResult::InferenceBoundingBoxResult(const uint8_t* data, int64_t lengthInBytes) {
    // Tested while still signed: cast to unsigned first, -1 would become a huge size and pass the
    // later length checks.
    if (lengthInBytes < 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The length of an inference result cannot be negative ("
                                                         << lengthInBytes << ")");
    // A null pointer with length 0 gets past this test and is refused as a missing header instead.
    if (data == nullptr && lengthInBytes > 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The inference result data is a null pointer");
    const auto size = static_cast<uint64_t>(lengthInBytes);
    if (size < kHeaderBytes)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "An inference result needs a " << kHeaderBytes
                                                                                   << "-byte header; " << size << " bytes given");
    const auto version = static_cast<int8_t>(data[0]);
    // Read as signed, so a size byte of 0x80 or more turns negative and fails the minimum below;
    // 127 is the largest box size accepted.
    const auto boxSize = static_cast<int8_t>(data[1]);
    const int16_t count = ReadInt16(data + 2);
    if (version != kVersion)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "Inference result version " << int(version)
                                                                                  << " is not supported (only " << int(kVersion) << ")");
    if (boxSize < kBoxBytes)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "Inference boxes of " << int(boxSize) << " bytes are too small (at least "
                                                                          << int(kBoxBytes) << ")");
    if (count < 0)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "The inference result claims " << count << " boxes");
    // Computed in 64 bits: the largest claim, 32767 boxes of 127 bytes, is 4161409 bytes plus the
    // header. Bytes beyond the needed ones are accepted and ignored.
    const uint64_t needed = kHeaderBytes + uint64_t(count) * uint64_t(boxSize);
    if (needed > size)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "The inference result claims " << count << " boxes of " << int(boxSize)
                                                                                   << " bytes; " << needed << " bytes needed, "
                                                                                   << size << " given");
    m_version = version;
    m_boxSize = boxSize;
    m_boxes.resize(size_t(count));
    for (int16_t i = 0; i < count; ++i) {
        // Steps by the size the data declares, not by kBoxBytes. With 24-byte boxes, box 2 starts
        // 48 bytes after the header, and the bytes of a box past the known fields are skipped.
        const uint8_t* p = data + kHeaderBytes + size_t(i) * size_t(boxSize);
        InferenceBoundingBox& box = m_boxes[size_t(i)];
        // Whatever the chosen shape does not fill below stays zero.
        std::memset(&box, 0, sizeof box);
        box.boxType = static_cast<InferenceBoxType>(ReadInt16(p));
        box.classId = ReadInt16(p + 2);
        box.confidence = ReadFloat32(p + 4);
        // All five values are read whatever the type, so a box is read through its byte 17.
        const int16_t v[5] = {ReadInt16(p + 8), ReadInt16(p + 10), ReadInt16(p + 12), ReadInt16(p + 14), ReadInt16(p + 16)};
        switch (box.boxType) {
            case INFERENCE_BOX_TYPE_CIRCLE: box.circle = {v[0], v[1], v[2]}; break;
            case INFERENCE_BOX_TYPE_ROTATED_RECTANGLE: box.rotatedRect = {v[0], v[1], v[2], v[3], v[4]}; break;
            // A type without a case of its own is kept in boxType and its values are read as a
            // plain rectangle; the fifth value is dropped.
            default: box.rect = {v[0], v[1], v[2], v[3]}; break;
        }
    }
}

InferenceBoundingBoxResult::InferenceBoundingBoxResult(const InferenceBoundingBoxResult& other) = default;
InferenceBoundingBoxResult& InferenceBoundingBoxResult::operator=(const InferenceBoundingBoxResult& other) = default;
InferenceBoundingBoxResult::~InferenceBoundingBoxResult() = default;

int8_t InferenceBoundingBoxResult::GetVersion() const { return m_version; }
int8_t InferenceBoundingBoxResult::GetBoxSize() const { return m_boxSize; }
// The cast loses nothing, as the decoder refuses a negative 16-bit count and so stores at most
// 32767 boxes.
int16_t InferenceBoundingBoxResult::GetBoxCount() const { return static_cast<int16_t>(m_boxes.size()); }

InferenceBoundingBox InferenceBoundingBoxResult::GetBoxAt(uint16_t index) const {
    if (index >= m_boxes.size())
        CORVANE_THROW(CORVANE_ERR_INVALID_INDEX, "Box " << index << " does not exist; the result holds " << m_boxes.size()
                                                        << " boxes");
    return m_boxes[index];
}

std::vector<uint8_t> InferenceBoundingBoxResult::Encode(const std::vector<InferenceBoundingBox>& boxes) {
    // 32767 is the largest count the signed 16-bit header field can hold; 32768 would read back as
    // negative.
    if (boxes.size() > 32767)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, boxes.size() << " boxes do not fit an inference result");
    std::vector<uint8_t> out(kHeaderBytes + boxes.size() * size_t(kBoxBytes), 0);
    out[0] = uint8_t(kVersion);
    out[1] = uint8_t(kBoxBytes);
    WriteInt16(out.data() + 2, static_cast<int16_t>(boxes.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const InferenceBoundingBox& box = boxes[i];
        uint8_t* p = out.data() + kHeaderBytes + i * size_t(kBoxBytes);
        WriteInt16(p, static_cast<int16_t>(box.boxType));
        WriteInt16(p + 2, box.classId);
        WriteFloat32(p + 4, box.confidence);
        // Values a shape does not use are written as zero: a circle fills three and leaves the
        // last two at 0.
        int16_t v[5] = {};
        switch (box.boxType) {
            case INFERENCE_BOX_TYPE_CIRCLE: v[0] = box.circle.centerXCoord; v[1] = box.circle.centerYCoord; v[2] = box.circle.radius; break;
            case INFERENCE_BOX_TYPE_ROTATED_RECTANGLE:
                v[0] = box.rotatedRect.topLeftXCoord; v[1] = box.rotatedRect.topLeftYCoord;
                v[2] = box.rotatedRect.bottomRightXCoord; v[3] = box.rotatedRect.bottomRightYCoord;
                v[4] = box.rotatedRect.rotationAngle;
                break;
            // Matches the decoder's default, so a box of an unknown type keeps its type and four
            // coordinates through a round trip.
            default:
                v[0] = box.rect.topLeftXCoord; v[1] = box.rect.topLeftYCoord;
                v[2] = box.rect.bottomRightXCoord; v[3] = box.rect.bottomRightYCoord;
                break;
        }
        for (int j = 0; j < 5; ++j) WriteInt16(p + 8 + 2 * j, v[j]);
    }
    return out;
}

}  // namespace Corvane
