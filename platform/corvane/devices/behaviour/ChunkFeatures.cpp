/*
 * Turns the chunk registers into acquisition settings, then turns those settings into the chunk
 * bytes and metadata of each frame. Read takes a snapshot of the switches, and AppendTo and
 * Describe work from that snapshot rather than from the switches. Both compare the payload size
 * with the image size and leave a frame without surplus alone. AppendTo has to run first, because
 * Describe picks the CRC out of the finished buffer. The class keeps no state of its own: the
 * registers hold it.
 */
#include "devices/behaviour/ChunkFeatures.h"

#include <cstring>

#include "Corvane/DeviceEventData.h"
#include "Corvane/Exception.h"
#include "acquisition/DiscDetector.h"
#include "acquisition/PixelLayout.h"

namespace Corvane::detail {
namespace {

// The chunks each selector entry sends.
struct EntryChunks {
    // Doubles as the index of the entry's element in the ChunkEnable register.
    ChunkSelectorEnums entry;
    ChunkKind first, second;  // second == first: one chunk
};
// Read looks only at entries with a row here; a selector entry without one has no influence on the
// settings.
constexpr EntryChunks kEntries[] = {
    {ChunkSelector_Image, ChunkKind::Image, ChunkKind::Image},
    {ChunkSelector_CRC, ChunkKind::CRC, ChunkKind::CRC},
    {ChunkSelector_FrameID, ChunkKind::FrameID, ChunkKind::FrameID},
    {ChunkSelector_OffsetX, ChunkKind::OffsetX, ChunkKind::OffsetX},
    {ChunkSelector_OffsetY, ChunkKind::OffsetY, ChunkKind::OffsetY},
    {ChunkSelector_Width, ChunkKind::Width, ChunkKind::Width},
    {ChunkSelector_Height, ChunkKind::Height, ChunkKind::Height},
    {ChunkSelector_ExposureTime, ChunkKind::ExposureTime, ChunkKind::ExposureTime},
    {ChunkSelector_Gain, ChunkKind::Gain, ChunkKind::Gain},
    {ChunkSelector_BlackLevel, ChunkKind::BlackLevel, ChunkKind::BlackLevel},
    {ChunkSelector_PixelFormat, ChunkKind::PixelFormat, ChunkKind::PixelFormat},
    {ChunkSelector_Timestamp, ChunkKind::Timestamp, ChunkKind::Timestamp},
    {ChunkSelector_SequencerSetActive, ChunkKind::SequencerSetActive, ChunkKind::SequencerSetActive},
    {ChunkSelector_ExposureEndLineStatusAll, ChunkKind::ExposureEndLineStatusAll, ChunkKind::LineStatusAll},
};

// The image block: the compressed image when the camera compressed it.
size_t ImageBytesOf(const FrameInfo& info) {
    // A compressedBytes of 0 marks an uncompressed frame. With 307200 raw bytes and
    // compressedBytes 120000 the chunks start after byte 120000, not after 307200.
    return info.compressedBytes != 0 ? info.compressedBytes : LayoutOf(info.pixelFormat).FrameBytes(info.width, info.height);
}

// Lets a camera without the feature go on with a default. Only the library's own Exception is
// absorbed; other exception types pass through.
int64_t ReadOr(DeviceMemory& device, std::string_view feature, int64_t fallback) {
    try {
        return device.ReadInt(feature);
    } catch (const Exception&) {
        return fallback;
    }
}

}  // namespace

void ChunkFeatures::Register(FeatureRoutes& routes, DeviceMemory& device, std::function<void()> payloadChanged) {
    routes.Add({"ChunkSelector", "ChunkEnable", "ChunkModeActive"},
               [this, &device, changed = std::move(payloadChanged)](std::string_view feature) {
                   // Runs before the callback, so that a payload size worked out there already
                   // sees the image's ChunkEnable forced back to 1.
                   OnWrite(feature, device);
                   changed();
               });
}

bool ChunkFeatures::OnWrite(std::string_view feature, DeviceMemory& device) {
    if (feature != "ChunkSelector" && feature != "ChunkEnable" && feature != "ChunkModeActive") return false;
    // ChunkEnable keeps one value per ChunkSelector entry in its own register element; the
    // image's cannot be switched off.
    if (ReadOr(device, "ChunkSelector", -1) == ChunkSelector_Image)
        device.WriteIntIfChanged("ChunkEnable", ChunkSelector_Image, 1);
    return true;
}

ChunkSettings ChunkFeatures::Read(DeviceMemory& device, bool detector) const {
    ChunkSettings settings;
    settings.active = ReadOr(device, "ChunkModeActive", 0) != 0;
    settings.detector = detector && settings.active;
    for (const EntryChunks& e : kEntries) {
        // The image passes without its register being read, which keeps it enabled whatever the
        // element holds. The flags are filled in even when chunk mode is off, so users of the
        // settings must test `active` as well.
        if (e.entry != ChunkSelector_Image && device.ReadInt("ChunkEnable", static_cast<uint64_t>(e.entry)) == 0)
            continue;
        settings.enabled[size_t(e.first)] = true;
        settings.enabled[size_t(e.second)] = true;
    }
    return settings;
}

ChunkDeviceValues ChunkFeatures::DeviceValues(DeviceMemory& device) {
    ChunkDeviceValues values;
    values.lineStatusAll = ReadOr(device, "LineStatusAll", 0);
    values.counterValue = ReadOr(device, "CounterValue", 0);
    values.encoderValue = ReadOr(device, "EncoderValue", 0);
    values.sequencerSetActive = ReadOr(device, "SequencerSetActive", 0);
    try {
        // When the read fails, timerValueUs keeps the default that ChunkDeviceValues gives it.
        values.timerValueUs = device.ReadFloat("TimerValue");
    } catch (const Exception&) {
    }
    return values;
}

void ChunkFeatures::AppendTo(const FrameHandle& frame, const AcquisitionSettings& settings, DeviceMemory& device) {
    const size_t imageBytes = ImageBytesOf(frame.info);
    if (!settings.chunks.active || frame.info.payloadSize <= imageBytes) return;
    // The smaller of the two sizes is the limit, so a buffer shorter than the announced payload is
    // not written past its end.
    WriteChunks(settings, frame.info, DeviceValues(device), imageBytes, frame.data,
                std::min(frame.bufferSize, frame.info.payloadSize));
}

void ChunkFeatures::Describe(const FrameHandle& frame, const AcquisitionSettings& settings, ImageMetadata& metadata) {
    if (frame.info.payloadSize <= ImageBytesOf(frame.info)) return;
    metadata.tlPayloadType = PAYLOAD_TYPE_EXTENDED_CHUNK;
    metadata.validPayloadSize = frame.info.payloadSize;
    uint64_t layout = 0;
    // Stopping at 63 keeps the top bit free for the detector and the shift in range. If the image
    // were kind 0 and only kind 3 were enabled besides, the id would be 1 + 8 = 9.
    for (size_t k = 0; k < kChunkKinds && k < 63; ++k)
        if (settings.chunks.enabled[k] || k == size_t(ChunkKind::Image)) layout |= uint64_t(1) << k;
    if (settings.chunks.detector) layout |= uint64_t(1) << 63;
    metadata.chunkLayoutId = layout;
    metadata.crc = PeekChunkCRC(frame.data, std::min(frame.bufferSize, frame.info.payloadSize));
}

std::vector<uint8_t> ChunkFeatures::InferenceEventPayload(const AcquisitionSettings& settings, uint64_t frameId) {
    // The result depends on the settings and frame number alone, so the event needs no access to
    // the frame's pixels.
    const DetectorResult found = DetectDisc(settings, frameId);
    DeviceEventInferenceData data{};
    data.result = static_cast<uint32_t>(found.result);
    data.confidence = static_cast<float>(found.confidence);
    data.frameID = frameId;
    std::vector<uint8_t> payload(sizeof data);
    std::memcpy(payload.data(), &data, sizeof data);
    return payload;
}

}  // namespace Corvane::detail
