/*
 * Sends images and image lists through real files and checks that what comes back equals what went
 * out, then hands the loaders damaged or mismatched files and checks the error code. The tests
 * build images from a byte pattern, save them in a temp folder named after the process, load them
 * again and compare the bytes. Refused calls run inside CodeOf, whose result is compared with the
 * expected code. Files stay in the folder when a test ends, so tests of one run share the file
 * names and must not reuse one by accident.
 */
#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Corvane/Image.h"
#include "Corvane/ImageList.h"
#include "images/ImageFactory.h"

using namespace Corvane;
namespace fs = std::filesystem;

namespace {
// Creates the folder but not the file, so a name that nobody has written gives a path to an absent
// file. The process id in the folder name keeps test processes that run side by side apart.
fs::path TempFile(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("corvane_image_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Byte i is (seed + 7 * i) mod 256, so seed 3 gives 3, 10, 17 and so on. Neighbouring bytes
// differ, which makes swapped bytes or channels show up in a comparison.
ImagePtr Filled(size_t width, size_t height, PixelFormatEnums format, uint8_t seed) {
    ImagePtr image = Image::Create();
    image->ResetImage(width, height, 0, 0, format);
    auto* data = static_cast<uint8_t*>(image->GetData());
    for (size_t i = 0; i < image->GetImageSize(); ++i) data[i] = static_cast<uint8_t>(seed + i * 7);
    return image;
}

// The sizes are compared first so that memcmp cannot read past the smaller image. Format and
// geometry are not compared here.
bool SamePixels(const ImagePtr& a, const ImagePtr& b) {
    return a->GetImageSize() == b->GetImageSize() &&
           std::memcmp(a->GetData(), b->GetData(), a->GetImageSize()) == 0;
}

using Corvane::test::CodeOf;
}  // namespace

TEST(ImageFile, PgmAndPpmRoundTrip) {
    // Save gets no explicit format in this test, so the extension in name decides it. PNM files
    // store 16-bit samples high byte first, so on a little-endian host a swap done on just one
    // side would fail the comparison.
    struct Case { PixelFormatEnums format; const char* name; PixelFormatEnums loaded; };
    const Case cases[] = {{PixelFormat_Mono8, "a.pgm", PixelFormat_Mono8},
                          {PixelFormat_Mono16, "b.pgm", PixelFormat_Mono16},
                          {PixelFormat_RGB8, "c.ppm", PixelFormat_RGB8},
                          {PixelFormat_RGB16, "d.ppm", PixelFormat_RGB16}};
    for (const auto& c : cases) {
        ImagePtr image = Filled(5, 3, c.format, 3);
        const auto path = TempFile(c.name).string();
        image->Save(path.c_str());
        ImagePtr loaded = Image::Load(path.c_str());
        EXPECT_EQ(loaded->GetPixelFormat(), c.loaded);
        EXPECT_EQ(loaded->GetWidth(), 5u);
        EXPECT_EQ(loaded->GetHeight(), 3u);
        EXPECT_TRUE(SamePixels(image, loaded)) << c.name;
    }
}

TEST(ImageFile, BgrIsWrittenAsRgb) {
    ImagePtr image = Image::Create();
    image->ResetImage(1, 1, 0, 0, PixelFormat_BGR8);
    // Blue is 1, green 2 and red 3. PPM stores red first, so the pixel must come back as 3, 2, 1.
    const uint8_t bgr[3] = {1, 2, 3};
    std::memcpy(image->GetData(), bgr, 3);
    const auto path = TempFile("bgr.ppm").string();
    image->Save(path.c_str(), PPM);
    ImagePtr loaded = Image::Load(path.c_str(), PPM);
    const auto* rgb = static_cast<const uint8_t*>(loaded->GetData());
    EXPECT_EQ(rgb[0], 3);
    EXPECT_EQ(rgb[2], 1);
}

TEST(ImageFile, PlainTextPgmWithComments) {
    const auto path = TempFile("plain.pgm");
    // Comment lines sit between the header fields, so the parser has to skip them before the size
    // and again before the maximum value. Samples 2 and 5 are the last of the two rows.
    WriteText(path, "P2\n# made by hand\n3 2\n# max\n255\n0 1 2\n253 254 255\n");
    ImagePtr image = Image::Load(path.string().c_str());
    const auto* data = static_cast<const uint8_t*>(image->GetData());
    EXPECT_EQ(image->GetWidth(), 3u);
    EXPECT_EQ(data[2], 2);
    EXPECT_EQ(data[5], 255);
}

TEST(ImageFile, RawKeepsEverything) {
    // Two Mono12 pixels take 4 bytes and the row padding 2, which gives the stride of 6; two rows
    // plus 1 byte of padding at the end make 13.
    std::vector<uint8_t> buffer(2 * 6 + 1, 9);
    detail::ImageMetadata metadata;
    metadata.frameID = 77;
    metadata.timeStamp = 1234;
    metadata.crc = 5;
    ImagePtr frame = detail::MakeFrameImage({2, 2, 4, 6, 2, 1, PixelFormat_Mono12}, metadata,
                                            {buffer.data(), buffer.size(), nullptr}, nullptr);
    const auto path = TempFile("frame.raw").string();
    frame->Save(path.c_str());
    ImagePtr loaded = Image::Load(path.c_str(), RAW);
    EXPECT_EQ(loaded->GetPixelFormat(), PixelFormat_Mono12);
    EXPECT_EQ(loaded->GetFrameID(), 77u);
    EXPECT_EQ(loaded->GetTimeStamp(), 1234u);
    EXPECT_EQ(loaded->GetXOffset(), 4u);
    EXPECT_EQ(loaded->GetStride(), 6u);
    EXPECT_TRUE(loaded->HasCRC());
    EXPECT_TRUE(SamePixels(frame, loaded));
}

TEST(ImageFile, BadFilesAreClearErrors) {
    const auto garbage = TempFile("garbage.pgm");
    // The header promises 10,000,000,000 samples and 2 bytes follow, so the size in the header
    // cannot be taken at its word.
    WriteText(garbage, "P5\n100000 100000\n255\nxx");
    const auto notPnm = TempFile("text.ppm");
    WriteText(notPnm, "hello");
    const auto shortRaw = TempFile("short.raw");
    WriteText(shortRaw, "CVRAWIMG\x01");
    struct Case { std::string name; ImageFileFormat format; Error code; };
    // The file picture.xyz does not exist either, yet its unknown extension must be reported
    // rather than the failed open. In the last row the explicit format wins over the .pgm
    // extension.
    const Case cases[] = {
        {garbage.string(), FROM_FILE_EXT, CORVANE_ERR_IO},
        {notPnm.string(), FROM_FILE_EXT, CORVANE_ERR_IO},
        {shortRaw.string(), FROM_FILE_EXT, CORVANE_ERR_IO},
        {TempFile("missing.pgm").string(), FROM_FILE_EXT, CORVANE_ERR_IO},
        {TempFile("picture.xyz").string(), FROM_FILE_EXT, CORVANE_ERR_INVALID_PARAMETER},
        {TempFile("missing.png").string(), FROM_FILE_EXT, CORVANE_ERR_IO},
        {garbage.string(), JPEG12_C, CORVANE_ERR_IM_NOT_SUPPORTED},
    };
    for (const auto& c : cases) EXPECT_EQ(CodeOf([&] { Image::Load(c.name.c_str(), c.format); }), c.code) << c.name;
    ImagePtr bayer = Filled(2, 2, PixelFormat_BayerRG8, 0);
    const auto target = TempFile("bayer.ppm").string();
    EXPECT_EQ(CodeOf([&] { bayer->Save(target.c_str()); }), CORVANE_ERR_IM_NOT_SUPPORTED);
    EXPECT_EQ(CodeOf([&] { Image::Create()->Save(target.c_str()); }), CORVANE_ERR_INVALID_PARAMETER);
}

TEST(ImageList, SaveAndLoadRoundTrip) {
    ImageList list;
    list.Add(Filled(4, 3, PixelFormat_Mono8, 1));
    list.Add(Filled(2, 2, PixelFormat_RGB8, 2));
    list.Add(Filled(5, 1, PixelFormat_Mono12p, 3));
    const auto path = TempFile("list.cvl").string();
    list.Save(path.c_str());
    ImageList loaded = ImageList::Load(path.c_str());
    ASSERT_EQ(loaded.GetSize(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i]->GetPixelFormat(), list[i]->GetPixelFormat());
        EXPECT_EQ(loaded[i]->GetWidth(), list[i]->GetWidth());
        EXPECT_TRUE(SamePixels(loaded[i], list[i]));
    }
    EXPECT_EQ(loaded.GetByPixelFormat(PixelFormat_RGB8)->GetWidth(), 2u);
    loaded.RemoveByPixelFormat(PixelFormat_Mono8);
    EXPECT_EQ(loaded.GetSize(), 2u);
    EXPECT_EQ(CodeOf([&] { loaded.GetByPixelFormat(PixelFormat_Mono8); }), CORVANE_ERR_NOT_AVAILABLE);
    // Two images remain after the removal, at indexes 0 and 1, so 2 is the first index out of
    // range.
    EXPECT_EQ(CodeOf([&] { loaded.GetByIndex(2); }), CORVANE_ERR_INVALID_INDEX);
    EXPECT_EQ(CodeOf([&] { loaded.RemoveByIndex(5); }), CORVANE_ERR_INVALID_INDEX);
    EXPECT_EQ(CodeOf([&] { loaded.Add(ImagePtr()); }), CORVANE_ERR_INVALID_PARAMETER);
    // The list is both source and target, so it must double from 2 to 4; a copy loop that checked
    // the growing size would not end.
    loaded.Append(loaded);
    EXPECT_EQ(loaded.GetSize(), 4u);
}

TEST(ImageList, DamagedFilesAreRefusedWithoutLoadingHalf) {
    ImageList list;
    list.Add(Filled(64, 64, PixelFormat_Mono8, 1));
    const auto path = TempFile("whole.cvl");
    list.Save(path.string().c_str());
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto truncated = TempFile("truncated.cvl");
    WriteText(truncated, bytes.substr(0, bytes.size() - 10));
    const auto extra = TempFile("extra.cvl");
    WriteText(extra, bytes + "x");
    std::string hugeCount = bytes;
    // Changes this one byte and leaves the file length alone, so the count no longer fits the data
    // that follows.
    hugeCount[12] = '\xFF';  // claims 255 images
    const auto lying = TempFile("lying.cvl");
    WriteText(lying, hugeCount);
    // garbage.pgm is written by ImageFile.BadFilesAreClearErrors. When this test runs alone the
    // file may be absent, and the same code is expected then.
    for (const auto& p : {truncated, extra, lying, TempFile("garbage.pgm")})
        EXPECT_EQ(CodeOf([&] { ImageList::Load(p.string().c_str()); }), CORVANE_ERR_IO) << p;
    // TempFile does not create no_such_dir, so the target cannot be opened for writing.
    EXPECT_EQ(CodeOf([&] { list.Save((TempFile("no_such_dir") / "x.cvl").string().c_str()); }), CORVANE_ERR_IO);
}
