/*
 * Implements the register nodes of a node map: raw bytes, integers, bit fields, floats and strings
 * that live in a device's register space. A typed node turns its value into bytes and back, while
 * RegisterBase works out address and length on each access, keeps the last bytes read as a cache
 * and goes through its PortImpl to the external port. A write travels from WriteRegister to
 * PortImpl::WriteFor, which tells the map about the written range so that overlapping registers
 * are marked changed. Link has to run before a register is accessed, because it resolves the port
 * and the nodes that supply address, index, offset and length. The public entry points take the
 * map's lock themselves; ReadFor, WriteFor, ReadRegister, WriteRegister and the Do functions rely
 * on the caller holding it.
 */
#include "genapi/RegisterNodes.h"

#include <cfloat>
#include <cstring>

namespace Corvane::GenApi::impl {

// --- PortImpl ------------------------------------------------------------------------------------

PortImpl::PortImpl(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    if (auto p = props.Take("ChunkID")) m_chunkId = p->text;
    props.Take("SwapEndianess");
    props.Take("CacheChunkData");
}

// An unconnected port reports NA, and RegisterBase::NaturalAccessMode combines that into its own
// mode, so the registers of a port become available only once Connect has supplied an external
// port.
EAccessMode PortImpl::NaturalAccessMode() const { return m_external ? m_external->GetAccessMode() : NA; }

void PortImpl::ReadFor(void* buffer, int64_t address, int64_t length) {
    if (!m_external) Fail(GENICAM_ERR_ACCESS, "the port is not connected to a register space");
    m_external->Read(buffer, address, length);
}

// The external write comes first: if it throws, the map is not notified and no overlapping
// register is marked changed. The writer is the register node that caused the write, or null for a
// direct write through the port.
void PortImpl::WriteFor(const void* buffer, int64_t address, int64_t length, NodeImpl* writer) {
    if (!m_external) Fail(GENICAM_ERR_ACCESS, "the port is not connected to a register space");
    m_external->Write(buffer, address, length);
    m_map.OnPortWritten(this, address, length, writer);
}

void PortImpl::Read(void* pBuffer, int64_t Address, int64_t Length) {
    auto lock = Lock();
    ReadFor(pBuffer, Address, Length);
}

void PortImpl::Write(const void* pBuffer, int64_t Address, int64_t Length) {
    // Mutate holds the lock and delays the callbacks until the outermost change has ended, so they
    // do not run in the middle of the write.
    Mutate([&] { WriteFor(pBuffer, Address, Length, nullptr); });
}

// --- RegisterBase --------------------------------------------------------------------------------

RegisterBase::RegisterBase(NodeMapImpl& map, PropertyReader& props) : NodeImpl(map, props) {
    // The address is a sum: all <Address> constants, all <pAddress> values and one index times
    // offset product for each <pIndex>. They are only collected here, since the nodes behind the
    // names may not be built yet; Link resolves them.
    for (auto p : props.TakeAll("Address")) m_addresses.push_back(props.Int(*p));
    for (auto p : props.TakeAll("pAddress")) m_addressNames.push_back(props.Ref(*p));
    for (auto p : props.TakeAll("pIndex")) {
        Index index;
        index.name = props.Ref(*p);
        if (p->HasAttribute("Offset")) {
            // The attribute is parsed by putting its text into a copy of the element, so props.Int
            // can be reused and an error still carries the element's line.
            XmlProperty offset = *p;
            offset.text = p->Attribute("Offset");
            index.offset = props.Int(offset);
            index.hasOffset = true;
        }
        // When both Offset and pOffset are given, Address() prefers the node named by pOffset.
        if (p->HasAttribute("pOffset")) index.offsetName = RefName{p->Attribute("pOffset"), p->line};
        m_indexes.push_back(index);
    }
    if (m_addresses.empty() && m_addressNames.empty() && m_indexes.empty())
        props.Fail(0, "a register needs an <Address>, <pAddress> or <pIndex>");
    const XmlProperty* length = props.Take("Length");
    const XmlProperty* pLength = props.Take("pLength");
    if (length && pLength) props.Fail(pLength->line, "<Length> and <pLength> are exclusive");
    if (length) {
        m_length = props.Int(*length);
        // A constant length must be 1 to 16777216 bytes. A length from <pLength> is not known yet,
        // so Length() applies the same limits on each access.
        if (m_length <= 0 || m_length > (1 << 24)) props.Fail(length->line, "invalid register <Length>");
    } else if (pLength) {
        m_lengthName = props.Ref(*pLength);
    } else {
        props.Fail(0, "a register needs a <Length> or <pLength>");
    }
    if (auto p = props.Take("AccessMode")) m_accessMode = props.AccessMode(*p);
    if (auto p = props.Take("pPort")) m_portName = props.Ref(*p);
    if (auto p = props.Take("Cachable")) {
        m_caching = props.Enum<ECachingMode, ECachingModeClass>(*p, "caching mode");
        if (m_caching == _UndefinedCachingMode) props.Fail(p->line, "invalid caching mode");
    }
}

// Turns the collected names into references. Each DependOn makes this register count as changed
// when the node that supplies part of its address or length, or its port, changes.
void RegisterBase::Link() {
    NodeImpl::Link();
    for (const RefName& name : m_addressNames) {
        m_addressRefs.push_back(ResolveValue(name));
        DependOn(m_addressRefs.back().Node());
    }
    for (Index& index : m_indexes) {
        index.ref = ResolveValue(index.name);
        DependOn(index.ref.Node());
        if (!index.offsetName.Empty()) {
            index.offsetRef = ResolveValue(index.offsetName);
            DependOn(index.offsetRef.Node());
        }
    }
    if (!m_lengthName.Empty()) {
        m_lengthRef = ResolveValue(m_lengthName);
        DependOn(m_lengthRef.Node());
    }
    RefName portName = m_portName;
    if (portName.Empty()) {
        // Without <pPort> a register uses the port named "Device".
        portName = RefName{"Device", Line()};
        // Checked before Resolve so that the error explains the implied port name, which does not
        // appear in the description.
        if (!m_map.FindBuilding("Device")) LinkError(Line(), "has no <pPort> and there is no port named Device");
    }
    m_port = dynamic_cast<PortImpl*>(Resolve(portName));
    if (!m_port) LinkError(portName.line, "'" + portName.name + "' is not a Port");
    DependOn(m_port);
    // The port keeps this list so that a write to it can find the registers it overlaps.
    m_port->registers.push_back(this);
}

// Sorts the port's registers into those with a constant byte range, ordered by start address, and
// those whose range must be evaluated each time. The longest fixed length bounds a search: with a
// longest length of 8, a write of 4 bytes at 0x100 can only overlap fixed registers that start
// above 0xF8 and below 0x104. Needs linked registers, because it calls Address() and Length().
void PortImpl::BuildOverlapIndex() {
    m_fixed.clear();
    m_moving.clear();
    m_longestFixed = 0;
    for (RegisterBase* r : registers) {
        if (r->HasFixedRange()) {
            try {
                const int64_t start = r->Address(), length = r->Length();
                m_fixed.push_back({start, start + length, r});
                m_longestFixed = std::max(m_longestFixed, length);
                continue;
            } catch (const Exception&) {
                // An invalid constant range: checked (and refused) one by one, as before.
            }
        }
        // Reached for registers without a fixed range and for those whose evaluation threw; the
        // indexed ones have left through continue.
        m_moving.push_back(r);
    }
    std::sort(m_fixed.begin(), m_fixed.end(), [](const Fixed& a, const Fixed& b) { return a.address < b.address; });
    // Records how many registers the index covers; once the list has grown past this count, the
    // index is incomplete.
    m_indexedCount = registers.size();
}

// The register is no more accessible than its own mode and its port allow together. It is also NA
// when a node needed for its address or length cannot be read, since the access could not be
// located. Before Link there is no port, hence NA.
EAccessMode RegisterBase::NaturalAccessMode() const {
    if (!m_port) return NA;
    EAccessMode mode = Combine(m_accessMode, m_port->GetAccessMode());
    // Leaves early so that the address nodes are not queried for a register that is unavailable
    // anyway.
    if (!IsAvailable(mode)) return mode;
    for (const ValueRef& ref : m_addressRefs)
        if (!ValueRefReadable(ref)) return NA;
    for (const Index& index : m_indexes)
        if (!ValueRefReadable(index.ref) || !ValueRefReadable(index.offsetRef)) return NA;
    if (!ValueRefReadable(m_lengthRef)) return NA;
    return mode;
}

int64_t RegisterBase::Length() {
    const int64_t length = m_lengthRef ? m_lengthRef.GetInt() : m_length;
    if (length <= 0 || length > (1 << 24)) Fail(GENICAM_ERR_OUT_OF_RANGE, "invalid register length " + std::to_string(length));
    return length;
}

// Sums in unsigned arithmetic, where wrapping is defined and a negative index still subtracts:
// index -1 with offset 4 lowers the address by 4. With <Address> 0x1000, index 3 and offset 0x10
// the result is 0x1030.
int64_t RegisterBase::Address() {
    uint64_t address = 0;
    for (int64_t a : m_addresses) address += static_cast<uint64_t>(a);
    for (const ValueRef& ref : m_addressRefs) address += static_cast<uint64_t>(ref.GetInt());
    for (const Index& index : m_indexes) {
        // Without any offset the register's own length is the stride, as in an array of registers:
        // base 0x1000, index 3 and length 4 give 0x100C.
        const int64_t offset = index.offsetRef ? index.offsetRef.GetInt() : (index.hasOffset ? index.offset : Length());
        address += static_cast<uint64_t>(index.ref.GetInt()) * static_cast<uint64_t>(offset);
    }
    // The last evaluated range is remembered as a side effect; LearnRange calls this function for
    // exactly that.
    m_lastAddress = static_cast<int64_t>(address);
    m_lastLength = Length();
    return m_lastAddress;
}

// Evaluates the current range without letting an exception out. False means that the range could
// not be evaluated or that the address is negative.
bool RegisterBase::LearnRange() {
    try {
        Address();
    } catch (const Exception&) {
        return false;
    }
    return m_lastAddress >= 0;
}

// Returns the node's own buffer, so the reference holds only until the next read or write of this
// register. The cache counts only for the same address and length, because an index or length node
// may have moved the register since.
const std::vector<uint8_t>& RegisterBase::ReadRegister(bool ignoreCache) {
    const int64_t address = Address();
    const int64_t length = Length();
    if (!ignoreCache && m_caching != NoCache && m_cacheValid && m_cacheAddress == address &&
        static_cast<int64_t>(m_cache.size()) == length)
        return m_cache;
    // Marked invalid before the buffer is overwritten: if the port read throws, the zero-filled
    // bytes must not pass for register contents later.
    m_cacheValid = false;
    m_cache.assign(static_cast<size_t>(length), 0);
    m_port->ReadFor(m_cache.data(), address, length);
    m_cacheAddress = address;
    // With NoCache the buffer merely carries the result. A read with ignoreCache still refreshes
    // the cache in the other modes.
    m_cacheValid = m_caching != NoCache;
    return m_cache;
}

void RegisterBase::WriteRegister(const std::vector<uint8_t>& bytes) {
    const int64_t address = Address();
    // Dropped before the write, so after a failed write the next read asks the device instead of
    // returning old bytes.
    m_cacheValid = false;
    m_port->WriteFor(bytes.data(), address, static_cast<int64_t>(bytes.size()), this);
    // Only WriteThrough keeps the written bytes as the new contents, and only if they fill the
    // register; otherwise the next read goes to the port. Length() is asked again because it may
    // come from another node.
    if (m_caching == WriteThrough && static_cast<int64_t>(bytes.size()) == Length()) {
        m_cache = bytes;
        m_cacheAddress = address;
        m_cacheValid = true;
    }
    Changed();
}

void RegisterBase::Set(const uint8_t* pBuffer, int64_t Length, bool Verify) {
    Mutate([&] {
        CheckWritable();
        // The parameter Length hides the method of that name, hence this->.
        const int64_t full = this->Length();
        if (Length < 0 || Length > full || (Length > 0 && !pBuffer))
            Fail(GENICAM_ERR_INVALID_ARGUMENT, "cannot write " + std::to_string(Length) + " bytes to a register of " +
                                                   std::to_string(full) + " bytes");
        if (Length == full) {
            WriteRegister(std::vector<uint8_t>(pBuffer, pBuffer + Length));
        } else {
            // A shorter write replaces only the leading bytes and leaves the rest of the register
            // alone, with no read beforehand. The cache is dropped because it no longer matches as
            // a whole.
            const int64_t address = Address();
            m_cacheValid = false;
            m_port->WriteFor(pBuffer, address, Length, this);
            Changed();
        }
    });
}

void RegisterBase::Get(uint8_t* pBuffer, int64_t Length, bool Verify, bool IgnoreCache) {
    auto lock = Lock();
    CheckReadable();
    const int64_t full = this->Length();
    if (Length < 0 || Length > full || (Length > 0 && !pBuffer))
        Fail(GENICAM_ERR_INVALID_ARGUMENT, "cannot read " + std::to_string(Length) + " bytes from a register of " +
                                               std::to_string(full) + " bytes");
    // A null buffer is accepted for length 0, so this returns before the port or memcpy is
    // involved.
    if (Length == 0) return;
    // The whole register is read even if fewer bytes were asked for; the caller gets the leading
    // ones.
    const std::vector<uint8_t>& bytes = ReadRegister(IgnoreCache);
    std::memcpy(pBuffer, bytes.data(), static_cast<size_t>(Length));
}

int64_t RegisterBase::GetLength() {
    auto lock = Lock();
    return Length();
}

int64_t RegisterBase::GetAddress() {
    auto lock = Lock();
    return Address();
}

// --- RegisterImpl --------------------------------------------------------------------------------

GenICam::gcstring RegisterImpl::ToString(bool Verify, bool IgnoreCache) {
    auto lock = Lock();
    CheckReadable();
    return FormatBytes(ReadRegister(IgnoreCache)).c_str();
}

void RegisterImpl::FromString(const GenICam::gcstring& ValueStr, bool Verify) {
    std::vector<uint8_t> bytes;
    if (!ParseBytes(ValueStr.c_str(), bytes))
        Fail(GENICAM_ERR_INVALID_ARGUMENT, std::string("'") + ValueStr.c_str() + "' is not a hexadecimal byte string");
    // Set decides about the size: fewer bytes than the register holds overwrite only its start,
    // more are refused.
    Set(bytes.data(), static_cast<int64_t>(bytes.size()), Verify);
}

// --- IntRegImpl ----------------------------------------------------------------------------------

IntRegImpl::IntRegImpl(NodeMapImpl& map, PropertyReader& props) : IntegerFacade<RegisterBase>(map, props) {
    if (auto p = props.Take("Sign")) {
        m_sign = props.Enum<ESign, ESignClass>(*p, "sign");
        if (m_sign == _UndefinedSign) props.Fail(p->line, "invalid sign");
    }
    if (auto p = props.Take("Endianess")) {
        m_endian = props.Enum<EEndianess, EEndianessClass>(*p, "endianness");
        if (m_endian == _UndefinedEndian) props.Fail(p->line, "invalid endianness");
    }
    // Covers only a constant <Length>; Bits() repeats the check on access for a length that comes
    // from a node.
    if (m_length > 8) props.Fail(0, "an integer register must be 1 to 8 bytes long");
}

// Joins the bytes into one number: 12 34 becomes 0x3412 in little endian and 0x1234 otherwise.
// Callers check through Bits() that there are at most 8 bytes; the first ones would be shifted out
// of a longer register.
uint64_t IntRegImpl::Decode(const std::vector<uint8_t>& bytes) const {
    uint64_t v = 0;
    const size_t n = bytes.size();
    if (m_endian == LittleEndian)
        for (size_t i = n; i-- > 0;) v = (v << 8) | bytes[i];
    else
        for (size_t i = 0; i < n; ++i) v = (v << 8) | bytes[i];
    return v;
}

// The inverse of Decode: 0x1234 in 2 bytes gives 34 12 in little endian and 12 34 otherwise. The
// length must not exceed 8, or the shift would reach the width of the value.
std::vector<uint8_t> IntRegImpl::Encode(uint64_t value, size_t length) const {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        bytes[m_endian == LittleEndian ? i : length - 1 - i] = b;
    }
    return bytes;
}

