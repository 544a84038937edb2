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
class ImageStatistics;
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
    bool encoded = false;  // `data` is a compressed payload the SDK does not decompress, not pixels
};
#endif

class CORVANE_API IImage {
public:
    // An acquired image gives its buffer back to the stream when its last reference goes.
    virtual ~IImage() {}

    // Width of the image, in pixels.
    virtual size_t GetWidth() const = 0;
    // Height of the image, in pixels (rows).
    virtual size_t GetHeight() const = 0;
    // Bytes from the start of one row to the start of the next (padding included).
    virtual size_t GetStride() const = 0;
    // Bits one pixel occupies in memory, all channels together (12 for Mono12p, 24 for RGB8).
    virtual size_t GetBitsPerPixel() const = 0;
    // Number of colour channels: 1 for mono and Bayer formats, 3 for RGB, 4 for RGBa.
    virtual size_t GetNumChannels() const = 0;
    // Horizontal position of the image on the sensor (OffsetX at acquisition), in pixels.
    virtual size_t GetXOffset() const = 0;
    // Vertical position of the image on the sensor (OffsetY at acquisition), in pixels.
    virtual size_t GetYOffset() const = 0;
    // Bytes of padding at the end of each row.
    virtual size_t GetXPadding() const = 0;
    // Bytes of padding after the last row.
    virtual size_t GetYPadding() const = 0;
    // The frame number the camera gave the image; counts up from 1 with each frame of an acquisition.
    virtual uint64_t GetFrameID() const = 0;
    // The number of the stream buffer that holds the image.
    virtual uint64_t GetID() const = 0;
    // The stream the image came from (0 for the first).
    virtual uint64_t GetStreamIndex() const = 0;
    // When the camera exposed the image, in nanoseconds of the device's clock (0 for images not
    // acquired).
    virtual uint64_t GetTimeStamp() const = 0;
    // Identifier of the chunk layout; it changes when the set of chunks in the payload changes.
    virtual uint64_t GetChunkLayoutId() const = 0;
    // The payload type as a number (see GetTLPayloadType()).
    virtual size_t GetPayloadType() const = 0;
    // What the payload holds: an image, an image with chunk data, compressed data...
    virtual PayloadTypeInfoIDs GetTLPayloadType() const = 0;
    // The pixel format's code as the transport layer reports it.
    virtual uint64_t GetTLPixelFormat() const = 0;
    // The namespace the transport layer's pixel format code belongs to.
    virtual PixelFormatNamespaceID GetTLPixelFormatNamespace() const = 0;
    // The pixel format (PixelFormat_ constants).
    virtual PixelFormatEnums GetPixelFormat() const = 0;
    // The pixel format's name, such as "Mono8" or "BayerRG8".
    virtual GenICam::gcstring GetPixelFormatName() const = 0;
    // The integer type one channel value fits in (IntType_ constants).
    virtual PixelFormatIntType GetPixelFormatIntType() const = 0;
    // The colour processing this image's conversions use.
    virtual ColorProcessingAlgorithm GetColorProcessing() const = 0;
    // Bytes of the memory that holds the image.
    virtual size_t GetBufferSize() const = 0;
    // Bytes of the image itself, padding included.
    virtual size_t GetImageSize() const = 0;
    // Bytes of the payload the camera actually delivered (less than the image for incomplete frames).
    virtual size_t GetValidPayloadSize() const = 0;
    // Smallest value a pixel channel can hold in this format.
    virtual float GetDataAbsoluteMin() const = 0;
    // Largest value a pixel channel can hold in this format.
    virtual float GetDataAbsoluteMax() const = 0;
    // Data the transport layer attached to the buffer; null for the virtual cameras.
    virtual void* GetPrivateData() const = 0;
    // Address of the first pixel. Valid while the image is held and not reset.
    virtual void* GetData() const = 0;

    // Whether data of the image was lost on the way (see GetImageStatus() for why).
    virtual bool IsIncomplete() const = 0;
    // Whether an acquired image still holds its stream buffer (false after Release()).
    virtual bool IsInUse() = 0;
    // Whether the payload is compressed (decompress with Convert()).
    virtual bool IsCompressed() const = 0;
    // Whether the payload carries a checksum chunk.
    virtual bool HasCRC() const = 0;
    // Whether the payload's checksum matches its data.
    // @throws CORVANE_ERR_NOT_AVAILABLE when the payload carries no checksum.
    virtual bool CheckCRC() const = 0;
    // Why an image is incomplete, or IMAGE_NO_ERROR.
    virtual ImageStatus GetImageStatus() const = 0;
    // The chunks the camera appended to this frame. The reference is valid while the image
    // lives; once the image is released its getters raise CORVANE_ERR_INVALID_BUFFER.
    virtual const ChunkData& GetChunkData() const = 0;

