/*
 * Turns one image into a flat run of fixed-width fields followed by its pixel bytes, and back. The
 * fields have no tags, so the writer and the reader must agree on order and width; a change to one
 * needs the same change in the other and a new version in both file formats that embed the record.
 * Optional values take up their space even when absent, and a flag bit tells whether they count.
 * The fields dataAbsoluteMin, dataAbsoluteMax and privateData are not part of the record.
 */
#include "images/ImageRecord.h"

#include "images/ImageState.h"

namespace Corvane::detail {

namespace {
// These bits are stored in files, so their values must stay as they are. An incomplete image with
// a CRC stores 1 | 2 = 3.
enum RecordFlags : uint8_t { kIncomplete = 1, kHasCRC = 2, kHasTLPixelFormat = 4, kHasValidPayloadSize = 8 };
}

void WriteImageRecord(BinaryWriter& out, const IImage& image) {
    // The state is reached through Image, not through the interface, so another implementation of
    // IImage is refused.
    const auto* own = dynamic_cast<const Image*>(&image);
    if (own == nullptr) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image was not made by this SDK");
    const ImageState& state = own->State();
    // Held until the last pixel byte is written, so the fields and the pixels belong to the same
    // moment.
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    const ImageGeometry& g = state.geometry;
    const ImageMetadata& m = state.metadata;
    // The smaller of the two, so the write below never reads past the end of the pixel memory.
    const uint64_t pixelBytes = std::min(own->GetImageSize(), state.pixels.size);
    out.Put<uint32_t>(static_cast<uint32_t>(g.pixelFormat));
    for (uint64_t v : {g.width, g.height, g.offsetX, g.offsetY, g.xPadding, g.yPadding}) out.Put<uint64_t>(v);
    for (uint64_t v : {m.frameID, m.id, m.streamIndex, m.timeStamp, m.chunkLayoutId}) out.Put<uint64_t>(v);
    out.Put<uint64_t>(m.payloadType);
    out.Put<uint32_t>(static_cast<uint32_t>(m.tlPayloadType));
    // An absent value is written as 0; its flag bit is what tells it apart from a real 0.
    out.Put<uint64_t>(m.tlPixelFormat.value_or(0));
    out.Put<uint32_t>(static_cast<uint32_t>(m.tlPixelFormatNamespace));
    out.Put<int32_t>(static_cast<int32_t>(m.status));
    out.Put<uint32_t>(static_cast<uint32_t>(m.colorProcessing));
    out.Put<uint8_t>(static_cast<uint8_t>((m.incomplete ? kIncomplete : 0) | (m.crc ? kHasCRC : 0) |
                                          (m.tlPixelFormat ? kHasTLPixelFormat : 0) |
                                          (m.validPayloadSize ? kHasValidPayloadSize : 0)));
    out.Put<uint32_t>(m.crc.value_or(0));
    out.Put<uint64_t>(m.validPayloadSize.value_or(0));
    out.Put<uint64_t>(state.dataSize);
    out.Put<uint64_t>(pixelBytes);
    if (pixelBytes != 0) out.Bytes(state.pixels.data, pixelBytes);
}

ImagePtr ReadImageRecord(BinaryReader& in) {
    ImageGeometry g;
    const auto format = in.Get<uint32_t>();
    // Tested while still a plain number, because the size calculation and the error text below
    // look the format up.
    if (!IsPixelFormat(format))
        CORVANE_THROW(CORVANE_ERR_IO, "'" << in.FileName() << "' is corrupt: pixel format " << format << " does not exist");
    g.pixelFormat = static_cast<PixelFormatEnums>(format);
    // The pointer list repeats the writer's order, so one loop can fill the fields.
    for (size_t* v : {&g.width, &g.height, &g.offsetX, &g.offsetY, &g.xPadding, &g.yPadding}) *v = in.Get<uint64_t>();
    ImageMetadata m;
    for (uint64_t* v : {&m.frameID, &m.id, &m.streamIndex, &m.timeStamp, &m.chunkLayoutId}) *v = in.Get<uint64_t>();
    m.payloadType = in.Get<uint64_t>();
    m.tlPayloadType = static_cast<PayloadTypeInfoIDs>(in.Get<uint32_t>());
    const auto tlPixelFormat = in.Get<uint64_t>();
    m.tlPixelFormatNamespace = static_cast<PixelFormatNamespaceID>(in.Get<uint32_t>());
    m.status = static_cast<ImageStatus>(in.Get<int32_t>());
    m.colorProcessing = static_cast<ColorProcessingAlgorithm>(in.Get<uint32_t>());
    const auto flags = in.Get<uint8_t>();
    const auto crc = in.Get<uint32_t>();
    const auto validPayloadSize = in.Get<uint64_t>();
    const auto dataSize = in.Get<uint64_t>();
    const auto pixelBytes = in.Get<uint64_t>();
    m.incomplete = (flags & kIncomplete) != 0;
    if (flags & kHasCRC) m.crc = crc;
    if (flags & kHasTLPixelFormat) m.tlPixelFormat = tlPixelFormat;
    if (flags & kHasValidPayloadSize) m.validPayloadSize = validPayloadSize;

    auto image = std::make_shared<Image>();
    ImageState& state = image->State();
    // Taken before the metadata is replaced below. A stored id of 0 counts as none, and the new
    // image then keeps the id it had from its construction.
    const uint64_t ownID = state.metadata.id;
    state.geometry = g;
    state.metadata = m;
    if (m.id == 0) state.metadata.id = ownID;
    // Only a compressed payload may be smaller than its geometry: readers of an uncompressed
    // image take width x height pixels from its memory.
    if (dataSize != 0 && !image->IsCompressed())
        CORVANE_THROW(CORVANE_ERR_IO, "'" << in.FileName() << "' is corrupt: an uncompressed "
                                          << PixelFormatInfoOf(g.pixelFormat).name << " image with a payload size of "
                                          << dataSize << " bytes");
    size_t expected = 0;
    try {
        // A compressed payload states its own size; otherwise the geometry decides. 640 x 480 at 8
        // bits without padding gives 307200.
        expected = dataSize != 0 ? dataSize : g.ImageBytes();
    } catch (const Exception&) {
        // An overflow in the geometry arrives as a parameter error; here the numbers come from the
        // file, so it is reported as a file error.
        CORVANE_THROW(CORVANE_ERR_IO, "'" << in.FileName() << "' is corrupt: impossible image size");
    }
    if (pixelBytes != expected)
        CORVANE_THROW(CORVANE_ERR_IO, "'" << in.FileName() << "' is corrupt: " << pixelBytes << " pixel bytes for an image of "
                                          << expected);
    // Must stay ahead of Allocate: the length comes from the file, and that much memory is
    // zero-filled before the first pixel byte is read.
    in.Require(pixelBytes);
    PixelStorage pixels = PixelStorage::Allocate(pixelBytes);
    in.Bytes(pixels.data, pixelBytes);

    // Set without the image's lock, since no other thread can hold the new image before it is
    // returned.
    state.dataSize = dataSize;
    state.pixels = std::move(pixels);
    return ImagePtr(std::move(image));
}

}  // namespace Corvane::detail
