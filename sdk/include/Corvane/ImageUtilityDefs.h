// The image utilities: normalisation and scaling, heat maps and polarisation processing (the
// colour correction is in ImageUtilityCCM.h). Every function is static and thread-safe; each
// raises Corvane::Exception: CORVANE_ERR_INVALID_PARAMETER for a null image pointer, a
// destination not made by this SDK or an argument out of range, CORVANE_ERR_IM_NOT_SUPPORTED for
// a pixel format the utility does not read, CORVANE_ERR_INVALID_BUFFER for a released image.
// A `dest` form writes into the destination image (reset to the result's size and format);
// the other forms return a new image. Results keep the source's offsets.
#pragma once

#include "Corvane/CorvaneDefs.h"
#ifndef SWIG
#include "Corvane/ImagePtr.h"
#endif

namespace Corvane {

// SWIG reads these classes early, for their constants; the binding declares their functions
// where images are known.

class CORVANE_API ImageUtility {
public:
    enum ImageScalingAlgorithm { NEAREST_NEIGHBOR };
    enum SourceDataRange { IMAGE_DATA_RANGE, ABSOLUTE_DATA_RANGE, IMAGE_MIN_ABSOLUTE_MAX, ABSOLUTE_MIN_IMAGE_MAX };
#ifndef SWIG
    // Normalisation: every sample v becomes
    //     out = min + (clamp(v, lo, hi) - lo) * (max - min) / (hi - lo)      (min when hi <= lo)
    // computed in double precision, then rounded half up (floor(out + 0.5)) and clamped to the
    // destination format for integer formats. [lo, hi] is the source range `srcDataRange`
    // names: IMAGE_DATA_RANGE the image's smallest and largest sample, ABSOLUTE_DATA_RANGE the
    // format's (GetDataAbsoluteMin/Max), IMAGE_MIN_ABSOLUTE_MAX and ABSOLUTE_MIN_IMAGE_MAX the
    // mixtures. [min, max] is the destination range: the destination format's full range
    // (0 to 2^bits - 1; 0 to 1 for Mono32f) unless given; it must lie within that range with
    // min < max. Colour samples share one range; alpha is normalised like the others.
    // Sources: monochrome formats (packed ones included, signed and Mono32f too; Bayer and
    // polarised mosaics as their raw samples) and RGB/BGR
    // with or without alpha at 8 or 16 bits. Destinations: Mono8, Mono10, Mono12, Mono14,
    // Mono16 or Mono32f for a monochrome source; the source's channel layout at 8 or 16 bits
    // (RGB8/RGB16, BGRa8/BGRa16...) for a colour one. Without a destination format the result
    // has the source's format (a packed or signed source: Mono16, or Mono8 for 8-bit ones),
    // or, for the `dest` forms, the destination's format when it has one.
    static ImagePtr CreateNormalized(const ImagePtr& src, PixelFormatEnums destPixelFormat,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static ImagePtr CreateNormalized(const ImagePtr& src, double min, double max,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static ImagePtr CreateNormalized(const ImagePtr& src, double min, double max, PixelFormatEnums destPixelFormat,
                                     SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static void CreateNormalized(const ImagePtr& src, ImagePtr& dest, SourceDataRange srcDataRange = IMAGE_DATA_RANGE);
    static void CreateNormalized(const ImagePtr& src, ImagePtr& dest, double min, double max,
                                 SourceDataRange srcDataRange = IMAGE_DATA_RANGE);

    // Nearest-neighbour scaling by a positive finite factor: the result is max(1, floor(w *
    // factor)) x max(1, floor(h * factor)) pixels (at most 2^28 of them), and its pixel (x, y)
    // is the source's (min(w - 1, floor((x + 0.5) / factor)), likewise y). Any unpacked format
    // without a colour filter or chroma subsampling (Mono, RGB/BGR with or without alpha,
    // YUV 4:4:4...).
    static ImagePtr CreateScaled(const ImagePtr& src, ImageScalingAlgorithm scalingAlg, double scalingFactor);
    static void CreateScaled(const ImagePtr& src, ImagePtr& dest, ImageScalingAlgorithm scalingAlg,
                             double scalingFactor);
#endif
};

class CORVANE_API ImageUtilityHeatmap {
public:
    enum HeatmapColor {
        HEATMAP_BLACK = 1,
        HEATMAP_BLUE,
        HEATMAP_CYAN,
        HEATMAP_GREEN,
        HEATMAP_YELLOW,
        HEATMAP_RED,
        HEATMAP_WHITE
    };
#ifndef SWIG
    // An RGB8 image of the same size colouring each value of a monochrome image (a colour
    // image is first converted to Mono8, or Mono16 above 8 bits). With the value as a percent
    // p = 100 * v / full scale (2^bits - 1), t = clamp((p - low) / (high - low), 0, 1) along
    // the gradient. The gradient runs through the colour stops BLACK (0,0,0), BLUE (0,0,255),
    // CYAN (0,255,255), GREEN (0,255,0), YELLOW (255,255,0), RED (255,0,0), WHITE (255,255,255)
    // from the low colour to the high colour (backwards when low comes after high); with n
    // stops, s = t * (n - 1), i = min(floor(s), n - 2), each component is
    // floor(c[i] + (c[i+1] - c[i]) * (s - i) + 0.5); one stop gives its colour.
    static ImagePtr CreateHeatmap(const ImagePtr& src);
    static void CreateHeatmap(const ImagePtr& src, ImagePtr& dest);
    // The process-wide range, in percent of full scale: 0 <= low < high <= 100 (at start 0, 100).
    static void SetHeatmapRange(unsigned int newLowValue, unsigned int newHighValue);
    static void GetHeatmapRange(unsigned int* currentLowValue, unsigned int* currentHighValue);
    // The process-wide gradient, at start HEATMAP_BLUE to HEATMAP_RED.
    static void SetHeatmapColorGradient(HeatmapColor newLowColor, HeatmapColor newHighColor);
    static void GetHeatmapColorGradient(HeatmapColor* currentLowColor, HeatmapColor* currentHighColor);
#endif
};

class CORVANE_API ImageUtilityPolarization {
public:
    enum PolarizationQuadrant { QUADRANT_I0, QUADRANT_I45, QUADRANT_I90, QUADRANT_I135 };
#ifndef SWIG
    // Polarised sources: Polarized8/10p/12p/16 (each 2 x 2 block holds the polariser angles
    // 90 and 45 degrees on its first row, 135 and 0 on its second) and BayerRGPolarized8/10p/
    // 12p/16 (each colour of the Bayer cell is such a block). The results have half the
    // width and height: one value a block of angles. Of a colour source each angle's quadrant
    // (a BayerRG mosaic) is first converted to monochrome with `colorProcessingAlg`.
    // With I0..I135 the four intensities scaled to [0, 1]:
    //   S0 = (I0 + I45 + I90 + I135) / 2,  S1 = I0 - I90,  S2 = I45 - I135,
    //   DoLP = sqrt(S1^2 + S2^2) / S0 (0 when S0 = 0, at most 1),
    //   AoLP = atan2(S2, S1) / 2 in degrees, taken into [0, 180),
    //   glare reduced = (S0 - sqrt(S1^2 + S2^2)) / 2 (the least intensity any analyser passes).
    // Results are Mono8 for 8-bit sources, Mono16 otherwise; with F its full scale (255 or
    // 65535) a result value is floor(F * q + 0.5), clamped, where q is S0 / 2, (S1 + 1) / 2,
    // (S2 + 1) / 2, DoLP, AoLP / 180 or the glare-reduced intensity.
    static ImagePtr CreateAolp(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateAolp(const ImagePtr& src, ImagePtr& dest, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateDolp(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateDolp(const ImagePtr& src, ImagePtr& dest, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS0(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS0(const ImagePtr& src, ImagePtr& dest,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS1(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS1(const ImagePtr& src, ImagePtr& dest,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateStokesS2(const ImagePtr& src, ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static void CreateStokesS2(const ImagePtr& src, ImagePtr& dest,
                               ColorProcessingAlgorithm colorProcessingAlg = DEFAULT);
    static ImagePtr CreateGlareReduced(const ImagePtr& src);
    static void CreateGlareReduced(const ImagePtr& src, ImagePtr& dest);
    // One angle's samples at half size: Mono (Polarized sources) or BayerRG (BayerRGPolarized)
    // of the source's depth, unpacked.
    static ImagePtr ExtractPolarQuadrant(const ImagePtr& src, PolarizationQuadrant desiredQuadrant);
    static void ExtractPolarQuadrant(const ImagePtr& src, ImagePtr& destQuadImage,
                                     PolarizationQuadrant desiredQuadrant);
#endif
};

}  // namespace Corvane
