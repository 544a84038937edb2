/*
 * Turns a caller's AVI, MJPG or H.264 options into one RecordingSettings, or throws
 * CORVANE_ERR_INVALID_PARAMETER. Each SettingsOf overload checks what is special to its codec and
 * leaves the frame rate and size to Common, which has FrameRateFraction turn the rate into a
 * fraction. No state is kept between calls.
 */
#include "RecordingSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavutil/rational.h>
}

#include "core/Throw.h"

namespace Corvane::Video::detail {
namespace {

// Beyond these no container keeps a usable time base: below the minimum (one frame in about
// three hours) the rate's fraction would round to zero frames per second.
constexpr double kMinimumFrameRate = 0.0001;
constexpr double kMaximumFrameRate = 1000000.0;

// The fraction a single-precision rate stands for: the NTSC rates (29.97 for 30000/1001) or the
// shortest fraction of the rate's seven significant digits (15 for 15/1, 12.5 for 25/2).
AVRational FrameRateFraction(float frameRate) {
    const double rate = frameRate;
    // The base is the whole rate an NTSC rate derives from: 29.97 * 1.001 rounds to 30, and
    // 30000/1001 lies within 0.0015 of 29.97. The last test keeps whole rates whole: 1 is only
    // 0.001 from 1000/1001 but equals its own base, so it stays 1/1. 23.98 is 0.004 from
    // 24000/1001 and becomes 1199/50.
    const double ntscBase = std::round(rate * 1.001);
    if (ntscBase >= 1 && std::abs(rate - ntscBase * 1000.0 / 1001.0) < 0.0015 && std::abs(rate - ntscBase) > 0.0015)
        return av_d2q(ntscBase * 1000.0 / 1001.0, 1001000);
    char digits[32];
    // A float widened to double carries noise, 12.1 becoming 12.1000004; seven digits drop it, so
    // the result is 121/10.
    std::snprintf(digits, sizeof digits, "%.7g", rate);
    return av_d2q(std::strtod(digits, nullptr), 10000000);
}

RecordingSettings Common(Codec codec, float frameRate, unsigned width, unsigned height) {
    // NaN makes both range comparisons false, so isfinite has to catch it. The limits are narrowed
    // to float because 0.0001f is slightly below the double 0.0001 and would otherwise be refused
    // at the limit.
    if (!std::isfinite(frameRate) || frameRate < static_cast<float>(kMinimumFrameRate) ||
        frameRate > static_cast<float>(kMaximumFrameRate))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The frame rate must be from 0.0001 to 1000000 frames per second; "
                                                         << frameRate << " given");
    if (width > kMaximumSide || height > kMaximumSide)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The frame size " << width << " x " << height
                                                         << " is too large: at most " << kMaximumSide << " per side");
    if ((width == 0) != (height == 0))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Give both width and height, or 0 for both to take the first image's; "
                                                         << width << " x " << height << " given");
    RecordingSettings settings;
    settings.codec = codec;
    const AVRational rate = FrameRateFraction(frameRate);
    // Never a zero fraction: the file's time base divides by it.
    if (rate.num <= 0 || rate.den <= 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The frame rate " << frameRate << " has no usable time base");
    settings.rateNumerator = rate.num;
    settings.rateDenominator = rate.den;
    settings.width = width;
    settings.height = height;
    return settings;
}

}  // namespace

RecordingSettings SettingsOf(const AVIOption& option) {
    return Common(Codec::Raw, option.frameRate, option.width, option.height);
}

RecordingSettings SettingsOf(const MJPGOption& option) {
    if (option.quality > 100)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The JPEG quality must be 1 to 100; " << option.quality << " given");
    RecordingSettings settings = Common(Codec::Mjpeg, option.frameRate, option.width, option.height);
    // Quality 0 is accepted and stored as 1, so the settings hold 1 to 100.
    settings.quality = option.quality == 0 ? 1 : option.quality;
    return settings;
}

RecordingSettings SettingsOf(const H264Option& option) {
    if (option.bitrate == 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The H.264 bit rate must be above 0 bits per second");
    RecordingSettings settings = Common(Codec::H264, option.frameRate, option.width, option.height);
    // 0 x 0 counts as even and passes, so this test covers only a size given in the options.
    if (settings.width % 2 != 0 || settings.height % 2 != 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "H.264 needs an even width and height; "
                                                         << settings.width << " x " << settings.height << " given");
    settings.bitrate = option.bitrate;
    return settings;
}

}  // namespace Corvane::Video::detail
