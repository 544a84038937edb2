// The image file formats: one writer and one reader per format, each in its own file.
// Writers write a PixelSource into a file being replaced (they do not commit it); readers decode bytes held in memory
// and throw CORVANE_ERR_IO for anything that is not a valid file of their format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvane/Image.h"
#include "images/codecs/DecodedImage.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/PixelSource.h"

namespace Corvane::detail {

// What each reader is given: the bytes, and a name for its messages.
struct EncodedBytes {
    const uint8_t* data;
    size_t size;
    std::string source;
};

extern const FileCapabilities kPngCapabilities;
void WritePng(const PixelSource& source, const PNGOption& option, ReplacingFile& file);
ImagePtr ReadPng(const EncodedBytes& file, const DecodeLimits& limits);

extern const FileCapabilities kJpegCapabilities;
void WriteJpeg(const PixelSource& source, const JPEGOption& option, ReplacingFile& file);
ImagePtr ReadJpeg(const EncodedBytes& file, const DecodeLimits& limits);

extern const FileCapabilities kJpeg2000Capabilities;
// `codestream` writes a bare JPEG 2000 codestream (.j2k) instead of a JP2 file.
void WriteJpeg2000(const PixelSource& source, const JPG2Option& option, bool codestream, ReplacingFile& file);
ImagePtr ReadJpeg2000(const EncodedBytes& file, const DecodeLimits& limits);

extern const FileCapabilities kTiffCapabilities;
void WriteTiff(const PixelSource& source, const TIFFOption& option, ReplacingFile& file);
ImagePtr ReadTiff(const EncodedBytes& file, const DecodeLimits& limits);

extern const FileCapabilities kBmpCapabilities;
void WriteBmp(const PixelSource& source, const BMPOption& option, ReplacingFile& file);
ImagePtr ReadBmp(const EncodedBytes& file, const DecodeLimits& limits);

extern const FileCapabilities kPgmCapabilities;
extern const FileCapabilities kPpmCapabilities;
// PGM for grey sources, PPM for RGB ones; `binary` false writes plain text samples.
void WritePnm(const PixelSource& source, bool binary, ReplacingFile& file);
ImagePtr ReadPnm(const EncodedBytes& file, const DecodeLimits& limits);

}  // namespace Corvane::detail
