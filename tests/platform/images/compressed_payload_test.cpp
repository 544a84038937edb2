// Lossless frame compression: the camera's encoder and the SDK's decoder, and how the SDK
// refuses damaged compressed images.
#include <gtest/gtest.h>

#include <zstd.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "Corvane/Image.h"
#include "ErrorCode.h"
#include "acquisition/compression/FrameCompressor.h"
#include "images/PixelFormatInfo.h"
#include "images/compression/CompressedLayout.h"
#include "images/compression/Decompressor.h"

using namespace Corvane;
using Corvane::test::CodeOf;
namespace cz = Corvane::detail::compression;

namespace {

// Compresses generated frames and checks that they decode to the same bytes, that the payload has
// its fixed layout, and that damage is refused with one error code. MakeFrame fills pixels and
// payload together. Expected tells the decoder what the image should be, taken from the frame and
// not from the payload, so a header that disagrees can be detected. The damage tests alter a
// payload or the expectation, then decode through Decompress or through an Image.
struct Frame {
    uint32_t width, height;
    PixelFormatEnums format;
    size_t bytesPerPixel;
    std::vector<uint8_t> pixels, payload;

    cz::ExpectedImage Expected() const {
        return {width, height, detail::PixelFormatInfoOf(format).deviceCode, pixels.size()};
    }
};

// A gradient with noise: compressible, but not trivially.
Frame MakeFrame(uint32_t width, uint32_t height, PixelFormatEnums format, size_t bytesPerPixel, unsigned seed = 1) {
    Frame f{width, height, format, bytesPerPixel, {}, {}};
    // Widening before the product keeps it from wrapping in 32 bits.
    f.pixels.resize(size_t(width) * height * bytesPerPixel);
    std::mt19937 noise(seed);
    // The sum is at most 199 + 7 = 206, so it fits a byte; the base value rises by one every 97
    // bytes.
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = uint8_t((i / 97) % 200 + noise() % 8);
    cz::Header h{width, height, detail::PixelFormatInfoOf(format).deviceCode, cz::BandCountFor(f.pixels.size()),
                 f.pixels.size()};
    f.payload.resize(detail::CompressedFrameBound({ImageCompressionMode_Lossless}, f.pixels.size()));
    // The buffer was first sized to the upper bound. The arguments are evaluated before resize
    // runs, so CompressPixels sees that full room, and its return value then cuts the buffer to
    // the bytes written.
    f.payload.resize(detail::CompressPixels(f.pixels.data(), h, f.payload.data(), f.payload.size(), 2));
    return f;
}

uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
    // The casts come before the shifts, since a byte of 0x80 or more shifted by 24 would overflow
    // int. The caller must make sure that four bytes exist at this offset.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void Write32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(CompressedPayload, RoundTripsBitExactOnAnyThreadCount) {
    const Frame frames[] = {MakeFrame(1024, 1536, PixelFormat_Mono8, 1), MakeFrame(64, 8, PixelFormat_Mono8, 1),
                            MakeFrame(512, 300, PixelFormat_Mono16, 2), MakeFrame(400, 300, PixelFormat_RGB8, 3)};
    for (const Frame& f : frames) {
        for (unsigned threads : {1u, 4u}) {
            // Prefilled with 0xAB, so a region the decoder leaves unwritten shows up in the
            // comparison.
            std::vector<uint8_t> out(f.pixels.size(), 0xAB);
            cz::Decompress(f.payload.data(), f.payload.size(), f.Expected(), out.data(), threads);
            EXPECT_EQ(out, f.pixels) << f.width << " x " << f.height << ", " << threads << " threads";
        }
    }
}

TEST(CompressedPayload, LayoutIsTheDocumentedOne) {
    // Read with the codec's own API only: header fields, band table, one zstd frame per band.
    const Frame f = MakeFrame(1024, 1536, PixelFormat_Mono8, 1);
    ASSERT_EQ(std::memcmp(f.payload.data(), "CVZS", 4), 0);
    EXPECT_EQ(Read32(f.payload, 8), 1024u);
    EXPECT_EQ(Read32(f.payload, 12), 1536u);
    EXPECT_EQ(Read32(f.payload, 16), 0x01080001u);  // PFNC Mono8
    const uint32_t bands = Read32(f.payload, 20);
    ASSERT_EQ(bands, 2u);  // 1.5 MiB in bands of about 1 MiB
    // Band data begins after the 32-byte header and one four-byte length per band, here at 40.
    size_t at = 32 + 4 * bands, rawAt = 0;
    for (uint32_t k = 0; k < bands; ++k) {
        const size_t bytes = Read32(f.payload, 32 + 4 * k);
        // Multiplying before dividing makes the last band end exactly at the raw size, with no
        // remainder lost: 1572864 * 1 / 2 = 786432, then 1572864 * 2 / 2 = 1572864.
        const size_t rawEnd = f.pixels.size() * (k + 1) / bands;
        std::vector<uint8_t> band(rawEnd - rawAt);
        ASSERT_EQ(ZSTD_decompress(band.data(), band.size(), f.payload.data() + at, bytes), band.size());
        EXPECT_TRUE(std::equal(band.begin(), band.end(), f.pixels.begin() + long(rawAt)));
        at += bytes;
        rawAt = rawEnd;
    }
    EXPECT_EQ(at, f.payload.size());
    EXPECT_EQ(cz::CompressedImageBytes(f.payload.data(), f.payload.size() + 0), f.payload.size());
}

struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&, cz::ExpectedImage&)> apply;
};

