// The image file readers and writers: hostile files are refused with CORVANE_ERR_IO (or
// "not supported") and never crash, saves never leave a partial file, and an image whose
// memory is smaller than its geometry is refused instead of read past its end.
#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "Corvane/Image.h"
#include "images/codecs/ImageCodecs.h"

using namespace Corvane;
namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    const fs::path dir = fs::temp_directory_path() / ("corvane_codec_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

using Corvane::test::CodeOf;

ImagePtr Gradient(size_t width, size_t height, PixelFormatEnums format) {
    ImagePtr image = Image::Create();
    image->ResetImage(width, height, 0, 0, format);
    auto* data = static_cast<uint8_t*>(image->GetData());
    for (size_t i = 0; i < image->GetImageSize(); ++i) data[i] = static_cast<uint8_t>(i * 13 + i / 64);
    return image;
}

const char* const kExtensions[] = {".png", ".jpg", ".jp2", ".j2k", ".tif", ".bmp", ".ppm", ".raw"};

}  // namespace

// Every prefix of a valid file, and the file with its size fields inflated, is refused cleanly.
TEST(ImageCodecs, TruncatedFilesAreRefused) {
    ImagePtr image = Gradient(40, 30, PixelFormat_RGB8);
    for (const char* extension : kExtensions) {
        const fs::path whole = Folder() / (std::string("whole") + extension);
        image->Save(whole.string().c_str());
        const std::vector<uint8_t> bytes = Bytes(whole);
        const fs::path cut = Folder() / (std::string("cut") + extension);
        for (size_t length : {size_t(0), size_t(1), size_t(8), size_t(20), bytes.size() / 2, bytes.size() - 1}) {
            Write(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
            const Error code = CodeOf([&] { Image::Load(cut.string().c_str()); });
            EXPECT_TRUE(code == CORVANE_ERR_IO || code == CORVANE_ERR_IM_NOT_SUPPORTED)
                << extension << " cut to " << length << " bytes gave " << code;
        }
    }
}

// Headers that claim huge images: refused before the pixels are allocated.
TEST(ImageCodecs, LyingDimensionsAreRefused) {
    const detail::DecodeLimits limits{1 << 20};
    ImagePtr image = Gradient(16, 16, PixelFormat_Mono8);
    struct Case { const char* extension; size_t offset; std::vector<uint8_t> patch; };
    const Case cases[] = {
        {".png", 16, {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},  // IHDR 65536 x 65536 (its CRC now wrong)
        {".bmp", 18, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}},  // 2^31 - 1 square
        {".pgm", 3, {'9', '9', '9', '9', '9', ' ', '9', '9', '9', '9', '9'}},
    };
    for (const auto& c : cases) {
        const fs::path path = Folder() / (std::string("lying") + c.extension);
        image->Save(path.string().c_str());
        std::vector<uint8_t> bytes = Bytes(path);
        std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + std::ptrdiff_t(c.offset));
        Write(path, bytes);
        EXPECT_EQ(CodeOf([&] { Image::Load(path.string().c_str()); }), CORVANE_ERR_IO) << c.extension;
    }
    // A small PNG that decompresses to 64 MB: a bomb under a 1 MB limit.
    ImagePtr big = Image::Create();
    big->ResetImage(8192, 8192, 0, 0, PixelFormat_Mono8);
    const fs::path bomb = Folder() / "bomb.png";
    PNGOption smallest;
    smallest.compressionLevel = 9;
    big->Save(bomb.string().c_str(), smallest);
    const std::vector<uint8_t> bytes = Bytes(bomb);
    EXPECT_LT(bytes.size(), 200000u);
    const detail::EncodedBytes file{bytes.data(), bytes.size(), "bomb.png"};
    EXPECT_EQ(CodeOf([&] { detail::ReadPng(file, limits); }), CORVANE_ERR_IO);
    EXPECT_EQ(detail::ReadPng(file, detail::DecodeLimits{})->GetWidth(), 8192u);
}

