// The camera's chunk features: ChunkModeActive switches chunk data on, ChunkSelector chooses a
// chunk and ChunkEnable says whether it is sent. ChunkEnable holds one value per selector
// entry (one register element each). Each entry sends these chunks:
// its own, except ExposureEndLineStatusAll, which sends ExposureEndLineStatusAll and
// LineStatusAll, and SerialData, which sends nothing (the camera has no serial port). The
// image chunk is always sent while ChunkModeActive is on. Cameras configured with
// "inference": true also send the detector's chunks (DiscDetector.h) while it is on.
#pragma once

#include <array>
#include <mutex>
#include <string_view>

#include "Corvane/CameraDefs.h"
#include "acquisition/ChunkSettings.h"
#include "acquisition/ChunkWriter.h"
#include "acquisition/FrameHandle.h"
#include "devices/DeviceMemory.h"
#include "devices/behaviour/FeatureRoutes.h"
#include "images/ImageState.h"

namespace Corvane::detail {

class ChunkFeatures {
public:
    // Acts on a write of ChunkSelector or ChunkEnable; true when the feature is one of the
    // chunk features (the payload size may have changed).
    bool OnWrite(std::string_view feature, DeviceMemory& device);
    // Registers the chunk switches; `payloadChanged` follows each (the payload grows or shrinks).
    void Register(FeatureRoutes& routes, DeviceMemory& device, std::function<void()> payloadChanged);
    ChunkSettings Read(DeviceMemory& device, bool detector) const;
    // The registers of the camera's other behaviours that chunks report.
    static ChunkDeviceValues DeviceValues(DeviceMemory& device);

    // On the acquisition thread, before the frame is queued: appends its chunks when the
    // frame has room for them (its payload is larger than its pixels).
    static void AppendTo(const FrameHandle& frame, const AcquisitionSettings& settings, DeviceMemory& device);
    // The image of a frame with chunks: payload type, payload size, layout id (bit k set for
    // chunk kind k sent, bit 63 for the detector's chunks) and the CRC the chunks carry.
    static void Describe(const FrameHandle& frame, const AcquisitionSettings& settings, ImageMetadata& metadata);
    // The payload of the inference device event (a DeviceEventInferenceData) of one frame.
    static std::vector<uint8_t> InferenceEventPayload(const AcquisitionSettings& settings, uint64_t frameId);
};

}  // namespace Corvane::detail
