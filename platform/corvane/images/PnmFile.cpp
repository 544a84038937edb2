/*
 * Reads PGM and PPM files into new images and writes images out in the binary variants. ReadPnm
 * takes the header through ReadNumber, picks an 8-bit or 16-bit format from the maximum value,
 * checks the file size and only then creates the image. WritePnm refuses unsuitable formats before
 * it touches the file, then converts one row at a time. Two-byte samples are big-endian in the
 * file and in host order in memory, so both directions convert them.
 */
#include "images/PnmFile.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/Throw.h"
#include "images/PixelFormatInfo.h"

namespace Corvane::detail {

namespace {

// The header's fields are whitespace-separated decimal numbers; '#' starts a comment.
unsigned long long ReadNumber(std::istream& in, const std::string& fileName, const char* what) {
    int c = in.get();
    // The inner loop stops on the newline that ends a comment, and the get() after it moves on to
    // the next line. Blank space and comments may therefore alternate freely before a number.
    while (c != EOF && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (c != EOF && c != '\n') c = in.get();
        c = in.get();
    }
    if (c == EOF || !std::isdigit(c))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a valid PGM/PPM file: no " << what);
    unsigned long long value = 0;
    while (c != EOF && std::isdigit(c)) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checking after every digit keeps the accumulator far below 64-bit overflow, however many
        // digits the file holds.
        if (value > (1ull << 32))
            CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a valid PGM/PPM file: " << what << " too large");
        c = in.get();
    }
    // The single whitespace character after the number has been consumed here. Binary pixel data
    // begins right after the one that follows the maximum value, so nothing more may be skipped.
    // Text such as "640x" is refused.
    if (c != EOF && !std::isspace(c))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a valid PGM/PPM file: bad " << what);
    return value;
}

}  // namespace

ImagePtr ReadPnm(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for reading");
    char magic[2] = {};
    in.read(magic, 2);
    const bool plain = magic[0] == 'P' && (magic[1] == '2' || magic[1] == '3');
    const bool binary = magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6');
    // The stream test catches files shorter than the two magic bytes.
    if (!in || (!plain && !binary))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is not a PGM or PPM file");
    const bool colour = magic[1] == '3' || magic[1] == '6';
    const auto width = ReadNumber(in, fileName, "width");
    const auto height = ReadNumber(in, fileName, "height");
    const auto maxValue = ReadNumber(in, fileName, "maximum value");
    if (maxValue == 0 || maxValue > 65535)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' has maximum value " << maxValue << "; 1 to 65535 is allowed");
    // A maximum of 255 still means one byte per sample; 256 or 1023 means two. Values are stored
    // as read, not rescaled to the full range of the chosen format.
    const bool wide = maxValue > 255;
    const PixelFormatEnums format =
        colour ? (wide ? PixelFormat_RGB16 : PixelFormat_RGB8) : (wide ? PixelFormat_Mono16 : PixelFormat_Mono8);
    const size_t samples = static_cast<size_t>(width) * height * (colour ? 3 : 1);

    // Size the file first: a corrupt header must not make us allocate gigabytes.
    const auto dataStart = in.tellg();
    in.seekg(0, std::ios::end);
    const auto fileSize = static_cast<unsigned long long>(in.tellg());
    in.seekg(dataStart);
    // Plain text needs at least one digit per sample and a separator between samples: 4 samples
    // take 4 * 2 - 1 = 7 bytes, as in "1 2 3 4". Zero samples need nothing, and the conditional
    // keeps the subtraction from wrapping.
    const unsigned long long minimum = binary ? samples * (wide ? 2 : 1) : samples * 2 - (samples ? 1 : 0);
    if (fileSize < static_cast<unsigned long long>(dataStart) + minimum)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is truncated: a " << width << " x " << height
                                          << " image needs more data");

    ImagePtr image = Image::Create();
    image->ResetImage(width, height, 0, 0, format);
    // Samples are stored back to back from here on, which relies on the new image having no
    // padding between rows.
    auto* pixels = static_cast<uint8_t*>(image->GetData());
    if (binary) {
        if (!wide) {
            in.read(reinterpret_cast<char*>(pixels), static_cast<std::streamsize>(samples));
        } else {
            std::vector<uint8_t> bigEndian(samples * 2);
            in.read(reinterpret_cast<char*>(bigEndian.data()), static_cast<std::streamsize>(bigEndian.size()));
            for (size_t i = 0; i < samples; ++i) {
                // The high byte comes first: 0x01 0x02 becomes 258. The memcpy then stores it in
                // host order without requiring an aligned pixel pointer.
                const uint16_t v = static_cast<uint16_t>(bigEndian[2 * i] << 8 | bigEndian[2 * i + 1]);
                std::memcpy(pixels + 2 * i, &v, 2);
            }
        }
        if (!in) CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' is truncated");
    } else {
        for (size_t i = 0; i < samples; ++i) {
            // ReadNumber also accepts comments between samples, and the last sample may end at the
            // end of the file.
            const auto v = ReadNumber(in, fileName, "sample");
            if (v > maxValue) CORVANE_THROW(CORVANE_ERR_IO, "'" << fileName << "' has a sample above its maximum value");
            if (wide) {
                const auto v16 = static_cast<uint16_t>(v);
                std::memcpy(pixels + 2 * i, &v16, 2);
            } else {
                pixels[i] = static_cast<uint8_t>(v);
            }
        }
    }
    return image;
}

