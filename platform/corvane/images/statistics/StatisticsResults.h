// What an ImageStatistics object holds: which channels to compute and, per channel, the
// results of the last calculation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Corvane/ImageStatistics.h"

namespace Corvane {

struct ImageStatistics::Results {
    struct Channel {
        bool enabled = false;
        bool computed = false;
        unsigned rangeMin = 0, rangeMax = 0, valueMin = 0, valueMax = 0;
        float mean = 0.0f;
        std::vector<int> histogram;
    };
    std::array<Channel, NUM_STATISTICS_CHANNELS> channels;
};

namespace detail::statistics {

// Fills a channel from exact counts of each value: range, smallest and largest value found,
// mean, and the histogram (counts saturated at INT32_MAX).
void FillChannel(ImageStatistics::Results::Channel& channel, const std::vector<uint64_t>& counts);

}  // namespace detail::statistics

}  // namespace Corvane
