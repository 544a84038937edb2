#include "images/convert/YuvKernels.h"

#include <algorithm>
#include <cmath>

#include "images/convert/VectorKernel.h"

namespace Corvane::detail::convert {

namespace {

constexpr int kShift = 16;
constexpr int32_t kHalf = 1 << (kShift - 1);

// Decoding: R = ky (Y - y0) + rv (V - 128), G = ky (Y - y0) - gu (U - 128) - gv (V - 128),
// B = ky (Y - y0) + bu (U - 128), in 1/65536.
struct DecodeMatrix {
    int32_t y0, ky, rv, gu, gv, bu;
};
// Encoding: Y = y0 + yr R + yg G + yb B, U = 128 + ur R + ug G + ub B, V likewise, in 1/65536.
struct EncodeMatrix {
    int32_t y0, yr, yg, yb, ur, ug, ub, vr, vg, vb;
};

struct Coefficients {
    double kr, kb;
    bool video;
};

Coefficients CoefficientsOf(YuvMatrix m) {
    switch (m) {
        case YuvMatrix::Bt709Video: return {0.2126, 0.0722, true};
        case YuvMatrix::Bt601Video: return {0.299, 0.114, true};
        default: return {0.299, 0.114, false};
    }
}

int32_t Fixed(double v) { return int32_t(std::lround(v * (1 << kShift))); }

DecodeMatrix DecodeOf(YuvMatrix m) {
    const auto [kr, kb, video] = CoefficientsOf(m);
    const double kg = 1.0 - kr - kb;
    const double ys = video ? 255.0 / 219.0 : 1.0, cs = video ? 255.0 / 224.0 : 1.0;
    return {video ? 16 : 0,
            Fixed(ys),
            Fixed(2.0 * (1.0 - kr) * cs),
            Fixed(2.0 * (1.0 - kb) * kb / kg * cs),
            Fixed(2.0 * (1.0 - kr) * kr / kg * cs),
            Fixed(2.0 * (1.0 - kb) * cs)};
}

EncodeMatrix EncodeOf(YuvMatrix m) {
    const auto [kr, kb, video] = CoefficientsOf(m);
    const double kg = 1.0 - kr - kb;
    const double ys = video ? 219.0 / 255.0 : 1.0, cs = video ? 224.0 / 255.0 : 1.0;
    const double cb = 0.5 / (1.0 - kb), cr = 0.5 / (1.0 - kr);
    EncodeMatrix e{video ? 16 : 0, Fixed(kr * ys), Fixed(kg * ys), Fixed(kb * ys),
                   Fixed(-kr * cb * cs), Fixed(-kg * cb * cs), Fixed(0.5 * cs),
                   Fixed(0.5 * cs), Fixed(-kg * cr * cs), Fixed(-kb * cr * cs)};
    // Rows sum exactly to the scale (luma) or to zero (chroma): grey stays grey.
    e.yg = Fixed(ys) - e.yr - e.yb;
    e.ug = -e.ur - e.ub;
    e.vg = -e.vr - e.vb;
    return e;
}

inline uint8_t Saturate(int32_t v) { return uint8_t(std::min(std::max(v, 0), 255)); }

template <unsigned kChannels, bool kBgr>
inline void PutRgb(uint8_t* p, const DecodeMatrix& d, int32_t y, int32_t u, int32_t v) {
    const int32_t ys = d.ky * (y - d.y0) + kHalf;
    p[kBgr ? 2 : 0] = Saturate((ys + d.rv * v) >> kShift);
    p[1] = Saturate((ys - d.gu * u - d.gv * v) >> kShift);
    p[kBgr ? 0 : 2] = Saturate((ys + d.bu * u) >> kShift);
    if constexpr (kChannels == 4) p[3] = 255;
}

template <unsigned kChannels, bool kBgr>
CORVANE_CONVERT_KERNEL void DecodeYuyv(const uint8_t* in, size_t pairs, const DecodeMatrix d, unsigned y0pos,
                                       unsigned upos, unsigned y1pos, unsigned vpos, uint8_t* out) {
    for (size_t i = 0; i < pairs; ++i) {
        const uint8_t* g = in + 4 * i;
        const int32_t u = int32_t(g[upos]) - 128, v = int32_t(g[vpos]) - 128;
        PutRgb<kChannels, kBgr>(out + 2 * i * kChannels, d, g[y0pos], u, v);
        PutRgb<kChannels, kBgr>(out + (2 * i + 1) * kChannels, d, g[y1pos], u, v);
    }
}

template <unsigned kChannels, bool kBgr>
void DecodeGeneric(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    for (size_t group = 0; group * l.pixels < width; ++group) {
        const uint8_t* g = in + group * l.bytes;
        const int32_t u = int32_t(g[l.u]) - 128, v = int32_t(g[l.v]) - 128;
        for (unsigned k = 0; k < l.pixels; ++k)
            PutRgb<kChannels, kBgr>(out + (group * l.pixels + k) * kChannels, d, g[l.y[k]], u, v);
    }
}

template <unsigned kChannels, bool kBgr>
void DecodeTyped(const uint8_t* in, const YuvLayout& l, size_t width, const DecodeMatrix& d, uint8_t* out) {
    if (l.pixels == 2) DecodeYuyv<kChannels, kBgr>(in, width / 2, d, l.y[0], l.u, l.y[1], l.v, out);
    else DecodeGeneric<kChannels, kBgr>(in, l, width, d, out);
}

}  // namespace

void DecodeYuvRow(const uint8_t* in, const ConvertFormat& format, size_t width, uint8_t* out, unsigned channels,
                  bool bgr) {
    static const DecodeMatrix matrices[3] = {DecodeOf(YuvMatrix::Bt601Full), DecodeOf(YuvMatrix::Bt601Video),
                                             DecodeOf(YuvMatrix::Bt709Video)};
    const DecodeMatrix& d = matrices[int(format.matrix)];
    if (channels == 4) bgr ? DecodeTyped<4, true>(in, format.yuv, width, d, out) : DecodeTyped<4, false>(in, format.yuv, width, d, out);
    else bgr ? DecodeTyped<3, true>(in, format.yuv, width, d, out) : DecodeTyped<3, false>(in, format.yuv, width, d, out);
}

void EncodeYuvRow(const uint8_t* rgb, const ConvertFormat& format, size_t width, uint8_t* out) {
    static const EncodeMatrix matrices[3] = {EncodeOf(YuvMatrix::Bt601Full), EncodeOf(YuvMatrix::Bt601Video),
                                             EncodeOf(YuvMatrix::Bt709Video)};
    const EncodeMatrix& e = matrices[int(format.matrix)];
    const YuvLayout& l = format.yuv;
    const int32_t offset = (e.y0 << kShift) + kHalf, chromaOffset = (128 << kShift) + kHalf;
    for (size_t group = 0; group * l.pixels < width; ++group) {
        uint8_t* g = out + group * l.bytes;
        int32_t us = 0, vs = 0;
        for (unsigned k = 0; k < l.pixels; ++k) {
            const uint8_t* p = rgb + (group * l.pixels + k) * 3;
            const int32_t r = p[0], gr = p[1], b = p[2];
            g[l.y[k]] = Saturate((offset + e.yr * r + e.yg * gr + e.yb * b) >> kShift);
            us += Saturate((chromaOffset + e.ur * r + e.ug * gr + e.ub * b) >> kShift);
            vs += Saturate((chromaOffset + e.vr * r + e.vg * gr + e.vb * b) >> kShift);
        }
        const int32_t n = int32_t(l.pixels);
        g[l.u] = uint8_t((us + n / 2) / n);
        g[l.v] = uint8_t((vs + n / 2) / n);
    }
}

}  // namespace Corvane::detail::convert
