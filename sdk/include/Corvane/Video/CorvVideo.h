// The video writer: records a sequence of images into AVI (uncompressed or Motion JPEG) or
// MP4 (H.264) files. Images are encoded on the writer's own thread.
#pragma once

#include <memory>

#include "Corvane/ImagePtr.h"
#include "Corvane/Video/VideoOptions.h"

namespace Corvane {
namespace Video {

#ifndef SWIG
namespace detail {
class Recorder;
}
#endif

class CORVANE_API CorvVideo {
public:
    CorvVideo();
    // Closes an open recording first (waiting for queued images to be written).
    virtual ~CorvVideo();

    // Starts a recording. The file name is UTF-8 text and used as given; with a maximum file
    // size the recording is split into numbered files (see SetMaximumFileSize).
    virtual void Open(const char* pFileName, AVIOption& pOption);
    virtual void Open(const char* pFileName, MJPGOption& pOption);
    virtual void Open(const char* pFileName, H264Option& pOption);
    // Queues a copy of the image for encoding and returns; waits while the queue is full.
    // Images in another pixel format are converted: to Mono8 when the recording is grey (its
    // first image was monochrome), to BGR8 otherwise.
    virtual void Append(ImagePtr pImage);
    // Writes every queued image and finishes the file.
    virtual void Close();
    // Bytes per file, 0 for no limit. With a limit, "name.ext" is written as "name-0000.ext",
    // "name-0001.ext", ...: a new file starts before a frame that would take the current one
    // past the limit (a file holds at least one frame).
    virtual void SetMaximumFileSize(unsigned int size);

#ifndef SWIG
    CorvVideo(const CorvVideo&) = delete;
    CorvVideo& operator=(const CorvVideo&) = delete;

private:
    std::unique_ptr<detail::Recorder> m_recorder;
#endif
};

}  // namespace Video
}  // namespace Corvane