    // Gives an acquired image's buffer back to its stream, so the camera can fill it again. The image
    // must not be read afterwards. Releasing twice, or an image that was not acquired, does nothing.
    // @see GetNextImage
    virtual void Release() = 0;
    // Makes this image an independent copy of the source, pixels included.
    // @param pSrcImage  The image to copy.
    // @throws CORVANE_ERR_INVALID_PARAMETER for a null source.
    virtual void DeepCopy(const ImagePtr pSrcImage) = 0;
    // The image in another pixel format, as a new image. Bayer images are demosaiced with the colour
    // processing algorithm given.
    // @param format  Target pixel format (PixelFormat_ constants).
    // @param colorAlgorithm  Demosaicing method; DEFAULT uses the process-wide default.
    // @throws CORVANE_ERR_IM_NOT_SUPPORTED when the conversion is not possible (for example colour to
    //     Bayer); CORVANE_ERR_IM_DECOMPRESSION for a corrupt compressed payload.
    // @return The converted image.
    virtual ImagePtr Convert(PixelFormatEnums format, ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;
    // The same conversion, written into an existing image (its memory is reused when large enough).
    // @param destinationImage  Receives the converted image.
    // @param format  Target pixel format.
    // @param colorAlgorithm  Demosaicing method.
    virtual void Convert(ImagePtr destinationImage, PixelFormatEnums format,
                         ColorProcessingAlgorithm colorAlgorithm = DEFAULT) const = 0;

    // Gives the image a new size and pixel format, with memory of its own (contents undefined).
    // @param width  Width in pixels.
    // @param height  Height in pixels.
    // @param offsetX  Horizontal offset recorded with the image.
    // @param offsetY  Vertical offset recorded with the image.
    // @param pixelFormat  Pixel format of the new layout.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown format (a zero size gives an empty image);
    //     CORVANE_ERR_IM_MALLOC when memory runs out.
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat) = 0;
    // Gives the image a new layout over the caller's pixels, which it uses in place (no copy):
    // they must stay valid for as long as the image uses them.
    // @param width  Width in pixels.
    // @param height  Height in pixels.
    // @param offsetX  Horizontal offset recorded with the image.
    // @param offsetY  Vertical offset recorded with the image.
    // @param pixelFormat  Pixel format of the data.
    // @param pData  The pixels, rows one after another without padding.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown format or null data (a zero size gives an empty image).
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, void* pData) = 0;
    // Like the form above, for data of a given payload type and size (compressed data
    // included).
    // @param width  Width in pixels.
    // @param height  Height in pixels.
    // @param offsetX  Horizontal offset recorded with the image.
    // @param offsetY  Vertical offset recorded with the image.
    // @param pixelFormat  Pixel format of the data.
    // @param pData  The data, used in place.
    // @param dataPayloadType  Payload type of the data.
    // @param dataSize  Bytes of the data; 0 when unknown.
    // @throws CORVANE_ERR_INVALID_PARAMETER for an unknown format or null data (a zero size gives an empty image);
    //     CORVANE_ERR_BUFFER_TOO_SMALL when dataSize is smaller than the uncompressed image.
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, void* pData, PayloadTypeInfoIDs dataPayloadType,
                            size_t dataSize) = 0;
#ifndef SWIG
    virtual void ResetImage(size_t width, size_t height, size_t offsetX, size_t offsetY,
                            PixelFormatEnums pixelFormat, const LentPixelData& data,
                            PayloadTypeInfoIDs dataPayloadType = PAYLOAD_TYPE_IMAGE, size_t dataSize = 0) = 0;
    virtual PixelView ViewPixels() const = 0;
#endif

    // Writes the image to a file; FROM_FILE_EXT takes the format from the file name's extension. A
    // failed save leaves no partial file.
    // @param pFilename  Path of the file to write.
    // @param format  File format (ImageFileFormat constants).
    // @throws CORVANE_ERR_IM_NOT_SUPPORTED for a pixel format the file format cannot hold;
    //     CORVANE_ERR_INVALID_PARAMETER for an unknown extension; CORVANE_ERR_IO when the file cannot
    // be
    //     written.
    virtual void Save(const char* pFilename, ImageFileFormat format = FROM_FILE_EXT) const = 0;
    // Writes a PNG file with the given options (interlacing, compression level).
    virtual void Save(const char* pFilename, PNGOption& pOption) const = 0;
    // Writes a PPM file (binary or text).
    virtual void Save(const char* pFilename, PPMOption& pOption) const = 0;
    // Writes a PGM file (binary or text).
    virtual void Save(const char* pFilename, PGMOption& pOption) const = 0;
    // Writes a TIFF file with the given compression.
    virtual void Save(const char* pFilename, TIFFOption& pOption) const = 0;
    // Writes a JPEG file with the given quality (progressive or not).
    virtual void Save(const char* pFilename, JPEGOption& pOption) const = 0;
    // Writes a JPEG 2000 file with the given quality.
    virtual void Save(const char* pFilename, JPG2Option& pOption) const = 0;
    // Writes a BMP file.
    virtual void Save(const char* pFilename, BMPOption& pOption) const = 0;
    // Writes the SDK's raw format, which keeps the pixel format and image attributes.
    virtual void Save(const char* pFilename, CIOption& option) const = 0;

    // Fills the channels enabled in `pStatistics` (see ImageStatistics.h for what each holds).
    // A pixel format the statistics cannot read (compressed, signed, floating point) raises
    // CORVANE_ERR_IM_NOT_SUPPORTED; a released image CORVANE_ERR_INVALID_BUFFER.
    virtual void CalculateStatistics(ImageStatistics& pStatistics) const = 0;

    // Sets the process-wide default colour processing of conversions.
    // @param defaultMethod  A colour processing algorithm other than DEFAULT.
    static void SetDefaultColorProcessing(ColorProcessingAlgorithm defaultMethod);
    // The process-wide default colour processing of conversions.
    static ColorProcessingAlgorithm GetDefaultColorProcessing();

protected:
    IImage() {}
};

}  // namespace Corvane
