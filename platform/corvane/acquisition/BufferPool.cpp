/*
 * Moves a fixed set of buffers round a cycle: free, filling, queued, in use, and free again. The
 * producer takes a slot with AcquireForFill and ends it with Commit or Abandon; the consumer gets
 * a frame from TakeNext and returns it with Release. Buffers are known by index; if callers keep
 * that order, an index sits in either the free list or the queue, and in neither while filling or
 * in use. Allocate and Adopt replace the whole set and refuse while the consumer holds a frame.
 */
#include "acquisition/BufferPool.h"

#include <new>

#include "core/Throw.h"

namespace Corvane::detail {

// Leaves the buffers free but without memory, so callers must set data and size afterwards.
// m_nextTicket carries on, which keeps handles from the former set from matching.
void BufferPool::Reset(size_t count) {
    m_buffers.assign(count, Buffer{});
    m_free.clear();
    m_queue.clear();
    for (size_t i = 0; i < count; ++i) m_free.push_back(i);
    m_inUse = 0;
}

bool BufferPool::Matches(size_t count, size_t bufferSize) const {
    // Allocate gives its buffers one size, so the first speaks for the rest; the count test keeps
    // index 0 from being read in an empty pool.
    return !m_user && m_buffers.size() == count && (count == 0 || m_buffers[0].size == bufferSize);
}

void BufferPool::Allocate(size_t count, size_t bufferSize) {
    if (m_inUse > 0)
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, m_inUse << " stream buffers are still in use; release all images first");
    // Built aside, so a failed allocation leaves the present buffers and queue as they were.
    std::vector<std::vector<uint8_t>> storage;
    try {
        storage.reserve(count);
        for (size_t i = 0; i < count; ++i) storage.emplace_back(bufferSize);
    } catch (const std::bad_alloc&) {
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY,
                      "Cannot allocate " << count << " stream buffers of " << bufferSize << " bytes");
    }
    m_storage = std::move(storage);
    Reset(count);
    for (size_t i = 0; i < count; ++i) m_buffers[i].data = m_storage[i].data(), m_buffers[i].size = bufferSize;
    m_user = false;
}

void BufferPool::Adopt(const std::vector<UserBuffer>& buffers, size_t payloadSize) {
    if (m_inUse > 0)
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, m_inUse << " stream buffers are still in use; release all images first");
    if (buffers.empty()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No user buffers given");
    for (size_t i = 0; i < buffers.size(); ++i) {
        if (buffers[i].data == nullptr)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "User buffer " << i << " has no memory (null pointer)");
        if (buffers[i].size < payloadSize)
            CORVANE_THROW(CORVANE_ERR_BUFFER_TOO_SMALL, "User buffer " << i << " holds " << buffers[i].size
                                                                     << " bytes; a frame needs " << payloadSize);
    }
    m_storage.clear();
    Reset(buffers.size());
    for (size_t i = 0; i < buffers.size(); ++i)
        m_buffers[i].data = static_cast<uint8_t*>(buffers[i].data), m_buffers[i].size = buffers[i].size;
    m_user = true;
}

std::optional<BufferPool::Slot> BufferPool::AcquireForFill(StreamBufferHandlingModeEnum mode) {
    if (!m_free.empty()) {
        const size_t b = m_free.front();
        m_free.pop_front();
        m_buffers[b].state = State::Filling;
        return Slot{b, std::nullopt};
    }
    // OldestFirst keeps what is queued and loses the new frame; the other modes favour
    // fresh frames, so the oldest queued one gives way.
    if (mode == StreamBufferHandlingMode_OldestFirst || m_queue.empty()) return std::nullopt;
    const size_t b = m_queue.front();
    m_queue.pop_front();
    m_buffers[b].state = State::Filling;
    // info still describes the displaced frame here; Commit overwrites it later. With frames 5, 6
    // and 7 queued and nothing free, this reports 5.
    return Slot{b, m_buffers[b].info.frameId};
}

std::vector<uint64_t> BufferPool::Commit(size_t buffer, const FrameInfo& info, StreamBufferHandlingModeEnum mode) {
    std::vector<uint64_t> discarded;
    if (mode == StreamBufferHandlingMode_NewestOnly) {
        // Emptying the queue first leaves the new frame alone in it: with 7 queued, committing 8
        // returns {7}.
        for (size_t b : m_queue) {
            discarded.push_back(m_buffers[b].info.frameId);
            m_buffers[b].state = State::Free;
            m_free.push_back(b);
        }
        m_queue.clear();
    }
    m_buffers[buffer].info = info;
    m_buffers[buffer].state = State::Queued;
    m_queue.push_back(buffer);
    return discarded;
}

void BufferPool::Abandon(size_t buffer) {
    m_buffers[buffer].state = State::Free;
    m_free.push_back(buffer);
}

std::optional<FrameHandle> BufferPool::TakeNext(StreamBufferHandlingModeEnum mode) {
    if (m_queue.empty()) return std::nullopt;
    size_t b;
    if (mode == StreamBufferHandlingMode_NewestFirst) {
        b = m_queue.back();
        m_queue.pop_back();
    } else {
        b = m_queue.front();
        m_queue.pop_front();
    }
    Buffer& buf = m_buffers[b];
    buf.state = State::InUse;
    ++m_inUse;
    FrameHandle h;
    h.buffer = b;
    h.ticket = buf.ticket = ++m_nextTicket;
    h.data = buf.data;
    h.bufferSize = buf.size;
    h.userBuffer = m_user;
    h.info = buf.info;
    return h;
}

void BufferPool::Release(const FrameHandle& handle) {
    // The range test must come first, as the others index with the handle. The ticket catches a
    // stale handle whose buffer is in use again: ticket 4 fails once the buffer went out as 9.
    if (handle.buffer >= m_buffers.size() || m_buffers[handle.buffer].state != State::InUse ||
        m_buffers[handle.buffer].ticket != handle.ticket)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER,
                      "Image with frame ID " << handle.info.frameId << " is not held from this stream (released twice?)");
    m_buffers[handle.buffer].state = State::Free;
    m_free.push_back(handle.buffer);
    --m_inUse;
}

// Frames the consumer holds are not in the queue, so they stay out and still need Release.
size_t BufferPool::Flush() {
    const size_t n = m_queue.size();
    for (size_t b : m_queue) {
        m_buffers[b].state = State::Free;
        m_free.push_back(b);
    }
    m_queue.clear();
    return n;
}

}  // namespace Corvane::detail
