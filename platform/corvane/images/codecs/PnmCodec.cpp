// Netpbm grey (PGM) and colour (PPM) images, written and read by us: binary (P5, P6) and plain
// text (P2, P3), 8-bit samples or 16-bit ones stored most significant byte first. Samples keep
// their values; the maximum value records the range (4095 for Mono12).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Throw.h"
#include "images/codecs/FileBytes.h"
#include "images/codecs/ImageCodecs.h"

namespace Corvane::detail {

const FileCapabilities kPgmCapabilities{"PGM", true, false, false, true};
const FileCapabilities kPpmCapabilities{"PPM", false, true, false, true};

namespace {

// A read position in the file's bytes, used for the header and for plain samples. It starts after
// the two magic bytes, so it may be built only once the file is known to hold them; Left would
// wrap below zero otherwise.
class Cursor {
public:
    explicit Cursor(const EncodedBytes& file) : m_file(file) {}

    // Whitespace-separated decimal numbers; '#' starts a comment that runs to the line's end.
    unsigned long Number(const char* what) {
        // A comment is skipped up to its newline, which the next round takes as whitespace, so
        // several comments in a row work too.
        while (m_at < m_file.size && (std::isspace(m_file.data[m_at]) || m_file.data[m_at] == '#')) {
            if (m_file.data[m_at] == '#')
                while (m_at < m_file.size && m_file.data[m_at] != '\n') ++m_at;
            else
                ++m_at;
        }
        if (m_at >= m_file.size || !std::isdigit(m_file.data[m_at])) Fail(what, "is missing");
        unsigned long value = 0;
        while (m_at < m_file.size && std::isdigit(m_file.data[m_at])) {
            value = value * 10 + static_cast<unsigned>(m_file.data[m_at++] - '0');
            // Checked after each digit, so value is at most 2^32 before the next multiplication
            // and cannot overflow the 64-bit unsigned long this relies on.
            if (value > (1ul << 32)) Fail(what, "is too large");
        }
        // The number must end at whitespace or at the end of the file, so 12a and 12#note are both
        // refused. The whitespace is not consumed: EndOfHeader relies on finding it.
        if (m_at < m_file.size && !std::isspace(m_file.data[m_at])) Fail(what, "is not a number");
        return value;
    }
    // The single whitespace byte that ends a binary file's header.
    void EndOfHeader() {
        if (m_at >= m_file.size) Fail("pixel data", "is missing");
        // Just one byte: the next may be a pixel that happens to equal a space or newline.
        ++m_at;
    }
    size_t Left() const { return m_file.size - m_at; }
    const uint8_t* Here() const { return m_file.data + m_at; }

