// The stream's buffers and the handling mode's rules for which frame the consumer gets next
// and which one gives way when the consumer falls behind. Not thread-safe: the stream
// engine calls it under its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "Corvane/TransportLayerDefs.h"
#include "acquisition/FrameHandle.h"

namespace Corvane::detail {

class BufferPool {
public:
    // Internal memory: `count` buffers of `bufferSize` bytes. Throws CORVANE_ERR_OUT_OF_MEMORY.
    void Allocate(size_t count, size_t bufferSize);
    // The application's memory; every region must hold `payloadSize` bytes
    // (CORVANE_ERR_BUFFER_TOO_SMALL otherwise, and nothing changes).
    void Adopt(const std::vector<UserBuffer>& buffers, size_t payloadSize);
    // Whether Allocate(count, size) would give what is there already (buffers are reused).
    bool Matches(size_t count, size_t bufferSize) const;
    bool HoldsUserBuffers() const { return m_user; }

    // Producer. A free buffer, or, when none is free and the mode lets a queued frame give way,
    // the queued frame that does (its ID in `displacedFrameId`). Nothing: the frame is lost.
    struct Slot {
        size_t buffer;
        std::optional<uint64_t> displacedFrameId;
    };
    std::optional<Slot> AcquireForFill(StreamBufferHandlingModeEnum mode);
    uint8_t* Data(size_t buffer) { return m_buffers[buffer].data; }
    size_t Size(size_t buffer) const { return m_buffers[buffer].size; }
    // Queues the filled buffer; returns the IDs of queued frames the mode discards for it.
    std::vector<uint64_t> Commit(size_t buffer, const FrameInfo& info, StreamBufferHandlingModeEnum mode);
    // A buffer the producer will not fill after all goes back to the free ones.
    void Abandon(size_t buffer);

    // Consumer. The frame GetNext returns (oldest, or newest for NewestFirst), if any.
    std::optional<FrameHandle> TakeNext(StreamBufferHandlingModeEnum mode);
    // Throws CORVANE_ERR_INVALID_PARAMETER for a handle that is not out (twice, or unknown).
    void Release(const FrameHandle& handle);
    // Queued frames go back to the free buffers (end of acquisition); returns how many.
    size_t Flush();

    size_t Count() const { return m_buffers.size(); }
    size_t Free() const { return m_free.size(); }
    size_t Queued() const { return m_queue.size(); }
    size_t InUse() const { return m_inUse; }

private:
    enum class State { Free, Filling, Queued, InUse };
    struct Buffer {
        uint8_t* data = nullptr;
        size_t size = 0;
        State state = State::Free;
        uint64_t ticket = 0;
        FrameInfo info;
    };
    void Reset(size_t count);

    std::vector<std::vector<uint8_t>> m_storage;
    std::vector<Buffer> m_buffers;
    std::deque<size_t> m_free;
    std::deque<size_t> m_queue;  // oldest first
    size_t m_inUse = 0;
    uint64_t m_nextTicket = 0;  // never restarts, so a stale handle never matches
    bool m_user = false;
};

}  // namespace Corvane::detail
