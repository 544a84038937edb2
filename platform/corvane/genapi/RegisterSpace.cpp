/*
 * Stores a fixed block of bytes behind one mutex and gives it two faces. Host calls check the
 * access mode and run a single hook, while device calls skip the mode check and inform the change
 * listeners instead. The typed device helpers convert integers, floats and text to bytes and go
 * through DeviceRead or DeviceWrite, so range checks, write counting and notification happen
 * there. Callbacks are picked up under the lock and called after it is released, which lets them
 * use the space again without deadlocking.
 */
#include "genapi/RegisterSpace.h"

#include <algorithm>
#include <cstring>

#include "core/Throw.h"

namespace Corvane::GenApi::impl {

RegisterSpace::RegisterSpace(size_t size, int64_t baseAddress, EAccessMode accessMode)
    : m_bytes(size, 0), m_base(baseAddress), m_accessMode(accessMode) {}

RegisterSpace::~RegisterSpace() = default;

EAccessMode RegisterSpace::GetAccessMode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accessMode;
}

void RegisterSpace::SetAccessMode(EAccessMode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accessMode = mode;
}

// Turns an address into an index into m_bytes and throws unless the whole range fits. The length
// is compared with the bytes left after the address, so address + length is never formed and
// cannot overflow. With base 0x1000 and 256 bytes, 8 bytes at 0x10F8 give offset 248, while 9
// bytes there throw. A zero length right at the end is accepted.
size_t RegisterSpace::Offset(int64_t address, int64_t length) const {
    if (length < 0 || address < m_base || address - m_base > static_cast<int64_t>(m_bytes.size()) ||
        length > static_cast<int64_t>(m_bytes.size()) - (address - m_base))
        CORVANE_THROW(CORVANE_ERR_INVALID_ADDRESS, "The register access at 0x" << std::hex << address << std::dec << " of "
                                                                              << length << " bytes lies outside the register space (0x"
                                                                              << std::hex << m_base << " to 0x"
                                                                              << m_base + static_cast<int64_t>(m_bytes.size())
                                                                              << ")");
    return static_cast<size_t>(address - m_base);
}

void RegisterSpace::Read(void* pBuffer, int64_t Address, int64_t Length) {
    std::shared_ptr<const Hook> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_accessMode != RO && m_accessMode != RW)
            CORVANE_THROW(GENICAM_ERR_ACCESS, "The register space cannot be read");
        // Called only for its range check, so the read hook does not run for an access that is
        // going to be rejected.
        Offset(Address, Length);
        hook = m_readHook;
    }
    // The hook runs between the two locked sections: it may refresh registers through DeviceWrite,
    // which takes the same mutex, and the copy below then picks up the fresh bytes.
    if (hook) (*hook)(Address, Length);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Length > 0) std::memcpy(pBuffer, m_bytes.data() + Offset(Address, Length), static_cast<size_t>(Length));
}

void RegisterSpace::Write(const void* pBuffer, int64_t Address, int64_t Length) {
    std::shared_ptr<const Hook> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_accessMode != WO && m_accessMode != RW)
            CORVANE_THROW(GENICAM_ERR_ACCESS, "The register space cannot be written");
        const size_t offset = Offset(Address, Length);
        if (Length > 0) std::memcpy(m_bytes.data() + offset, pBuffer, static_cast<size_t>(Length));
        // Counted under the same lock as the copy, and also for a zero length, so the counter
        // tells how many writes were accepted and not how many bytes changed.
        m_writeCount.fetch_add(1, std::memory_order_acq_rel);
        hook = m_writeHook;
    }
    // The bytes are already stored when the hook runs, so it can read the new value back. Change
    // listeners are not told of host writes.
    if (hook) (*hook)(Address, Length);
}

void RegisterSpace::DeviceRead(int64_t address, void* buffer, int64_t length) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t offset = Offset(address, length);
    if (length > 0) std::memcpy(buffer, m_bytes.data() + offset, static_cast<size_t>(length));
}

void RegisterSpace::DeviceWrite(int64_t address, const void* buffer, int64_t length) {
    std::shared_ptr<const std::vector<Hook>> listeners;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t offset = Offset(address, length);
        if (length > 0) std::memcpy(m_bytes.data() + offset, buffer, static_cast<size_t>(length));
        m_writeCount.fetch_add(1, std::memory_order_acq_rel);
        listeners = m_listenerList;
    }
    // Walks the snapshot taken under the lock. A listener may add or remove listeners during these
    // calls; the change replaces m_listenerList and takes effect with the next device write.
    if (listeners)
        for (const Hook& l : *listeners) l(address, length);
}

