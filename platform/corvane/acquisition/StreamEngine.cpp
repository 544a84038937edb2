#include "acquisition/StreamEngine.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "acquisition/BufferHandlingModes.h"
#include "acquisition/FrameSynthesizer.h"
#include "acquisition/InterruptibleWait.h"
#include "acquisition/PlaybackSource.h"
#include "acquisition/compression/FrameCompressor.h"
#include "core/Throw.h"
#include "logging/Logger.h"

namespace Corvane::detail {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDropLogInterval = std::chrono::seconds(1);
// Longer waits than this are as good as forever and would overflow the clock.
constexpr uint64_t kLongestTimeoutMs = uint64_t(1) << 40;

std::string_view ModeName(StreamBufferHandlingModeEnum mode) {
    const std::string_view name = BufferHandlingModeName(mode);
    return name.empty() ? std::string_view("?") : name;
}

uint64_t FrameLimit(const AcquisitionSettings& s) {
    switch (s.acquisitionMode) {
    case AcquisitionMode_SingleFrame: return 1;
    case AcquisitionMode_MultiFrame: return s.acquisitionFrameCount;
    default: return UINT64_MAX;
    }
}

}  // namespace

StreamEngine::StreamEngine(std::string serial, std::shared_ptr<DeviceClock> clock)
    : m_serial(std::move(serial)), m_clock(clock ? std::move(clock) : std::make_shared<DeviceClock>()) {}

StreamEngine::~StreamEngine() {
    std::lock_guard control(m_control);
    Halt(End::Aborted);
    Join();
}

void StreamEngine::EnsureNotAcquisitionThread(const char* what) const {
    if (m_threadId.load() == std::this_thread::get_id())
        CORVANE_THROW(CORVANE_ERR_BUSY, what << " cannot run on camera " << m_serial
                                             << "'s acquisition thread (from an image or drop observer)");
}

void StreamEngine::SetObservers(StreamObservers observers) {
    auto shared = std::make_shared<const StreamObservers>(std::move(observers));
    std::lock_guard lock(m_mutex);
    m_observers = std::move(shared);
}

void StreamEngine::SetUserBuffers(std::vector<UserBuffer> buffers) {
    std::lock_guard lock(m_mutex);
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "User buffers of camera " << m_serial << " cannot change while streaming");
    for (size_t i = 0; i < buffers.size(); ++i)
        if (buffers[i].data == nullptr || buffers[i].size == 0)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "User buffer " << i << " has no memory");
    if (buffers.empty()) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "No user buffers given");
    m_userBuffers = std::move(buffers);
}

void StreamEngine::ClearUserBuffers() {
    std::lock_guard lock(m_mutex);
    if (m_streaming)
        CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED, "User buffers of camera " << m_serial << " cannot change while streaming");
    m_userBuffers.clear();
}

