// The abstract image: what every image the SDK hands out (acquired, created, loaded) offers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Corvane/CameraDefs.h"
#include "Corvane/CorvaneDefs.h"
#include "Corvane/GenICam/gcstring.h"
#include "Corvane/ImageFileOptions.h"

namespace Corvane {

class ImagePtr;
class ChunkData;

#ifndef SWIG
// Pixel memory lent to an image by its caller (the pData forms of Create and ResetImage):
// where it is, how many bytes it holds, and a keeper that the image holds for exactly as long
// as it uses the memory. The keeper is dropped when the image is reset or destroyed, so a
// caller that owns the memory through some other mechanism ties its life to the image.
struct LentPixelData {
    void* data = nullptr;
    size_t capacity = SIZE_MAX;  // unknown: the caller vouches for the size
    std::shared_ptr<void> keeper;
};

// One consistent reading of an image's layout and bytes, with a share of the memory that
// holds them: the bytes stay valid while the view lives, even if another thread resets or
// drops the image meanwhile.
struct PixelView {
    std::shared_ptr<const void> memory;
    const uint8_t* data = nullptr;
    size_t width = 0, height = 0, stride = 0, channels = 0, imageSize = 0;
    PixelFormatEnums pixelFormat{};
    PixelFormatIntType intType = IntType_UNKNOWN;
};
#endif

class CORVANE_API IImage {
public:
    virtual ~IImage() {}

    virtual size_t GetWidth() const = 0;
    virtual size_t GetHeight() const = 0;
    // Bytes from the start of one row to the start of the next (padding included).
    virtual size_t GetStride() const = 0;
    virtual size_t GetBitsPerPixel() const = 0;
    virtual size_t GetNumChannels() const = 0;
    virtual size_t GetXOffset() const = 0;
    virtual size_t GetYOffset() const = 0;
    // Bytes of padding at the end of each row, and after the last row.
    virtual size_t GetXPadding() const = 0;
    virtual size_t GetYPadding() const = 0;
    virtual uint64_t GetFrameID() const = 0;
    virtual uint64_t GetID() const = 0;
    virtual uint64_t GetStreamIndex() const = 0;
    // Nanoseconds, from the device's clock.
    virtual uint64_t GetTimeStamp() const = 0;
    virtual uint64_t GetChunkLayoutId() const = 0;
    virtual size_t GetPayloadType() const = 0;
    virtual PayloadTypeInfoIDs GetTLPayloadType() const = 0;
    virtual uint64_t GetTLPixelFormat() const = 0;
    virtual PixelFormatNamespaceID GetTLPixelFormatNamespace() const = 0;
    virtual PixelFormatEnums GetPixelFormat() const = 0;
    virtual GenICam::gcstring GetPixelFormatName() const = 0;
    virtual PixelFormatIntType GetPixelFormatIntType() const = 0;
    virtual ColorProcessingAlgorithm GetColorProcessing() const = 0;
    // Bytes of the memory that holds the image; the image itself, padding included.
    virtual size_t GetBufferSize() const = 0;
    virtual size_t GetImageSize() const = 0;
    virtual size_t GetValidPayloadSize() const = 0;
    virtual float GetDataAbsoluteMin() const = 0;
    virtual float GetDataAbsoluteMax() const = 0;
    virtual void* GetPrivateData() const = 0;
    virtual void* GetData() const = 0;

    virtual bool IsIncomplete() const = 0;
    virtual bool IsInUse() = 0;
    virtual bool IsCompressed() const = 0;
    virtual bool HasCRC() const = 0;
    virtual bool CheckCRC() const = 0;
    virtual ImageStatus GetImageStatus() const = 0;
    // The chunks the camera appended to this frame. The reference is valid while the image
    // lives; once the image is released its getters raise CORVANE_ERR_INVALID_BUFFER.
    virtual const ChunkData& GetChunkData() const = 0;

    // Gives an acquired image's buffer back to its stream; a no-op for other images.
    virtual void Release() = 0;
    // Makes this image an independent copy of the source, pixels included.
    virtual void DeepCopy(const ImagePtr pSrcImage) = 0;
    // The image in another pixel format; DEFAULT takes the process-wide colour processing.
    virtual ImagePtr Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;
    // The same, written into the destination image (its memory is reused when large enough).
    virtual void Convert(ImagePtr destinationImage, PixelFormatEnums format,
                         ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;

    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat) = 0;
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, void* pData) = 0;
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, void* pData, PayloadTypeInfoIDs dataPayloadType,
                            size_t dataSize) = 0;
#ifndef SWIG
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, const LentPixelData& data,
                            PayloadTypeInfoIDs dataPayloadType = PAYLOAD_TYPE_IMAGE, size_t dataSize = 0) = 0;
    virtual PixelView ViewPixels() const = 0;
#endif

    // Writes the image; FROM_FILE_EXT takes the format from the file name's extension, an
    // option record names its format (CIOption: the SDK's raw format). A pixel format the file
    // cannot hold raises CORVANE_ERR_IM_NOT_SUPPORTED; a failed save leaves no partial file.
    virtual void Save(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT) const = 0;
    virtual void Save(const char* pFilename, PNGOption& pOption) const = 0;
    virtual void Save(const char* pFilename, PPMOption& pOption) const = 0;
    virtual void Save(const char* pFilename, PGMOption& pOption) const = 0;
    virtual void Save(const char* pFilename, TIFFOption& pOption) const = 0;
    virtual void Save(const char* pFilename, JPEGOption& pOption) const = 0;
    virtual void Save(const char* pFilename, JPG2Option& pOption) const = 0;
    virtual void Save(const char* pFilename, BMPOption& pOption) const = 0;
    virtual void Save(const char* pFilename, CIOption& option) const = 0;

    // The process-wide default colour processing of conversions.
    static void SetDefaultColorProcessing(ColorProcessingAlgorithm defaultMethod);
    static ColorProcessingAlgorithm GetDefaultColorProcessing();

protected:
    IImage() {}
};

}  // namespace Corvane