int64_t IntRegImpl::Bits() {
    const int64_t length = Length();
    if (length > 8) Fail(GENICAM_ERR_OUT_OF_RANGE, "an integer register must be 1 to 8 bytes long");
    return length * 8;
}

int64_t IntRegImpl::DoGetInt(bool, bool ignoreCache) {
    const int64_t bits = Bits();
    uint64_t raw = Decode(ReadRegister(ignoreCache));
    // Extends the sign of a short signed register: the single byte 0xFE has bit 7 set, so the bits
    // from 8 up are filled and the result is -2. At 64 bits there is nothing to extend, and a
    // shift by 64 would be undefined.
    if (m_sign == Signed && bits < 64 && (raw >> (bits - 1)) & 1) raw |= ~0ull << bits;
    return static_cast<int64_t>(raw);
}

void IntRegImpl::DoSetInt(int64_t value, bool) {
    const int64_t bits = Bits();
    if (value < DoMin() || value > DoMax())
        Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " does not fit a " + std::to_string(bits) +
                                           "-bit " + (m_sign == Signed ? "signed" : "unsigned") + " register");
    // A negative value needs no special care: its two's complement low bytes are what the register
    // stores, so -2 in one byte is 0xFE.
    WriteRegister(Encode(static_cast<uint64_t>(value), static_cast<size_t>(bits / 8)));
}

