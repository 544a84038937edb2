// The smart pointer to a log record.
#pragma once

#include <cstddef>
#include <memory>

#include "Corvane/BasePtr.h"
#include "Corvane/LoggingEventData.h"

namespace Corvane {

class CORVANE_API LoggingEventDataPtr : public BasePtr<LoggingEventData> {
public:
    // A null pointer.
    LoggingEventDataPtr() noexcept {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    LoggingEventDataPtr(int nMustBeNull) : BasePtr<LoggingEventData>(nMustBeNull) {}
    // A null pointer; only 0 is accepted.
    // @throws CORVANE_ERR_INVALID_PARAMETER for any other number.
    LoggingEventDataPtr(long nMustBeNull) : BasePtr<LoggingEventData>(nMustBeNull) {}
    // A null pointer.
    LoggingEventDataPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    // A pointer to a record; used by the SDK.
    explicit LoggingEventDataPtr(std::shared_ptr<LoggingEventData> record) noexcept
        : BasePtr<LoggingEventData>(std::move(record)) {}
#endif
};

}  // namespace Corvane
