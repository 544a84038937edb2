#include "acquisition/FrameSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "acquisition/RowKernels.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

constexpr size_t kNoiseTable = 16384;
constexpr double kFullScale = 65535.0;
// Read noise at 0 dB in full-scale units; gain amplifies it with the signal.
constexpr double kNoiseSigma = 48.0;

inline uint16_t Luma(unsigned r, unsigned g, unsigned b) { return uint16_t((77 * r + 150 * g + 29 * b) >> 8); }

uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Colour bars of the scene at 75 %: white, yellow, cyan, green, magenta, red, blue, near black.
constexpr double kBarColours[8][3] = {{.75, .75, .75}, {.75, .75, 0}, {0, .75, .75}, {0, .75, 0},
                                      {.75, 0, .75},   {.75, 0, 0},   {0, 0, .75},   {.06, .06, .06}};
// Full-level bars of the sensor test pattern: white, yellow, cyan, green, magenta, red, blue, black.
constexpr uint16_t kPatternBars[8][3] = {{65535, 65535, 65535}, {65535, 65535, 0}, {0, 65535, 65535}, {0, 65535, 0},
                                         {65535, 0, 65535},     {65535, 0, 0},     {0, 0, 65535},     {0, 0, 0}};
constexpr double kDiscColour[3] = {.95, .55, .10};
constexpr size_t kBarShiftPerFrame = 4;

}  // namespace

FrameSynthesizer::FrameSynthesizer(const AcquisitionSettings& settings, std::shared_ptr<const PlaybackSource> playback)
    : m_settings((ValidateSettings(settings), settings)), m_layout(LayoutOf(settings.pixelFormat)),
      m_playback(std::move(playback)) {
    const AcquisitionSettings& s = m_settings;
    if (!s.playbackFolder.empty() && (!m_playback || m_playback->Folder() != s.playbackFolder))
        m_playback = std::make_shared<PlaybackSource>(s.playbackFolder);
    if (s.playbackFolder.empty()) m_playback.reset();
    m_channels = m_layout.IsColour() ? 3 : 1;
    m_stepX = StepX(s);
    m_stepY = StepY(s);
    m_spanX0 = s.offsetX * m_stepX;
    m_spanW = s.width * m_stepX;
    m_pattern = s.testPattern != TestPattern_Off;

    const double gain = std::pow(10.0, s.gainDb / 20.0);
    const double exposure = s.exposureTimeUs / kReferenceExposureUs;
    m_scale = float(exposure * gain / (double(s.binningHorizontal) * s.binningVertical));
    m_black = float(s.blackLevelPercent / 100.0 * kFullScale);

    const size_t w = s.sensorWidth;
    for (unsigned c = 0; c < 3; ++c) m_bars[c].resize(2 * w);
    for (size_t x = 0; x < 2 * w; ++x) {
        const double* bar = kBarColours[(x % w) * 8 / w];
        uint16_t rgb[3];
        for (unsigned c = 0; c < 3; ++c) rgb[c] = uint16_t(bar[c] * kFullScale);
        if (m_channels == 1)
            m_bars[0][x] = Luma(rgb[0], rgb[1], rgb[2]);
        else
            for (unsigned c = 0; c < 3; ++c) m_bars[c][x] = rgb[c];
    }
    uint16_t disc[3];
    for (unsigned c = 0; c < 3; ++c) disc[c] = uint16_t(kDiscColour[c] * kFullScale);
    if (m_channels == 1)
        m_discColour[0] = Luma(disc[0], disc[1], disc[2]);
    else
        std::copy(disc, disc + 3, m_discColour.begin());
    // Light falls off toward the top of the scene: 40 % at the first row, 100 % at the last.
    m_shade.resize(s.sensorHeight);
    for (size_t y = 0; y < s.sensorHeight; ++y)
        m_shade[y] = uint16_t(102 + 154 * y / std::max<size_t>(1, s.sensorHeight - 1));

    m_noise.resize(kNoiseTable + s.width);
    std::mt19937 rng(20240611);
    std::normal_distribution<float> normal(0.f, float(kNoiseSigma * gain));
    for (float& n : m_noise) n = normal(rng);

    for (unsigned c = 0; c < m_channels; ++c) {
        m_acc[c].resize(m_spanW);
        m_binned[c].resize(s.width);
        m_out[c].resize(s.width);
    }
    m_scratch.resize(2 * s.width);
}

FrameSynthesizer::Disc FrameSynthesizer::DiscAt(uint64_t frame) const {
    return DiscAt(m_settings.sensorWidth, m_settings.sensorHeight, frame);
}

FrameSynthesizer::Disc FrameSynthesizer::DiscAt(size_t sensorWidth, size_t sensorHeight, uint64_t frame) {
    const double w = double(sensorWidth), h = double(sensorHeight);
    const double t = double(frame % 3600);
    const double cx = w / 2 + 0.35 * w * std::sin(2 * std::numbers::pi * t / 120.0);
    const double cy = h / 2 + 0.30 * h * std::sin(2 * std::numbers::pi * t / 90.0);
    return {std::lround(cx), std::lround(cy), std::max(1L, std::lround(h / 6))};
}