uint64_t RegisterSpace::ReadUInt(int64_t address, int length, EEndianess endianess) const {
    if (length < 1 || length > 8) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "An integer register is 1 to 8 bytes long");
    uint8_t bytes[8];
    DeviceRead(address, bytes, length);
    uint64_t v = 0;
    // Shifts the bytes in from the most significant one, which is first in big endian and last
    // otherwise. The bytes 12 34 give 0x1234 as big endian and 0x3412 as little endian.
    for (int i = 0; i < length; ++i) {
        const uint8_t b = endianess == BigEndian ? bytes[i] : bytes[length - 1 - i];
        v = (v << 8) | b;
    }
    return v;
}

void RegisterSpace::WriteUInt(int64_t address, int length, uint64_t value, EEndianess endianess) {
    if (length < 1 || length > 8) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "An integer register is 1 to 8 bytes long");
    uint8_t bytes[8];
    // Takes bytes from the least significant end and drops what lies above the length: 0x12345
    // written as 2 bytes stores 0x2345. Big endian fills the buffer from its last byte backwards.
    for (int i = 0; i < length; ++i) {
        const uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        bytes[endianess == BigEndian ? length - 1 - i : i] = b;
    }
    DeviceWrite(address, bytes, length);
}

double RegisterSpace::ReadFloat(int64_t address, int length, EEndianess endianess) const {
    if (length != 4 && length != 8) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "A float register is 4 or 8 bytes long");
    uint8_t bytes[8];
    DeviceRead(address, bytes, length);
    // The bytes are put into little endian order before being copied into the float, so this
    // relies on a little endian host.
    if (endianess == BigEndian) std::reverse(bytes, bytes + length);
    if (length == 4) {
        float f;
        std::memcpy(&f, bytes, 4);
        return f;
    }
    double d;
    std::memcpy(&d, bytes, 8);
    return d;
}

void RegisterSpace::WriteFloat(int64_t address, int length, double value, EEndianess endianess) {
    if (length != 4 && length != 8) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "A float register is 4 or 8 bytes long");
    uint8_t bytes[8];
    if (length == 4) {
        // A 4 byte register narrows the value to single precision, so 0.1 reads back as the
        // nearest float and not as the same double.
        const float f = static_cast<float>(value);
        std::memcpy(bytes, &f, 4);
    } else {
        std::memcpy(bytes, &value, 8);
    }
    if (endianess == BigEndian) std::reverse(bytes, bytes + length);
    DeviceWrite(address, bytes, length);
}

std::string RegisterSpace::ReadString(int64_t address, int64_t length) const {
    std::vector<char> bytes(static_cast<size_t>(std::max<int64_t>(length, 0)));
    DeviceRead(address, bytes.data(), length);
    // The text ends at the first zero byte or, if there is none, at the full length; a register
    // filled to the brim needs no terminator. A negative length gives an empty buffer and is then
    // rejected by DeviceRead.
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
}

void RegisterSpace::WriteString(int64_t address, int64_t length, const std::string& text) {
    // The zero fill clears the rest of the register: "abc" in 8 bytes is followed by five zeros,
    // so no tail of an older, longer text survives. Text longer than the register is cut and gets
    // no terminator.
    std::vector<char> bytes(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    DeviceWrite(address, bytes.data(), length);
}

void RegisterSpace::SetWriteHook(Hook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty function removes the hook. An access that has already taken its reference still
    // calls the previous hook, which the shared pointer keeps alive until then.
    m_writeHook = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
}

void RegisterSpace::SetReadHook(Hook hook) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readHook = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
}

int RegisterSpace::AddChangeListener(Hook listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids count up from 1 and are not reused after a removal, so a stale id cannot remove somebody
    // else's listener.
    const int id = m_nextListener++;
    m_listeners[id] = std::move(listener);
    RebuildListenerList();
    return id;
}

void RegisterSpace::RemoveChangeListener(int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listeners.erase(id);
    RebuildListenerList();
}

// Builds a new list instead of editing the current one, because a DeviceWrite may be walking that
// one without the lock. The map is ordered by id, so listeners are called in the order they were
// added. An empty list is stored as null, which DeviceWrite skips.
void RegisterSpace::RebuildListenerList() {
    auto list = std::make_shared<std::vector<Hook>>();
    for (const auto& l : m_listeners) list->push_back(l.second);
    m_listenerList = list->empty() ? nullptr : std::move(list);
}

}  // namespace Corvane::GenApi::impl
