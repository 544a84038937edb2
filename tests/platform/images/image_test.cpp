/*
 * Checks an image's geometry, its error handling and above all who owns the pixel memory. An image
 * either allocates its own pixels, uses memory lent by the caller, or wraps a stream buffer that
 * goes back through a callback. Weak pointers and callback counters show the moment at which
 * memory is let go, and address comparisons show whether pixels were copied or used in place.
 * Refused calls must leave the image as it was, so several tests look at its old state after a
 * failure.
 */
#include <gtest/gtest.h>

#include "ErrorCode.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Corvane/Image.h"
#include "images/ImageFactory.h"

using namespace Corvane;

namespace {
using Corvane::test::CodeOf;
}  // namespace

TEST(Image, GeometryFollowsThePixelFormat) {
    struct Case { PixelFormatEnums format; size_t width, height, stride, bits, channels; };
    // Stride is the width times the bits per pixel, rounded up to whole bytes. Five Mono12p pixels
    // need 60 bits and so 8 bytes; nine Mono1p pixels need 9 bits and so 2 bytes.
    const Case cases[] = {
        {PixelFormat_Mono8, 7, 3, 7, 8, 1},
        {PixelFormat_Mono16, 7, 3, 14, 16, 1},
        {PixelFormat_RGB8, 5, 2, 15, 24, 3},
        {PixelFormat_BGRa8, 5, 2, 20, 32, 4},
        {PixelFormat_Mono12p, 5, 2, 8, 12, 1},
        {PixelFormat_Mono1p, 9, 1, 2, 1, 1},
    };
    for (const auto& c : cases) {
        ImagePtr image = Image::Create();
        image->ResetImage(c.width, c.height, 1, 2, c.format);
        EXPECT_EQ(image->GetStride(), c.stride);
        EXPECT_EQ(image->GetImageSize(), c.stride * c.height);
        EXPECT_EQ(image->GetBufferSize(), c.stride * c.height);
        EXPECT_EQ(image->GetBitsPerPixel(), c.bits);
        EXPECT_EQ(image->GetNumChannels(), c.channels);
        EXPECT_EQ(image->GetXOffset(), 1u);
        EXPECT_EQ(image->GetYOffset(), 2u);
        EXPECT_EQ(image->GetPixelFormat(), c.format);
        ASSERT_NE(image->GetData(), nullptr);
    }
}