void StreamEngine::Start(const AcquisitionSettings& settings) {
    EnsureNotAcquisitionThread("BeginAcquisition");
    std::lock_guard control(m_control);
    std::shared_ptr<const PlaybackSource> playback;
    {
        std::lock_guard lock(m_mutex);
        if (m_streaming) CORVANE_THROW(CORVANE_ERR_BUSY, "Camera " << m_serial << " is already streaming");
        if (m_pool.InUse() > 0)
            CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, m_pool.InUse() << " images of camera " << m_serial
                                                                      << " are still held; release them first");
        playback = m_playback;
    }
    Join();  // a thread that finished its frames by itself

    std::shared_ptr<FrameSynthesizer> synthesizer;
    uint64_t session = 0;
    try {
        synthesizer = std::make_shared<FrameSynthesizer>(settings, playback);
        std::lock_guard lock(m_mutex);
        const size_t payload = synthesizer->PayloadSize();
        if (!m_userBuffers.empty())
            m_pool.Adopt(m_userBuffers, payload);
        else if (!m_pool.Matches(settings.bufferCount, payload))
            m_pool.Allocate(settings.bufferCount, payload);
        m_pool.Flush();
        m_settings = settings;
        m_pendingSettings.reset();
        m_playback = synthesizer->Playback();
        m_payloadSize = payload;
        m_stats = StreamStatistics{};
        session = ++m_session;
        m_lastEnd = End::None;
        m_streaming = m_acquiring = true;
        m_stopRequested = m_abortRequested = false;
        m_schedule.emplace(settings, Clock::now());
        m_dropsUnlogged = 0;
        m_lastDropLog = {};
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        CORVANE_THROW(CORVANE_ERR_OUT_OF_MEMORY, "Not enough memory to start acquisition on camera " << m_serial);
    } catch (const std::exception& e) {
        CORVANE_THROW(CORVANE_ERR_ERROR, "Cannot start acquisition on camera " << m_serial << ": " << e.what());
    }

    try {
        m_thread = std::thread(&StreamEngine::Run, this, synthesizer, session);
    } catch (const std::system_error& e) {
        std::lock_guard lock(m_mutex);
        m_streaming = m_acquiring = false;
        CORVANE_THROW(CORVANE_ERR_RESOURCE_EXHAUSTED, "Cannot start the acquisition thread of camera " << m_serial << ": "
                                                                                                         << e.what());
    }
    CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition",
                "Acquisition started on camera " << m_serial << ": " << settings.width << " x " << settings.height << " "
                                                 << PixelFormatName(settings.pixelFormat) << ", "
                                                 << m_pool.Count() << " buffers, " << ModeName(settings.bufferHandlingMode)
                                                 << (settings.triggerMode == TriggerMode_On ? ", software trigger" : ""));
}

void StreamEngine::UpdateSettings(const AcquisitionSettings& settings) {
    ValidateSettings(settings);
    std::lock_guard lock(m_mutex);
    if (!m_streaming) return;
    CheckLiveChange(m_settings, settings);
    m_settings = settings;
    m_pendingSettings = settings;
}

void StreamEngine::Halt(End end) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming) return;
        m_streaming = false;
        m_stopRequested = true;
        m_abortRequested = end == End::Aborted;
        m_lastEnd = end;
    }
    m_wakeProducer.notify_all();
    m_wakeConsumer.notify_all();
}

void StreamEngine::Join() {
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard lock(m_mutex);
    if (!m_streaming) {
        m_pool.Flush();
        m_acquiring = false;
    }
}

void StreamEngine::Stop() {
    EnsureNotAcquisitionThread("EndAcquisition");
    std::lock_guard control(m_control);
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming) return;
        if (m_pool.InUse() > 0)
            CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, m_pool.InUse() << " images of camera " << m_serial
                                                                      << " are not released; release all images before EndAcquisition");
    }
    Halt(End::Stopped);
    Join();
    const StreamStatistics s = Statistics();
    CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition", "Acquisition stopped on camera " << m_serial << " after " << s.started
                                                                                 << " frames (" << s.delivered << " delivered, "
                                                                                 << s.lost << " lost, " << s.dropped << " dropped)");
}

void StreamEngine::Abort() {
    EnsureNotAcquisitionThread("Abort");
    std::lock_guard control(m_control);
    Halt(End::Aborted);
    Join();
    CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition", "Acquisition aborted on camera " << m_serial);
}

bool StreamEngine::ExecuteSoftwareTrigger() {
    TriggerSelectorEnums selector = TriggerSelector_FrameStart;
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming)
            CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "Camera " << m_serial << " is not streaming; nothing to trigger");
        const TriggerSettings triggers = WithEffectiveTriggers(m_settings).trigger;
        if (!triggers.FramesTriggered())
            CORVANE_THROW(CORVANE_ERR_ACCESS_DENIED,
                          "TriggerSoftware needs TriggerMode On with TriggerSource Software on camera " << m_serial);
        if (triggers[TriggerSelector_FrameBurstStart].on) selector = TriggerSelector_FrameBurstStart;
    }
    return Trigger(selector);
}

void StreamEngine::SetAcquisitionActive(bool active) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming || !m_schedule) return;
        if (active)
            m_schedule->Resume(Clock::now());
        else
            m_schedule->Halt();
    }
    m_wakeProducer.notify_all();
}