// A failed save leaves the previous file as it was and no temporary file behind.
TEST(ImageCodecs, FailedSaveKeepsThePreviousFile) {
    const fs::path folder = Folder() / "atomic";
    fs::create_directories(folder);
    const fs::path path = folder / "frame.jpg";
    Gradient(8, 8, PixelFormat_Mono8)->Save(path.string().c_str());
    const std::vector<uint8_t> before = Bytes(path);
    JPEGOption bad;
    bad.quality = 101;
    EXPECT_EQ(CodeOf([&] { Gradient(8, 8, PixelFormat_Mono8)->Save(path.string().c_str(), bad); }),
              CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { Gradient(8, 8, PixelFormat_RGB16)->Save(path.string().c_str()); }),
              CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ImageCodecs, OptionsOutOfRangeAreRefused) {
    ImagePtr image = Gradient(8, 8, PixelFormat_RGB8);
    const std::string path = (Folder() / "options.out").string();
    PNGOption png;
    png.compressionLevel = 10;
    JPG2Option jp2;
    jp2.quality = 0;
    TIFFOption tiffFax, tiffUnknown, tiffJpeg16;
    tiffFax.compression = TIFFOption::CCITTFAX4;
    tiffUnknown.compression = static_cast<TIFFOption::CompressionMethod>(42);
    tiffJpeg16.compression = TIFFOption::JPEG;
    BMPOption indexed;
    indexed.indexedColor_8bit = true;
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), png); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), jp2); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), tiffFax); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), tiffUnknown); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([&] { Gradient(8, 8, PixelFormat_Mono16)->Save(path.c_str(), tiffJpeg16); }),
              CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), indexed); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { image->Save(path.c_str(), JPEG12_C); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_FALSE(fs::exists(path));
}

// Pixel memory smaller than the geometry: every writer refuses instead of reading past it.
TEST(ImageCodecs, MemorySmallerThanGeometryIsRefused) {
    std::vector<uint8_t> sixteen(16, 1);
    ImagePtr jpegPayload = Image::Create(4096, 4096, 0, 0, PixelFormat_Mono8, sixteen.data(), PAYLOAD_TYPE_JPEG, 16);
    for (const char* extension : {".pgm", ".png", ".jpg", ".tif", ".bmp", ".jp2"}) {
        const std::string path = (Folder() / (std::string("small") + extension)).string();
        EXPECT_NE(CodeOf([&] { jpegPayload->Save(path.c_str()); }), CORVANE_ERR_SUCCESS) << extension;
        EXPECT_FALSE(fs::exists(path));
    }
    // The raw format keeps the compressed payload as it is.
    const std::string raw = (Folder() / "payload.raw").string();
    jpegPayload->Save(raw.c_str());
    EXPECT_EQ(Image::Load(raw.c_str())->GetImageSize(), 16u);
}

// A raw record whose payload size is smaller than its uncompressed geometry is refused.
TEST(ImageCodecs, RawRecordSmallerThanItsGeometryIsRefused) {
    const fs::path path = Folder() / "record.raw";
    Gradient(4, 4, PixelFormat_Mono8)->Save(path.string().c_str());
    std::vector<uint8_t> bytes = Bytes(path);
    // Layout: magic 8, version 4, then the record; dataSize and pixelBytes are the last two
    // 64-bit fields before the 16 pixel bytes.
    const size_t pixelBytesAt = bytes.size() - 16 - 8, dataSizeAt = pixelBytesAt - 8;
    bytes[dataSizeAt] = 4;
    bytes[pixelBytesAt] = 4;
    bytes.resize(bytes.size() - 12);
    Write(path, bytes);
    EXPECT_EQ(CodeOf([&] { Image::Load(path.string().c_str()); }), CORVANE_ERR_IO);
}

// Inputs the fuzzer found slow or harmful, replayed: each must be refused promptly.
TEST(ImageCodecs, FuzzFindingsAreRefused) {
    // A 132-byte codestream declaring 19,500 tiles of which it holds one.
    const fs::path emptyTiles = fs::path(TERVOLO_TEST_DATA_DIR) / "images" / "empty_tiles.j2k";
    ASSERT_TRUE(fs::exists(emptyTiles));
    EXPECT_EQ(CodeOf([&] { Image::Load(emptyTiles.string().c_str()); }), CORVANE_ERR_IO);
}