TEST(Image, EmptyImageAndBadArguments) {
    ImagePtr image = Image::Create();
    EXPECT_EQ(image->GetPixelFormat(), UNKNOWN_PIXELFORMAT);
    EXPECT_EQ(image->GetImageSize(), 0u);
    EXPECT_EQ(std::string(image->GetPixelFormatName().c_str()), "Unknown");
    EXPECT_EQ(CodeOf([&] { image->ResetImage(4, 4, 0, 0, static_cast<PixelFormatEnums>(999)); }),
              CORVANE_ERR_INVALID_PARAMETER);
    // Three bytes per pixel at half of SIZE_MAX wraps around size_t, so the size calculation has
    // to detect the overflow instead of allocating a small buffer.
    EXPECT_EQ(CodeOf([&] { image->ResetImage(SIZE_MAX / 2, 4, 0, 0, PixelFormat_RGB8); }), CORVANE_ERR_INVALID_PARAMETER);
    // A null pointer passed explicitly is an error, not a request for the image to allocate its
    // own memory.
    EXPECT_EQ(CodeOf([&] { image->ResetImage(4, 4, 0, 0, PixelFormat_Mono8, nullptr); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(CodeOf([] { Image::Create(ImagePtr()); }), CORVANE_ERR_INVALID_PARAMETER);
    EXPECT_EQ(image->GetPixelFormat(), UNKNOWN_PIXELFORMAT);  // nothing changed
}

TEST(Image, CallerMemoryIsUsedInPlaceAndItsKeeperHeldExactlyAsLongAsUsed) {
    std::vector<uint8_t> pixels(12, 7);
    auto keeper = std::make_shared<int>(0);
    std::weak_ptr<int> watch = keeper;
    ImagePtr image = Image::Create(4, 3, 0, 0, PixelFormat_Mono8, LentPixelData{pixels.data(), pixels.size(), keeper});
    // Drops the test's own reference, so from here on watch tells whether the image still holds
    // the keeper.
    keeper.reset();
    EXPECT_EQ(image->GetData(), pixels.data());
    EXPECT_FALSE(watch.expired());
    image->ResetImage(2, 2, 0, 0, PixelFormat_Mono8);  // now owns its memory
    EXPECT_TRUE(watch.expired());
    // The vector is still alive, so newly allocated memory cannot have its address by chance.
    EXPECT_NE(image->GetData(), pixels.data());

    auto second = std::make_shared<int>(0);
    watch = second;
    image->ResetImage(4, 3, 0, 0, PixelFormat_Mono8, LentPixelData{pixels.data(), pixels.size(), second});
    second.reset();
    EXPECT_FALSE(watch.expired());
    // Destroying the image is the second way to let go of the keeper; the reset above was the
    // first.
    image = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST(Image, TooSmallCallerMemoryIsRefusedAndChangesNothing) {
    // A 4 x 3 Mono8 image needs 12 bytes, so 11 is one too few. Both ways of lending memory, with
    // a keeper and as a plain pointer with a size, must notice.
    std::vector<uint8_t> pixels(11);
    ImagePtr image = Image::Create();
    image->ResetImage(2, 2, 0, 0, PixelFormat_Mono8);
    EXPECT_EQ(CodeOf([&] { image->ResetImage(4, 3, 0, 0, PixelFormat_Mono8, LentPixelData{pixels.data(), 11, nullptr}); }),
              CORVANE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(CodeOf([&] { image->ResetImage(4, 3, 0, 0, PixelFormat_Mono8, pixels.data(), PAYLOAD_TYPE_IMAGE, 11); }),
              CORVANE_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(image->GetWidth(), 2u);
    // A compressed payload is as long as its data says.
    image->ResetImage(4, 3, 0, 0, PixelFormat_Mono8, LentPixelData{pixels.data(), 11, nullptr},
                      PAYLOAD_TYPE_LOSSLESS_COMPRESSED, 5);
    // The size is the 5 payload bytes, not the 12 that the geometry would give, which is why the
    // 11-byte buffer is accepted this time.
    EXPECT_EQ(image->GetImageSize(), 5u);
    EXPECT_TRUE(image->IsCompressed());
}

TEST(Image, DeepCopyIsIndependent) {
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
    ImagePtr source = Image::Create(3, 2, 0, 0, PixelFormat_Mono8, pixels.data());
    ImagePtr copy = Image::Create(source);
    ImagePtr other = Image::Create();
    other->DeepCopy(source);
    // The source uses this vector in place, so the change reaches the source but must not reach
    // the two copies.
    pixels[0] = 99;
    for (const ImagePtr& image : {copy, other}) {
        EXPECT_EQ(image->GetWidth(), 3u);
        EXPECT_EQ(static_cast<uint8_t*>(image->GetData())[0], 1);
        EXPECT_NE(image->GetData(), pixels.data());
        EXPECT_NE(image->GetID(), source->GetID());
    }
    // A copy that freed or resized its target first would destroy its own source here, so the last
    // pixel is checked afterwards.
    copy->DeepCopy(copy);  // onto itself: nothing happens
    EXPECT_EQ(static_cast<uint8_t*>(copy->GetData())[5], 6);
}

TEST(FrameImage, CarriesStreamMetadataAndGivesItsBufferBackOnce) {
    // Each of the 2 rows has 4 pixels and 2 bytes of padding, and 3 more bytes follow the last
    // row: 2 * 6 + 3 = 15, the expected image size.
    auto buffer = std::make_shared<std::vector<uint8_t>>(2 * (4 + 2) + 3, 0);
    detail::ImageGeometry geometry{4, 2, 8, 16, 2, 3, PixelFormat_Mono8};
    detail::ImageMetadata metadata;
    metadata.frameID = 41;
    metadata.timeStamp = 123456789;
    metadata.streamIndex = 1;
    metadata.status = IMAGE_MISSING_PACKETS;
    metadata.incomplete = true;
    int givenBack = 0;
    ImagePtr image = detail::MakeFrameImage(geometry, metadata, {buffer->data(), buffer->size(), buffer},
                                            [&] { ++givenBack; });
    EXPECT_EQ(image->GetFrameID(), 41u);
    EXPECT_EQ(image->GetTimeStamp(), 123456789u);
    EXPECT_EQ(image->GetStreamIndex(), 1u);
    EXPECT_EQ(image->GetStride(), 6u);
    EXPECT_EQ(image->GetImageSize(), 15u);
    EXPECT_EQ(image->GetXPadding(), 2u);
    EXPECT_TRUE(image->IsIncomplete());
    EXPECT_EQ(image->GetImageStatus(), IMAGE_MISSING_PACKETS);
    EXPECT_EQ(image->GetTLPixelFormat(), 0x01080001u);
    EXPECT_TRUE(image->IsInUse());
    // The second Release and the destruction below must not run the callback again, because the
    // stream would then get the same buffer back twice.
    image->Release();
    image->Release();
    EXPECT_FALSE(image->IsInUse());
    image = nullptr;
    EXPECT_EQ(givenBack, 1);

    EXPECT_EQ(CodeOf([&] {
                  // 14 bytes is one less than the geometry with its padding needs.
                  detail::MakeFrameImage(geometry, metadata, {buffer->data(), 14, buffer}, nullptr);
              }),
              CORVANE_ERR_BUFFER_TOO_SMALL);
}

TEST(FrameImage, DroppedWithoutReleaseStillGivesItsBufferBack) {
    std::vector<uint8_t> buffer(4);
    int givenBack = 0;
    {
        ImagePtr image = detail::MakeFrameImage({2, 2, 0, 0, 0, 0, PixelFormat_Mono8}, {}, {buffer.data(), 4, nullptr},
                                                [&] { ++givenBack; });
    }
    EXPECT_EQ(givenBack, 1);
}

TEST(Image, CrcIsCheckedAgainstThePixels) {
    std::vector<uint8_t> buffer = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    detail::ImageMetadata metadata;
    metadata.crc = 0xCBF43926u;  // CRC-32 of "123456789"
    ImagePtr image = detail::MakeFrameImage({9, 1, 0, 0, 0, 0, PixelFormat_Mono8}, metadata,
                                            {buffer.data(), buffer.size(), nullptr}, nullptr);
    EXPECT_TRUE(image->HasCRC());
    EXPECT_TRUE(image->CheckCRC());
    // The frame uses the buffer in place, so this edit changes the pixels while the stored CRC
    // stays the same.
    buffer[0] = '0';
    EXPECT_FALSE(image->CheckCRC());
    EXPECT_FALSE(Image::Create()->HasCRC());
}

TEST(FrameImage, AViewHoldsItsStreamBufferUntilItIsGone) {
    // However the image lets go of the buffer, a view of it keeps it from the stream.
    const std::vector<std::function<void(ImagePtr&)>> lettingGo = {
        [](ImagePtr& image) { image->Release(); },
        [](ImagePtr& image) { image->ResetImage(2, 2, 0, 0, PixelFormat_Mono8); },
        [](ImagePtr& image) {
            ImagePtr other = Image::Create();
            other->ResetImage(2, 2, 0, 0, PixelFormat_Mono8);
            image->DeepCopy(other);
        },
        [](ImagePtr& image) {
            ImagePtr other = Image::Create();
            other->ResetImage(2, 2, 0, 0, PixelFormat_Mono8);
            other->Convert(image, PixelFormat_Mono8);
        },
        [](ImagePtr& image) { image = nullptr; },
    };
    for (size_t i = 0; i < lettingGo.size(); ++i) {
        SCOPED_TRACE(i);
        // The buffer and the counter are declared before the image and the view, so they outlive
        // both and the callback never touches a dead variable.
        std::vector<uint8_t> buffer = {1, 2, 3, 4};
        int givenBack = 0;
        ImagePtr image = detail::MakeFrameImage({2, 2, 0, 0, 0, 0, PixelFormat_Mono8}, {}, {buffer.data(), 4, nullptr},
                                                [&] { ++givenBack; });
        PixelView view = image->ViewPixels();
        lettingGo[i](image);
        EXPECT_EQ(givenBack, 0);
        EXPECT_EQ(view.data[3], 4);
        // Clearing the view drops the last hold on the buffer, and that is when the callback must
        // run.
        view = {};
        EXPECT_EQ(givenBack, 1);
    }
}

TEST(Image, AConversionNeverWritesMemoryLentReadOnlyOrShownByAView) {
    std::vector<uint8_t> source(16, 7);
    ImagePtr from = Image::Create(4, 4, 0, 0, PixelFormat_Mono8, source.data());
    alignas(16) uint8_t lent[16] = {};
    // The final true marks the memory as read-only. The converted pixels must then go to other
    // memory, so the image shows 7 while lent keeps its zeros.
    ImagePtr readOnly = Image::Create(4, 4, 0, 0, PixelFormat_Mono8,
                                      LentPixelData{lent, sizeof lent, std::make_shared<int>(0), true});
    from->Convert(readOnly, PixelFormat_Mono8);
    EXPECT_EQ(std::count(lent, lent + 16, 0), 16);
    EXPECT_EQ(static_cast<const uint8_t*>(readOnly->GetData())[0], 7);

    ImagePtr viewed = Image::Create();
    viewed->ResetImage(4, 4, 0, 0, PixelFormat_Mono8);
    const PixelView view = viewed->ViewPixels();
    from->Convert(viewed, PixelFormat_Mono8);
    // The view must still show the old pixels. The count relies on ResetImage handing out zeroed
    // memory.
    EXPECT_EQ(std::count(view.data, view.data + 16, 0), 16);
    EXPECT_EQ(static_cast<const uint8_t*>(viewed->GetData())[0], 7);
}
