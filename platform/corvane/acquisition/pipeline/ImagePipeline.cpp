/*
 * Applies the camera's image corrections to 16-bit planes, in place. The constructor validates the
 * settings and folds white balance, gamma and the LUT into lookup tables of 65536 entries, so
 * those steps cost one table read per sample. Apply then runs a fixed order: defect correction,
 * grey measurement, tables, colour matrix, saturation and last sharpening. Steps that treat each
 * pixel alone run together by bands of rows, while sharpening needs finished neighbours and makes
 * its own pass.
 */
#include "acquisition/pipeline/ImagePipeline.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "core/Throw.h"
#include "images/convert/RowWorkers.h"

namespace Corvane::detail {
namespace {

constexpr double kFull = 65535.0;

// Rounds to nearest. The limits are tested first because converting a double outside the integer's
// range is undefined.
inline uint16_t Clamp16(double v) { return uint16_t(v <= 0 ? 0 : v >= kFull ? 65535 : v + 0.5); }

// Rows of a plane in one band of the pool: the pipeline runs on the camera's thread and a
// setting change while streaming renders the whole scene again.
template <class Body>
void InRowBands(size_t rows, size_t rowCost, const Body& body) {
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one
    // thread.
    convert::ForEachRowBand(rows, rowCost, std::max(1u, std::thread::hardware_concurrency()), body);
}

}  // namespace

void ValidatePipeline(const PipelineSettings& s) {
    auto check = [](const char* name, double v, double lo, double hi) {
        // Negated so that NaN is refused along with values outside the range.
        if (!(v >= lo && v <= hi))
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, name << " " << v << " is out of range [" << lo << ", " << hi << "]");
    };
    for (double r : s.balanceRatio) check("BalanceRatio", r, 0.0, 64.0);
    check("Gamma", s.gamma, 0.01, 100.0);
    check("Saturation", s.saturation, 0.0, 100.0);
    check("Sharpening", s.sharpening, -1.0, 1.0);
    check("SharpeningThreshold", s.sharpeningThreshold, 0.0, 1.0);
    for (double v : s.colorTransformation) check("ColorTransformationValue", v, -100.0, 100.0);
    // An empty LUT is valid and means there is none. Any other must be full size, since the
    // constructor indexes it with all 12-bit values.
    if (!s.lut.empty() && s.lut.size() != PipelineSettings::kLutSize)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The LUT has " << s.lut.size() << " entries, not "
                                                                   << PipelineSettings::kLutSize);
    // A larger entry would scale past 65535 and wrap when the tone table is built.
    for (uint16_t v : s.lut)
        if (v >= PipelineSettings::kLutSize) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "LUTValue " << v << " is out of range [0, 4095]");
}

// Planes beyond the channel count are emptied, so a mono image holds data in plane 0 alone.
// Samples that were already there are not cleared.
void Planes::Resize(size_t w, size_t h, unsigned c) {
    width = w, height = h, channels = c;
    for (unsigned i = 0; i < 3; ++i) plane[i].resize(i < c ? w * h : 0);
}

