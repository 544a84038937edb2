// Chunk payloads built byte by byte here (not with the platform's writer), parsed by the SDK.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "Corvane/ChunkData.h"
#include "Corvane/Image.h"
#include "ErrorCode.h"
#include "images/chunks/ChunkLayout.h"

using namespace Corvane;
using Corvane::test::CodeOf;
using detail::ChunkKind;

namespace {

// IDs as documented: 0x43480001 the image, then one per chunk in table order.
constexpr uint32_t kImageId = 0x43480001, kCrcId = 0x43480002, kFrameId = 0x43480003, kWidthId = 0x43480006,
                   kExposureId = 0x43480008;

// Builds a payload block by block: data first, then an eight-byte trailer with ID and length, so a
// parser has to start at the end and step back. The length leaves out the trailer. IDs and lengths
// are big endian, values little endian: Int(kFrameId, 42) appends 2A and seven zero bytes, then 43
// 48 00 03 00 00 00 08, 16 bytes in all.
struct Payload {
    std::vector<uint8_t> bytes;

    void Trailer(uint32_t id, uint32_t length) {
        for (int s : {24, 16, 8, 0}) bytes.push_back(uint8_t(id >> s));
        for (int s : {24, 16, 8, 0}) bytes.push_back(uint8_t(length >> s));
    }
    Payload& Block(uint32_t id, const std::vector<uint8_t>& data) {
        bytes.insert(bytes.end(), data.begin(), data.end());
        Trailer(id, uint32_t(data.size()));
        return *this;
    }
    Payload& Int(uint32_t id, int64_t v) {
        std::vector<uint8_t> data(8);
        for (int i = 0; i < 8; ++i) data[i] = uint8_t(uint64_t(v) >> (8 * i));
        return Block(id, data);
    }
    // Copies the bits instead of converting the number; Int then fixes the byte order, so the
    // result does not depend on the host.
    Payload& Double(uint32_t id, double v) {
        int64_t raw;
        std::memcpy(&raw, &v, 8);
        return Int(id, raw);
    }
};

std::vector<uint8_t> Pixels(size_t n) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(i * 7 + 3);
    return p;
}

int64_t Crc(const std::vector<uint8_t>& data) { return int64_t(crc32(0, data.data(), uInt(data.size()))); }

}  // namespace

TEST(ChunkLayout, ReadsEveryBlockOfAWellFormedPayload) {
    const auto pixels = Pixels(64);
    Payload p;
    p.Block(kImageId, pixels).Int(kFrameId, 42).Int(kWidthId, 8).Double(kExposureId, 1234.5).Int(kCrcId, Crc(pixels));
    // Last in the payload, so a walk from the end meets it first. Its three bytes must be stepped
    // over by length alone; the rule of eight bytes per value applies to known chunks.
    p.Block(0x12345678, {1, 2, 3});  // a chunk of another vendor: skipped
    const auto table = detail::ParseChunks(p.bytes.data(), p.bytes.size());
    ASSERT_FALSE(table.refused) << table.refusal;
    EXPECT_EQ(table.ints[size_t(ChunkKind::FrameID)], 42);
    EXPECT_EQ(table.ints[size_t(ChunkKind::Width)], 8);
    EXPECT_EQ(table.floats[size_t(ChunkKind::ExposureTime)], 1234.5);
    EXPECT_EQ(table.ints[size_t(ChunkKind::Image)], 64);
    EXPECT_EQ(table.imageOffset, 0u);
    EXPECT_FALSE(table.Has(ChunkKind::Gain));
}

