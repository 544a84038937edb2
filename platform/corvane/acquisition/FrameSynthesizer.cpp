/*
 * Produces the pixels of a given frame number from the acquisition settings: a test pattern,
 * images from a playback folder, or a built-in scene with a moving disc. Patterns and playback are
 * rendered anew for each frame: sensor rows are summed into accumulators, turned into 16-bit
 * planes and packed into the pixel format. The built-in scene takes that path just once, in
 * PrepareScene, which keeps a packed background, packed disc rows and a noise table. RenderScene
 * then only copies rows, lays the disc over them and adds noise. Both paths fill m_measurement
 * along the way. The planes, accumulators and composed row are members reused from frame to frame,
 * so one object must not render two frames at once.
 */
#include "acquisition/FrameSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <tuple>
#include <utility>

#include "acquisition/RowKernels.h"
#include "acquisition/pipeline/DefaultScene.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

// Number of different places where a row's noise can start; the table itself is one row longer.
constexpr size_t kNoiseTable = 16384;
constexpr double kFullScale = 65535.0;
// Read noise at 0 dB in full-scale units; gain amplifies it with the signal.
constexpr double kNoiseSigma = 48.0;

// The weights add up to 256, so white stays at 65535 and grey values are unchanged.
inline uint16_t Luma(unsigned r, unsigned g, unsigned b) { return uint16_t((77 * r + 150 * g + 29 * b) >> 8); }

// Scatters neighbouring inputs over the whole 64-bit range. RenderScene uses it so that adjacent
// rows and consecutive frames start at unrelated places in the noise table.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Full-level bars of the sensor test pattern: white, yellow, cyan, green, magenta, red, blue, black.
constexpr uint16_t kPatternBars[8][3] = {{65535, 65535, 65535}, {65535, 65535, 0}, {0, 65535, 65535}, {0, 65535, 0},
                                         {65535, 0, 65535},     {65535, 0, 0},     {0, 0, 65535},     {0, 0, 0}};
constexpr double kDiscColour[3] = {.95, .55, .10};

}  // namespace

// The comma expression validates the settings before they are copied and before anything is sized
// from them. The recycled planes let a new synthesizer reuse the memory of an earlier one.
FrameSynthesizer::FrameSynthesizer(const AcquisitionSettings& settings, std::shared_ptr<const PlaybackSource> playback,
                                   Planes recycled)
    : m_settings((ValidateSettings(settings), settings)), m_layout(LayoutOf(settings.pixelFormat)),
      m_playback(std::move(playback)), m_pipeline(settings.pipeline) {
    const AcquisitionSettings& s = m_settings;
    // A source handed in is kept only when it was made for the same folder. Together with the
    // reset below, m_playback is set exactly when a playback folder is, which the later branches
    // rely on.
    if (!s.playbackFolder.empty() && (!m_playback || m_playback->Folder() != s.playbackFolder))
        m_playback = std::make_shared<PlaybackSource>(s.playbackFolder);
    if (s.playbackFolder.empty()) m_playback.reset();
    m_channels = m_layout.IsColour() ? 3 : 1;
    m_stepX = StepX(s);
    m_stepY = StepY(s);
    // The span is the run of sensor columns the region covers: offset 10 and width 100 with a step
    // of 2 give columns 20 to 219. The accumulators hold the span, not the sensor width.
    m_spanX0 = s.offsetX * m_stepX;
    m_spanW = s.width * m_stepX;
    m_pattern = s.testPattern != TestPattern_Off;
    if (IsPolarizedFormat(s.pixelFormat)) m_polarized.emplace(s.sensorWidth, s.sensorHeight, s.polarization.colour);

    const double gain = std::pow(10.0, s.gainDb / 20.0);
    const double exposure = s.exposureTimeUs / kReferenceExposureUs;
    // Accumulators hold the sum of all binned samples, so dividing by their number makes binning
    // an average: with 2 x 2 binning four samples are summed and the scale is a quarter. 20 dB of
    // gain multiplies by 10.
    m_scale = float(exposure * gain / (double(s.binningHorizontal) * s.binningVertical));
    m_black = float(s.blackLevelPercent / 100.0 * kFullScale);

    for (unsigned c = 0; c < m_channels; ++c) {
        m_acc[c].resize(m_spanW);
        m_binned[c].resize(s.width);
    }
    m_zeros.assign(s.width, 0.f);
    m_planes = std::move(recycled);
    m_planes.Resize(s.width, s.height, m_channels);
    m_scratch.resize(2 * s.width);
    m_measurement.exposureTimeUs = s.exposureTimeUs;
    m_measurement.gainDb = s.gainDb;
    // Comes last because it renders a full image with the buffers, scale and black level set up
    // above.
    if (!m_pattern && !m_playback) PrepareScene();
}