ImagePipeline::ImagePipeline(const PipelineSettings& settings) : m_s(settings) {
    // Must come before the tables are built, which rely on the LUT's size and value range.
    ValidatePipeline(m_s);
    const bool balance = m_s.balanceRatio[0] != 1.0 || m_s.balanceRatio[1] != 1.0 || m_s.balanceRatio[2] != 1.0;
    const PipelineSettings identity;
    const bool transform = m_s.colorTransformationEnable && m_s.colorTransformation != identity.colorTransformation;
    const bool saturation = m_s.saturationEnable && m_s.saturation != 1.0;
    const bool gamma = m_s.gammaEnable && m_s.gamma != 1.0;
    bool lut = m_s.lutEnable && !m_s.lut.empty();
    if (lut) {
        lut = false;
        // A LUT that maps each index to itself counts as off; applying it would only cost the low
        // 4 bits of each sample.
        for (size_t i = 0; i < m_s.lut.size(); ++i) lut |= m_s.lut[i] != i;
    }
    if (gamma || lut) {
        m_tone.resize(65536);
        for (size_t v = 0; v < 65536; ++v) {
            double x = double(v);
            // Gamma works on the fraction of full scale: with gamma 0.5, 16384 (a quarter) becomes
            // 32768 (a half). The LUT is then looked up with the result.
            if (gamma) x = kFull * std::pow(x / kFull, m_s.gamma);
            uint16_t t = Clamp16(x);
            // The LUT maps the top 12 bits; its output fills 16 bits (4095 -> 65535).
            if (lut) t = uint16_t((uint32_t(m_s.lut[t >> 4]) * 65535u + 2047u) / 4095u);
            m_tone[v] = t;
        }
    }
    const bool sharpen = m_s.sharpeningEnable && m_s.sharpening != 0.0;
    // When nothing would change a sample, Apply can stop after the grey measurement.
    m_neutral = !balance && !transform && !saturation && m_tone.empty() && !sharpen && !m_s.defectCorrection;
    // White balance acts on colour planes only; a mono plane takes m_tone alone.
    for (unsigned c = 0; c < 3 && (balance || !m_tone.empty()); ++c) {
        std::vector<uint16_t>& table = m_pointwise[c];
        table.resize(65536);
        for (size_t v = 0; v < 65536; ++v) {
            // Balance is clamped before the tone curve: with ratio 2.0, 40000 becomes 65535, not
            // 80000, and so stays a valid index into m_tone.
            const uint16_t balanced = balance ? Clamp16(double(v) * m_s.balanceRatio[c]) : uint16_t(v);
            table[v] = m_tone.empty() ? balanced : m_tone[balanced];
        }
    }
}

// Corrects in list order and in place, so a defect next to one already handled averages in the
// corrected value.
void ImagePipeline::CorrectDefects(Planes& p, const std::vector<PixelPosition>& defects) const {
    for (const PixelPosition& d : defects) {
        // Positions outside the planes are skipped, so the list may cover a larger area than the
        // image.
        if (d.x >= p.width || d.y >= p.height) continue;
        for (unsigned c = 0; c < p.channels; ++c) {
            uint16_t* plane = p.plane[c].data();
            uint16_t value = 0;
            switch (m_s.defectCorrectionMode) {
            case DefectCorrectionMode_Highlight: value = 65535; break;
            case DefectCorrectionMode_Zero: value = 0; break;
            default: {
                // The mean of the horizontal and vertical neighbours inside the image.
                uint32_t sum = 0, n = 0;
                if (d.x > 0) sum += plane[d.y * p.width + d.x - 1], ++n;
                if (d.x + 1 < p.width) sum += plane[d.y * p.width + d.x + 1], ++n;
                if (d.y > 0) sum += plane[(d.y - 1) * p.width + d.x], ++n;
                if (d.y + 1 < p.height) sum += plane[(d.y + 1) * p.width + d.x], ++n;
                // Rounded to nearest: a corner pixel with neighbours 100 and 103 gets (203 + 1) /
                // 2 = 102. A 1 x 1 image has no neighbours and keeps its value.
                value = n ? uint16_t((sum + n / 2) / n) : plane[d.y * p.width + d.x];
            }
            }
            plane[d.y * p.width + d.x] = value;
        }
    }
}

void ImagePipeline::Sharpen(std::vector<uint16_t>& plane, size_t w, size_t h) const {
    // Unsharp mask against the 3 x 3 mean (edges clamped); details below the threshold stay.
    const std::vector<uint16_t> in = plane;
    const double k = m_s.sharpening, threshold = m_s.sharpeningThreshold * kFull;
    InRowBands(h, w * 18, [&](size_t begin, size_t end) {
        for (size_t y = begin; y < end; ++y) {
            // Clamping repeats the edge samples, so there are always nine to sum; a corner pixel
            // counts itself four times.
            const size_t ya = y ? y - 1 : 0, yb = std::min(y + 1, h - 1);
            for (size_t x = 0; x < w; ++x) {
                const size_t xa = x ? x - 1 : 0, xb = std::min(x + 1, w - 1);
                uint32_t sum = 0;
                for (size_t yy : {ya, y, yb}) {
                    const uint16_t* row = in.data() + yy * w;
                    sum += uint32_t(row[xa]) + row[x] + row[xb];
                }
                // With 19000 amid eight samples of 10000, the mean is 11000 and the detail 8000; a
                // strength of 0.5 gives 23000. A negative strength smooths, and -1 yields the mean
                // itself.
                const double v = in[y * w + x], detail = v - sum / 9.0;
                if (std::fabs(detail) > threshold) plane[y * w + x] = Clamp16(v + k * detail);
            }
        }
    });
}

