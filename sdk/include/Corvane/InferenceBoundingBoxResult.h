// The boxes an on-camera inference reports, as carried by the ChunkInferenceBoundingBoxResult
// chunk. Coordinates are pixels of the delivered image (x to the right, y down).
//
// Binary form (little-endian): int8 version (1), int8 box size in bytes (at least 20), int16
// box count, then that many boxes of box-size bytes each:
//   int16 boxType (InferenceBoxType), int16 classId, float32 confidence (0 to 1),
//   then five int16: rectangle: topLeftX, topLeftY, bottomRightX, bottomRightY, 0;
//   circle: centerX, centerY, radius, 0, 0; rotated rectangle: topLeftX, topLeftY,
//   bottomRightX, bottomRightY (the corners before the rotation), rotationAngle (degrees,
//   about the centre, from the x axis toward the y axis), then 2 reserved bytes.
// Bytes beyond 20 in a larger box are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/InferenceDefs.h"

// A 32-bit IEEE float.
typedef float float32_t;

namespace Corvane {

struct InferenceBoxRect {
    int16_t topLeftXCoord;
    int16_t topLeftYCoord;
    int16_t bottomRightXCoord;
    int16_t bottomRightYCoord;
};

struct InferenceBoxCircle {
    int16_t centerXCoord;
    int16_t centerYCoord;
    int16_t radius;
};

struct InferenceBoxRotatedRect {
    int16_t topLeftXCoord;
    int16_t topLeftYCoord;
    int16_t bottomRightXCoord;
    int16_t bottomRightYCoord;
    short rotationAngle;  // degrees
};

// One box; boxType tells which of the three shapes is meaningful.
struct InferenceBoundingBox {
    InferenceBoxType boxType;
    int16_t classId;
    float32_t confidence;  // 0 to 1
    InferenceBoxRect rect;
    InferenceBoxCircle circle;
    InferenceBoxRotatedRect rotatedRect;
};

class CORVANE_API InferenceBoundingBoxResult {
public:
    // No boxes.
    InferenceBoundingBoxResult();
    // Parses lengthInBytes bytes of the binary form above. Raises CORVANE_ERR_INVALID_PARAMETER
    // for a null pointer or a negative length, CORVANE_ERR_PARSING_CHUNK_DATA when the bytes are
    // shorter than their header says, name another version or a box size below 20.
    InferenceBoundingBoxResult(const uint8_t* data, int64_t lengthInBytes);
    InferenceBoundingBoxResult(const InferenceBoundingBoxResult& other);
    InferenceBoundingBoxResult& operator=(const InferenceBoundingBoxResult& other);
    ~InferenceBoundingBoxResult();

    int8_t GetVersion() const;
    // Bytes per box in the binary form.
    int8_t GetBoxSize() const;
    int16_t GetBoxCount() const;
    // A copy of box `index`; CORVANE_ERR_INVALID_INDEX from GetBoxCount() on.
    InferenceBoundingBox GetBoxAt(uint16_t index) const;

#ifndef SWIG
    static constexpr int8_t kVersion = 1;
    static constexpr int8_t kBoxBytes = 20;
    static constexpr size_t kHeaderBytes = 4;
    // The binary form of the given boxes.
    static std::vector<uint8_t> Encode(const std::vector<InferenceBoundingBox>& boxes);
#endif

private:
    int8_t m_version = 0;
    int8_t m_boxSize = 0;
    std::vector<InferenceBoundingBox> m_boxes;
};

}  // namespace Corvane
