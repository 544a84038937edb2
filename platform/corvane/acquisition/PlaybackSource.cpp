/*
 * Loads a folder of images into memory as interleaved 16-bit samples. The constructor picks files
 * by extension, sorts them and sends each to ReadNetpbm, which parses the binary format here, or
 * to ReadCodedImage, which uses the SDK's reader. Both spread samples over 0..65535, so later code
 * need not know the source depth. A failure in one file throws out of the constructor, so no
 * partly loaded source exists.
 */
#include "acquisition/PlaybackSource.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <iterator>

#include "Corvane/Image.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

namespace fs = std::filesystem;

// Header fields are separated by whitespace and may be interleaved with '#' comments.
size_t HeaderNumber(std::istream& in, const std::string& path, const char* what) {
    // Stops at the first character that is neither space nor comment, and the digit loop below
    // leaves the character after the number unread, so ReadNetpbm can check the separator before
    // the pixels.
    for (;;) {
        const int c = in.peek();
        if (c == '#') {
            std::string comment;
            std::getline(in, comment);
        } else if (c != EOF && std::isspace(c)) {
            in.get();
        } else {
            break;
        }
    }
    size_t value = 0;
    bool any = false;
    while (in.peek() != EOF && std::isdigit(in.peek())) {
        value = value * 10 + size_t(in.get() - '0');
        any = true;
        // Tested after each digit, so the value stays far below overflow however long the digit
        // run is.
        if (value > 1'000'000) CORVANE_THROW(CORVANE_ERR_IO, path << ": " << what << " is too large");
    }
    if (!any) CORVANE_THROW(CORVANE_ERR_IO, path << ": the header has no " << what);
    return value;
}

std::string LowerExtension(const fs::path& p) {
    std::string ext = p.extension().string();
    // The parameter is unsigned char because tolower is undefined for negative char values, which
    // non-ASCII names can produce.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool IsNetpbm(const fs::path& p) {
    const std::string ext = LowerExtension(p);
    return ext == ".pgm" || ext == ".ppm" || ext == ".pnm";
}

// Only the extension counts here; a file with the wrong contents is included and then makes its
// reader throw.
bool IsImageFile(const fs::path& p) {
    const std::string ext = LowerExtension(p);
    return IsNetpbm(p) || ext == ".png" || ext == ".tif" || ext == ".tiff" || ext == ".jpg" || ext == ".jpeg";
}

// PNG, TIFF and JPEG frames through the SDK's image reader: grey or colour, alpha dropped.
PlaybackImage ReadCodedImage(const fs::path& path) {
    const ImagePtr loaded = Image::Load(path.string().c_str());
    const PixelView view = loaded->ViewPixels();
    const bool wide = view.intType == IntType_UINT16;
    PlaybackImage image;
    image.name = path.filename().string();
    image.width = view.width;
    image.height = view.height;
    image.channels = view.channels == 1 ? 1 : 3;
    // Checked before the buffer is allocated: at most 268,435,456 pixels, the same limit as in
    // ReadNetpbm.
    if (image.width * image.height > (size_t(1) << 28))
        CORVANE_THROW(CORVANE_ERR_IO, path.string() << ": image size " << image.width << " x " << image.height
                                                    << " is too large");
    image.samples.resize(image.width * image.height * image.channels);
    size_t next = 0;
    for (size_t y = 0; y < view.height; ++y) {
        // Rows are found by stride, as they may be padded, while samples are stored without gaps.
        const uint8_t* row = view.data + y * view.stride;
        for (size_t x = 0; x < view.width; ++x)
            for (unsigned c = 0; c < image.channels; ++c) {
                // Steps by the source's channel count but copies at most three, which is how alpha
                // is skipped.
                const size_t i = x * view.channels + c;
                uint16_t v;
                // memcpy avoids an unaligned 16-bit read. In the 8-bit case 257 maps 255 to
                // exactly 65535 and 128 to 32896.
                if (wide) std::memcpy(&v, row + 2 * i, 2);
                else v = uint16_t(row[i] * 257u);
                image.samples[next++] = v;
            }
    }
    return image;
}

}  // namespace

PlaybackImage ReadNetpbm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) CORVANE_THROW(CORVANE_ERR_IO, "Cannot open image " << path);
    // Zeroed so that a file shorter than two bytes fails the test below.
    char magic[2] = {};
    in.read(magic, 2);
    if (magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6'))
        CORVANE_THROW(CORVANE_ERR_IO, path << " is not a binary PGM (P5) or PPM (P6) image");
    PlaybackImage image;
    image.name = fs::path(path).filename().string();
    image.channels = magic[1] == '5' ? 1 : 3;
    image.width = HeaderNumber(in, path, "width");
    image.height = HeaderNumber(in, path, "height");
    const size_t maxValue = HeaderNumber(in, path, "maximum value");
    if (image.width == 0 || image.height == 0)
        CORVANE_THROW(CORVANE_ERR_IO, path << ": image size " << image.width << " x " << image.height << " is empty");
    if (maxValue < 1 || maxValue > 65535)
        CORVANE_THROW(CORVANE_ERR_IO, path << ": maximum value " << maxValue << " is out of range [1, 65535]");
    // Takes exactly one character: skipping more could swallow pixel bytes that happen to equal a
    // space or newline. At end of file get() returns EOF, which is no space, so this throws too.
    if (!std::isspace(in.get())) CORVANE_THROW(CORVANE_ERR_IO, path << ": no whitespace after the header");

    if (image.width * image.height > (size_t(1) << 28))
        CORVANE_THROW(CORVANE_ERR_IO, path << ": image size " << image.width << " x " << image.height << " is too large");
    const size_t bytesPerSample = maxValue > 255 ? 2 : 1;
    const size_t samples = image.width * image.height * image.channels;
    std::vector<uint8_t> raw(samples * bytesPerSample);
    in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
    // A short file is an error, while bytes after the last pixel are ignored.
    if (size_t(in.gcount()) != raw.size())
        CORVANE_THROW(CORVANE_ERR_IO, path << " ends after " << in.gcount() << " of " << raw.size() << " pixel bytes");
    image.samples.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
        // Netpbm stores 16-bit samples most significant byte first.
        const uint32_t v = bytesPerSample == 2 ? uint32_t(raw[2 * i]) << 8 | raw[2 * i + 1] : raw[i];
        // Samples above the maximum are clamped, or the result would not fit 16 bits. The product
        // fits 32 bits even at 65535 x 65535. With maximum 1023, 512 becomes 32799, rounded down.
        image.samples[i] = uint16_t(std::min<uint32_t>(v, uint32_t(maxValue)) * 65535u / maxValue);
    }
    return image;
}

PlaybackSource::PlaybackSource(const std::string& folder) : m_folder(folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Playback folder " << folder << " does not exist");
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file(error) && IsImageFile(entry.path())) files.push_back(entry.path());
    if (error) CORVANE_THROW(CORVANE_ERR_IO, "Cannot list playback folder " << folder << ": " << error.message());
    // An empty list must not get through, as ForFrame divides by the number of images.
    if (files.empty())
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Playback folder " << folder << " holds no PGM, PPM, PNG, TIFF or JPEG images");
    // Directory order is unspecified, so sorting makes playback repeatable. Names compare as text:
    // img10 comes before img2.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) m_images.push_back(IsNetpbm(f) ? ReadNetpbm(f.string()) : ReadCodedImage(f));
}

}  // namespace Corvane::detail
