// Image::Load and Save: the file format from the argument, the option record or the file
// name's extension; every save goes through a temporary file renamed into place.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ext/stdio_filebuf.h>
#include <istream>

#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/ImageRecord.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane {

namespace {

using namespace detail;

// The array has exactly eight characters and no terminating zero, so sizeof is 8: the number of
// bytes WriteRaw puts down and ReadRaw compares.
constexpr char kRawMagic[8] = {'C', 'V', 'R', 'A', 'W', 'I', 'M', 'G'};
constexpr uint32_t kRawVersion = 1;

// Gives the extension in lower case with its dot, so Resolve can compare plain strings: "Scan.TIF"
// gives ".tif" and "a.tar.gz" gives ".gz". A name without an extension gives an empty string,
// which matches no format.
std::string Extension(const char* fileName) {
    std::string extension = std::filesystem::path(fileName).extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void RequireName(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0')
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
}

// A format named by the caller wins over the extension: "a.png" with BMP is handled as BMP. Only
// FROM_FILE_EXT looks at the name, and that value is never returned, so callers need no case for
// it. The name is checked first even when the format makes the extension irrelevant.
ImageFileFormat Resolve(const char* fileName, ImageFileFormat format) {
    RequireName(fileName);
    if (format != FROM_FILE_EXT) return format;
    const std::string extension = Extension(fileName);
    if (extension == ".pgm") return PGM;
    if (extension == ".ppm") return PPM;
    if (extension == ".raw") return RAW;
    if (extension == ".bmp") return BMP;
    if (extension == ".jpg" || extension == ".jpeg") return JPEG;
    if (extension == ".jp2" || extension == ".j2k") return JPEG2000;
    if (extension == ".tif" || extension == ".tiff") return TIFF;
    if (extension == ".png") return PNG;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                  "Cannot tell the image format of '" << fileName << "' from its extension '" << extension
                                                      << "'; use .png, .jpg, .jp2, .j2k, .tif, .bmp, .pgm, .ppm or .raw, "
                                                         "or name the format");
}

// Both paths throw. The noreturn mark tells the compiler so, which is why the default branch in
// Load may leave its function pointer unset.
[[noreturn]] void Unsupported(ImageFileFormat format) {
    if (format == JPEG12_C)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                      "12-bit JPEG files are not supported: this SDK's JPEG library handles 8-bit samples only; save "
                      "12-bit images as PNG, TIFF or JPEG 2000 instead");
    CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, "Image file format " << static_cast<int>(format) << " does not exist");
}

ImagePtr ReadRaw(const std::string& fileName) {
    uint64_t size = 0;
    __gnu_cxx::stdio_filebuf<char> buffer(OpenRegularFile(fileName, size), std::ios::in | std::ios::binary);
    std::istream in(&buffer);
    BinaryReader reader(in, fileName, size);
    char magic[8];
    reader.Bytes(magic, sizeof magic);
    // Compares eight raw bytes; neither array is terminated, so string functions would run past
    // the end.
    if (!std::equal(magic, magic + 8, kRawMagic))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a raw image file of this SDK");
    const auto version = reader.Get<uint32_t>();
    // Only an exact match is read. A change to the record layout therefore needs a new number
    // here, or older files would be read with their fields shifted.
    if (version != kRawVersion)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' has raw file version " << version << "; this SDK reads "
                                          << kRawVersion);
    return ReadImageRecord(reader);
}

// Must mirror ReadRaw step by step: magic, version, record. Nothing in the file says where a part
// begins, so the order is the format.
void WriteRaw(const IImage& image, ReplacingFile& file) {
    BinaryWriter writer(file);
    writer.Bytes(kRawMagic, sizeof kRawMagic);
    writer.Put<uint32_t>(kRawVersion);
    WriteImageRecord(writer, image);
}

// Checks the image against the file format, writes a temporary file and renames it into place.
template <class Writer>
void SaveThrough(const char* fileName, const Writer& write) {
    // Repeated here because the CIOption save comes straight to this function and not through
    // SaveCoded.
    RequireName(fileName);
    ReplacingFile file(fileName);
    // If the writer throws, Commit is skipped and the exception goes on to the caller.
    write(file);
    file.Commit();
}

// Shared path of the saves that go through a codec: `can` says what the file format holds, and
// `encode` does the writing. `option` is whatever the encoder needs, a whole option record or, for
// PGM and PPM, a single bool.
template <class Option, class Encode>
void SaveCoded(const IImage& image, const char* fileName, const FileCapabilities& can, const Option& option,
               const Encode& encode) {
    // Comes before the image is examined, so a call with both a bad name and an unsuitable image
    // reports the name.
    RequireName(fileName);
    const PixelSource source(image, can);  // refuses before a file is created
    // Capturing by reference is fine because SaveThrough calls the lambda before it returns, while
    // `source` still exists.
    SaveThrough(fileName, [&](ReplacingFile& file) { encode(source, option, file); });
}

}  // namespace

