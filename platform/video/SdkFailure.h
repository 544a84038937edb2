// Only Corvane::Exception leaves the video library: anything else caught is turned into one.
#pragma once

#include <exception>

namespace Corvane::Video::detail {

// Inside a catch block: the exception in flight as a Corvane::Exception (allocation failures
// as CORVANE_ERR_OUT_OF_MEMORY, anything else as CORVANE_ERR_ERROR naming `operation`).
std::exception_ptr CurrentFailureAsSdkError(const char* operation) noexcept;

// Runs `call`, letting only Corvane::Exception out.
template <class Call>
void WithSdkErrors(const char* operation, Call&& call) {
    try {
        call();
    } catch (...) {
        std::rethrow_exception(CurrentFailureAsSdkError(operation));
    }
}

}  // namespace Corvane::Video::detail
