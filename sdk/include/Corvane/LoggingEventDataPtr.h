// The smart pointer to a log record.
#pragma once

#include <cstddef>
#include <memory>

#include "Corvane/BasePtr.h"
#include "Corvane/LoggingEventData.h"

namespace Corvane {

class CORVANE_API LoggingEventDataPtr : public BasePtr<LoggingEventData> {
public:
    LoggingEventDataPtr() noexcept {}
    LoggingEventDataPtr(int nMustBeNull) : BasePtr<LoggingEventData>(nMustBeNull) {}
    LoggingEventDataPtr(long nMustBeNull) : BasePtr<LoggingEventData>(nMustBeNull) {}
    LoggingEventDataPtr(const std::nullptr_t) noexcept {}
#ifndef SWIG
    explicit LoggingEventDataPtr(std::shared_ptr<LoggingEventData> record) noexcept
        : BasePtr<LoggingEventData>(std::move(record)) {}
#endif
};

}  // namespace Corvane