int64_t IntRegImpl::DoMin() {
    const int64_t bits = Bits();
    if (m_sign == Unsigned) return 0;
    return bits == 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (bits - 1));
}

int64_t IntRegImpl::DoMax() {
    const int64_t bits = Bits();
    // Handled first because shifting by 64 is undefined. An unsigned 64-bit register is limited to
    // the int64_t maximum too, since values travel as int64_t. One byte gives 0 to 255 unsigned
    // and -128 to 127 signed.
    if (bits == 64) return std::numeric_limits<int64_t>::max();
    if (m_sign == Unsigned) return (int64_t(1) << bits) - 1;
    return (int64_t(1) << (bits - 1)) - 1;
}

// --- MaskedIntRegImpl ----------------------------------------------------------------------------

MaskedIntRegImpl::MaskedIntRegImpl(NodeMapImpl& map, PropertyReader& props) : IntRegImpl(map, props) {
    const XmlProperty* bit = props.Take("Bit");
    const XmlProperty* lsb = props.Take("LSB");
    const XmlProperty* msb = props.Take("MSB");
    if (bit && (lsb || msb)) props.Fail(bit->line, "<Bit> and <LSB>/<MSB> are exclusive");
    if (bit) {
        m_lsb = m_msb = props.Int(*bit);
    } else if (lsb && msb) {
        m_lsb = props.Int(*lsb);
        m_msb = props.Int(*msb);
    } else {
        props.Fail(0, "a masked register needs <Bit> or both <LSB> and <MSB>");
    }
    // With <pLength> the size is unknown here, so the widest integer register is assumed and
    // Field() checks again against the real size.
    const int64_t bits = m_length > 0 ? m_length * 8 : 64;
    if (m_lsb < 0 || m_msb < 0 || m_lsb >= bits || m_msb >= bits)
        props.Fail(0, "the bit field lies outside the register");
}

