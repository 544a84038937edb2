/*
 * Runs a recording on two threads. Append, on the caller's thread, copies the image into a Frame
 * and pushes it to the queue; EncodeAll, on the encoder thread, pops frames, encodes them and
 * writes the packets to one VideoFile after another. Open comes first and Close last, and
 * m_callMutex serialises them with Append. Between Open and the join in Stop, the file and encoder
 * members belong to the encoder thread, which hands a failure back through m_failure under
 * m_failureMutex.
 */
#include "Recorder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "FfmpegCheck.h"
#include "SplitFileNames.h"
#include "PictureFormat.h"
#include "SdkFailure.h"
#include "core/Throw.h"

namespace Corvane::Video::detail {
namespace {

// Room for about half a second at 60 frames/s, and never more than 256 MB of pixels.
constexpr size_t kQueuedFrames = 32;
constexpr size_t kQueuedBytes = size_t{256} << 20;

}  // namespace

// A destructor must not throw, so a failure of the encoder thread is lost here; call Close to
// learn of it.
Recorder::~Recorder() {
    std::lock_guard lock(m_callMutex);
    try {
        if (m_open) Stop();
    } catch (...) {
    }
}

void Recorder::RequireOpen(const char* operation) const {
    if (!m_open)
        CORVANE_THROW(CORVANE_ERR_NOT_INITIALIZED, operation << ": no recording is open; call Open first");
}

// Leaves the failure in place, so each later Append reports it again until Close takes it.
void Recorder::ThrowPendingFailure() {
    std::lock_guard lock(m_failureMutex);
    if (m_failure) std::rethrow_exception(m_failure);
}

void Recorder::Open(const char* fileName, const RecordingSettings& settings) {
    std::lock_guard lock(m_callMutex);
    if (m_open)
        CORVANE_THROW(CORVANE_ERR_RESOURCE_IN_USE, "A recording is already open on this writer; Close it first");
    if (fileName == nullptr || *fileName == '\0')
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The video file name is empty");

    // Whether a size limit is set at this moment decides the first file's name; the answer is kept
    // so that OpenNextFile and Stop arrive at the same name.
    const bool numbered = m_maximumFileSize != 0;
    const std::string first = SplitFileName(fileName, 0, numbered);
    // Refuse an unwritable name now rather than at the first frame.
    if (std::FILE* probe = std::fopen(first.c_str(), "wb"))
        std::fclose(probe);
    else
        CORVANE_THROW(CORVANE_ERR_IO, "The video file '" << first << "' cannot be written: " << std::strerror(errno));

    SilenceFfmpegLog();
    m_name = fileName;
    m_settings = settings;
    m_numberedFromStart = numbered;
    m_geometry.reset();
    m_capture.reset();
    m_file.reset();
    m_fileIndex = 0;
    m_framesEncoded = 0;
    m_frameEncoder.reset();
    m_framesWritten = 0;
    m_packetLimits.clear();
    m_failure = nullptr;
    m_queue = std::make_unique<FrameQueue>(kQueuedFrames, kQueuedBytes);
    // Started after the resets above, since the thread uses those members without a lock. If it
    // cannot start, m_open stays false and Open can be called again.
    m_encoderThread = std::thread([this] { EncodeAll(); });
    m_open = true;
}

void Recorder::Append(const ImagePtr& image) {
    std::lock_guard lock(m_callMutex);
    RequireOpen("Append");
    ThrowPendingFailure();
    if (!image) CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image to append is a null pointer");

    const IImage& source = *image.get();

    if (!m_geometry) {
        // The first image fixes the recording's colour and, unless the options give it, its size.
        RecordingGeometry geometry{m_settings.width, m_settings.height, IsGreyImage(source)};
        // A width of 0 means the options give no size, so both sides come from the image.
        if (geometry.width == 0) {
            geometry.width = source.GetWidth();
            geometry.height = source.GetHeight();
        }
        if (geometry.width == 0 || geometry.height == 0)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image holds no pixels");
        if (geometry.width > kMaximumSide || geometry.height > kMaximumSide)
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "The image is too large to record: " << geometry.width << " x "
                                                             << geometry.height << ", at most " << kMaximumSide
                                                             << " per side");
        if (m_settings.codec == Codec::H264 && (geometry.width % 2 != 0 || geometry.height % 2 != 0))
            CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "H.264 needs an even width and height; the image is "
                                                             << geometry.width << " x " << geometry.height);
        FrameCapture capture(geometry.grey, PictureFormat(m_settings.codec, geometry.grey),
                             static_cast<int>(geometry.width), static_cast<int>(geometry.height));
        Frame frame;
        capture.Capture(source, frame);
        frame.maximumFileSize = m_maximumFileSize;
        // Stored only once the capture has succeeded, so after a rejected image the next one can
        // still set the geometry. The encoder thread reads it only after popping a frame, and the
        // queue's mutex orders that read after this write.
        m_geometry = geometry;
        m_capture = std::move(capture);
        Queue(std::move(frame));
        return;
    }
    Frame frame = m_queue->TakeSpare();
    m_capture->Capture(source, frame);
    frame.maximumFileSize = m_maximumFileSize;
    Queue(std::move(frame));
}

// Push may block while the caller holds m_callMutex. That cannot deadlock, because the encoder
// thread never takes this mutex and goes on making room.
void Recorder::Queue(Frame frame) {
    if (m_queue->Push(std::move(frame))) return;
    // The queue only closes early when the encoder thread failed.
    ThrowPendingFailure();
    CORVANE_THROW(CORVANE_ERR_ERROR, "The recording has stopped");
}

