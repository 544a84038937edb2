/*
 * Decides whether a set of acquisition settings can be used, and derives frame size and timing
 * from it. ValidateSettings throws at the first setting that breaks a rule; the size and timing
 * functions check nothing themselves and count on settings that have passed it. CheckLiveChange
 * compares two sets and refuses differences in fields that must stay fixed during streaming.
 * Nothing here keeps state.
 */
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/ChunkWriter.h"

#include <algorithm>
#include <cmath>

#include "acquisition/PixelLayout.h"
#include "acquisition/compression/FrameCompressor.h"
#include "core/Throw.h"

namespace Corvane::detail {
namespace {

constexpr size_t kMaxBuffers = 1000;
constexpr double kMinExposureUs = 10.0, kMaxExposureUs = 30'000'000.0;
constexpr double kMaxGainDb = 48.0, kMaxBlackLevel = 10.0;
constexpr double kMinFrameRate = 1.0, kMaxFrameRate = 200.0;

void CheckRange(const char* name, double value, double min, double max) {
    // Written so that NaN fails too.
    if (!(value >= min && value <= max))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, name << " " << value << " is out of range [" << min << ", " << max << "]");
}

// Accepts min, min + increment and so on up to max, counting steps from min and not from zero.
// With min 16 and increment 4, 20 passes and 18 fails, since (18 - 16) % 4 is 2.
void CheckStep(const char* name, size_t value, size_t min, size_t max, size_t increment) {
    // Comes before the step test so that value - min cannot wrap around below zero.
    if (value < min || value > max)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, name << " " << value << " is out of range [" << min << ", " << max << "]");
    // An increment of 0 or 1 means every value in range is allowed, and skipping 0 also avoids a
    // division by zero.
    if (increment > 1 && (value - min) % increment != 0)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      name << " " << value << " is not a multiple of " << increment << " above " << min);
}

void CheckFactor(const char* name, unsigned value) {
    if (value < 1 || value > 4)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, name << " " << value << " is out of range [1, 4]");
}

}  // namespace

// The order matters: sensor size and factors are checked before the largest width and height are
// derived from them, and those limits before the region that must fit inside.
void ValidateSettings(const AcquisitionSettings& s) {
    if (s.sensorWidth == 0 || s.sensorHeight == 0 || s.sensorWidth > 65536 || s.sensorHeight > 65536)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Sensor size " << s.sensorWidth << " x " << s.sensorHeight << " is out of range [1, 65536]");
    CheckFactor("BinningHorizontal", s.binningHorizontal);
    CheckFactor("BinningVertical", s.binningVertical);
    CheckFactor("DecimationHorizontal", s.decimationHorizontal);
    CheckFactor("DecimationVertical", s.decimationVertical);
    const size_t maxW = MaxWidth(s), maxH = MaxHeight(s);
    // Ensures that the ranges given to CheckStep below are not empty.
    if (maxW < s.minWidth || maxH < s.minHeight)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Binning and decimation leave " << maxW << " x " << maxH
                                                         << " pixels, less than the minimum " << s.minWidth << " x "
                                                         << s.minHeight);
    CheckStep("Width", s.width, s.minWidth, maxW, s.widthIncrement);
    CheckStep("Height", s.height, s.minHeight, maxH, s.heightIncrement);
    // Width has already passed its limit, so maxW - width cannot wrap. With maxW 2048 and width
    // 640, OffsetX may reach 1408, which puts the region's right edge on the last column.
    CheckStep("OffsetX", s.offsetX, 0, maxW - s.width, s.offsetXIncrement);
    CheckStep("OffsetY", s.offsetY, 0, maxH - s.height, s.offsetYIncrement);
    LayoutOf(s.pixelFormat);  // throws for a format the camera cannot produce
    CheckPolarizedSettings(s);
    if (!LayoutOf(s.pixelFormat).RowFits(s.width))
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Width " << s.width << " does not fit pixel format "
                                                              << PixelFormatName(s.pixelFormat)
                                                              << ": it needs a multiple of "
                                                              << LayoutOf(s.pixelFormat).pixelsPerGroup);

    CheckRange("ExposureTime", s.exposureTimeUs, kMinExposureUs, kMaxExposureUs);
    CheckRange("Gain", s.gainDb, 0.0, kMaxGainDb);
    CheckRange("BlackLevel", s.blackLevelPercent, 0.0, kMaxBlackLevel);
    // Checked even while the frame rate setting is disabled, so the rate that FramePeriodNs may
    // divide by lies between 1 and 200.
    CheckRange("AcquisitionFrameRate", s.acquisitionFrameRate, kMinFrameRate, kMaxFrameRate);
    if (s.testPattern < TestPattern_Off || s.testPattern >= NUM_TESTPATTERN)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TestPattern " << int(s.testPattern) << " is not a test pattern");
    // Zero is valid and makes the readout time zero, which leaves the exposure to set the minimum
    // period.
    if (s.lineTimeNs > 1'000'000)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Line time " << s.lineTimeNs << " ns is out of range [0, 1000000]");

    // The NUM_ value is itself refused, here and for the other enumerations tested this way.
    if (s.acquisitionMode < AcquisitionMode_Continuous || s.acquisitionMode >= NUM_ACQUISITIONMODE)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "AcquisitionMode " << int(s.acquisitionMode) << " is not an acquisition mode");
    if (s.acquisitionFrameCount < 1 || s.acquisitionFrameCount > 65535)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "AcquisitionFrameCount " << s.acquisitionFrameCount << " is out of range [1, 65535]");
    if (s.triggerMode != TriggerMode_Off && s.triggerMode != TriggerMode_On)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TriggerMode " << int(s.triggerMode) << " is not On or Off");
    if (s.triggerSource < TriggerSource_Software || s.triggerSource >= NUM_TRIGGERSOURCE)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "TriggerSource " << int(s.triggerSource) << " is not a trigger source");
    ValidateTriggers(s.trigger);

    ValidatePipeline(s.pipeline);
    if (s.bufferCount < 1 || s.bufferCount > kMaxBuffers)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Stream buffer count " << s.bufferCount << " is out of range [1, " << kMaxBuffers << "]");
    if (s.bufferHandlingMode < StreamBufferHandlingMode_OldestFirst ||
        s.bufferHandlingMode >= NUMSTREAMBUFFERHANDLINGMODE)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Stream buffer handling mode " << int(s.bufferHandlingMode) << " is not a handling mode");
}