// Converts the described bit numbers to shift counts, where 0 is the least significant bit. In a
// 2-byte big-endian register, LSB 15 and MSB 12 become low 0 and high 3.
void MaskedIntRegImpl::Field(int& low, int& high) {
    const int64_t bits = Bits();
    if (m_lsb >= bits || m_msb >= bits) Fail(GENICAM_ERR_OUT_OF_RANGE, "the bit field lies outside the register");
    // Big-endian registers count bits from the most significant bit of the register.
    const int64_t l = m_endian == BigEndian ? bits - 1 - m_lsb : m_lsb;
    const int64_t h = m_endian == BigEndian ? bits - 1 - m_msb : m_msb;
    // Taking the smaller and larger one makes the order in which LSB and MSB were given
    // irrelevant.
    low = static_cast<int>(std::min(l, h));
    high = static_cast<int>(std::max(l, h));
}

int64_t MaskedIntRegImpl::DoGetInt(bool, bool ignoreCache) {
    int low = 0, high = 0;
    Field(low, high);
    const int width = high - low + 1;
    uint64_t v = Decode(ReadRegister(ignoreCache)) >> low;
    // Cuts off the bits above the field; a 64-bit field has none, and the shift would be
    // undefined.
    if (width < 64) v &= (1ull << width) - 1;
    // The field's top bit is its sign: a signed 4-bit field holding 0xE reads as -2.
    if (m_sign == Signed && width < 64 && ((v >> (width - 1)) & 1)) v |= ~0ull << width;
    return static_cast<int64_t>(v);
}

