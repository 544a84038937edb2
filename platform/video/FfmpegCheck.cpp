/*
 * Turns FFmpeg result codes into SDK exceptions and its error numbers into text.
 */
#include "FfmpegCheck.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

#include "core/Throw.h"

namespace Corvane::Video::detail {

std::string FfmpegErrorText(int result) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    return text;
}

// The log level is global to the process, so one call is enough, whichever thread makes it.
void SilenceFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Results of zero or more pass through, because callers use them as values such as a buffer size.
int CheckFfmpeg(int result, const std::string& what) {
    if (result >= 0) return result;
    const Error code = result == AVERROR(ENOMEM) ? CORVANE_ERR_OUT_OF_MEMORY : CORVANE_ERR_IO;
    CORVANE_THROW(code, what << ": " << FfmpegErrorText(result));
}

}  // namespace Corvane::Video::detail