    [[noreturn]] void Fail(const char* what, const char* problem) const {
        CORVANE_THROW(CORVANE_ERR_IO, "'" << m_file.source << "' is not a valid PGM/PPM file: the " << what << " "
                                          << problem);
    }

private:
    const EncodedBytes& m_file;
    size_t m_at = 2;
};

}  // namespace

ImagePtr ReadPnm(const EncodedBytes& file, const DecodeLimits& limits) {
    const uint8_t* magic = file.data;
    const bool plain = file.size >= 2 && magic[0] == 'P' && (magic[1] == '2' || magic[1] == '3');
    const bool binary = file.size >= 2 && magic[0] == 'P' && (magic[1] == '5' || magic[1] == '6');
    if (!plain && !binary) CORVANE_THROW(CORVANE_ERR_IO, "'" << file.source << "' is not a PGM or PPM file");
    const bool colour = magic[1] == '3' || magic[1] == '6';
    Cursor cursor(file);
    const auto width = cursor.Number("width");
    const auto height = cursor.Number("height");
    const auto maxValue = cursor.Number("maximum value");
    if (maxValue == 0 || maxValue > 65535) cursor.Fail("maximum value", "is outside 1 to 65535");
    const bool wide = maxValue > 255;
    if (width > (1ul << 31) || height > (1ul << 31)) cursor.Fail("image size", "is too large");
    const uint64_t samples = uint64_t(width) * height * (colour ? 3 : 1);  // below 2^64
    // Check the data is there before allocating: a lying header costs nothing.
    if (binary) {
        cursor.EndOfHeader();
        // Dividing what is left avoids doubling samples, which can reach 3 * 2^62 and would then
        // overflow.
        if (cursor.Left() / (wide ? 2 : 1) < samples) cursor.Fail("pixel data", "is truncated");
    } else if ((cursor.Left() + 1) / 2 < samples) {
        // A lower bound only: the five bytes of "1 2 3" allow (5 + 1) / 2 = 3 samples. Longer
        // numbers that run out later are caught by Number.
        cursor.Fail("pixel data", "is truncated");  // each plain sample takes a digit and a separator
    }
    const PixelFormatEnums format =
        colour ? (wide ? PixelFormat_RGB16 : PixelFormat_RGB8) : (wide ? PixelFormat_Mono16 : PixelFormat_Mono8);
    DecodedImage image(file.source, width, height, format, limits);
    const size_t rowSamples = size_t(width) * (colour ? 3 : 1);
    const uint8_t* from = cursor.Here();
    for (size_t y = 0; y < height; ++y) {
        uint8_t* to = image.Row(y);
        for (size_t i = 0; i < rowSamples; ++i) {
            unsigned value;
            // Plain samples move the cursor; binary ones move only the from pointer, over bytes
            // already counted above.
            if (plain) {
                value = static_cast<unsigned>(cursor.Number("sample"));
                if (value > maxValue) cursor.Fail("sample", "is above the maximum value");
            } else if (wide) {
                // The bytes 0x0F 0xFF give 4095.
                value = unsigned(from[0]) << 8 | from[1];
                from += 2;
            } else {
                value = *from++;
            }
            if (wide) {
                const auto v = static_cast<uint16_t>(value);
                // memcpy stores the sample in the machine's byte order, whatever the alignment of
                // the row.
                std::memcpy(to + 2 * i, &v, 2);
            } else {
                to[i] = static_cast<uint8_t>(value);
            }
        }
    }
    return image.Take();
}

void WritePnm(const PixelSource& source, bool binary, ReplacingFile& file) {
    const bool colour = source.Channels() == 3;
    const bool wide = source.BitsPerSample() == 16;
    // Twelve significant bits give 4095, from which ReadPnm picks 16-bit samples again.
    const unsigned maxValue = (1u << source.SignificantBits()) - 1;
    FILE* out = file.Stream();
    // ok turns false at the first short write, which ends the loop, and is reported once after it.
    bool ok = std::fprintf(out, "P%c\n%zu %zu\n%u\n", binary ? (colour ? '6' : '5') : (colour ? '3' : '2'),
                           source.Width(), source.Height(), maxValue) > 0;
    const size_t rowSamples = source.Width() * source.Channels();
    std::vector<uint8_t> scratch, row;
    std::vector<char> text;
    for (size_t y = 0; ok && y < source.Height(); ++y) {
        const uint8_t* from = source.Row(y, scratch);
        // Eight-bit binary rows are already in file form and skip the conversion below.
        if (binary && !wide) {
            ok = std::fwrite(from, 1, rowSamples, out) == rowSamples;
            continue;
        }
        row.clear();
        text.clear();
        size_t lineLength = 0;
        for (size_t i = 0; i < rowSamples; ++i) {
            uint16_t value = from[i];
            if (wide) std::memcpy(&value, from + 2 * i, 2);
            if (binary) {
                row.push_back(static_cast<uint8_t>(value >> 8));
                row.push_back(static_cast<uint8_t>(value & 0xFF));
                continue;
            }
            // Room for 65535 and the terminator.
            char number[8];
            const int length = std::snprintf(number, sizeof number, "%u", unsigned(value));
            // Plain files keep lines under 70 characters.
            if (lineLength + static_cast<size_t>(length) + 1 > 70) {
                // text ends in a space here, since a line that overflows already holds samples.
                // With 4095 throughout, 14 samples make 70 characters and the fifteenth starts a
                // new line, the newline replacing the last space.
                text.back() = '\n';
                lineLength = 0;
            }
            text.insert(text.end(), number, number + length);
            text.push_back(' ');
            lineLength += static_cast<size_t>(length) + 1;
        }
        if (binary) {
            ok = std::fwrite(row.data(), 1, row.size(), out) == row.size();
        } else {
            // The space after the row's last sample becomes the line's end, so a row must have at
            // least one sample.
            text.back() = '\n';
            ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        }
    }
    if (!ok) file.WriteFailed();
}

}  // namespace Corvane::detail