FrameSynthesizer::Disc FrameSynthesizer::DiscAt(uint64_t frame) const {
    return DiscAt(m_settings.sensorWidth, m_settings.sensorHeight, frame);
}

// The disc starts in the centre and swings with periods of 120 and 90 frames. Both divide 3600, so
// the wrap of the frame number causes no jump. On a 1920 x 1080 sensor the radius is 180 and the
// centre at frame 30 is at x = 960 + 672 = 1632.
FrameSynthesizer::Disc FrameSynthesizer::DiscAt(size_t sensorWidth, size_t sensorHeight, uint64_t frame) {
    const double w = double(sensorWidth), h = double(sensorHeight);
    const double t = double(frame % 3600);
    const double cx = w / 2 + 0.35 * w * std::sin(2 * std::numbers::pi * t / 120.0);
    const double cy = h / 2 + 0.30 * h * std::sin(2 * std::numbers::pi * t / 90.0);
    return {std::lround(cx), std::lround(cy), std::max(1L, std::lround(h / 6))};
}

// Paints the full sensor width although just the span is summed, because the hot pixel columns are
// sensor coordinates. With `add` false the accumulators are cleared first, so the first row of a
// vertical bin starts from zero and the others add to it.
void FrameSynthesizer::AddSceneRow(size_t sy, const Rows& acc, bool add) {
    const size_t w = m_settings.sensorWidth;
    for (auto& p : m_paint) p.resize(w);
    scene::PaintRow(w, m_settings.sensorHeight, sy, m_paint[0].data(), m_paint[1].data(), m_paint[2].data());
    // Hot pixels add their dark signal to whatever the scene shows there.
    const int32_t hot = int32_t(scene::kHotPixelLevel * kFullScale);
    // Entries from m_defectRowStart[sy] up to m_defectRowStart[sy + 1] are the hot pixels of this
    // row; equal values mean there are none. The sum is capped at 65535, as it goes back into 16
    // bits.
    for (size_t i = m_defectRowStart[sy]; i < m_defectRowStart[sy + 1]; ++i)
        for (auto& p : m_paint) p[m_defectColumns[i]] = uint16_t(std::min<int32_t>(65535, p[m_defectColumns[i]] + hot));
    const uint16_t *r = m_paint[0].data() + m_spanX0, *g = m_paint[1].data() + m_spanX0, *b = m_paint[2].data() + m_spanX0;
    for (unsigned c = 0; c < m_channels; ++c) {
        int32_t* out = acc[c];
        if (!add) std::fill(out, out + m_spanW, 0);
        if (m_channels == 1)
            for (size_t i = 0; i < m_spanW; ++i) out[i] += Luma(r[i], g[i], b[i]);
        else
            kernels::ShadeRow(m_paint[c].data() + m_spanX0, 256, out, m_spanW, true);
    }
}

