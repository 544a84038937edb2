/*
 * Gives typed access to the chunk values of an image and copies them into a node map's registers.
 * A ChunkData reads through a ChunkSource, which guards the current table with a mutex and refuses
 * access once released. Getters take a shared pointer to the constant table, check that it was not
 * refused and holds the wanted chunk, and read the value by its kind's index. The lock is held
 * only while the pointer is fetched, so a reader keeps a consistent table even if the source is
 * set or released meanwhile.
 */
#include "Corvane/ChunkData.h"

#include <cstring>
#include <string>

#include "Corvane/GenApi/GenApi.h"
#include "core/Throw.h"
#include "images/chunks/ChunkSource.h"

namespace Corvane {

using detail::ChunkKind;
using detail::ChunkSource;
using detail::ChunkTable;
using detail::ChunkValueType;

namespace detail {

std::shared_ptr<const ChunkTable> ChunkSource::Table() const {
    std::lock_guard lock(m_mutex);
    if (m_released)
        CORVANE_THROW(CORVANE_ERR_INVALID_BUFFER,
                      "The chunk data belongs to an image that has been released; its buffer went back to the stream");
    return m_table;
}

// Setting a table also ends the released state, so a source can be used again for another frame.
void ChunkSource::Set(std::shared_ptr<const ChunkTable> table) {
    std::lock_guard lock(m_mutex);
    m_table = std::move(table);
    m_released = false;
}

// Dropping the table here does not invalidate a pointer already handed out by Table(); that
// caller's table lives until its last reference goes.
void ChunkSource::Release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_table = std::make_shared<ChunkTable>();
}

}  // namespace detail

namespace {

// Refusal is tested first because a refused table has no chunk marked present and would otherwise
// be reported as merely lacking the chunk. The result refers to the argument, so the caller must
// keep its shared pointer alive while using it.
const ChunkTable& Checked(const ChunkTable& table, ChunkKind kind) {
    if (table.refused)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "The chunk data was refused: " << table.refusal);
    if (!table.Has(kind))
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "The image carries no " << detail::InfoOf(kind).feature
                                                                         << " chunk (enable it with ChunkSelector/ChunkEnable and ChunkModeActive)");
    return table;
}

int64_t IntOf(const ChunkSource& source, ChunkKind kind) {
    // The named pointer holds the table for the whole read; Checked only passes a reference
    // through.
    const auto table = source.Table();
    return Checked(*table, kind).ints[static_cast<size_t>(kind)];
}

double FloatOf(const ChunkSource& source, ChunkKind kind) {
    const auto table = source.Table();
    return Checked(*table, kind).floats[static_cast<size_t>(kind)];
}

}  // namespace

ChunkData::ChunkData() : m_source(std::make_shared<ChunkSource>()) {}

// Shares the given source instead of copying it, so a later Set or Release on that source shows
// through this object.
ChunkData::ChunkData(std::shared_ptr<ChunkSource> source) : m_source(std::move(source)) {}

// The copy gets its own source over the same constant table, so releasing the original's source
// later does not affect it. Copying from a released source throws.
ChunkData::ChunkData(const ChunkData& src) : m_source(std::make_shared<ChunkSource>()) {
    m_source->Set(src.m_source->Table());
}

ChunkData& ChunkData::operator=(const ChunkData& src) {
    // The table is replaced inside the existing source, so other holders of that source see the
    // change too. Without the self test, assigning a released object to itself would throw.
    if (this != &src) m_source->Set(src.m_source->Table());
    return *this;
}

ChunkData::~ChunkData() = default;

// The macro must match the kind's type in the table of ChunkLayout.cpp: ParseChunks fills only the
// array for that type, and the other one would read as 0.
#define CORVANE_CHUNK_FLOAT(Name) \
    double ChunkData::Get##Name() const { return FloatOf(*m_source, ChunkKind::Name); }
// Image is a byte block, yet works here because ParseChunks stores its length in the integer
// array; GetImage therefore returns a byte count.
#define CORVANE_CHUNK_INT(Name) \
    int64_t ChunkData::Get##Name() const { return IntOf(*m_source, ChunkKind::Name); }

