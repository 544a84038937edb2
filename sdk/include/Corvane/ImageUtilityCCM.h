// Colour correction with a 3 x 3 matrix chosen by the settings record.
//
// The matrix M for a colour temperature T and application A:
//   Type LINEAR:    M = W(T), the illuminant's white balance, a diagonal matrix diag(r, 1, b):
//       TUNGSTEN_2800K (0.55, 1, 2.10)   WARM_FLUORESCENT_3000K (0.62, 1, 1.85)
//       COOL_FLUORESCENT_4000K (0.78, 1, 1.42)   SUNNY_5000K (0.92, 1, 1.12)
//       CLOUDY_6500K (1.05, 1, 0.93)   SHADE_8000K (1.15, 1, 0.82)   GENERAL (1, 1, 1)
//   Type ADVANCED:  M = C(A) * W(T), where C(A) corrects the sensor's colour cross-talk (rows
//   sum to 1, so grey stays grey):
//       CCM_APPLICATION_GENERIC     [ 1.60 -0.40 -0.20 ; -0.30  1.50 -0.20 ; -0.10 -0.50  1.60 ]
//       CCM_APPLICATION_MICROSCOPY  [ 1.30 -0.20 -0.10 ; -0.15  1.25 -0.10 ; -0.05 -0.25  1.30 ]
//   A non-empty CustomCCMCode replaces M (and ignores Type, ColorTemperature and Application):
//   nine decimal numbers, row by row, separated by white space, commas or semicolons, each
//   finite with magnitude at most 16 (at most 1024 characters). Anything else -- another
//   count, a word, hexadecimal, infinity, NaN -- is refused with CORVANE_ERR_INVALID_PARAMETER.
// Colour space sRGB: samples are decoded from sRGB to linear light (x <= 0.04045: x / 12.92,
// else ((x + 0.055) / 1.055)^2.4 on values scaled to [0, 1]), multiplied by M, and encoded
// back (y <= 0.0031308: 12.92 y, else 1.055 y^(1/2.4) - 0.055); OFF: M acts on the scaled
// stored values directly. Results are clamped to [0, 1] and rounded half up to the format.
// Sensor: IMX250 only. Sources: RGB/BGR with or without alpha at 8 or 16 bits (alpha is
// kept); other colour formats (Bayer, YUV, packed) are first converted to RGB8, or RGB16
// above 8 bits. Monochrome sources raise CORVANE_ERR_IM_NOT_SUPPORTED.
#pragma once

#include <string>

#include "Corvane/CorvaneDefs.h"
#include "Corvane/ImagePtr.h"

namespace Corvane {

struct CORVANE_API CCMSettings {
    // GENERAL colour temperature, ADVANCED type, IMX250 sensor, no custom matrix, sRGB
    // colour space, CCM_APPLICATION_GENERIC.
    CCMSettings();
    // The illuminant whose white balance the matrix applies.
    CCMColorTemperature ColorTemperature;
    // LINEAR (white balance only) or ADVANCED (cross-talk correction as well).
    CCMType Type;
    // The sensor the matrices are made for.
    CCMSensor Sensor;
    // Nine numbers of a matrix to use instead; empty for none.
    std::string CustomCCMCode;
    // sRGB to correct in linear light, OFF to correct the stored values.
    CCMColorSpace ColorSpace;
    // Which cross-talk correction the ADVANCED type applies.
    CCMApplication Application;
};

class CORVANE_API ImageUtilityCCM {
public:
    // The corrected image, in the source's format (or RGB8 / RGB16 after conversion). Settings
    // outside their enumerations raise CORVANE_ERR_INVALID_PARAMETER.
    static ImagePtr CreateColorCorrected(const ImagePtr& src, const CCMSettings& settings);
    // Like the form above, writing the corrected image into dest.
    // @param src  the source image
    // @param dest  receives the corrected image
    // @param settings  the matrix settings
    static void CreateColorCorrected(const ImagePtr& src, ImagePtr& dest, const CCMSettings& settings);
};

}  // namespace Corvane
