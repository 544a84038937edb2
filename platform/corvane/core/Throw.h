// How platform code reports a failure: always a Corvane::Exception with a code and a message
// that tells the user what to change.
#pragma once

#include <sstream>
#include <string>

#include "Corvane/Exception.h"
#include "logging/Logger.h"

namespace Corvane::detail {

[[noreturn]] inline void Throw(int line, const char* file, const char* function, const std::string& message,
                               Error code) {
    // Every error is also a log record. Running off the end of a list and waiting in vain for
    // an image are routine (iteration, polling loops), not errors.
    const bool routine = code == CORVANE_ERR_INVALID_INDEX || code == CORVANE_ERR_TIMEOUT;
    Logger::Instance().Log(routine ? LOG_LEVEL_DEBUG : LOG_LEVEL_ERROR, "Error", message);
    throw Exception(line, file, function, __DATE__, __TIME__, message.c_str(), code);
}

}  // namespace Corvane::detail

// CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Width " << w << " is out of range")
#define CORVANE_THROW(code, streamed)                                                 \
    do {                                                                              \
        std::ostringstream corvane_throw_text_;                                       \
        corvane_throw_text_ << streamed;                                              \
        ::Corvane::detail::Throw(__LINE__, __FILE__, __func__, corvane_throw_text_.str(), code); \
    } while (false)
