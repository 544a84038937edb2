// Statistics of an image, per channel: value range, smallest and largest value, mean and a
// histogram. An image fills the object with IImage::CalculateStatistics for the channels
// enabled in it.
//
// What the channels hold:
//   GREY        the sample values of a monochrome image (polarised raw layouts included) at its
//               own depth, packed formats unpacked: 2^bits bins (Mono1p has 2); the luma of a colour
//               image as the image's conversion to Mono8 (Mono16 when its samples carry more than
//               8 bits) gives it.
//   RED, GREEN, BLUE
//               the colour components of the image converted to RGB8 (RGB16 above 8 bits):
//               Bayer mosaics are demosaiced with the image's colour processing, packed and YUV
//               formats unpacked first. A monochrome image counts as grey: each of them equals GREY.
//   HUE         degrees, 0 to 359, of the RGB8 components (r, g, b), C = max - min: C = 0 gives
//               0; otherwise, when r is the largest, 60 * (g - b) / C; else when g is,
//               60 * (b - r) / C + 120; else 60 * (r - g) / C + 240; rounded half up, modulo 360.
//   SATURATION  percent, 0 to 100: C = 0 gives 0, otherwise round(100 * C / (255 - |max + min - 255|)).
//   LIGHTNESS   percent, 0 to 100: round(100 * (max + min) / 510).
//   (round: half up, in exact integer arithmetic.)
// Ranges: range_min is 0 and range_max is the number of bins minus one; the histogram has one
// bin per value (256 for 8-bit values, 2^bits above, 360 for HUE, 101 for SATURATION and
// LIGHTNESS). The mean is the exact mean rounded to float. An image without pixels gives
// all counts 0, minimum and maximum 0 and mean 0.
#pragma once

#include <memory>

#include "Corvane/CorvaneDefs.h"

namespace Corvane {

class CORVANE_API ImageStatistics {
public:
    // All channels start disabled, with no results.
    ImageStatistics();
    // A copy of another object: its enabled channels and its results.
    // @param other  the object copied
    ImageStatistics(const ImageStatistics& other);
    // Replaces the enabled channels and the results with a copy of another object's.
    // @param other  the object copied
    // @return this object
    ImageStatistics& operator=(const ImageStatistics& other);
    // Frees the results, histograms included.
    ~ImageStatistics();

    // Enable or disable groups of channels at once.
    void EnableAll();
    // Disables every channel.
    void DisableAll();
    // Enables GREY alone.
    void EnableGreyOnly();
    // Enables RED, GREEN and BLUE alone.
    void EnableRGBOnly();
    // Enables HUE, SATURATION and LIGHTNESS alone.
    void EnableHSLOnly();

    // Whether a channel is computed by the next CalculateStatistics. A channel outside the
    // enumeration (NUM_STATISTICS_CHANNELS included) raises CORVANE_ERR_INVALID_PARAMETER; a
    // null pointer raises CORVANE_ERR_INVALID_ADDRESS (so do the getters below).
    void GetChannelStatus(StatisticsChannel channel, bool* pEnabled) const;
    // Enables or disables one channel.
    // @param channel  the channel
    // @param enabled  true to compute it
    void SetChannelStatus(StatisticsChannel channel, bool enabled);

    // Results of the last CalculateStatistics for an enabled channel; a channel that was not
    // computed raises CORVANE_ERR_NOT_AVAILABLE.
    // Value range of the channel (its unit: sample value, degree or percent).
    void GetRange(StatisticsChannel channel, unsigned int* pMin, unsigned int* pMax) const;
    // Smallest and largest value found.
    void GetPixelValueRange(StatisticsChannel channel, unsigned int* pMin, unsigned int* pMax) const;
    // Number of histogram bins (range_max - range_min + 1).
    void GetNumPixelValues(StatisticsChannel channel, unsigned int* pNumValues) const;
    // Mean value.
    void GetMean(StatisticsChannel channel, float* pMean) const;
    // The histogram: GetNumPixelValues counts (saturated at 2^31 - 1), owned by this object and
    // valid until it is recalculated or destroyed.
    void GetHistogram(StatisticsChannel channel, int** ppHistogram) const;
    // All of the above at once.
    void GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                       unsigned int* pPixelValueMin, unsigned int* pPixelValueMax, unsigned int* pNumPixelValues,
                       float* pPixelValueMean, int** ppHistogram) const;

#ifndef SWIG
    struct Results;
    Results& Data() const;

private:
    std::unique_ptr<Results> m_results;
#endif
};

}  // namespace Corvane