void MaskedIntRegImpl::DoSetInt(int64_t value, bool) {
    int low = 0, high = 0;
    Field(low, high);
    const int width = high - low + 1;
    if (value < DoMin() || value > DoMax())
        Fail(GENICAM_ERR_OUT_OF_RANGE, "the value " + std::to_string(value) + " does not fit the " + std::to_string(width) +
                                           "-bit field");
    // Selects the field's bits in place. For bits 4 to 7 the mask is 0xF0, so writing 5 into
    // 0xABCD gives 0xAB5D. The mask also trims the upper bits of a negative value.
    const uint64_t mask = (width < 64 ? (1ull << width) - 1 : ~0ull) << low;
    // Read-modify-write; a register that cannot be read is taken as zero.
    uint64_t current = 0;
    // The current bytes may come from this node's cache, so keeping neighbouring fields intact
    // depends on OnPortWritten marking this register changed when another node writes the same
    // bytes.
    if (IsReadable(Combine(m_accessMode, m_port->GetAccessMode()))) current = Decode(ReadRegister(false));
    const uint64_t updated = (current & ~mask) | ((static_cast<uint64_t>(value) << low) & mask);
    WriteRegister(Encode(updated, static_cast<size_t>(Bits() / 8)));
}

int64_t MaskedIntRegImpl::DoMin() {
    int low = 0, high = 0;
    Field(low, high);
    const int width = high - low + 1;
    if (m_sign == Unsigned) return 0;
    return width >= 64 ? std::numeric_limits<int64_t>::min() : -(int64_t(1) << (width - 1));
}

