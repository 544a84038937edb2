// The bounded hand-over between Append (producer) and the encoder thread (consumer), limited
// in frames and in bytes. A frame counts until the consumer gives its memory back, so a full
// queue makes Append wait for memory to reuse: back-pressure instead of unbounded memory, and
// no fresh allocation per frame (a single frame larger than the byte limit still passes, alone).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "Frame.h"

namespace Corvane::Video::detail {

class FrameQueue {
public:
    FrameQueue(size_t maxFrames, size_t maxBytes) : m_maxFrames(maxFrames), m_maxBytes(maxBytes) {}

    // A frame whose memory can be refilled (an empty one when none is spare).
    Frame TakeSpare() {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return Frame{};
        Frame frame = std::move(m_spare.back());
        m_spare.pop_back();
        return frame;
    }

    // Waits for room; false (frame not queued) once the queue is closed.
    bool Push(Frame frame) {
        std::unique_lock lock(m_mutex);
        const size_t bytes = frame.bytes;
        m_changed.wait(lock, [&] {
            return m_closed || m_held == 0 || (m_held < m_maxFrames && m_heldBytes + bytes <= m_maxBytes);
        });
        if (m_closed) return false;
        ++m_held;
        m_heldBytes += bytes;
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
        return frame;
    }

    // The consumer is done with a popped frame: its room and memory are free again.
    void GiveBack(Frame frame) {
        std::lock_guard lock(m_mutex);
        --m_held;
        m_heldBytes -= frame.bytes;
        if (m_spare.size() < m_maxFrames) m_spare.push_back(std::move(frame));
        m_changed.notify_all();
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
        m_closed = true;
        m_changed.notify_all();
    }

private:
    const size_t m_maxFrames;
    const size_t m_maxBytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Frame> m_frames;
    std::vector<Frame> m_spare;
    size_t m_held = 0;       // queued or being encoded
    size_t m_heldBytes = 0;
    bool m_closed = false;
};

}  // namespace Corvane::Video::detail
