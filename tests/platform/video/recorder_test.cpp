// The writer's threads and ordering rules, at the library's interface (the files' contents are
// checked from Python against an independent reader).
#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

#include "Corvane/Image.h"
#include "Corvane/Video/CorvVideo.h"

using namespace Corvane;
using namespace Corvane::Video;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running at the same time apart. Emptying the folder first
// matters because the tests below check for files and count them, so leftovers with the same name
// would distort the result.
fs::path TempFolder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("corvane_video_test_" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Byte i holds (seed * 13 + i * 7) modulo 256, so seed 1 starts 13, 20, 27. The same arguments
// give the same pixels.
ImagePtr Frame(size_t width, size_t height, PixelFormatEnums format, unsigned seed) {
    ImagePtr image = Image::Create();
    image->ResetImage(width, height, 0, 0, format);
    auto* data = static_cast<uint8_t*>(image->GetData());
    for (size_t i = 0; i < image->GetImageSize(); ++i) data[i] = static_cast<uint8_t>(seed * 13 + i * 7);
    return image;
}

using Corvane::test::CodeOf;

TEST(VideoRecorder, OrderingRulesGiveSdkErrors) {
    const fs::path dir = TempFolder("order");
    CorvVideo writer;
    AVIOption option;
    ImagePtr image = Frame(32, 16, PixelFormat_Mono8, 0);
    EXPECT_EQ(CodeOf([&] { writer.Append(image); }), CORVANE_ERR_NOT_INITIALIZED);
    EXPECT_EQ(CodeOf([&] { writer.Close(); }), CORVANE_ERR_NOT_INITIALIZED);
    writer.Open((dir / "a.avi").c_str(), option);
    // The refused Open and the refused null image must leave the first recording usable, since the
    // same writer then appends a frame and closes a.avi normally.
    EXPECT_EQ(CodeOf([&] { writer.Open((dir / "b.avi").c_str(), option); }), CORVANE_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(CodeOf([&] { writer.Append(ImagePtr()); }), CORVANE_ERR_INVALID_PARAMETER);
    writer.Append(image);
    writer.Close();
    // One Mono8 frame is 32 * 16 = 512 bytes of pixels, and the file must be larger than that.
    EXPECT_GT(fs::file_size(dir / "a.avi"), 32u * 16u);
}

// Two producers on one writer, a queue that fills, and a writer destroyed while open: the
// threaded paths, for the sanitizers.
TEST(VideoRecorder, ConcurrentAppendsAndDestructionWhileOpen) {
    const fs::path dir = TempFolder("threads");
    {
        // The inner scope destroys the writer without a Close call, before the file is looked for.
        CorvVideo writer;
        MJPGOption option;
        writer.Open((dir / "m.avi").c_str(), option);
        std::vector<std::thread> producers;
        for (unsigned p = 0; p < 2; ++p)
            producers.emplace_back([&, p] {
                // Seeds run 0 to 39 and 100 to 139, so no two frames are alike.
                for (unsigned i = 0; i < 40; ++i) writer.Append(Frame(160, 120, PixelFormat_RGB8, p * 100 + i));
            });
        // Joining comes before the scope ends because the threads use the writer by reference, and
        // destroying a joinable std::thread terminates the program.
        for (auto& producer : producers) producer.join();
    }
    EXPECT_TRUE(fs::exists(dir / "m.avi"));
}

TEST(VideoRecorder, SplitsIntoNumberedFilesWithinTheLimit) {
    const fs::path dir = TempFolder("split");
    CorvVideo writer;
    // The 30 frames hold 30 * 96 * 64 = 184320 raw bytes, and their encoded form must still pass
    // 30000 for a split to happen.
    writer.SetMaximumFileSize(30000);
    H264Option option;
    writer.Open((dir / "s.mp4").c_str(), option);
    for (unsigned i = 0; i < 30; ++i) writer.Append(Frame(96, 64, PixelFormat_Mono8, i));
    writer.Close();
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        // The limit is inclusive and covers the whole file on disk, read after Close has ended the
        // recording.
        EXPECT_LE(entry.file_size(), 30000u) << entry.path();
    }
    EXPECT_GE(files, 2u);
    // With a limit set, even the first file carries a number.
    EXPECT_TRUE(fs::exists(dir / "s-0000.mp4"));
    EXPECT_TRUE(fs::exists(dir / "s-0001.mp4"));
}

}  // namespace
