// Images a virtual camera plays back instead of its synthetic scene: every binary PGM (P5)
// and PPM (P6) file of a folder, 8 or 16 bits per sample, and every PNG, TIFF and JPEG file
// (grey or colour; alpha is dropped), in file-name order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Corvane::detail {

struct PlaybackImage {
    std::string name;
    size_t width = 0, height = 0;
    unsigned channels = 1;          // 1 grey, 3 RGB
    std::vector<uint16_t> samples;  // row-major, interleaved, scaled to 0..65535
};

class PlaybackSource {
public:
    // Reads every image now, so a bad file is reported when acquisition starts. Throws
    // CORVANE_ERR_INVALID_PARAMETER (no such folder, no images) or CORVANE_ERR_IO (bad file).
    explicit PlaybackSource(const std::string& folder);

    const std::string& Folder() const { return m_folder; }
    size_t Count() const { return m_images.size(); }
    // Frame N shows image N modulo the number of images.
    const PlaybackImage& ForFrame(uint64_t frameIndex) const { return m_images[frameIndex % m_images.size()]; }

private:
    std::string m_folder;
    std::vector<PlaybackImage> m_images;
};

// One binary PGM or PPM file.
PlaybackImage ReadNetpbm(const std::string& path);

}  // namespace Corvane::detail
