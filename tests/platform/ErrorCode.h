// The SDK error code a call fails with, or CORVANE_ERR_SUCCESS when it does not fail.
#pragma once

#include <functional>

#include "Corvane/Exception.h"

namespace Corvane::test {

inline Error CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return e.GetError();
    }
    return CORVANE_ERR_SUCCESS;
}

}  // namespace Corvane::test
