/*
 * Converts the exception being handled by rethrowing it and sorting it by type; a
 * Corvane::Exception is passed on as it is.
 */
#include "SdkFailure.h"

#include <new>

#include "Corvane/Exception.h"

namespace Corvane::Video::detail {

std::exception_ptr CurrentFailureAsSdkError(const char* operation) noexcept {
    try {
        try {
            throw;
        } catch (const Exception&) {
            return std::current_exception();
        } catch (const std::bad_alloc&) {
            throw Exception(__LINE__, __FILE__, operation, "Not enough memory", CORVANE_ERR_OUT_OF_MEMORY);
        } catch (const std::exception& error) {
            throw Exception(__LINE__, __FILE__, operation, error.what(), CORVANE_ERR_ERROR);
        } catch (...) {
            throw Exception(__LINE__, __FILE__, operation, "Unknown failure", CORVANE_ERR_ERROR);
        }
    } catch (...) {
        // Exceptions thrown by the handlers above land here, so none leaves the noexcept function.
        return std::current_exception();
    }
}

}  // namespace Corvane::Video::detail