// The recording counts as closed even when this throws: Stop has already cleared m_open, and the
// failure is reported once and then forgotten.
void Recorder::Close() {
    std::lock_guard lock(m_callMutex);
    RequireOpen("Close");
    Stop();
    std::exception_ptr failure;
    {
        std::lock_guard failureLock(m_failureMutex);
        failure = std::exchange(m_failure, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

// Closing the queue lets EncodeAll drain it and finish the file; after the join, this thread may
// touch the encoder thread's members.
void Recorder::Stop() {
    m_queue->Close();
    m_encoderThread.join();
    m_open = false;
    // Spare frames in the queue may still hold buffers of this pool; FFmpeg frees the pool when
    // the last of them is released.
    m_capture.reset();
    // A recording without frames leaves no file behind (only the empty file Open made: never a
    // device or anything else the name may stand for).
    if (m_framesWritten == 0 && !m_file) {
        std::error_code ignored;
        const std::filesystem::path first = SplitFileName(m_name, 0, m_numberedFromStart);
        if (std::filesystem::is_regular_file(first, ignored) && std::filesystem::file_size(first, ignored) == 0)
            std::filesystem::remove(first, ignored);
    }
    m_file.reset();
}

// Body of the encoder thread. Nothing may escape it, as an exception leaving a thread ends the
// process.
void Recorder::EncodeAll() {
    try {
        while (auto frame = m_queue->Pop()) {
            WriteFrame(*frame);
            m_queue->GiveBack(std::move(*frame));
        }
        FinishRecording();
    } catch (...) {
        {
            std::lock_guard lock(m_failureMutex);
            m_failure = CurrentFailureAsSdkError("Recording");
        }
        // Comes after m_failure is set, so an Append woken from a full queue finds the reason when
        // Push returns false.
        m_queue->Discard();
        m_file.reset();
        m_frameEncoder.reset();
    }
}

void Recorder::OpenNextFile() {
    m_file = std::make_unique<VideoFile>(SplitFileName(m_name, m_fileIndex, m_numberedFromStart), m_settings, *m_frameEncoder);
}

// A file without frames accepts its first packets whatever their size; otherwise a frame larger
// than the limit would open new files forever. A file that would finish at exactly the limit still
// fits.
bool Recorder::WouldOverflow(const std::vector<PacketPtr>& packets, unsigned limit) const {
    return limit != 0 && m_file->Frames() > 0 && m_file->FinishedSizeWith(packets) > limit;
}

// The index runs on through the whole recording and does not restart with a new file.
void Recorder::WriteFrame(const Frame& frame) {
    const int64_t index = m_framesEncoded++;
    if (!m_frameEncoder)
        m_frameEncoder = std::make_unique<FrameEncoder>(m_settings, *m_geometry, m_settings.codec == Codec::H264);
    if (m_settings.codec == Codec::H264) {
        WriteH264Frame(frame, index);
        return;
    }
    // Intra-only frames stand alone: each packet goes to whichever file has room, in order, even
    // when the encoder hands them out some frames late.
    m_packetLimits.push_back(frame.maximumFileSize);
    for (auto& packet : m_frameEncoder->Encode(frame, index)) PlacePacket(std::move(packet));
}

void Recorder::PlacePacket(PacketPtr packet) {
    std::vector<PacketPtr> packets;
    packets.push_back(std::move(packet));
    unsigned limit = m_maximumFileSize;
    // WriteFrame queues one limit per frame and each packet takes one off, so a packet that comes
    // out late still meets the limit its own frame was appended with.
    if (!m_packetLimits.empty()) {
        limit = m_packetLimits.front();
        m_packetLimits.pop_front();
    }
    if (!m_file) OpenNextFile();
    if (WouldOverflow(packets, limit)) {
        m_file->Finish();
        m_file.reset();
        ++m_fileIndex;
        OpenNextFile();
    }
    m_file->Write(packets);
    ++m_framesWritten;
}

void Recorder::WriteH264Frame(const Frame& frame, int64_t index) {
    if (!m_file) OpenNextFile();
    auto packets = m_frameEncoder->Encode(frame, index);
    if (WouldOverflow(packets, frame.maximumFileSize)) {
        // The frame starts the next file with a new encoder: a key frame there. One packet comes
        // out per frame, so the old encoder holds nothing more.
        m_file->Finish();
        m_file.reset();
        // Must precede OpenNextFile, which builds the new file from the current encoder.
        m_frameEncoder = std::make_unique<FrameEncoder>(m_settings, *m_geometry, true);
        ++m_fileIndex;
        OpenNextFile();
        // Replaces the packet made by the old encoder, which may depend on pictures in the file
        // just finished.
        packets = m_frameEncoder->Encode(frame, index);
    }
    m_file->Write(packets);
    ++m_framesWritten;
}

// Flushing comes before Finish because Motion JPEG can still hold packets, and placing them may
// even start another file. For H.264, m_file is open whenever an encoder exists, since
// WriteH264Frame opens it before encoding.
void Recorder::FinishRecording() {
    if (m_frameEncoder) {
        auto rest = m_frameEncoder->Flush();
        if (m_settings.codec == Codec::H264) {
            if (!rest.empty()) m_file->Write(rest);
        } else {
            for (auto& packet : rest) PlacePacket(std::move(packet));
        }
        m_frameEncoder.reset();
    }
    if (m_file) {
        m_file->Finish();
        m_file.reset();
    }
}

}  // namespace Corvane::Video::detail
