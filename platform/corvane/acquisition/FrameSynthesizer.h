// Renders the virtual camera's frames: the sensor sees a moving colour scene (or a test
// pattern, or played-back images); exposure, gain, black level and noise act on it; the
// region of interest, binning, decimation and mirroring select what is read out; the pixel
// layout packs it. Rendering works row by row on precomputed tables so a full frame costs a
// few passes of simple arithmetic per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/PixelLayout.h"
#include "acquisition/PlaybackSource.h"

namespace Corvane::detail {

class FrameSynthesizer {
public:
    // Validates the settings. Playback images come from `playback` when given (the engine
    // shares them between acquisitions), otherwise they are read from the settings' folder.
    explicit FrameSynthesizer(const AcquisitionSettings& settings, std::shared_ptr<const PlaybackSource> playback = {});

    const AcquisitionSettings& Settings() const { return m_settings; }
    const PixelLayout& Layout() const { return m_layout; }
    // The pixels and the chunks appended after them.
    size_t PayloadSize() const { return detail::PayloadSize(m_settings); }
    std::shared_ptr<const PlaybackSource> Playback() const { return m_playback; }

    // Writes frame `frameIndex` (PayloadSize bytes) to `out`; the same index gives the same
    // frame. Throws CORVANE_ERR_BUFFER_TOO_SMALL when `size` cannot hold it.
    void Render(uint64_t frameIndex, uint8_t* out, size_t size);

    // Scene level at the reference exposure (10 ms, 0 dB) relative to full scale.
    static constexpr double kReferenceExposureUs = 10000.0;

    // The moving disc of the scene in frame `frame`: centre and radius in sensor pixels.
    struct Disc {
        long cx, cy, radius;
    };
    static Disc DiscAt(size_t sensorWidth, size_t sensorHeight, uint64_t frame);

private:
    using Rows = std::array<int32_t*, 3>;
    // Sensor row `sy` over the span into `acc`: stored, or added when `add` (vertical binning).
    void AddSensorRow(uint64_t frame, const Disc& disc, size_t sy, const Rows& acc, bool add);
    void AddSceneRow(const Disc& disc, size_t sy, size_t shift, const Rows& acc, bool add);
    void AddPatternRow(uint64_t frame, size_t sy, const Rows& acc, bool add);
    void AddPlaybackRow(const PlaybackImage& image, size_t sy, const Rows& acc, bool add);
    Disc DiscAt(uint64_t frame) const;

    AcquisitionSettings m_settings;
    const PixelLayout& m_layout;
    std::shared_ptr<const PlaybackSource> m_playback;
    unsigned m_channels;      // 1 for mono layouts (luma), 3 otherwise
    size_t m_stepX, m_stepY;  // sensor pixels per delivered pixel
    size_t m_spanX0, m_spanW; // sensor columns one delivered row reads
    bool m_pattern;           // a test pattern bypasses the analog chain
    float m_scale = 1, m_black = 0;

    std::array<std::vector<uint16_t>, 3> m_bars;  // scene columns, twice the sensor width
    std::array<uint16_t, 3> m_discColour{};
    std::vector<uint16_t> m_shade;  // per sensor row, 1/256 units
    std::vector<float> m_noise;     // pre-scaled by the noise level
    std::vector<size_t> m_playbackColumns;
    size_t m_playbackColumnsFor = 0;

    std::array<std::vector<int32_t>, 3> m_acc, m_binned;
    std::array<std::vector<uint16_t>, 3> m_out;
    std::vector<uint16_t> m_scratch;
};

}  // namespace Corvane::detail
