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
    // A writer with no open recording.
    CorvVideo();
    // Closes an open recording first (waiting for queued images to be written).
    virtual ~CorvVideo();

    // Starts a recording. The file name is UTF-8 text and used as given; with a maximum file size the
    // recording is split into numbered files (see SetMaximumFileSize()).
    // @param pFileName  Path of the file to write.
    // @param pOption  Container, codec and frame rate; a size of 0 takes the first image's.
    // @throws CORVANE_ERR_BUSY when a recording is already open; CORVANE_ERR_INVALID_PARAMETER for a
    //     frame
    //     rate of 0 or less; CORVANE_ERR_IO when the file cannot be created.
    // @see Append, Close
    virtual void Open(const char* pFileName, AVIOption& pOption);
    // Starts a Motion JPEG recording (quality 1 to 100), as the AVI form.
    virtual void Open(const char* pFileName, MJPGOption& pOption);
    // Starts an H.264 recording in an MP4 file (bit rate in bits per second), as the AVI form.
    virtual void Open(const char* pFileName, H264Option& pOption);
    // Queues a copy of the image for encoding and returns; waits while the queue is full. Images in
    // another pixel format are converted: to Mono8 when the recording is grey (its first image was
    // monochrome), to BGR8 otherwise. The caller may release the image at once.
    // @param pImage  The frame.
    // @throws CORVANE_ERR_NOT_AVAILABLE without an open recording; CORVANE_ERR_IO when the encoder
    //     failed.
    virtual void Append(ImagePtr pImage);
    // Writes every queued image and finishes the file; closing without a recording does nothing.
    // @throws CORVANE_ERR_IO when the file cannot be finished.
    virtual void Close();
    // Bytes per file, 0 for no limit. With a limit, "name.ext" is written as "name-0000.ext",
    // "name-0001.ext", ...: a new file starts before a frame that would take the current one past the
    // limit (a file holds at least one frame).
    // @param size  Limit in bytes.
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
