// Renders the virtual camera's frames: the sensor sees the default scene with a moving disc
// (or a test pattern, or played-back images); exposure, gain and black level act on it, then
// the image pipeline; the region of interest, binning, decimation and mirroring select what
// is read out; the pixel layout packs it.
//
// The scene is static apart from the disc and the noise, so it is rendered through the whole
// chain once per settings: a frame is then the packed background with the disc's rows laid
// over it and noise from a table added, one vectorised pass over the payload. Test patterns
// and playback images change per frame and take the full path every frame.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/FrameRowWriters.h"
#include "acquisition/PixelLayout.h"
#include "acquisition/PlaybackSource.h"
#include "acquisition/PolarizedScene.h"
#include "acquisition/pipeline/ImagePipeline.h"
#include "acquisition/pipeline/SceneMeasurement.h"

namespace Corvane::detail {

class FrameSynthesizer {
public:
    // Validates the settings. Playback images come from `playback` when given (the engine
    // shares them between acquisitions), otherwise they are read from the settings' folder.
    // `recycled` lends the memory of a previous synthesizer's planes (see ReleasePlanes).
    explicit FrameSynthesizer(const AcquisitionSettings& settings, std::shared_ptr<const PlaybackSource> playback = {},
                              Planes recycled = {});

    const AcquisitionSettings& Settings() const { return m_settings; }
    const PixelLayout& Layout() const { return m_layout; }
    // The pixels and the chunks appended after them.
    size_t PayloadSize() const { return detail::PayloadSize(m_settings); }
    std::shared_ptr<const PlaybackSource> Playback() const { return m_playback; }
    // Gives up the working planes, for the synthesizer that replaces this one when a setting
    // changes while streaming: every sample is written again there, so their memory is reused
    // instead of allocated and cleared (about 19 MB at 2048 x 1536 in colour). This one must
    // not render afterwards.
    Planes ReleasePlanes() { return std::move(m_planes); }

    // Writes frame `frameIndex` (PayloadSize bytes) to `out`; the same index gives the same
    // frame. `to` says where the prepared scene's frames are best stored for their reader.
    // Throws CORVANE_ERR_BUFFER_TOO_SMALL when `size` cannot hold it.
    void Render(uint64_t frameIndex, uint8_t* out, size_t size, writers::Destination to = writers::Destination::Memory);
    // What automatic exposure and white balance measure on the frame Render wrote last.
    const SceneMeasurement& Measurement() const { return m_measurement; }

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
    void AddSensorRow(uint64_t frame, size_t sy, const Rows& acc, bool add);
    void AddSceneRow(size_t sy, const Rows& acc, bool add);
    void AddPatternRow(uint64_t frame, size_t sy, const Rows& acc, bool add);
    void AddPlaybackRow(const PlaybackImage& image, size_t sy, const Rows& acc, bool add);
    Disc DiscAt(uint64_t frame) const;

    // The delivered planes of `frame` through the analog chain (no noise) into m_planes.
    void RenderPlanes(uint64_t frame);
    void PackPlanes(Planes& planes, size_t firstRow, uint8_t* out);
    double MeanLuma(const Planes& planes) const;
    // The static scene through the whole chain: background frame, disc rows, noise table.
    void PrepareScene();
    void RenderScene(uint64_t frame, uint8_t* out, writers::Destination to);
    // A prepared row with the noise from `noiseAt` on into the frame.
    void CopyRow(const uint8_t* src, uint8_t* dst, size_t bytes, size_t noiseAt, writers::Destination to) const;

    AcquisitionSettings m_settings;
    const PixelLayout& m_layout;
    std::shared_ptr<const PlaybackSource> m_playback;
    std::optional<PolarizedScene> m_polarized;  // polarised formats
    ImagePipeline m_pipeline;
    unsigned m_channels;      // 1 for mono layouts (luma), 3 otherwise
    size_t m_stepX, m_stepY;  // sensor pixels per delivered pixel
    size_t m_spanX0, m_spanW; // sensor columns one delivered row reads
    bool m_pattern;           // a test pattern bypasses the analog chain and the pipeline
    float m_scale = 1, m_black = 0;

    std::array<std::vector<uint16_t>, 3> m_paint;  // one painted sensor row of the scene
    std::vector<size_t> m_defectColumns;           // hot pixels, by sensor row (see m_defectRowStart)
    std::vector<size_t> m_defectRowStart;
    std::vector<PixelPosition> m_defectsDelivered;
    std::array<size_t, 4> m_greyArea{};
    std::vector<float> m_zeros;
    std::vector<size_t> m_playbackColumns;
    size_t m_playbackColumnsFor = 0;

    std::array<std::vector<int32_t>, 3> m_acc, m_binned;
    Planes m_planes;
    std::vector<uint16_t> m_scratch;

    // The prepared scene.
    std::vector<uint8_t> m_background;
    std::array<std::vector<uint8_t>, 2> m_discRows;  // by delivered row parity (Bayer phase)
    std::vector<uint8_t> m_composed;                 // a row with the disc laid over it
    enum class Noise { None, Bytes, Words } m_noise = Noise::None;
    std::vector<uint8_t> m_noiseUp, m_noiseDown;  // bytes: the noise's positive and negative parts
    std::vector<int16_t> m_noise16;
    uint16_t m_sampleMax = 255;
    double m_backgroundLuma = 0, m_discLuma = 0;
    SceneMeasurement m_measurement;
};

}  // namespace Corvane::detail
