// The SDK's concrete image and its factories.
#pragma once

#include <memory>

#include "Corvane/IImage.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

namespace detail {
class ImageState;
}

class CORVANE_API Image : public IImage {
public:
    // An empty image (no pixels, UNKNOWN_PIXELFORMAT); give it a layout with ResetImage().
    static ImagePtr Create();
    // An independent copy of the given image, pixels included.
    static ImagePtr Create(const ImagePtr image);
    // An image over the caller's memory, used in place: the memory must hold the whole image and stay
    // valid as long as the image uses it.
    // @param width  Width in pixels.
    // @param height  Height in pixels.
    // @param offsetX  Horizontal offset recorded with the image.
    // @param offsetY  Vertical offset recorded with the image.
    // @param pixelFormat  Pixel format of the data.
    // @param pData  The pixels, rows one after another without padding.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown format or null data (a zero size gives an empty image).
    static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY,
                           PixelFormatEnums pixelFormat, void* pData);
    // Like the form above, for data of a given payload type and size (compressed data
    // included).
    // @param width  Width in pixels.
    // @param height  Height in pixels.
    // @param offsetX  Horizontal offset recorded with the image.
    // @param offsetY  Vertical offset recorded with the image.
    // @param pixelFormat  Pixel format of the data.
    // @param pData  The data.
    // @param dataPayloadType  Payload type of the data.
    // @param dataSize  Bytes of the data; 0 when unknown.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown format or null data (a zero size gives an empty image);
    //     CORVANE_ERR_BUFFER_TOO_SMALL when dataSize is smaller than the uncompressed image.
    static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY,
                           PixelFormatEnums pixelFormat, void* pData, PayloadTypeInfoIDs dataPayloadType,
                           size_t dataSize);
    // Reads an image file: PNG, JPEG, JPEG 2000, TIFF, BMP, PGM, PPM or the SDK's raw format.
    // @param pFilename  Path of the file.
    // @param format  File format; FROM_FILE_EXT takes it from the extension.
    // @throws CORVANE_ERR_IO when the file cannot be read; CORVANE_ERR_IM_NOT_SUPPORTED for a format or
    //     content the SDK cannot hold; CORVANE_ERR_INVALID_PARAMETER for an unknown extension.
    // @return The image, owned by the caller.
    static ImagePtr Load(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT);
    // A sentence that explains an ImageStatus value.
    // @param status  The status, from GetImageStatus().
    static const char* GetImageStatusDescription(ImageStatus status);
    // Number of threads decompression of compressed payloads may use (0: one per core).
    // @param numThreads  Thread count.
    static void SetNumDecompressionThreads(unsigned int numThreads);
    // The number set by SetNumDecompressionThreads().
    static unsigned int GetNumDecompressionThreads();
    // Sets the process-wide default colour processing of conversions (as IImage).
    static void SetDefaultColorProcessing(ColorProcessingAlgorithm colorAlgorithm);
    // The process-wide default colour processing of conversions.
    static ColorProcessingAlgorithm GetDefaultColorProcessing();

    // Frees the image's memory; an acquired image gives its buffer back first.
    ~Image() override;

    size_t GetWidth() const override;
    size_t GetHeight() const override;
    size_t GetStride() const override;
    size_t GetBitsPerPixel() const override;
    size_t GetNumChannels() const override;
    size_t GetXOffset() const override;
    size_t GetYOffset() const override;
    size_t GetXPadding() const override;
    size_t GetYPadding() const override;
    uint64_t GetFrameID() const override;
    uint64_t GetID() const override;
    uint64_t GetStreamIndex() const override;
    uint64_t GetTimeStamp() const override;
    uint64_t GetChunkLayoutId() const override;
    size_t GetPayloadType() const override;
    PayloadTypeInfoIDs GetTLPayloadType() const override;
    uint64_t GetTLPixelFormat() const override;
    PixelFormatNamespaceID GetTLPixelFormatNamespace() const override;
    PixelFormatEnums GetPixelFormat() const override;
    GenICam::gcstring GetPixelFormatName() const override;
    PixelFormatIntType GetPixelFormatIntType() const override;
    ColorProcessingAlgorithm GetColorProcessing() const override;
    size_t GetBufferSize() const override;
    size_t GetImageSize() const override;
    size_t GetValidPayloadSize() const override;
    float GetDataAbsoluteMin() const override;
    float GetDataAbsoluteMax() const override;
    void* GetPrivateData() const override;
    bool IsIncomplete() const override;
    bool IsInUse() override;
    bool IsCompressed() const override;
    bool HasCRC() const override;
    bool CheckCRC() const override;
    ImageStatus GetImageStatus() const override;
    const ChunkData& GetChunkData() const override;
    void Release() override;
    void DeepCopy(const ImagePtr pSrcImage) override;
    ImagePtr Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const override;
    void Convert(ImagePtr destinationImage, PixelFormatEnums format,
                 ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                    PixelFormatEnums pixelFormat) override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                    void* pData) override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                    void* pData, PayloadTypeInfoIDs dataPayloadType, size_t dataSize) override;
    void Save(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT) const override;
    void Save(const char* pFilename, PNGOption& pOption) const override;
    void Save(const char* pFilename, PPMOption& pOption) const override;
    void Save(const char* pFilename, PGMOption& pOption) const override;
    void Save(const char* pFilename, TIFFOption& pOption) const override;
    void Save(const char* pFilename, JPEGOption& pOption) const override;
    void Save(const char* pFilename, JPG2Option& pOption) const override;
    void Save(const char* pFilename, BMPOption& pOption) const override;
    void Save(const char* pFilename, CIOption& option) const override;
    void CalculateStatistics(ImageStatistics& pStatistics) const override;

#ifndef SWIG
    void* GetData() const override;
    void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY, PixelFormatEnums pixelFormat,
                    const LentPixelData& data, PayloadTypeInfoIDs dataPayloadType = PAYLOAD_TYPE_IMAGE,
                    size_t dataSize = 0) override;
    PixelView ViewPixels() const override;
    static ImagePtr Create(size_t width, size_t height, size_t offsetX, size_t offsetY,
                           PixelFormatEnums pixelFormat, const LentPixelData& data,
                           PayloadTypeInfoIDs dataPayloadType = PAYLOAD_TYPE_IMAGE, size_t dataSize = 0);

    Image();
    detail::ImageState& State() const;

private:
    std::unique_ptr<detail::ImageState> m_state;
#endif
};

}  // namespace Corvane