// Touches only rows [begin, end) and looks at no neighbours, so bands can run at the same time and
// in any order.
void ImagePipeline::MixRows(Planes& p, size_t begin, size_t end) const {
    const bool colour = p.channels == 3;
    const size_t from = begin * p.width, to = end * p.width;
    for (unsigned c = 0; c < p.channels; ++c) {
        const std::vector<uint16_t>& table = colour ? m_pointwise[c] : m_tone;
        // An empty table means the step is off and samples pass unchanged.
        if (table.empty()) continue;
        uint16_t* v = p.plane[c].data();
        for (size_t i = from; i < to; ++i) v[i] = table[v[i]];
    }
    if (!colour) return;
    uint16_t *r = p.plane[0].data(), *g = p.plane[1].data(), *b = p.plane[2].data();
    if (m_s.colorTransformationEnable) {
        // Entries 0 to 8 are the matrix row by row; 9 to 11 are offsets as fractions of full
        // scale, so 0.1 adds 6553.5.
        const auto& m = m_s.colorTransformation;
        for (size_t i = from; i < to; ++i) {
            // All three inputs are copied first, because r[i] is overwritten before green and blue
            // are computed from it.
            const double R = r[i], G = g[i], B = b[i];
            r[i] = Clamp16(m[0] * R + m[1] * G + m[2] * B + m[9] * kFull);
            g[i] = Clamp16(m[3] * R + m[4] * G + m[5] * B + m[10] * kFull);
            b[i] = Clamp16(m[6] * R + m[7] * G + m[8] * B + m[11] * kFull);
        }
    }
    if (m_s.saturationEnable && m_s.saturation != 1.0) {
        const double s = m_s.saturation;
        for (size_t i = from; i < to; ++i) {
            // The weights add up to 1, so greys keep their value, and a saturation of 0 turns
            // colours grey. At saturation 2, (10000, 20000, 30000) has Y = 18150 and becomes
            // (1850, 21850, 41850).
            const double Y = 0.299 * r[i] + 0.587 * g[i] + 0.114 * b[i];
            r[i] = Clamp16(Y + s * (r[i] - Y));
            g[i] = Clamp16(Y + s * (g[i] - Y));
            b[i] = Clamp16(Y + s * (b[i] - Y));
        }
    }
}

void ImagePipeline::Apply(Planes& p, const std::vector<PixelPosition>& defects, const std::array<size_t, 4>& grey,
                          std::array<double, 3>* greyMeans) const {
    if (m_s.defectCorrection) CorrectDefects(p, defects);
    // Measured after defect correction, so bad pixels do not skew the means, but before white
    // balance, so the result does not depend on the ratios in force.
    if (greyMeans) {
        // An empty or inverted rectangle selects the whole image. Any other is not clipped and
        // must lie inside the planes.
        const bool whole = grey[2] <= grey[0] || grey[3] <= grey[1];
        const size_t x0 = whole ? 0 : grey[0], x1 = whole ? p.width : grey[2];
        const size_t y0 = whole ? 0 : grey[1], y1 = whole ? p.height : grey[3];
        for (unsigned c = 0; c < 3; ++c) {
            // A mono image reports the mean of its one plane three times.
            const unsigned k = c < p.channels ? c : 0;
            // An exact integer sum: what adding the samples as doubles gives, without the chain
            // of dependent floating-point additions.
            uint64_t sum = 0;
            for (size_t y = y0; y < y1; ++y) {
                const uint16_t* row = p.plane[k].data() + y * p.width;
                for (size_t x = x0; x < x1; ++x) sum += row[x];
            }
            (*greyMeans)[c] = double(sum) / std::max<double>(1, double((x1 - x0) * (y1 - y0))) / kFull;
        }
    }
    if (m_neutral) return;
    InRowBands(p.height, p.width * 2 * p.channels, [&](size_t begin, size_t end) { MixRows(p, begin, end); });
    // Runs once all bands are mixed, since each pixel needs the finished rows above and below it.
    if (m_s.sharpeningEnable && m_s.sharpening != 0.0)
        for (unsigned c = 0; c < p.channels; ++c) Sharpen(p.plane[c], p.width, p.height);
}

}  // namespace Corvane::detail
