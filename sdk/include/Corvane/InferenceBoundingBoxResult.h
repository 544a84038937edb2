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
    // x of the top left corner, in pixels.
    int16_t topLeftXCoord;
    // y of the top left corner, in pixels.
    int16_t topLeftYCoord;
    // x of the bottom right corner, in pixels.
    int16_t bottomRightXCoord;
    // y of the bottom right corner, in pixels.
    int16_t bottomRightYCoord;
};

struct InferenceBoxCircle {
    // x of the centre, in pixels.
    int16_t centerXCoord;
    // y of the centre, in pixels.
    int16_t centerYCoord;
    // Radius, in pixels.
    int16_t radius;
};

struct InferenceBoxRotatedRect {
    // x of the top left corner before the rotation, in pixels.
    int16_t topLeftXCoord;
    // y of the top left corner before the rotation, in pixels.
    int16_t topLeftYCoord;
    // x of the bottom right corner before the rotation, in pixels.
    int16_t bottomRightXCoord;
    // y of the bottom right corner before the rotation, in pixels.
    int16_t bottomRightYCoord;
    // Rotation about the centre, in degrees from the x axis toward the y axis.
    short rotationAngle;  // degrees
};

// One box; boxType tells which of the three shapes is meaningful.
struct InferenceBoundingBox {
    // Which shape the box has: rect, circle or rotatedRect.
    InferenceBoxType boxType;
    // Class ID of the object found.
    int16_t classId;
    // Confidence of the class, 0 to 1.
    float32_t confidence;  // 0 to 1
    // The rectangle, when boxType says so.
    InferenceBoxRect rect;
    // The circle, when boxType says so.
    InferenceBoxCircle circle;
    // The rotated rectangle, when boxType says so.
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
    // A copy of another result.
    // @param other  the result copied
    InferenceBoundingBoxResult(const InferenceBoundingBoxResult& other);
    // Replaces the boxes with a copy of another result's.
    // @param other  the result copied
    // @return this result
    InferenceBoundingBoxResult& operator=(const InferenceBoundingBoxResult& other);
    // Frees the boxes.
    ~InferenceBoundingBoxResult();

    // Version of the binary form (1).
    int8_t GetVersion() const;
    // Bytes per box in the binary form.
    int8_t GetBoxSize() const;
    // Number of boxes.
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