void FrameSynthesizer::AddSceneRow(const Disc& disc, size_t sy, size_t shift, const Rows& acc, bool add) {
    const long x0 = long(m_spanX0), n = long(m_spanW);
    // Columns [a, b) of the span are covered by the disc on this row.
    long a = n, b = n;
    const long dy = long(sy) - disc.cy;
    if (std::labs(dy) < disc.radius) {
        const long half = std::lround(std::sqrt(double(disc.radius * disc.radius - dy * dy)));
        a = std::clamp(disc.cx - half - x0, 0L, n);
        b = std::clamp(disc.cx + half - x0, 0L, n);
    }
    const int32_t shade = m_shade[sy];
    for (unsigned c = 0; c < m_channels; ++c) {
        const uint16_t* bars = m_bars[c].data() + shift + m_spanX0;
        kernels::ShadeRow(bars, shade, acc[c], size_t(a), add);
        kernels::FillRow(m_discColour[c], acc[c] + a, size_t(b - a), add);
        kernels::ShadeRow(bars + b, shade, acc[c] + b, size_t(n - b), add);
    }
}

void FrameSynthesizer::AddPatternRow(uint64_t frame, size_t sy, const Rows& acc, bool add) {
    const size_t w = m_settings.sensorWidth;
    for (unsigned c = 0; c < m_channels; ++c) {
        int32_t* out = acc[c];
        if (!add) std::fill(out, out + m_spanW, 0);
        for (size_t i = 0; i < m_spanW; ++i) {
            const size_t sx = m_spanX0 + i;
            if (m_settings.testPattern == TestPattern_Increment) {
                // Grey ramp along both axes, one step per pixel, moving one step per frame.
                out[i] += int32_t(((sx + sy + frame) & 0xFF) << 8);
            } else {
                const uint16_t* rgb = kPatternBars[sx * 8 / w];
                out[i] += m_channels == 1 ? Luma(rgb[0], rgb[1], rgb[2]) : rgb[c];
            }
        }
    }
}

void FrameSynthesizer::AddPlaybackRow(const PlaybackImage& image, size_t sy, const Rows& acc, bool add) {
    // The image is stretched over the sensor (nearest neighbour).
    if (m_playbackColumns.empty() || m_playbackColumnsFor != image.width) {
        m_playbackColumns.resize(m_spanW);
        for (size_t i = 0; i < m_spanW; ++i)
            m_playbackColumns[i] = (m_spanX0 + i) * image.width / m_settings.sensorWidth;
        m_playbackColumnsFor = image.width;
    }
    const size_t iy = sy * image.height / m_settings.sensorHeight;
    const uint16_t* row = image.samples.data() + iy * image.width * image.channels;
    for (unsigned c = 0; c < m_channels; ++c) {
        int32_t* out = acc[c];
        if (!add) std::fill(out, out + m_spanW, 0);
        for (size_t i = 0; i < m_spanW; ++i) {
            const uint16_t* px = row + m_playbackColumns[i] * image.channels;
            if (image.channels == 1)
                out[i] += px[0];
            else if (m_channels == 1)
                out[i] += Luma(px[0], px[1], px[2]);
            else
                out[i] += px[c];
        }
    }
}

void FrameSynthesizer::AddSensorRow(uint64_t frame, const Disc& disc, size_t sy, const Rows& acc, bool add) {
    if (m_pattern)
        AddPatternRow(frame, sy, acc, add);
    else if (m_playback)
        AddPlaybackRow(m_playback->ForFrame(frame), sy, acc, add);
    else
        AddSceneRow(disc, sy, size_t(frame * kBarShiftPerFrame % m_settings.sensorWidth), acc, add);
}

void FrameSynthesizer::Render(uint64_t frame, uint8_t* out, size_t size) {
    const AcquisitionSettings& s = m_settings;
    if (out == nullptr || size < PayloadSize())
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL,
                      "A frame needs " << PayloadSize() << " bytes; the buffer holds " << (out ? size : 0));
    const size_t rowBytes = m_layout.RowBytes(s.width);
    const Disc disc = DiscAt(frame);
    const int32_t binCount = int32_t(s.binningHorizontal * s.binningVertical);
    const bool direct = m_stepX == 1 && !s.reverseX;
    Rows acc{}, binned{};
    const uint16_t* channels[3] = {};
    for (unsigned c = 0; c < 3; ++c) {
        const unsigned k = c < m_channels ? c : 0;
        acc[c] = m_acc[k].data();
        binned[c] = direct ? m_acc[k].data() : m_binned[k].data();
        channels[c] = m_out[k].data();
    }

    for (size_t oy = 0; oy < s.height; ++oy) {
        const size_t ry = s.reverseY ? s.height - 1 - oy : oy;
        // Vertical binning adds neighbouring rows; decimation skips the rows after them.
        for (unsigned k = 0; k < s.binningVertical; ++k)
            AddSensorRow(frame, disc, (s.offsetY + ry) * m_stepY + k, acc, k > 0);

        for (unsigned c = 0; c < m_channels; ++c) {
            if (!direct) {
                for (size_t j = 0; j < s.width; ++j) {
                    int32_t sum = 0;
                    for (unsigned b = 0; b < s.binningHorizontal; ++b) sum += acc[c][j * m_stepX + b];
                    binned[c][s.reverseX ? s.width - 1 - j : j] = sum;
                }
            }
            const int32_t* in = binned[c];
            uint16_t* dst = m_out[c].data();
            if (m_pattern) {
                kernels::DivideRow(in, binCount, dst, s.width);
            } else {
                const uint64_t seed = SplitMix(frame * 0x100000001B3ull + oy * 3 + c);
                kernels::ApplyAnalog(in, m_noise.data() + seed % kNoiseTable, m_scale, m_black, dst, s.width);
            }
        }
        PackRow(m_layout, channels, s.width, oy, m_scratch.data(), out + oy * rowBytes);
    }
}

}  // namespace Corvane::detail
