// Everything the virtual camera's acquisition engine needs to know about one acquisition: the
// image format, the sensor's analog settings, timing, triggering and the host-side stream.
// A plain value; the node map fills it in and the engine validates it when it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Corvane/CameraDefs.h"
#include "Corvane/TransportLayerDefs.h"
#include "acquisition/PolarizedScene.h"
#include "acquisition/pipeline/PipelineSettings.h"
#include "acquisition/ChunkSettings.h"
#include "acquisition/TriggerSettings.h"
#include "acquisition/compression/CompressionSettings.h"

namespace Corvane::detail {

struct AcquisitionSettings {
    // Sensor and region of interest. Width/Height/OffsetX/OffsetY count delivered pixels,
    // i.e. after binning and decimation, as the camera's features do.
    size_t sensorWidth = 1440;
    size_t sensorHeight = 1080;
    size_t width = 1440;
    size_t height = 1080;
    size_t offsetX = 0;
    size_t offsetY = 0;
    unsigned binningHorizontal = 1;
    unsigned binningVertical = 1;
    unsigned decimationHorizontal = 1;
    unsigned decimationVertical = 1;
    // Mirrors the delivered image (within the region of interest).
    bool reverseX = false;
    bool reverseY = false;
    PixelFormatEnums pixelFormat = PixelFormat_Mono8;

    // Steps and minimum the region must keep to (whole Bayer cells, whole packed groups).
    size_t widthIncrement = 4;
    size_t heightIncrement = 2;
    size_t offsetXIncrement = 4;
    size_t offsetYIncrement = 2;
    size_t minWidth = 16;
    size_t minHeight = 8;

    // Analog: exposure in microseconds, gain in dB, black level in percent of full scale.
    double exposureTimeUs = 10000.0;
    double gainDb = 0.0;
    double blackLevelPercent = 0.0;
    TestPatternEnums testPattern = TestPattern_Off;

    // Timing. Without a frame-rate limit the camera runs as fast as exposure and readout allow.
    double acquisitionFrameRate = 30.0;
    bool acquisitionFrameRateEnable = false;
    // Readout time of one sensor row; the frame period never drops below rows x line time.
    uint64_t lineTimeNs = 4630;

    AcquisitionModeEnums acquisitionMode = AcquisitionMode_Continuous;
    uint64_t acquisitionFrameCount = 2;
    TriggerModeEnums triggerMode = TriggerMode_Off;
    TriggerSourceEnums triggerSource = TriggerSource_Software;
    TriggerSettings trigger;

    // Host side: buffers announced to the stream and what happens when the consumer is slow.
    size_t bufferCount = 10;
    StreamBufferHandlingModeEnum bufferHandlingMode = StreamBufferHandlingMode_OldestFirst;

    // When not empty, frames are the folder's images (PGM/PPM) in name order, cycling.
    std::string playbackFolder;

    PolarizedSensor polarization;
    PipelineSettings pipeline;
    ChunkSettings chunks;
    CompressionSettings compression;

    bool operator==(const AcquisitionSettings&) const = default;
};

// Throws CORVANE_ERR_INVALID_PARAMETER naming the offending setting and its allowed range.
void ValidateSettings(const AcquisitionSettings& settings);

// Sensor pixels one delivered pixel stands for, horizontally and vertically.
inline size_t StepX(const AcquisitionSettings& s) { return size_t(s.binningHorizontal) * s.decimationHorizontal; }
inline size_t StepY(const AcquisitionSettings& s) { return size_t(s.binningVertical) * s.decimationVertical; }
// Largest region after binning and decimation (WidthMax/HeightMax).
inline size_t MaxWidth(const AcquisitionSettings& s) { return s.sensorWidth / StepX(s); }
inline size_t MaxHeight(const AcquisitionSettings& s) { return s.sensorHeight / StepY(s); }

// Exact bytes of one frame (PayloadSize); throws for a format the camera cannot produce.
size_t PayloadSize(const AcquisitionSettings& settings);

// Shortest frame period the sensor allows: exposure or readout of the rows read, the longer.
uint64_t MinimumFramePeriodNs(const AcquisitionSettings& settings);
// The period the camera actually runs at in free-running mode (frame-rate limit included).
uint64_t FramePeriodNs(const AcquisitionSettings& settings);
double ResultingFrameRate(const AcquisitionSettings& settings);

// Settings that may change while streaming (exposure, gain, black level, frame rate, test
// pattern, offsets and mirroring within the unchanged size); a change of any other one throws
// CORVANE_ERR_ACCESS_DENIED naming it.
void CheckLiveChange(const AcquisitionSettings& running, const AcquisitionSettings& wanted);

}  // namespace Corvane::detail
