// Helpers shared by the acquisition tests.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Corvane/Exception.h"
#include "acquisition/AcquisitionSettings.h"

namespace Corvane::detail::testing {

// The error code `fn` throws (CORVANE_ERR_SUCCESS when it does not), and its message.
struct Thrown {
    Error code = CORVANE_ERR_SUCCESS;
    std::string message;
};
inline Thrown Catch(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return {e.GetError(), e.GetErrorMessage()};
    }
    return {};
}

// A small sensor with the smallest steps, so tests can check every pixel.
inline AcquisitionSettings TinySensor(size_t width, size_t height) {
    AcquisitionSettings s;
    s.sensorWidth = s.width = width;
    s.sensorHeight = s.height = height;
    s.widthIncrement = s.offsetXIncrement = 1;
    s.heightIncrement = s.offsetYIncrement = 1;
    s.minWidth = s.minHeight = 1;
    return s;
}

// Polls `done` until it holds; fails the test instead of hanging when it never does.
inline bool Eventually(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ADD_FAILURE() << "condition never came true";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace Corvane::detail::testing