// Adds the chunk bytes to the bound for the image under the chosen compression, so it depends on
// more than width, height and pixel format.
size_t PayloadSize(const AcquisitionSettings& s) {
    return CompressedFrameBound(s.compression, LayoutOf(s.pixelFormat).FrameBytes(s.width, s.height)) + ChunkPayloadBytes(s);
}

// Takes the longer of exposure and readout, not their sum. For 1536 rows, a StepY of 1 and 10000
// ns per line, readout is 15,360,000 ns and outweighs a 5000 us exposure (5,000,000 ns). The final
// 1 keeps the period above zero, since ResultingFrameRate divides by it.
uint64_t MinimumFramePeriodNs(const AcquisitionSettings& s) {
    const uint64_t exposure = uint64_t(std::llround(s.exposureTimeUs * 1000.0));
    const uint64_t readout = uint64_t(s.height) * StepY(s) * s.lineTimeNs;
    return std::max<uint64_t>({exposure, readout, 1});
}

// The requested rate can only lengthen the period. At 100 fps it asks for 10,000,000 ns, so a
// minimum of 15,360,000 ns still wins and about 65.1 fps results; a minimum of 5,000,000 ns gives
// way to the full 10,000,000.
uint64_t FramePeriodNs(const AcquisitionSettings& s) {
    const uint64_t minimum = MinimumFramePeriodNs(s);
    if (!s.acquisitionFrameRateEnable) return minimum;
    return std::max(minimum, uint64_t(std::llround(1e9 / s.acquisitionFrameRate)));
}

double ResultingFrameRate(const AcquisitionSettings& s) { return 1e9 / double(FramePeriodNs(s)); }

// Throws for the first locked field that differs. Fields not listed, such as exposure, gain,
// offsets and frame rate, may change, but their ranges are not checked here, so the new set needs
// ValidateSettings as well.
void CheckLiveChange(const AcquisitionSettings& a, const AcquisitionSettings& b) {
// The name must be a string literal, because it is joined to the rest of the message at compile
// time.
#define CORVANE_LOCKED(field, name) \
    if (a.field != b.field) CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, name " cannot change while the camera is streaming");
    // Width, height, pixel format and compression, which set the image part of PayloadSize, are
    // all locked, so that part stays constant while streaming.
    CORVANE_LOCKED(sensorWidth, "SensorWidth")
    CORVANE_LOCKED(sensorHeight, "SensorHeight")
    CORVANE_LOCKED(width, "Width")
    CORVANE_LOCKED(height, "Height")
    CORVANE_LOCKED(binningHorizontal, "BinningHorizontal")
    CORVANE_LOCKED(binningVertical, "BinningVertical")
    CORVANE_LOCKED(decimationHorizontal, "DecimationHorizontal")
    CORVANE_LOCKED(decimationVertical, "DecimationVertical")
    CORVANE_LOCKED(pixelFormat, "PixelFormat")
    CORVANE_LOCKED(acquisitionMode, "AcquisitionMode")
    CORVANE_LOCKED(acquisitionFrameCount, "AcquisitionFrameCount")
    CORVANE_LOCKED(triggerMode, "TriggerMode")
    CORVANE_LOCKED(triggerSource, "TriggerSource")
    CORVANE_LOCKED(trigger, "The trigger settings")
    CORVANE_LOCKED(bufferCount, "Stream buffer count")
    CORVANE_LOCKED(bufferHandlingMode, "Stream buffer handling mode")
    CORVANE_LOCKED(playbackFolder, "Playback folder")
    CORVANE_LOCKED(lineTimeNs, "Line time")
    CORVANE_LOCKED(chunks, "Chunk selection")
    CORVANE_LOCKED(compression, "ImageCompressionMode")
#undef CORVANE_LOCKED
}

}  // namespace Corvane::detail