bool StreamEngine::Trigger(TriggerSelectorEnums selector, uint64_t widthNs, std::optional<Clock::time_point> when) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_streaming) return false;
        if (!m_acquiring || !m_schedule || !m_schedule->Fire(selector, when.value_or(Clock::now()), widthNs)) {
            ++m_stats.triggersIgnored;
            return false;
        }
    }
    m_wakeProducer.notify_all();
    return true;
}

bool StreamEngine::IsStreaming() const {
    std::lock_guard lock(m_mutex);
    return m_streaming;
}

bool StreamEngine::IsAcquiring() const {
    std::lock_guard lock(m_mutex);
    return m_acquiring;
}

AcquisitionSettings StreamEngine::Settings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

size_t StreamEngine::PayloadSize() const {
    std::lock_guard lock(m_mutex);
    return m_payloadSize;
}

namespace {
// Why a triggered camera sends nothing, and what starts a frame.
std::string TriggerHint(const TriggerSettings& triggers) {
    const TriggerSelectorEnums order[] = {TriggerSelector_FrameStart, TriggerSelector_FrameBurstStart,
                                          TriggerSelector_AcquisitionStart};
    const char* names[] = {"FrameStart", "FrameBurstStart", "AcquisitionStart"};
    for (size_t i = 0; i < std::size(order); ++i) {
        const TriggerSlot& slot = triggers[order[i]];
        if (!slot.on) continue;
        std::string hint = std::string(": trigger mode is on (TriggerSelector ") + names[i] +
                           "), so frames wait for a trigger; ";
        if (slot.source == TriggerSource_Software)
            hint += "execute TriggerSoftware";
        else
            hint += "fire its TriggerSource signal";
        return hint + ", or set TriggerMode Off for free-running frames";
    }
    return {};
}
}  // namespace

FrameHandle StreamEngine::GetNext(uint64_t timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_streaming) {
        // A waiter that arrives just after an abort learns the same as one that was waiting.
        if (m_lastEnd == End::Aborted)
            CORVANE_THROW(CORVANE_ERR_ABORT, "Acquisition on camera " << m_serial << " was aborted");
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "Camera " << m_serial << " is not streaming; call BeginAcquisition first");
    }
    const uint64_t session = m_session;
    auto ready = [&] { return !m_streaming || m_session != session || m_pool.Queued() > 0; };
    bool interrupted = false;
    ++m_consumersWaiting;
    const bool arrived = WaitInterruptibly(m_wakeConsumer, lock, timeoutMs, timeoutMs >= kLongestTimeoutMs, ready, interrupted);
    --m_consumersWaiting;
    if (!arrived) {
        if (interrupted)
            CORVANE_THROW(CORVANE_ERR_ABORT, "Waiting for an image from camera " << m_serial
                                                 << " was interrupted; the camera keeps streaming");
        if (m_pool.Count() > 0 && m_pool.InUse() == m_pool.Count())
            CORVANE_THROW(CORVANE_ERR_TIMEOUT, "Camera " << m_serial << ": no image arrived within " << timeoutMs
                                                         << " ms: the application holds all " << m_pool.Count()
                                                         << " stream buffers; call Release() on each image when done with it");
        CORVANE_THROW(CORVANE_ERR_TIMEOUT, "Camera " << m_serial << ": no image arrived within " << timeoutMs << " ms"
                                                     << TriggerHint(WithEffectiveTriggers(m_settings).trigger));
    }
    if (!m_streaming || m_session != session) {
        if (m_lastEnd == End::Aborted)
            CORVANE_THROW(CORVANE_ERR_ABORT, "Acquisition on camera " << m_serial << " was aborted while waiting for an image");
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE,
                      "Acquisition on camera " << m_serial << " ended while waiting for an image; not streaming");
    }
    FrameHandle handle = *m_pool.TakeNext(m_settings.bufferHandlingMode);
    ++m_stats.delivered;
    if (handle.info.status != IMAGE_NO_ERROR) ++m_stats.incomplete;
    return handle;
}