int64_t MaskedIntRegImpl::DoMax() {
    int low = 0, high = 0;
    Field(low, high);
    const int width = high - low + 1;
    if (width >= 64) return std::numeric_limits<int64_t>::max();
    // Width 63 needs its own case, because shifting a signed 1 by 63 places and subtracting 1
    // would overflow.
    if (m_sign == Unsigned) return width == 63 ? std::numeric_limits<int64_t>::max() : (int64_t(1) << width) - 1;
    return (int64_t(1) << (width - 1)) - 1;
}

// --- FloatRegImpl --------------------------------------------------------------------------------

FloatRegImpl::FloatRegImpl(NodeMapImpl& map, PropertyReader& props) : FloatFacade<RegisterBase>(map, props) {
    if (auto p = props.Take("Endianess")) {
        m_endian = props.Enum<EEndianess, EEndianessClass>(*p, "endianness");
        if (m_endian == _UndefinedEndian) props.Fail(p->line, "invalid endianness");
    }
    props.Take("Sign");  // tolerated, meaningless for floats
    // The value -1 stands for a length supplied by <pLength>, which is checked on each access
    // instead.
    if (m_length != -1 && m_length != 4 && m_length != 8) props.Fail(0, "a float register must be 4 or 8 bytes long");
}

double FloatRegImpl::DoGetFloat(bool, bool ignoreCache) {
    // A copy on purpose: the reversal below would otherwise change the cached bytes, and the next
    // cached read would see them in the wrong order.
    std::vector<uint8_t> bytes = ReadRegister(ignoreCache);
    if (bytes.size() != 4 && bytes.size() != 8) Fail(GENICAM_ERR_OUT_OF_RANGE, "a float register must be 4 or 8 bytes long");
    if (m_endian == BigEndian) std::reverse(bytes.begin(), bytes.end());  // to the host's little endian
    if (bytes.size() == 4) {
        float f;
        // memcpy reinterprets the bytes without breaking aliasing or alignment rules.
        std::memcpy(&f, bytes.data(), 4);
        return f;
    }
    double d;
    std::memcpy(&d, bytes.data(), 8);
    return d;
}

