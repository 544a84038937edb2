// FFmpeg reports failure as a negative number; the SDK reports it as a Corvane::Exception.
#pragma once

#include <string>

namespace Corvane::Video::detail {

// Throws CORVANE_ERR_IO (or CORVANE_ERR_OUT_OF_MEMORY) naming `what` and FFmpeg's reason when
// `result` is an error; returns it otherwise.
int CheckFfmpeg(int result, const std::string& what);

// FFmpeg's text for an error number.
std::string FfmpegErrorText(int result);

// FFmpeg's own messages off: failures reach the caller as exceptions instead.
void SilenceFfmpegLog();

}  // namespace Corvane::Video::detail
