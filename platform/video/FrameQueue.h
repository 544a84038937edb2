// The bounded hand-over between Append (producer) and the encoder thread (consumer), limited
// in frames and in bytes. A full queue makes Append wait: back-pressure instead of unbounded
// memory (a single frame larger than the byte limit still passes, alone). Frames that have been
// encoded come back through a free list so that their memory is reused.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "Frame.h"

namespace Corvane::Video::detail {

class FrameQueue {
    static constexpr size_t kSpareFrames = 4;

public:
    FrameQueue(size_t maxFrames, size_t maxBytes) : m_capacity(maxFrames), m_maxBytes(maxBytes) {}

    // A frame whose memory can be refilled (an empty one when none is spare).
    Frame TakeSpare() {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return Frame{};
        Frame frame = std::move(m_spare.back());
        m_spare.pop_back();
        return frame;
    }

    void GiveSpare(Frame frame) {
        std::lock_guard lock(m_mutex);
        if (m_spare.size() < kSpareFrames) m_spare.push_back(std::move(frame));
    }

    // Waits for room; false (frame not queued) once the queue is closed.
    bool Push(Frame frame) {
        std::unique_lock lock(m_mutex);
        const size_t bytes = frame.pixels.size();
        m_changed.wait(lock, [&] {
            return m_closed || m_frames.empty() || (m_frames.size() < m_capacity && m_bytes + bytes <= m_maxBytes);
        });
        if (m_closed) return false;
        m_bytes += bytes;
        m_frames.push_back(std::move(frame));
        m_changed.notify_all();
        return true;
    }

    // The next frame; nothing once the queue is closed and drained.
    std::optional<Frame> Pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || !m_frames.empty(); });
        if (m_frames.empty()) return std::nullopt;
        Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        m_bytes -= frame.pixels.size();
        m_changed.notify_all();
        return frame;
    }

    // No more frames come in; the consumer still drains what is queued.
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }

    // Frames still queued are dropped (after a failure nothing more can be written).
    void Discard() {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_bytes = 0;
        m_closed = true;
        m_changed.notify_all();
    }

private:
    const size_t m_capacity;
    const size_t m_maxBytes;
    size_t m_bytes = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Frame> m_frames;
    std::vector<Frame> m_spare;
    bool m_closed = false;
};

}  // namespace Corvane::Video::detail
