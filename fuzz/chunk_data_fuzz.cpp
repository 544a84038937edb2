// A frame payload with chunks from untrusted bytes: every getter of its chunk data, its CRC check
// and its inference boxes, and the bytes read as an inference result of their own. A converted
// copy holds pixels alone: whatever they are, it has no chunks to read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Corvane/ChunkData.h"
#include "Corvane/Image.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // An exactly sized copy, so that a read past the payload is a read past the allocation.
    std::unique_ptr<uint8_t[]> payload(new uint8_t[size]);
    std::memcpy(payload.get(), data, size);
    fuzz::Refusable([&] {
        Corvane::InferenceBoundingBoxResult result(payload.get(), static_cast<int64_t>(size));
        for (int i = 0; i < result.GetBoxCount(); ++i) (void)result.GetBoxAt(static_cast<uint16_t>(i));
    });
    fuzz::Refusable([&] {
        const size_t height = size >= 8 ? size / 8 : 1;
        Corvane::ImagePtr image = Corvane::Image::Create(1, height, 0, 0, Corvane::PixelFormat_Mono8, payload.get(),
                                                         Corvane::PAYLOAD_TYPE_EXTENDED_CHUNK, size);
        (void)image->CheckCRC();
        const Corvane::ChunkData& chunks = image->GetChunkData();
        const auto read = [](auto getter) { fuzz::Refusable([&] { (void)getter(); }); };
        read([&] { return chunks.GetFrameID(); });
        read([&] { return chunks.GetCRC(); });
        read([&] { return chunks.GetImage(); });
        read([&] { return chunks.GetExposureTime(); });
        read([&] { return chunks.GetTimestamp(); });
        read([&] {
            const auto boxes = chunks.GetInferenceBoundingBoxResult();
            for (int i = 0; i < boxes.GetBoxCount(); ++i) (void)boxes.GetBoxAt(static_cast<uint16_t>(i));
            return boxes.GetBoxCount();
        });
        fuzz::Refusable([&] {
            Corvane::ImagePtr converted = image->Convert(Corvane::PixelFormat_Mono16);
            if (converted->GetTLPayloadType() != Corvane::PAYLOAD_TYPE_IMAGE) std::abort();
            fuzz::Refusable([&] {
                (void)converted->GetChunkData().GetFrameID();
                std::abort();  // pixels read as a chunk
            });
        });
    });
    return 0;
}
