// How platform code reports a failure: always a Corvane::Exception with a code and a message
// that tells the user what to change.
#pragma once

#include <sstream>
#include <string>

#include "Corvane/Exception.h"
#include "Corvane/Export.h"

namespace Corvane::detail {

// Hears of every failure as it is raised, before the exception leaves the throw site. This
// layer knows nothing above it: the layer that keeps the log installs the listener and decides
// what a failure is worth there. One listener; installing another replaces it, null removes it.
using FailureListener = void (*)(Error code, const std::string& message) noexcept;
CORVANE_INTERNAL_API void SetFailureListener(FailureListener listener) noexcept;
CORVANE_INTERNAL_API void ReportFailure(Error code, const std::string& message) noexcept;

[[noreturn]] inline void Throw(int line, const char* file, const char* function, const std::string& message,
                               Error code) {
    ReportFailure(code, message);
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
