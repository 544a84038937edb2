// The virtual camera's acquisition engine: one thread per camera exposes, renders and queues
// frames into the stream's buffer pool; the application takes them with GetNext and gives
// them back with Release.
//
// Threading: every public member is thread-safe. GetNext may block in one thread while
// another one triggers, changes live settings, stops or aborts. Observer hooks run on the
// acquisition thread without any engine lock held, before the frame is queued; they hold up
// the next frame, so they should be short. They must not call Stop or Abort (that would wait
// for the very thread they run on; it throws CORVANE_ERR_BUSY) nor wait in GetNext for the
// frame they are handed (it is queued only after they return).
//
// Ownership: a FrameHandle from GetNext stays valid, and its memory untouched, until it is
// released. Stop refuses (CORVANE_ERR_RESOURCE_IN_USE) while handles are out; Abort does not,
// and held handles can still be released afterwards. The engine must outlive every handle.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/BufferPool.h"
#include "acquisition/DeviceClock.h"
#include "acquisition/FrameHandle.h"
#include "acquisition/FrameSchedule.h"
#include "acquisition/StreamStatistics.h"

namespace Corvane::detail {

class FrameSynthesizer;
class PlaybackSource;

enum class DropReason {
    NoFreeBuffer,  // lost: every buffer was queued or held by the consumer
    Overwritten,   // OldestFirstOverwrite / NewestFirst: a newer frame took its buffer
    Discarded      // NewestOnly: a newer frame replaced it in the queue
};

struct DroppedFrame {
    uint64_t frameId;
    DropReason reason;
};

struct StreamObservers {
    // A frame about to be queued. The handle (and its pixels) is valid during the call only;
    // it must not be released.
    std::function<void(const FrameHandle&)> onFrame;
    std::function<void(const DroppedFrame&)> onDropped;
};

class StreamEngine {
public:
    static constexpr uint64_t kInfinite = UINT64_MAX;

    // `serial` names the thread and tags its log records; `clock` stamps the frames.
    StreamEngine(std::string serial, std::shared_ptr<DeviceClock> clock);
    ~StreamEngine();
    StreamEngine(const StreamEngine&) = delete;
    StreamEngine& operator=(const StreamEngine&) = delete;

    void SetObservers(StreamObservers observers);
    // The next Start fills these instead of internal buffers (one frame each, any number).
    // Throws CORVANE_ERR_ACCESS_DENIED while streaming.
    void SetUserBuffers(std::vector<UserBuffer> buffers);
    void ClearUserBuffers();

    // Validates everything, prepares buffers and starts the acquisition thread. Throws
    // CORVANE_ERR_BUSY when already streaming, CORVANE_ERR_RESOURCE_IN_USE while images of
    // the previous acquisition are held, and the settings' own errors. Frame IDs and
    // counters restart at 0.
    void Start(const AcquisitionSettings& settings);
    // Live changes while streaming (see CheckLiveChange); they apply from the next frame.
    // When not streaming it only validates.
    void UpdateSettings(const AcquisitionSettings& settings);
    // Ends the acquisition after the frame being rendered; queued frames are discarded and
    // GetNext waiters get CORVANE_ERR_NOT_AVAILABLE. Throws CORVANE_ERR_RESOURCE_IN_USE while
    // the consumer holds images (nothing changes then). No effect when not streaming.
    void Stop();
    // Ends at once, even with images held; waiters get CORVANE_ERR_ABORT.
    void Abort();

    // TriggerMode On: starts one frame (or a burst, with the frame-burst-start trigger on);
    // false when it is ignored because a frame is still in progress or the acquisition has
    // finished (counted as triggersIgnored). Throws CORVANE_ERR_ACCESS_DENIED without a frame
    // trigger on, CORVANE_ERR_NOT_AVAILABLE when not streaming.
    bool ExecuteSoftwareTrigger();
    // A signal fired `selector`'s trigger at `when` (now when empty); `widthNs` is how long the
    // signal stayed active, for TriggerWidth exposure. False when ignored: not streaming, that
    // trigger off, or a frame or burst still pending (counted as triggersIgnored).
    bool Trigger(TriggerSelectorEnums selector, uint64_t widthNs = 0,
                 std::optional<std::chrono::steady_clock::time_point> when = std::nullopt);
    // The device's AcquisitionStop/AcquisitionAbort (false) and AcquisitionStart (true) while
    // the host streams: frames pause and resume; no effect when not streaming.
    void SetAcquisitionActive(bool active);

    // From Start until Stop/Abort (the host's view; a finished SingleFrame still streams).
    bool IsStreaming() const;
    // The sensor is still producing (false once SingleFrame/MultiFrame have their frames).
    bool IsAcquiring() const;
    AcquisitionSettings Settings() const;
    size_t PayloadSize() const;

    // Next frame by the handling mode; blocks up to timeoutMs (kInfinite: no limit).
    // Throws CORVANE_ERR_TIMEOUT, CORVANE_ERR_NOT_AVAILABLE (not streaming, or stopped while
    // waiting) or CORVANE_ERR_ABORT (aborted while waiting, or since).
    FrameHandle GetNext(uint64_t timeoutMs);
    // Gives a handle's buffer back. Throws CORVANE_ERR_INVALID_PARAMETER for one that is not out.
    void Release(const FrameHandle& handle);
    size_t NumBuffersInUse() const;
    StreamStatistics Statistics() const;

private:
    enum class End { None, Stopped, Aborted };
    void Run(std::shared_ptr<FrameSynthesizer> synthesizer, uint64_t session);
    // `ahead`: the renderer has time to spare before the frame is due.
    void Produce(FrameSynthesizer& synthesizer, uint64_t frameId, uint64_t session, uint64_t timestampNs, bool ahead);
    void ReportDrops(const std::vector<DroppedFrame>& drops);
    void Join();
    void Halt(End end);
    void EnsureNotAcquisitionThread(const char* what) const;

    const std::string m_serial;
    const std::shared_ptr<DeviceClock> m_clock;

    std::mutex m_control;  // serialises Start/Stop/Abort; taken before m_mutex
    mutable std::mutex m_mutex;
    std::condition_variable m_wakeProducer, m_wakeConsumer;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId{};  // the acquisition thread while it runs

    // Guarded by m_mutex.
    AcquisitionSettings m_settings;
    std::optional<AcquisitionSettings> m_pendingSettings;
    std::optional<FrameSchedule> m_schedule;
    std::vector<UserBuffer> m_userBuffers;
    std::shared_ptr<const PlaybackSource> m_playback;
    std::shared_ptr<const StreamObservers> m_observers = std::make_shared<StreamObservers>();
    BufferPool m_pool;
    StreamStatistics m_stats;
    size_t m_payloadSize = 0;
    uint64_t m_session = 0;  // one per Start; waiters compare it to see that theirs ended
    size_t m_consumersWaiting = 0;  // in GetNext, for the next frame
    End m_lastEnd = End::None;
    bool m_streaming = false, m_acquiring = false;
    bool m_stopRequested = false, m_abortRequested = false;
    // Rate limit of drop warnings.
    uint64_t m_dropsUnlogged = 0;
    std::chrono::steady_clock::time_point m_lastDropLog{};
};

}  // namespace Corvane::detail