TEST(ChunkLayout, RefusesMalformedPayloads) {
    const auto pixels = Pixels(32);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        Payload p;
        p.Block(kImageId, pixels).Int(kFrameId, 1);
        auto b = p.bytes;
        // The payload is 32 + 8 + 8 + 8 = 56 bytes, so only 48 lie before the last trailer and a
        // length of 200 cannot fit.
        b[b.size() - 1] = 200;  // the last length runs past the start
        cases.push_back({"overlong length", b});
        b = p.bytes;
        // Sets the top byte of the length, giving 0xFF000008. The bound check must hold without
        // adding this to an offset in 32 bits, where the sum could wrap.
        b[b.size() - 4] = 0xFF;  // 4 GB claimed
        cases.push_back({"huge length", b});
        b = p.bytes;
        // Five trailer bytes remain, so the last eight bytes now mix value and trailer: 00 00 00
        // 43 is taken as ID and 48 00 03 00 as length, far more than the payload holds.
        b.resize(b.size() - 3);  // cut inside the trailer
        cases.push_back({"truncated trailer", b});
        b = p.bytes;
        b.insert(b.begin(), {9, 9, 9});  // leftover bytes at the start
        cases.push_back({"bytes before the first block", b});
    }
    {
        Payload p;
        p.Block(kImageId, pixels).Block(kFrameId, {1, 2, 3, 4});
        cases.push_back({"value of 4 bytes", p.bytes});
    }
    {
        Payload p;
        p.Block(kImageId, pixels).Int(kCrcId, Crc(pixels) ^ 1);
        cases.push_back({"wrong CRC", p.bytes});
    }
    {
        Payload p;
        // The CRC-32 of no bytes is 0, so this value would match an empty image; the refusal has
        // to come from the absent image block.
        p.Int(kCrcId, 0);
        cases.push_back({"CRC without image", p.bytes});
    }
    cases.push_back({"fewer bytes than a trailer", {1, 2, 3, 4, 5}});
    {
        // A zero-length block that names itself again and again: parsing still only moves back.
        Payload p;
        for (int i = 0; i < 1000; ++i) p.Trailer(kFrameId, 0);
        // 1000 trailers of eight bytes fill 8000 bytes; with one more byte in front, blocks cannot
        // cover the payload exactly.
        p.bytes.insert(p.bytes.begin(), 1);
        cases.push_back({"many empty blocks after a stray byte", p.bytes});
    }
    for (const auto& c : cases) {
        const auto table = detail::ParseChunks(c.bytes.data(), c.bytes.size());
        EXPECT_TRUE(table.refused) << c.what;
        EXPECT_FALSE(table.refusal.empty()) << c.what;
    }
}

// Checks no result: the test passes if both parsers return. The fixed seed repeats the same 2000
// inputs in each run, so a failure can be reproduced.
TEST(ChunkLayout, RandomBytesNeverReadOutOfBounds) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        // Exactly sized heap blocks, so that a sanitizer sees every stray read.
        const size_t n = rng() % 80;
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[n]);
        for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(rng() % 4 == 0 ? rng() : rng() % 24);
        (void)detail::ParseChunks(bytes.get(), n);
        (void)detail::PeekChunkCRC(bytes.get(), n);
    }
}

TEST(ChunkData, ImageFromAChunkPayloadHandsOutItsChunks) {
    const auto pixels = Pixels(4 * 2);
    Payload p;
    p.Block(kImageId, pixels).Int(kFrameId, 7).Int(kCrcId, Crc(pixels));
    // The byte count is passed explicitly because the payload is larger than the 4 x 2 pixels:
    // three blocks of 8 data and 8 trailer bytes make 48.
    ImagePtr image = Image::Create(4, 2, 0, 0, PixelFormat_Mono8, p.bytes.data(), PAYLOAD_TYPE_EXTENDED_CHUNK,
                                   p.bytes.size());
    const ChunkData& chunks = image->GetChunkData();
    EXPECT_EQ(chunks.GetFrameID(), 7);
    EXPECT_EQ(chunks.GetCRC(), Crc(pixels));
    EXPECT_TRUE(image->HasCRC());
    EXPECT_TRUE(image->CheckCRC());
    EXPECT_EQ(CodeOf([&] { chunks.GetGain(); }), CORVANE_ERR_NOT_AVAILABLE);
    ChunkData copy(chunks);
    image->ResetImage(2, 2, 0, 0, PixelFormat_Mono8);  // the image moves on; the copy keeps its values
    EXPECT_EQ(copy.GetFrameID(), 7);
}

TEST(ChunkData, RefusedOrAbsentChunksRaiseTheirCodes) {
    const auto pixels = Pixels(8);
    Payload bad;
    // One wrong block spoils the whole payload: the frame ID after it is well formed, yet asking
    // for it raises the parsing error. An object without any chunks raises the not-available code
    // instead.
    bad.Block(kImageId, pixels).Int(kCrcId, Crc(pixels) + 1).Int(kFrameId, 3);
    ImagePtr image = Image::Create(4, 2, 0, 0, PixelFormat_Mono8, bad.bytes.data(), PAYLOAD_TYPE_EXTENDED_CHUNK,
                                   bad.bytes.size());
    EXPECT_FALSE(image->CheckCRC());
    const ChunkData& chunks = image->GetChunkData();
    EXPECT_EQ(CodeOf([&] { chunks.GetFrameID(); }), CORVANE_ERR_PARSING_CHUNK_DATA);
    ChunkData empty;
    EXPECT_EQ(CodeOf([&] { empty.GetFrameID(); }), CORVANE_ERR_NOT_AVAILABLE);
    EXPECT_EQ(CodeOf([&] { empty.GetInferenceBoundingBoxResult(); }), CORVANE_ERR_NOT_AVAILABLE);
}

