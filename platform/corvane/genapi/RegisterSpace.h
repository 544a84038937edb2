// A register space: a block of bytes at a base address that node maps read and write through
// the IPort interface - a virtual device's memory, a chunk buffer.
//
// The host side (a node map) uses Read and Write; the device side uses the Device* functions.
// A write hook lets the device react to what the host wrote (start acquisition, latch a value);
// a read hook lets it refresh registers before the host reads them. Device-side changes are
// reported to change listeners, which the node maps connected to the space register so that
// their caches and callbacks follow the device. Hooks and listeners are called without the
// space's lock held, so they may use the space again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvane/GenApi/IPort.h"

namespace Corvane::GenApi::impl {

class RegisterSpace : public virtual IPort {
public:
    using Hook = std::function<void(int64_t address, int64_t length)>;

    explicit RegisterSpace(size_t size, int64_t baseAddress = 0, EAccessMode accessMode = RW);
    ~RegisterSpace() override;
    RegisterSpace(const RegisterSpace&) = delete;
    RegisterSpace& operator=(const RegisterSpace&) = delete;

    // IPort (the host side). Out-of-range accesses throw CORVANE_ERR_INVALID_ADDRESS; writes to a
    // read-only space and reads of a write-only one throw GENICAM_ERR_ACCESS.
    EAccessMode GetAccessMode() const override;
    void Read(void* pBuffer, int64_t Address, int64_t Length) override;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override;

    void SetAccessMode(EAccessMode mode);
    int64_t BaseAddress() const { return m_base; }
    size_t Size() const { return m_bytes.size(); }

    // The device side: no access mode check, no hooks; DeviceWrite tells the listeners.
    void DeviceRead(int64_t address, void* buffer, int64_t length) const;
    void DeviceWrite(int64_t address, const void* buffer, int64_t length);
    uint64_t ReadUInt(int64_t address, int length, EEndianess endianess = LittleEndian) const;
    void WriteUInt(int64_t address, int length, uint64_t value, EEndianess endianess = LittleEndian);
    double ReadFloat(int64_t address, int length, EEndianess endianess = LittleEndian) const;
    void WriteFloat(int64_t address, int length, double value, EEndianess endianess = LittleEndian);
    std::string ReadString(int64_t address, int64_t length) const;
    void WriteString(int64_t address, int64_t length, const std::string& text);

    // How many writes (host and device) the space has taken: a reader that cached values
    // derived from the registers knows by it whether anything else changed them since.
    uint64_t WriteCount() const { return m_writeCount.load(std::memory_order_acquire); }

    // Called after each host write, and before each host read.
    void SetWriteHook(Hook hook);
    void SetReadHook(Hook hook);
    // Called after each device write; returns an id for RemoveChangeListener.
    int AddChangeListener(Hook listener);
    void RemoveChangeListener(int id);
    // Expires when the space is destroyed: listeners' owners check it before removing themselves.
    std::weak_ptr<void> AliveToken() const { return m_alive; }

private:
    size_t Offset(int64_t address, int64_t length) const;
    void RebuildListenerList();  // under m_mutex

    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_bytes;
    int64_t m_base;
    EAccessMode m_accessMode;
    // Shared, immutable snapshots: an access takes a reference under the lock and calls them
    // after it, without copying the functions or allocating.
    std::shared_ptr<const Hook> m_writeHook, m_readHook;
    std::map<int, Hook> m_listeners;
    std::shared_ptr<const std::vector<Hook>> m_listenerList;
    int m_nextListener = 1;
    std::atomic<uint64_t> m_writeCount{0};
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

}  // namespace Corvane::GenApi::impl