// The reader is picked before the file is opened, so a format without one is refused without
// touching the disk. Raw files leave early: they are read through a stream, while the codecs take
// the whole file in memory.
ImagePtr Image::Load(const char* pFilename, ImageFileFormat format) {
    const ImageFileFormat resolved = Resolve(pFilename, format);
    if (resolved == RAW) return ReadRaw(pFilename);
    ImagePtr (*read)(const EncodedBytes&, const DecodeLimits&) = nullptr;
    switch (resolved) {
        // One reader serves both formats and is not told which of the two was asked for.
        case PGM: case PPM: read = ReadPnm; break;
        case PNG: read = ReadPng; break;
        case JPEG: read = ReadJpeg; break;
        case JPEG2000: read = ReadJpeg2000; break;
        case TIFF: read = ReadTiff; break;
        case BMP: read = ReadBmp; break;
        default: Unsupported(resolved);
    }
    const std::vector<uint8_t> bytes = ReadFileBytes(pFilename);
    // The reader gets a bare pointer into `bytes`, so the vector has to stay a named local that
    // lives until the call returns.
    return read(EncodedBytes{bytes.data(), bytes.size(), pFilename}, DecodeLimits{});
}

// Picks an option record with default settings and hands over to the overload for its type. The
// records are named variables because those overloads take a non-const reference, which cannot
// bind to a temporary.
void Image::Save(const char* pFilename, ImageFileFormat format) const {
    switch (Resolve(pFilename, format)) {
        case PGM: { PGMOption o; return Save(pFilename, o); }
        case PPM: { PPMOption o; return Save(pFilename, o); }
        case PNG: { PNGOption o; return Save(pFilename, o); }
        case JPEG: { JPEGOption o; return Save(pFilename, o); }
        case JPEG2000: { JPG2Option o; return Save(pFilename, o); }
        case TIFF: { TIFFOption o; return Save(pFilename, o); }
        case BMP: { BMPOption o; return Save(pFilename, o); }
        case RAW: { CIOption o; return Save(pFilename, o); }
        // Reporting the argument is enough: the extension table yields only formats handled above,
        // so a value that lands here was named by the caller.
        default: Unsupported(format);
    }
}

// In this and the other option overloads the record's type alone sets the format; the extension is
// not consulted. A PNGOption with the name "a.jpg" writes PNG data.
void Image::Save(const char* pFilename, PNGOption& pOption) const {
    SaveCoded(*this, pFilename, kPngCapabilities, pOption, WritePng);
}
void Image::Save(const char* pFilename, PPMOption& pOption) const {
    // Only the binary flag travels on. PPM and PGM share one writer and differ here in the
    // capabilities the image is checked against.
    SaveCoded(*this, pFilename, kPpmCapabilities, pOption.binaryFile,
              [](const PixelSource& s, bool binary, ReplacingFile& file) { WritePnm(s, binary, file); });
}
void Image::Save(const char* pFilename, PGMOption& pOption) const {
    SaveCoded(*this, pFilename, kPgmCapabilities, pOption.binaryFile,
              [](const PixelSource& s, bool binary, ReplacingFile& file) { WritePnm(s, binary, file); });
}
void Image::Save(const char* pFilename, TIFFOption& pOption) const {
    SaveCoded(*this, pFilename, kTiffCapabilities, pOption, WriteTiff);
}
void Image::Save(const char* pFilename, JPEGOption& pOption) const {
    SaveCoded(*this, pFilename, kJpegCapabilities, pOption, WriteJpeg);
}
void Image::Save(const char* pFilename, JPG2Option& pOption) const {
    // Needed before Extension, which builds a path from the pointer and must not be given null.
    RequireName(pFilename);
    // ".j2k" in upper or lower case asks for a bare codestream; another extension, ".jp2"
    // included, passes false.
    const bool codestream = Extension(pFilename) == ".j2k";
    SaveCoded(*this, pFilename, kJpeg2000Capabilities, pOption,
              [codestream](const PixelSource& s, const JPG2Option& o, ReplacingFile& file) {
                  WriteJpeg2000(s, o, codestream, file);
              });
}
void Image::Save(const char* pFilename, BMPOption& pOption) const {
    SaveCoded(*this, pFilename, kBmpCapabilities, pOption, WriteBmp);
}
// The SDK's own format: the raw record keeps every image, compressed payloads as they are.
void Image::Save(const char* pFilename, CIOption&) const {
    // No capability check runs on this path, so the empty image is refused here, before the output
    // file is opened.
    if (GetPixelFormat() == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image is empty: there is nothing to save");
    SaveThrough(pFilename, [this](ReplacingFile& file) { WriteRaw(*this, file); });
}

}  // namespace Corvane
