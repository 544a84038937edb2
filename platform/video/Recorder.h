// One writer's recording: the ordering rules of Open, Append and Close, the bounded queue and
// the encoder thread that writes the queued frames, splitting into numbered files at the size
// limit. A failure on the encoder thread is reported by the next Append or Close.
#pragma once

#include <atomic>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Corvane/ImagePtr.h"
#include "FrameCapture.h"
#include "FrameEncoder.h"
#include "FrameQueue.h"
#include "RecordingSettings.h"
#include "VideoFile.h"

namespace Corvane::Video::detail {

class Recorder {
public:
    Recorder() = default;
    // Finishes an open recording; errors are dropped (a destructor cannot report them).
    ~Recorder();

    void Open(const char* fileName, const RecordingSettings& settings);
    void Append(const ImagePtr& image);
    void Close();
    void SetMaximumFileSize(unsigned bytes) { m_maximumFileSize = bytes; }

private:
    void RequireOpen(const char* operation) const;
    void ThrowPendingFailure();
    void Queue(Frame frame);
    void Stop();
    // The encoder thread.
    void EncodeAll();
    void WriteFrame(const Frame& frame);
    void WriteH264Frame(const Frame& frame, int64_t index);
    // Writes one packet of an intra-only stream, starting the next file when it would not fit.
    void PlacePacket(PacketPtr packet);
    bool WouldOverflow(const std::vector<PacketPtr>& packets, unsigned limit) const;
    void OpenNextFile();
    void FinishRecording();

    std::mutex m_callMutex;  // one call at a time
    std::atomic<unsigned> m_maximumFileSize{0};

    bool m_open = false;
    std::string m_name;
    RecordingSettings m_settings;
    bool m_numberedFromStart = false;
    std::optional<RecordingGeometry> m_geometry;  // fixed by the first image
    std::optional<FrameCapture> m_capture;
    std::unique_ptr<FrameQueue> m_queue;
    std::thread m_encoderThread;

    // The encoder thread's own.
    std::unique_ptr<FrameEncoder> m_frameEncoder;  // for the whole recording; H.264: for one file
    std::unique_ptr<VideoFile> m_file;
    int64_t m_framesEncoded = 0;
    unsigned m_fileIndex = 0;
    int64_t m_framesWritten = 0;
    // The size limit of each frame given to the intra-only encoder whose packet has not come
    // out yet (one packet per frame, in order): a limit set later never applies to them.
    std::deque<unsigned> m_packetLimits;

    std::mutex m_failureMutex;
    std::exception_ptr m_failure;
};

}  // namespace Corvane::Video::detail