void StreamEngine::Release(const FrameHandle& handle) {
    std::lock_guard lock(m_mutex);
    m_pool.Release(handle);
}

size_t StreamEngine::NumBuffersInUse() const {
    std::lock_guard lock(m_mutex);
    return m_pool.InUse();
}

StreamStatistics StreamEngine::Statistics() const {
    std::lock_guard lock(m_mutex);
    StreamStatistics s = m_stats;
    s.announcedBuffers = m_pool.Count();
    s.inputBuffers = m_pool.Free();
    s.outputBuffers = m_pool.Queued();
    s.buffersInUse = m_pool.InUse();
    return s;
}

void StreamEngine::ReportDrops(const std::vector<DroppedFrame>& drops) {
    if (drops.empty()) return;
    std::shared_ptr<const StreamObservers> observers;
    uint64_t toLog = 0;
    StreamBufferHandlingModeEnum mode;
    size_t buffers;
    {
        std::lock_guard lock(m_mutex);
        observers = m_observers;
        mode = m_settings.bufferHandlingMode;
        buffers = m_pool.Count();
        m_dropsUnlogged += drops.size();
        const auto now = Clock::now();
        // The first drop is reported at once, later ones summed up at most once a second.
        if (m_lastDropLog == Clock::time_point{} || now - m_lastDropLog >= kDropLogInterval) {
            toLog = std::exchange(m_dropsUnlogged, 0);
            m_lastDropLog = now;
        }
    }
    if (toLog > 0)
        CORVANE_LOG(LOG_LEVEL_WARN, "Stream",
                    "Camera " << m_serial << ": frames lost or dropped: " << toLog << " (" << ModeName(mode) << ", "
                              << buffers << " buffers); the application takes images slower than the camera sends them");
    if (observers->onDropped) {
        for (const DroppedFrame& d : drops) {
            try {
                observers->onDropped(d);
            } catch (const std::exception& e) {
                CORVANE_LOG(LOG_LEVEL_WARN, "Stream", "Drop observer failed: " << e.what());
            } catch (...) {
                CORVANE_LOG(LOG_LEVEL_WARN, "Stream", "Drop observer failed");
            }
        }
    }
}

void StreamEngine::Produce(FrameSynthesizer& synthesizer, uint64_t frameId, uint64_t session, uint64_t timestampNs,
                           bool ahead) {
    const AcquisitionSettings& settings = synthesizer.Settings();
    const StreamBufferHandlingModeEnum mode = settings.bufferHandlingMode;
    std::vector<DroppedFrame> drops;
    std::shared_ptr<const StreamObservers> observers;
    FrameHandle handle;
    // A frame a consumer already waits for is read at once, from another core: stored through
    // the cache, which costs the renderer more. Only a renderer ahead of the frame rate spends
    // that; frames that join a queue, or when rendering sets the pace, go past the caches.
    writers::Destination destination = writers::Destination::Memory;
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.started;
        if (ahead && m_consumersWaiting > 0 && m_pool.Queued() == 0) destination = writers::Destination::SharedCache;
        const auto slot = m_pool.AcquireForFill(mode);
        if (!slot) {
            ++m_stats.lost;
            ++m_stats.underruns;
            drops.push_back({frameId, DropReason::NoFreeBuffer});
        } else {
            if (slot->displacedFrameId) {
                ++m_stats.dropped;
                ++m_stats.underruns;
                drops.push_back({*slot->displacedFrameId, DropReason::Overwritten});
            }
            handle.buffer = slot->buffer;
            handle.data = m_pool.Data(slot->buffer);
            handle.bufferSize = m_pool.Size(slot->buffer);
            handle.userBuffer = m_pool.HoldsUserBuffers();
        }
        observers = m_observers;
    }
    if (!handle) {
        ReportDrops(drops);
        return;
    }

    FrameInfo& info = handle.info;
    info.frameId = frameId;
    info.pixelFormat = settings.pixelFormat;
    info.width = settings.width;
    info.height = settings.height;
    info.offsetX = settings.offsetX;
    info.offsetY = settings.offsetY;
    info.payloadSize = synthesizer.PayloadSize();
    try {
        synthesizer.Render(frameId, handle.data, handle.bufferSize, destination);
        CompressFrame(settings, handle);
    } catch (...) {
        std::lock_guard lock(m_mutex);
        m_pool.Abandon(handle.buffer);
        throw;
    }
    info.measurement = synthesizer.Measurement();
    info.timestampNs = timestampNs;
    if (observers->onFrame) {
        try {
            observers->onFrame(handle);
        } catch (const std::exception& e) {
            CORVANE_LOG(LOG_LEVEL_WARN, "Stream", "Frame observer failed: " << e.what());
        } catch (...) {
            CORVANE_LOG(LOG_LEVEL_WARN, "Stream", "Frame observer failed");
        }
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_abortRequested || m_session != session) {
            m_pool.Abandon(handle.buffer);
            return;
        }
        for (uint64_t id : m_pool.Commit(handle.buffer, info, mode)) {
            ++m_stats.dropped;
            drops.push_back({id, DropReason::Discarded});
        }
        ++m_stats.received;
    }
    m_wakeConsumer.notify_all();
    ReportDrops(drops);
}

