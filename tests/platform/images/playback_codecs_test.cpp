// Playback folders take PNG, TIFF and JPEG frames beside PGM/PPM, read through the SDK's codecs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Corvane/Image.h"
#include "acquisition/PlaybackSource.h"

using namespace Corvane;

TEST(PlaybackCodecs, PngTiffAndJpegFramesPlayInNameOrder) {
    const auto folder = std::filesystem::temp_directory_path() / ("corvane_playback_codecs_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would add frames and spoil the count.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Frame { const char* name; PixelFormatEnums format; uint8_t value; };
    // The numbered names fix the expected play order, and the upper-case extension must be
    // recognised too.
    const Frame frames[] = {{"1.png", PixelFormat_Mono8, 10}, {"2.TIF", PixelFormat_RGB8, 20},
                            {"3.jpg", PixelFormat_Mono8, 30}, {"4.pgm", PixelFormat_Mono8, 40}};
    for (const auto& f : frames) {
        ImagePtr image = Image::Create();
        image->ResetImage(16, 8, 0, 0, f.format);
        // A flat image survives lossy JPEG almost unchanged.
        std::memset(image->GetData(), f.value, image->GetImageSize());
        image->Save((folder / f.name).string().c_str());
    }
    detail::PlaybackSource source(folder.string());
    ASSERT_EQ(source.Count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& image = source.ForFrame(i);
        EXPECT_EQ(image.width, 16u);
        EXPECT_EQ(image.channels, frames[i].format == PixelFormat_RGB8 ? 3u : 1u);
        // Samples are 16 bits wide, so an 8-bit value is scaled by 257 (255 becomes 65535). The
        // tolerance is one 8-bit step: for 10, anything from 2313 to 2827 passes.
        EXPECT_NEAR(image.samples[5], frames[i].value * 257, 257) << frames[i].name;
    }
    std::filesystem::remove_all(folder);
}