void WritePnm(const IImage& image, const std::string& fileName, bool colour) {
    const PixelFormatEnums format = image.GetPixelFormat();
    const auto& info = PixelFormatInfoOf(format);
    const bool bgr = format == PixelFormat_BGR8 || format == PixelFormat_BGR10 || format == PixelFormat_BGR12 ||
                     format == PixelFormat_BGR14 || format == PixelFormat_BGR16;
    const bool rgb = format == PixelFormat_RGB8 || format == PixelFormat_RGB8Packed || format == PixelFormat_RGB10 ||
                     format == PixelFormat_RGB12 || format == PixelFormat_RGB14 || format == PixelFormat_RGB16;
    // Signed and floating-point samples are excluded because PGM samples are unsigned integers.
    const bool grey = info.channels == 1 && info.packing == PixelPacking::Unpacked &&
                      info.intType != IntType_INT8 && info.intType != IntType_INT16 && info.intType != IntType_FLOAT32;
    if (colour ? !(rgb || bgr) : !grey)
        CORVANE_THROW(CORVANE_ERR_IM_NOT_SUPPORTED, (colour ? "PPM" : "PGM") << " files cannot hold " << info.name
                                                    << " images; convert the image to "
                                                    << (colour ? "RGB8 or RGB16" : "Mono8 or Mono16") << " first");
    const size_t width = image.GetWidth(), height = image.GetHeight(), stride = image.GetStride();
    // Bits are compared per channel: 24 bits over 3 channels is 8, one byte per sample; 16 bits
    // over 1 channel takes two.
    const bool wide = info.bitsPerPixel / info.channels > 8;
    unsigned maxValue = 255;
    // Readers derive the sample size from this value, as ReadPnm does with its limit of 255, so a
    // format with wider samples needs its own case.
    switch (info.intType) {
        case IntType_UINT10: maxValue = 1023; break;
        case IntType_UINT12: maxValue = 4095; break;
        case IntType_UINT14: maxValue = 16383; break;
        case IntType_UINT16: maxValue = 65535; break;
        default: break;
    }
    // Opening truncates an existing file, so the format check has to come first: a refused image
    // leaves the old file intact.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open '" << fileName << "' for writing");
    out << (colour ? "P6" : "P5") << "\n" << width << " " << height << "\n" << maxValue << "\n";
    const size_t samplesPerRow = width * (colour ? 3 : 1);
    const size_t sampleBytes = wide ? 2 : 1;
    std::vector<uint8_t> row(samplesPerRow * sampleBytes);
    const auto* pixels = static_cast<const uint8_t*>(image.GetData());
    for (size_t y = 0; y < height; ++y) {
        // Source rows are stride bytes apart, while the file gets only the samples, so row padding
        // is dropped.
        const uint8_t* source = pixels + y * stride;
        for (size_t i = 0; i < samplesPerRow; ++i) {
            // PPM samples are red, green, blue: a BGR pixel's first and third samples swap.
            size_t from = i;
            // The index mirrors within its pixel: for the second pixel, i = 3 reads sample 5, i =
            // 5 reads sample 3, and the green sample 4 stays in place.
            if (bgr && i % 3 != 1) from = i - i % 3 + (2 - i % 3);
            if (wide) {
                uint16_t v;
                std::memcpy(&v, source + 2 * from, 2);
                row[2 * i] = static_cast<uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
            } else {
                row[i] = source[from];
            }
        }
        out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
    }
    if (!out) CORVANE_THROW(CORVANE_ERR_IO, "Writing '" << fileName << "' failed (disk full or no access?)");
}

}  // namespace Corvane::detail