void FloatRegImpl::DoSetFloat(double value, bool) {
    const int64_t length = Length();
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (length == 4) {
        // A 4-byte register rounds to float precision, so a value such as 0.1 does not read back
        // as exactly the same double.
        const float f = static_cast<float>(value);
        std::memcpy(bytes.data(), &f, 4);
    } else if (length == 8) {
        std::memcpy(bytes.data(), &value, 8);
    } else {
        Fail(GENICAM_ERR_OUT_OF_RANGE, "a float register must be 4 or 8 bytes long");
    }
    if (m_endian == BigEndian) std::reverse(bytes.begin(), bytes.end());
    WriteRegister(bytes);
}

// The lower limit is the negated maximum, since FLT_MIN and DBL_MIN are the smallest positive
// normal values. The length is asked each time because a node may supply it.
double FloatRegImpl::DoMin() { return Length() == 4 ? -static_cast<double>(FLT_MAX) : -DBL_MAX; }
double FloatRegImpl::DoMax() { return Length() == 4 ? static_cast<double>(FLT_MAX) : DBL_MAX; }

// --- StringRegImpl -------------------------------------------------------------------------------

std::string StringRegImpl::DoGetString(bool, bool ignoreCache) {
    const std::vector<uint8_t>& bytes = ReadRegister(ignoreCache);
    // The text ends at the first zero byte; without one, the whole register is the text.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return std::string(bytes.begin(), end);
}

// Always writes the full register, padded with zeros so that nothing of a longer earlier text
// remains: "abc" in 8 bytes is followed by 5 zeros. A longer text is cut to the register length,
// and one that fills the register has no terminating zero, which DoGetString accepts.
void StringRegImpl::DoSetString(const std::string& value, bool) {
    std::vector<uint8_t> bytes(static_cast<size_t>(Length()), 0);
    std::memcpy(bytes.data(), value.data(), std::min(value.size(), bytes.size()));
    WriteRegister(bytes);
}

}  // namespace Corvane::GenApi::impl