CORVANE_CHUNK_FLOAT(BlackLevel)
CORVANE_CHUNK_FLOAT(CompressionRatio)
CORVANE_CHUNK_FLOAT(ExposureTime)
CORVANE_CHUNK_FLOAT(Gain)
CORVANE_CHUNK_FLOAT(InferenceConfidence)
CORVANE_CHUNK_FLOAT(Scan3dAxisMax)
CORVANE_CHUNK_FLOAT(Scan3dAxisMin)
CORVANE_CHUNK_FLOAT(Scan3dCoordinateOffset)
CORVANE_CHUNK_FLOAT(Scan3dCoordinateReferenceValue)
CORVANE_CHUNK_FLOAT(Scan3dCoordinateScale)
CORVANE_CHUNK_FLOAT(Scan3dInvalidDataValue)
CORVANE_CHUNK_FLOAT(Scan3dTransformValue)
CORVANE_CHUNK_FLOAT(TimerValue)
CORVANE_CHUNK_INT(CRC)
CORVANE_CHUNK_INT(CompressionMode)
CORVANE_CHUNK_INT(CounterValue)
CORVANE_CHUNK_INT(EncoderValue)
CORVANE_CHUNK_INT(ExposureEndLineStatusAll)
CORVANE_CHUNK_INT(FrameID)
CORVANE_CHUNK_INT(Height)
CORVANE_CHUNK_INT(Image)
CORVANE_CHUNK_INT(InferenceFrameId)
CORVANE_CHUNK_INT(InferenceResult)
CORVANE_CHUNK_INT(LinePitch)
CORVANE_CHUNK_INT(LineStatusAll)
CORVANE_CHUNK_INT(OffsetX)
CORVANE_CHUNK_INT(OffsetY)
CORVANE_CHUNK_INT(PartSelector)
CORVANE_CHUNK_INT(PixelDynamicRangeMax)
CORVANE_CHUNK_INT(PixelDynamicRangeMin)
CORVANE_CHUNK_INT(ScanLineSelector)
CORVANE_CHUNK_INT(SequencerSetActive)
CORVANE_CHUNK_INT(StreamChannelID)
CORVANE_CHUNK_INT(Timestamp)
CORVANE_CHUNK_INT(TimestampLatchValue)
CORVANE_CHUNK_INT(TransferBlockID)
CORVANE_CHUNK_INT(TransferQueueCurrentBlockCount)
CORVANE_CHUNK_INT(Width)

#undef CORVANE_CHUNK_FLOAT
#undef CORVANE_CHUNK_INT

int64_t ChunkData::GetSerialDataLength() const { return IntOf(*m_source, ChunkKind::SerialDataLength); }

InferenceBoundingBoxResult ChunkData::GetInferenceBoundingBoxResult() const {
    const auto table = m_source->Table();
    const ChunkTable& t = Checked(*table, ChunkKind::InferenceBoundingBoxResult);
    // ParseChunks keeps these bytes without checking their length, and an empty block still counts
    // as present.
    return InferenceBoundingBoxResult(t.inference.data(), static_cast<int64_t>(t.inference.size()));
}

void ChunkData::SetChunks(GenApi::INodeMap& pNodeMap) {
    const auto table = m_source->Table();
    if (table->refused)
        CORVANE_THROW(CORVANE_ERR_PARSING_CHUNK_DATA, "The chunk data was refused: " << table->refusal);
    // The chunk features are read-only to the user: their registers are written through the
    // map's port, as a chunk adapter writes them, and the nodes over them read afresh.
    auto* port = dynamic_cast<GenApi::IPort*>(pNodeMap.GetNode("Device"));
    // A map without a usable "Device" port is left unchanged, and no error is raised.
    if (port == nullptr) return;
    for (size_t k = 0; k < detail::kChunkKinds; ++k) {
        const auto kind = static_cast<ChunkKind>(k);
        const auto& info = detail::InfoOf(kind);
        // An absent chunk leaves its register as it was. Byte blocks are skipped because they have
        // no 8-byte value to write.
        if (!table->present[k] || info.type == ChunkValueType::Bytes) continue;
        // The register's name is the feature's plus "Reg", such as "ChunkGainReg"; kinds without
        // such a register are passed over.
        auto* reg = dynamic_cast<GenApi::IRegister*>(pNodeMap.GetNode((std::string(info.feature) + "Reg").c_str()));
        if (reg == nullptr) continue;
        const int64_t length = reg->GetLength();
        if (length != 8) continue;  // only the 8-byte value registers the chunks were made for
        uint8_t bytes[8];
        if (info.type == ChunkValueType::Int) {
            const auto v = static_cast<uint64_t>(table->ints[k]);
            // Shifting puts the lowest byte first whatever the host's byte order: 258 becomes 02
            // 01 followed by six zeros.
            for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(v >> (8 * i));
        } else {
            uint64_t v;
            static_assert(sizeof v == sizeof(double));
            // The double's bit pattern is copied, not its value converted, so the register
            // receives the exact IEEE bytes.
            std::memcpy(&v, &table->floats[k], sizeof v);
            for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(v >> (8 * i));
        }
        port->Write(bytes, reg->GetAddress(), length);
    }
}

}  // namespace Corvane