// Patterns are computed from sensor coordinates, so moving the region shows another part of the
// same pattern instead of shifting the pattern along.
void FrameSynthesizer::AddPatternRow(uint64_t frame, size_t sy, const Rows& acc, bool add) {
    const size_t w = m_settings.sensorWidth;
    for (unsigned c = 0; c < m_channels; ++c) {
        int32_t* out = acc[c];
        if (!add) std::fill(out, out + m_spanW, 0);
        for (size_t i = 0; i < m_spanW; ++i) {
            const size_t sx = m_spanX0 + i;
            // With sx 3, sy 4 and frame 250 the sum is 257, which wraps to 1 and gives a level of
            // 256.
            if (m_settings.testPattern == TestPattern_Increment) {
                // Grey ramp along both axes, one step per pixel, moving one step per frame.
                out[i] += int32_t(((sx + sy + frame) & 0xFF) << 8);
            } else {
                // Gives 0 to 7 as long as sx is below the sensor width: column 500 of 1920 is 4000
                // / 1920 = 2, the cyan bar.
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
    // Integer division picks the source row: row 100 of a 1080-row sensor reads row 44 of a
    // 480-row image.
    const size_t iy = sy * image.height / m_settings.sensorHeight;
    const uint16_t* row = image.samples.data() + iy * image.width * image.channels;
    for (unsigned c = 0; c < m_channels; ++c) {
        int32_t* out = acc[c];
        if (!add) std::fill(out, out + m_spanW, 0);
        for (size_t i = 0; i < m_spanW; ++i) {
            // A one-channel image gives the same value to every output channel. Any other image
            // needs at least three channels, as px[2] is read.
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

// The order of the tests sets the priority: a test pattern wins over playback, and playback over
// the polarized scene. The polarized source fills the first accumulator only.
void FrameSynthesizer::AddSensorRow(uint64_t frame, size_t sy, const Rows& acc, bool add) {
    if (m_pattern)
        AddPatternRow(frame, sy, acc, add);
    else if (m_playback)
        AddPlaybackRow(m_playback->ForFrame(frame), sy, acc, add);
    else if (m_polarized)
        m_polarized->Row(sy, sy - m_settings.offsetY, m_spanX0, m_spanX0, m_spanW, acc[0], add);
    else
        AddSceneRow(sy, acc, add);
}

// Fills m_planes with the delivered region at 16 bits per sample. Each output row sums its sensor
// rows, gathers and mirrors the columns, and is then brought to its final level.
void FrameSynthesizer::RenderPlanes(uint64_t frame) {
    const AcquisitionSettings& s = m_settings;
    const int32_t binCount = int32_t(s.binningHorizontal * s.binningVertical);
    // With one sensor column per pixel and no mirroring the accumulator already is the output row,
    // so `binned` points to it and the gathering loop is skipped.
    const bool direct = m_stepX == 1 && !s.reverseX;
    Rows acc{}, binned{};
    for (unsigned c = 0; c < 3; ++c) {
        // Channels that do not exist point to channel 0, so no entry is left null.
        const unsigned k = c < m_channels ? c : 0;
        acc[c] = m_acc[k].data();
        binned[c] = direct ? m_acc[k].data() : m_binned[k].data();
    }
    for (size_t oy = 0; oy < s.height; ++oy) {
        // Mirrors within the region, so a reversed image shows the same sensor rows in opposite
        // order.
        const size_t ry = s.reverseY ? s.height - 1 - oy : oy;
        // Vertical binning adds neighbouring rows; decimation skips the rows after them.
        for (unsigned k = 0; k < s.binningVertical; ++k) AddSensorRow(frame, (s.offsetY + ry) * m_stepY + k, acc, k > 0);
        for (unsigned c = 0; c < m_channels; ++c) {
            if (!direct) {
                for (size_t j = 0; j < s.width; ++j) {
                    int32_t sum = 0;
                    // Adds the first binningHorizontal columns of each step and skips the others:
                    // with a step of 4 and binning 2, pixel 3 sums span columns 12 and 13.
                    for (unsigned b = 0; b < s.binningHorizontal; ++b) sum += acc[c][j * m_stepX + b];
                    binned[c][s.reverseX ? s.width - 1 - j : j] = sum;
                }
            }
            // Test patterns are only divided by the number of binned samples, so exposure, gain
            // and black level do not change their values. Everything else goes through the analog
            // stage.
            uint16_t* dst = m_planes.Row(c, oy);
            if (m_pattern)
                kernels::DivideRow(binned[c], binCount, dst, s.width);
            else
                kernels::ApplyAnalog(binned[c], m_zeros.data(), m_scale, m_black, dst, s.width);
        }
    }
}

void FrameSynthesizer::PackPlanes(Planes& planes, size_t firstRow, uint8_t* out) {
    const size_t rowBytes = m_layout.RowBytes(planes.width);
    for (size_t y = 0; y < planes.height; ++y) {
        const uint16_t* channels[3];
        for (unsigned c = 0; c < 3; ++c) channels[c] = planes.Row(c < planes.channels ? c : 0, y);
        PackRow(m_layout, channels, planes.width, firstRow + y, m_scratch.data(), out + y * rowBytes);
    }
}

// Mean brightness as a fraction of full scale, so 1.0 is all white; an image without pixels gives
// 0.
double FrameSynthesizer::MeanLuma(const Planes& p) const {
    double sum = 0;
    const size_t n = p.width * p.height;
    // What the delivered samples average to: a mosaic holds twice as many green samples; other
    // colour layouts are weighed as luma. Mono and mosaic sums are exact in integers (quarters
    // at most), the same values a sum of doubles gives, without its chain of dependent adds.
    const bool bayer = m_layout.kind == PixelKind::Bayer;
    if (p.channels == 1 || bayer) {
        // Pieces of 8,192 samples sum in 32 bits (at most 8,192 x 4 x 65,535 < 2^32), which
        // vectorises; the pieces add up in 64 bits.
        constexpr size_t kPiece = 8192;
        uint64_t total = 0;
        for (size_t from = 0; from < n; from += kPiece) {
            const size_t to = std::min(n, from + kPiece);
            uint32_t piece = 0;
            if (p.channels == 1)
                for (size_t i = from; i < to; ++i) piece += p.plane[0][i];
            else
                for (size_t i = from; i < to; ++i) piece += p.plane[0][i] + 2u * p.plane[1][i] + p.plane[2][i];
            total += piece;
        }
        // Undoes the 1 + 2 + 1 weights of the mosaic sum: red 100, green 200 and blue 300 add up
        // to 800 and average 200.
        sum = p.channels == 1 ? double(total) : double(total) / 4;
    } else {
        for (size_t i = 0; i < n; ++i) sum += 0.299 * p.plane[0][i] + 0.587 * p.plane[1][i] + 0.114 * p.plane[2][i];
    }
    return n ? sum / double(n) / kFullScale : 0.0;
}

// Does the costly work of the built-in scene once. The order matters: the hot pixel tables come
// first because RenderPlanes reads them through AddSceneRow, and the background is measured and
// packed after the pipeline, so both describe what is delivered.
void FrameSynthesizer::PrepareScene() {
    const AcquisitionSettings& s = m_settings;
    const size_t sw = s.sensorWidth, sh = s.sensorHeight;

    // Hot pixels, by sensor row, and where they land in the delivered image.
    const auto defects = scene::HotPixels(sw, sh);
    m_defectRowStart.assign(sh + 1, 0);
    // Counts per row, shifted by one, become start positions in the running sum below. Two defects
    // in row 3 and one in row 5 give starts 0, 2, 2, 3 for rows 3 to 6. The columns are stored in
    // list order, so the list must be sorted by row.
    for (const auto& d : defects) ++m_defectRowStart[d.y + 1];
    for (size_t y = 0; y < sh; ++y) m_defectRowStart[y + 1] += m_defectRowStart[y];
    for (const auto& d : defects) m_defectColumns.push_back(d.x);
    // Maps a sensor coordinate to the delivered pixel that contains it, or returns false if it is
    // outside the region or skipped by decimation. With origin 8, step 4 and bin 2, coordinate 17
    // is 9 past the origin and lands in pixel 2, while 19 falls in the skipped part.
    auto delivered = [&](size_t sensor, size_t origin, size_t step, size_t bin, size_t count, bool reverse, size_t& out) {
        if (sensor < origin) return false;
        const size_t rel = sensor - origin;
        if (rel % step >= bin || rel / step >= count) return false;
        out = reverse ? count - 1 - rel / step : rel / step;
        return true;
    };
    for (const auto& d : defects) {
        PixelPosition p{};
        if (delivered(d.x, m_spanX0, m_stepX, s.binningHorizontal, s.width, s.reverseX, p.x) &&
            delivered(d.y, s.offsetY * m_stepY, m_stepY, s.binningVertical, s.height, s.reverseY, p.y))
            m_defectsDelivered.push_back(p);
    }
    // The grey patch in delivered coordinates (empty when the region misses it).
    const scene::Rect grey = scene::PatchArea(sw, sh, scene::kGreyPatch);
    // Rounds the start up and the end down, so only pixels lying wholly in the patch count.
    // Coordinates 10 to 31 with step 4 and origin 0 give pixels 3 up to but not including 7;
    // mirrored in a width of 20 that is 13 up to 17.
    auto range = [](size_t a, size_t b, size_t origin, size_t step, size_t count, bool reverse, size_t& lo, size_t& hi) {
        const size_t from = a > origin ? (a - origin + step - 1) / step : 0;
        const size_t to = std::min(count, b > origin ? (b - origin) / step : 0);
        if (from >= to) return false;
        lo = reverse ? count - to : from;
        hi = reverse ? count - from : to;
        return true;
    };
    size_t gx0 = 0, gx1 = 0, gy0 = 0, gy1 = 0;
    if (range(grey.x0, grey.x1, m_spanX0, m_stepX, s.width, s.reverseX, gx0, gx1) &&
        range(grey.y0, grey.y1, s.offsetY * m_stepY, m_stepY, s.height, s.reverseY, gy0, gy1))
        m_greyArea = {gx0, gy0, gx1, gy1};

    // The frame number is irrelevant here, as neither the painted nor the polarized scene uses it;
    // the moving disc is added later.
    RenderPlanes(0);
    // The grey patch is measured here once and stays valid for later frames, since RenderScene
    // updates the mean level alone.
    m_pipeline.Apply(m_planes, m_defectsDelivered, m_greyArea, &m_measurement.greyPatch);
    m_backgroundLuma = MeanLuma(m_planes);
    // A filled background is also the sign by which Render chooses RenderScene.
    m_background.resize(PayloadSize());
    m_composed.resize(m_layout.RowBytes(s.width));
    PackPlanes(m_planes, 0, m_background.data());

    // The disc is one colour: two rows of it carry both Bayer phases.
    Planes disc;
    disc.Resize(s.width, 2, m_channels);
    uint16_t colour[3];
    for (unsigned c = 0; c < 3; ++c) colour[c] = uint16_t(kDiscColour[c] * kFullScale);
    for (unsigned c = 0; c < m_channels; ++c) {
        // Multiplied by the number of binned samples because m_scale divides by it; without this
        // the disc would get darker with binning.
        const int32_t level = (m_channels == 1 ? Luma(colour[0], colour[1], colour[2]) : colour[c]) *
                              int32_t(s.binningHorizontal * s.binningVertical);
        const std::vector<int32_t> row(s.width, level);
        for (size_t y = 0; y < 2; ++y) kernels::ApplyAnalog(row.data(), m_zeros.data(), m_scale, m_black, disc.Row(c, y), s.width);
    }
    // The disc goes through the same pipeline so that its colour matches the background's
    // processing. It has no hot pixels, and the null pointer keeps the grey patch measurement
    // untouched.
    m_pipeline.Apply(disc, {}, {}, nullptr);
    m_discLuma = MeanLuma(disc);
    // Packs each row on its own under its parity as the row number, so RenderScene can pick the
    // matching one with oy & 1.
    for (size_t parity = 0; parity < 2; ++parity) {
        m_discRows[parity].resize(m_layout.RowBytes(s.width));
        Planes one;
        one.Resize(s.width, 1, m_channels);
        for (unsigned c = 0; c < m_channels; ++c) std::copy_n(disc.Row(c, parity), s.width, one.Row(c, 0));
        PackPlanes(one, parity, m_discRows[parity].data());
    }

    // Noise in the delivered samples' own units, for the layouts a pass of byte or word adds
    // can reach (packed, alpha and YUV layouts carry none).
    const double gain = std::pow(10.0, s.gainDb / 20.0);
    // For 10-bit samples this is 1023, for 16-bit ones 65535.
    m_sampleMax = uint16_t((1u << m_layout.sampleBits) - 1);
    // Converts the noise from 16-bit full scale to sample units: at 0 dB about 0.19 for 8-bit
    // samples and 3.0 for 12-bit ones.
    const double sigma = kNoiseSigma * gain / kFullScale * m_sampleMax;
    const bool bytes = m_layout.storage == SampleStorage::Unpacked8 &&
                       (m_layout.kind == PixelKind::Mono || m_layout.kind == PixelKind::Bayer ||
                        (m_layout.kind == PixelKind::Rgb && m_layout.channelsStored == 3));
    const bool words = m_layout.storage == SampleStorage::Unpacked16;
    // A row may start at entry 16383 and still read a whole row without wrapping. Word formats
    // need half of the extra length, as a sample takes two bytes.
    const size_t samples = kNoiseTable + m_layout.RowBytes(s.width);
    // The fixed seed gives the same noise table whenever the settings are the same, so frames can
    // be reproduced.
    std::mt19937 rng(20240611);
    std::normal_distribution<double> normal(0.0, sigma);
    bool any = false;
    if (bytes) {
        m_noiseUp.resize(samples);
        m_noiseDown.resize(samples);
        for (size_t i = 0; i < samples; ++i) {
            const long n = std::clamp(std::lround(normal(rng)), -255L, 255L);
            // Splits the signed value into the two unsigned tables AddNoise8 expects: -3 becomes
            // up 0 and down 3.
            m_noiseUp[i] = uint8_t(n > 0 ? n : 0);
            m_noiseDown[i] = uint8_t(n < 0 ? -n : 0);
            any |= n != 0;
        }
        // If every value was rounded to 0, rows are simply copied, which gives the same picture
        // with less work.
        m_noise = any ? Noise::Bytes : Noise::None;
    } else if (words) {
        m_noise16.resize(samples);
        // The lower limit is -32767 and not -32768, because AddNoise16 negates the noise in 16
        // bits.
        for (int16_t& n : m_noise16) any |= (n = int16_t(std::clamp(std::lround(normal(rng)), -32767L, 32767L))) != 0;
        m_noise = any ? Noise::Words : Noise::None;
    }
    m_measurement.valid = true;
}

// `noiseAt` is an index into the noise table in samples, while `bytes` is the length of the packed
// row; the word case therefore halves it.
void FrameSynthesizer::CopyRow(const uint8_t* src, uint8_t* dst, size_t bytes, size_t noiseAt, writers::Destination to) const {
    switch (m_noise) {
    case Noise::Bytes: writers::AddNoise8(src, m_noiseUp.data() + noiseAt, m_noiseDown.data() + noiseAt, dst, bytes, to); break;
    case Noise::Words: writers::AddNoise16(src, m_noise16.data() + noiseAt, m_sampleMax, dst, bytes / 2, to); break;
    case Noise::None: writers::Copy(src, dst, bytes, to); break;
    }
}

// Builds a frame from the prepared rows without touching the planes or the pipeline, so its cost
// is close to that of a copy.
void FrameSynthesizer::RenderScene(uint64_t frame, uint8_t* out, writers::Destination to) {
    const AcquisitionSettings& s = m_settings;
    const size_t rowBytes = m_layout.RowBytes(s.width), group = m_layout.pixelsPerGroup;
    const Disc disc = DiscAt(frame);
    const long n = long(m_spanW);
    size_t discPixels = 0;
    for (size_t oy = 0; oy < s.height; ++oy) {
        const size_t ry = s.reverseY ? s.height - 1 - oy : oy;
        const size_t sy = (s.offsetY + ry) * m_stepY;
        // Depends on the frame and the output row alone, so rendering a frame again gives
        // identical noise.
        const size_t noiseAt = size_t(SplitMix(frame * 0x100000001B3ull + oy) % kNoiseTable);
        const uint8_t* row = m_background.data() + oy * rowBytes;
        const long dy = long(sy) - disc.cy;
        if (std::labs(dy) < disc.radius) {
            // Sensor columns [a, b) of the span are the disc's on this row; delivered columns
            // follow, rounded to whole pixel groups so packed bytes stay whole.
            const long half = std::lround(std::sqrt(double(disc.radius * disc.radius - dy * dy)));
            // Clamped to the span, so a disc outside the region gives a == b and nothing is drawn.
            const size_t a = size_t(std::clamp(disc.cx - half - long(m_spanX0), 0L, n));
            const size_t b = size_t(std::clamp(disc.cx + half - long(m_spanX0), 0L, n));
            // Rounding both ends up selects the pixels whose first sensor column lies in [a, b): 5
            // to 13 with step 4 gives pixels 2 and 3, which start at columns 8 and 12.
            size_t ja = std::min(s.width, (a + m_stepX - 1) / m_stepX), jb = std::min(s.width, (b + m_stepX - 1) / m_stepX);
            // Mirroring swaps the ends too: in a width of 100, [10, 30) becomes [70, 90).
            if (s.reverseX) std::tie(ja, jb) = std::pair(s.width - jb, s.width - ja);
            // Rounds to the nearest group boundary, so 5 becomes 6 with groups of 2. At 12 bits
            // per pixel that is byte 9 exactly, and no byte is shared between disc and background.
            ja = (ja + group / 2) / group * group;
            jb = std::min(s.width, (jb + group / 2) / group * group);
            if (ja < jb) {
                // Composed in a cached row first: the frame's lines are written once and whole
                // (a partial line between streaming stores costs a read of it from memory).
                discPixels += jb - ja;
                const size_t ba = ja * m_layout.bitsPerPixel / 8, bb = jb * m_layout.bitsPerPixel / 8;
                std::memcpy(m_composed.data(), row, rowBytes);
                // Disc rows are full width, so the same byte offset serves both sides. Picking the
                // row by parity keeps the mosaic colours in place.
                std::memcpy(m_composed.data() + ba, m_discRows[oy & 1].data() + ba, bb - ba);
                row = m_composed.data();
            }
        }
        CopyRow(row, out + oy * rowBytes, rowBytes, noiseAt, to);
    }
    // One fence after the last row covers the whole frame.
    writers::StoreFence();
    const double total = double(s.width * s.height);
    // Estimates the mean from the share of disc pixels instead of reading the output: background
    // 0.30, disc 0.60 and a tenth of the pixels covered give 0.33. Noise is left out.
    m_measurement.meanLevel = m_backgroundLuma + double(discPixels) / total * (m_discLuma - m_backgroundLuma);
}

// Throws before anything is written if the buffer is missing or too small.
void FrameSynthesizer::Render(uint64_t frame, uint8_t* out, size_t size, writers::Destination to) {
    if (out == nullptr || size < PayloadSize())
        CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL,
                      "A frame needs " << PayloadSize() << " bytes; the buffer holds " << (out ? size : 0));
    if (!m_background.empty()) return RenderScene(frame, out, to);
    RenderPlanes(frame);
    // Patterns skip the pipeline, so their values reach the output unprocessed. Playback images
    // pass through it without hot pixels or a grey area, as those belong to the built-in scene.
    if (!m_pattern) m_pipeline.Apply(m_planes, {}, {}, &m_measurement.greyPatch);
    m_measurement.meanLevel = MeanLuma(m_planes);
    m_measurement.valid = true;
    // This path packs straight into the buffer: no noise is added and `to` is not used.
    PackPlanes(m_planes, 0, out);
}

}  // namespace Corvane::detail
