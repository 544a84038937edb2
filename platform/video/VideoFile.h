// One file of a recording: the container (AVI or MP4) with one video stream, written frame by
// frame and handed to the operating system after each frame, so that a writer that dies
// leaves every frame written so far in the file:
//  - AVI: the chunks follow each other in the 'movi' list; players read an AVI without its
//    closing index sequentially.
//  - MP4: fragmented, one fragment a frame, behind an empty 'moov' at the start of the file
//    (which is what web players need to start at once, as faststart would give).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameEncoder.h"

namespace Corvane::Video::detail {

class VideoFile {
public:
    // The stream is described by the encoder whose packets the file will hold.
    VideoFile(const std::string& path, const RecordingSettings& settings, const FrameEncoder& encoder);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The file's size when finished, with these packets written as one more frame.
    uint64_t FinishedSizeWith(const std::vector<PacketPtr>& packets) const;
    // Writes one frame's packets and hands them to the operating system. Timestamps count
    // frames of the recording; the file's own start at its first frame.
    void Write(std::vector<PacketPtr>& packets);
    // Writes the container's index and closes the file.
    void Finish();
    int64_t Frames() const { return m_frames; }

private:
    RecordingSettings m_settings;
    int64_t m_firstTimestamp = -1;
    AVFormatContext* m_container = nullptr;
    AVStream* m_stream = nullptr;
    int64_t m_frames = 0;
    bool m_finished = false;
};

}  // namespace Corvane::Video::detail