TEST(CompressedPayload, DamageIsRefused) {
    const Frame f = MakeFrame(1024, 1536, PixelFormat_Mono8, 1);  // two bands
    const size_t firstBand = 32 + 4 * 2;
    // Cutting at 36 leaves one of the two table entries. A count of 64 would stretch the table to
    // byte 288, so band data would be read as lengths. The shifted bands keep the sum of the
    // lengths, so the total still adds up and only the boundary is wrong. Three rows leave the
    // bytes whole and change the expected image instead.
    const Damage damages[] = {
        {"empty", [](auto& b, auto&) { b.clear(); }},
        {"header cut", [](auto& b, auto&) { b.resize(31); }},
        {"band table cut", [](auto& b, auto&) { b.resize(36); }},
        {"last band cut", [](auto& b, auto&) { b.resize(b.size() - 1); }},
        {"half the data", [](auto& b, auto&) { b.resize(b.size() / 2); }},
        {"magic", [](auto& b, auto&) { b[0] = 'X'; }},
        {"version", [](auto& b, auto&) { b[4] = 2; }},
        {"codec", [](auto& b, auto&) { b[6] = 9; }},
        {"no bands", [](auto& b, auto&) { Write32(b, 20, 0); }},
        {"too many bands", [](auto& b, auto&) { Write32(b, 20, 65); }},
        {"band count beyond the table", [](auto& b, auto&) { Write32(b, 20, 64); }},
        {"band of zero bytes", [](auto& b, auto&) { Write32(b, 32, 0); }},
        {"band longer than the data", [](auto& b, auto&) { Write32(b, 36, 0xFFFFFFFFu); }},
        {"bands shifted", [](auto& b, auto&) { Write32(b, 32, Read32(b, 32) - 1); Write32(b, 36, Read32(b, 36) + 1); }},
        {"byte flipped in a band", [&](auto& b, auto&) { b[firstBand + 200] ^= 0x40; }},
        {"last byte flipped", [](auto& b, auto&) { b.back() ^= 1; }},
        {"band frame header", [&](auto& b, auto&) { b[firstBand + 1] ^= 0xFF; }},
        {"other width", [](auto&, auto& e) { e.width = 512; }},
        {"other format", [](auto&, auto& e) { e.pixelFormatCode = detail::PixelFormatInfoOf(PixelFormat_Mono16).deviceCode; }},
        {"other size", [](auto&, auto& e) { e.rawBytes -= 1; }},
        {"raw size in header", [](auto& b, auto&) { b[24] ^= 1; }},
    };
    for (const Damage& d : damages) {
        // Fresh copies, so that one row's damage does not carry into the next.
        std::vector<uint8_t> bytes = f.payload;
        cz::ExpectedImage expected = f.Expected();
        d.apply(bytes, expected);
        std::vector<uint8_t> out(f.pixels.size());
        EXPECT_EQ(CodeOf([&] { cz::Decompress(bytes.data(), bytes.size(), expected, out.data(), 2); }),
                  CORVANE_ERR_IM_DECOMPRESSION)
            << d.name;
    }
}

TEST(CompressedPayload, ImagesDecompressWhenReadAndRefuseDamage) {
    Frame f = MakeFrame(640, 480, PixelFormat_Mono8, 1);
    ImagePtr image = Image::Create(640, 480, 0, 0, PixelFormat_Mono8, f.payload.data(), PAYLOAD_TYPE_LOSSLESS_COMPRESSED,
                                   f.payload.size());
    EXPECT_TRUE(image->IsCompressed());
    EXPECT_EQ(image->GetImageSize(), f.payload.size());
    // GetImageSize counts the compressed bytes, while the view has the decoded 640 * 480 = 307200.
    const PixelView view = image->ViewPixels();
    ASSERT_EQ(view.imageSize, f.pixels.size());
    EXPECT_EQ(std::memcmp(view.data, f.pixels.data(), f.pixels.size()), 0);
    ImagePtr plain = Image::Create(640, 480, 0, 0, PixelFormat_Mono8, f.pixels.data());
    ImagePtr fromCompressed = Image::Create(), fromPlain = Image::Create();
    image->Convert(fromCompressed, PixelFormat_Mono16);
    plain->Convert(fromPlain, PixelFormat_Mono16);
    EXPECT_FALSE(fromCompressed->IsCompressed());
    EXPECT_EQ(std::memcmp(fromCompressed->GetData(), fromPlain->GetData(), 640 * 480 * 2), 0);

    // Too few bytes announced, and a damaged band: refused on every reading, never crashing.
    ImagePtr cut = Image::Create(640, 480, 0, 0, PixelFormat_Mono8, f.payload.data(), PAYLOAD_TYPE_LOSSLESS_COMPRESSED,
                                 f.payload.size() - 10);
    // Flipped only after the last read of image, which was created from this same buffer.
    f.payload[100] ^= 0x10;
    ImagePtr damaged = Image::Create(640, 480, 0, 0, PixelFormat_Mono8, f.payload.data(),
                                     PAYLOAD_TYPE_LOSSLESS_COMPRESSED, f.payload.size());
    // Each image is viewed again after its refusals, because a failed attempt must not leave a
    // result that a later read takes as good. Converting to the same Mono8 format must fail too,
    // so the source has to be decoded even when the pixel format stays.
    for (const ImagePtr& bad : {cut, damaged}) {
        ImagePtr converted = Image::Create();
        EXPECT_EQ(CodeOf([&] { bad->ViewPixels(); }), CORVANE_ERR_IM_DECOMPRESSION);
        EXPECT_EQ(CodeOf([&] { bad->Convert(converted, PixelFormat_Mono8); }), CORVANE_ERR_IM_DECOMPRESSION);
        EXPECT_EQ(CodeOf([&] { bad->ViewPixels(); }), CORVANE_ERR_IM_DECOMPRESSION);
    }
}

}  // namespace