void StreamEngine::Run(std::shared_ptr<FrameSynthesizer> synthesizer, uint64_t session) {
    m_threadId.store(std::this_thread::get_id());
    SetThreadName("Corvane-Acquisition-" + m_serial);
    DiagnosticContext context(m_serial);
    const uint64_t limit = FrameLimit(synthesizer->Settings());
    uint64_t frameId = 0;
    bool stopped = false;
    Clock::duration lastFrame{};  // how long producing the previous frame took
    try {
        while (frameId < limit) {
            std::optional<AcquisitionSettings> changed;
            Clock::time_point due;
            bool ahead = false;
            {
                std::unique_lock lock(m_mutex);
                auto stop = [&] { return m_stopRequested; };
                m_wakeProducer.wait(lock, [&] { return m_stopRequested || m_schedule->HasNext(); });
                if (m_stopRequested) break;
                // The frame's exposure ends at `due`; a pending trigger cannot move it.
                due = m_schedule->NextDue();
                // Time to spare: the frame is due later than half a frame's work from now.
                ahead = due - Clock::now() > lastFrame / 2;
                if (m_wakeProducer.wait_until(lock, due, stop)) break;
                if (!m_schedule->HasNext()) continue;  // stopped by the device meanwhile
                changed = std::exchange(m_pendingSettings, std::nullopt);
                if (changed) m_schedule->Update(*changed);
            }
            if (changed) {
                // The old synthesizer is this thread's alone; should the new one fail, the
                // acquisition ends below and the old one renders nothing more.
                auto playback = synthesizer->Playback();
                synthesizer = std::make_shared<FrameSynthesizer>(*changed, std::move(playback), synthesizer->ReleasePlanes());
            }
            const auto started = Clock::now();
            Produce(*synthesizer, frameId++, session, m_clock->ToDeviceNs(due), ahead);
            lastFrame = Clock::now() - started;
            std::lock_guard lock(m_mutex);
            m_schedule->Advance(Clock::now());
        }
        std::lock_guard lock(m_mutex);
        stopped = m_stopRequested;
    } catch (const Exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERROR, "Acquisition", "Acquisition failed on camera " << m_serial << ": " << e.what());
    } catch (const std::exception& e) {
        CORVANE_LOG(LOG_LEVEL_ERROR, "Acquisition", "Acquisition failed on camera " << m_serial << ": " << e.what());
    }
    {
        std::lock_guard lock(m_mutex);
        m_acquiring = false;
    }
    if (!stopped && frameId >= limit)
        CORVANE_LOG(LOG_LEVEL_INFO, "Acquisition",
                    "Camera " << m_serial << " acquired its " << frameId << " frames and stopped acquiring");
    m_threadId.store(std::thread::id{});
}

}  // namespace Corvane::detail
