// Image::Load and Save: the file format from the argument or the file name's extension.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "Corvane/Image.h"
#include "core/Throw.h"
#include "images/ImageRecord.h"
#include "images/PnmFile.h"

namespace Corvane {

namespace {

constexpr char kRawMagic[8] = {'C', 'V', 'R', 'A', 'W', 'I', 'M', 'G'};
constexpr uint32_t kRawVersion = 1;

std::string Describe(ImageFileFormat format) {
    switch (format) {
        case PGM: return "PGM";
        case PPM: return "PPM";
        case BMP: return "BMP";
        case JPEG: return "JPEG";
        case JPEG2000: return "JPEG 2000";
        case TIFF: return "TIFF";
        case PNG: return "PNG";
        case RAW: return "RAW";
        case JPEG12_C: return "12-bit JPEG";
        default: return "format " + std::to_string(static_cast<int>(format));
    }
}

ImageFileFormat Resolve(const char* fileName, ImageFileFormat format) {
    if (fileName == nullptr || *fileName == '\0')
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The file name is empty");
    if (format != FROM_FILE_EXT) return format;
    std::string extension = std::filesystem::path(fileName).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pgm") return PGM;
    if (extension == ".ppm") return PPM;
    if (extension == ".raw") return RAW;
    if (extension == ".bmp") return BMP;
    if (extension == ".jpg" || extension == ".jpeg") return JPEG;
    if (extension == ".jp2" || extension == ".j2k") return JPEG2000;
    if (extension == ".tif" || extension == ".tiff") return TIFF;
    if (extension == ".png") return PNG;
    CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Cannot tell the image format of '"
                                                     << fileName << "' from its extension; name the format instead");
}

[[noreturn]] void Unsupported(ImageFileFormat format) {
    CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED,
                  Describe(format) << " image files are not supported; use PGM, PPM or RAW");
}

ImagePtr ReadRaw(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for reading");
    const auto size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    detail::BinaryReader reader(in, fileName, size);
    char magic[8];
    reader.Bytes(magic, sizeof magic);
    if (!std::equal(magic, magic + 8, kRawMagic))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a raw image file of this SDK");
    const auto version = reader.Get<uint32_t>();
    if (version != kRawVersion)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' has raw file version " << version << "; this SDK reads "
                                          << kRawVersion);
    return detail::ReadImageRecord(reader);
}

void WriteRaw(const IImage& image, const std::string& fileName) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for writing");
    detail::BinaryWriter writer(out, fileName);
    writer.Bytes(kRawMagic, sizeof kRawMagic);
    writer.Put<uint32_t>(kRawVersion);
    detail::WriteImageRecord(writer, image);
    out.flush();
    if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << fileName << "' failed");
}

}  // namespace

ImagePtr Image::Load(const char* pFilename, ImageFileFormat format) {
    switch (Resolve(pFilename, format)) {
        case PGM:
        case PPM: return detail::ReadPnm(pFilename);
        case RAW: return ReadRaw(pFilename);
        default: Unsupported(Resolve(pFilename, format));
    }
}

void Image::Save(const char* pFilename, ImageFileFormat format) const {
    const ImageFileFormat resolved = Resolve(pFilename, format);
    if (GetPixelFormat() == UNKNOWN_PIXELFORMAT)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image is empty: there is nothing to save");
    switch (resolved) {
        case PGM: return detail::WritePnm(*this, pFilename, false);
        case PPM: return detail::WritePnm(*this, pFilename, true);
        case RAW: return WriteRaw(*this, pFilename);
        default: Unsupported(resolved);
    }
}

}  // namespace Corvane