TEST(InferenceResult, ParsesTheDocumentedBinaryForm) {
    // version 1, 24-byte boxes (4 bytes beyond the 20 read), 2 boxes
    std::vector<uint8_t> b = {1, 24, 2, 0};
    // One box is 2 + 2 + 4 + 5 * 2 + 2 = 20 bytes plus 4 extra, so v must have exactly five values
    // or the size no longer matches the 24 in the header.
    auto box = [&](int16_t type, int16_t cls, float conf, std::vector<int16_t> v) {
        auto put16 = [&](int16_t x) { b.push_back(uint8_t(uint16_t(x))); b.push_back(uint8_t(uint16_t(x) >> 8)); };
        put16(type);
        put16(cls);
        uint32_t raw;
        std::memcpy(&raw, &conf, 4);
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(raw >> (8 * i)));
        for (int16_t x : v) put16(x);
        b.insert(b.end(), 2 + 4, 0xEE);  // the reserved bytes, then the 4 beyond a 20-byte box
    };
    box(INFERENCE_BOX_TYPE_CIRCLE, 3, 0.5f, {10, -20, 7, 0, 0});
    box(INFERENCE_BOX_TYPE_ROTATED_RECTANGLE, 4, 0.25f, {1, 2, 30, 40, -45});
    InferenceBoundingBoxResult result(b.data(), int64_t(b.size()));
    EXPECT_EQ(result.GetVersion(), 1);
    EXPECT_EQ(result.GetBoxSize(), 24);
    ASSERT_EQ(result.GetBoxCount(), 2);
    const auto c = result.GetBoxAt(0);
    EXPECT_EQ(c.boxType, INFERENCE_BOX_TYPE_CIRCLE);
    EXPECT_EQ(c.classId, 3);
    EXPECT_EQ(c.confidence, 0.5f);
    EXPECT_EQ(c.circle.centerXCoord, 10);
    EXPECT_EQ(c.circle.centerYCoord, -20);
    EXPECT_EQ(c.circle.radius, 7);
    // The second box starts at 4 + 24 = 28. Stepping by 20 instead of the announced size would
    // start at 24, in the 0xEE filler of the first.
    const auto r = result.GetBoxAt(1);
    EXPECT_EQ(r.rotatedRect.bottomRightYCoord, 40);
    EXPECT_EQ(r.rotatedRect.rotationAngle, -45);
    EXPECT_EQ(CodeOf([&] { result.GetBoxAt(2); }), CORVANE_ERR_INVALID_INDEX);
    // The platform's encoder writes the same form.
    const auto again = InferenceBoundingBoxResult::Encode({c});
    InferenceBoundingBoxResult round(again.data(), int64_t(again.size()));
    EXPECT_EQ(round.GetBoxAt(0).circle.radius, 7);
}

TEST(InferenceResult, RefusesBadBuffers) {
    struct Case {
        std::vector<uint8_t> bytes;
        int64_t length;
        Error code;
    };
    // Rows in order: a negative length, fewer bytes than the four-byte header, version 2, boxes
    // smaller than the 20 bytes read, one box announced with no data, and count bytes far beyond
    // the data. The last row is valid: a header with no boxes is a complete result.
    const Case cases[] = {
        {{1, 20, 0, 0}, -1, CORVANE_ERR_INVALID_PARAMETER},
        {{1, 20, 0}, 3, CORVANE_ERR_PARSING_CHUNK_DATA},
        {{2, 20, 0, 0}, 4, CORVANE_ERR_PARSING_CHUNK_DATA},
        {{1, 19, 0, 0}, 4, CORVANE_ERR_PARSING_CHUNK_DATA},
        {{1, 20, 1, 0}, 4, CORVANE_ERR_PARSING_CHUNK_DATA},
        {{1, 20, 0xFF, 0xFF}, 4, CORVANE_ERR_PARSING_CHUNK_DATA},
        {{1, 20, 0, 0}, 4, CORVANE_ERR_SUCCESS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeOf([&] { InferenceBoundingBoxResult r(c.bytes.data(), c.length); }), c.code)
            << int(c.bytes[1]) << " " << c.length;
}
