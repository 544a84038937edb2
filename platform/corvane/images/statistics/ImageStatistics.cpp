/*
 * Holds per-channel switches and results behind an owned pointer and hands them out through
 * checked getters. FillChannel turns exact value counts into a channel's results and sets its
 * computed flag; the getters for results go through Computed, which raises until that flag is set.
 * The enabled and computed flags are separate, so switching a channel off leaves its earlier
 * results readable. Getters check the channel first and the result pointers second, and write only
 * after both.
 */
#include "Corvane/ImageStatistics.h"

#include <algorithm>
#include <limits>

#include "core/Throw.h"
#include "images/statistics/StatisticsResults.h"

namespace Corvane {

namespace {

using Channel = ImageStatistics::Results::Channel;

// The check comes before the cast, so a value outside the enumeration raises here instead of
// indexing past the channel array.
size_t IndexOf(StatisticsChannel channel) {
    if (channel < GREY || channel >= NUM_STATISTICS_CHANNELS)
        CORVANE_THROW(CORVANE_ERR_INVALID_PARAMETER, "Statistics channel " << static_cast<int>(channel)
                                                                           << " does not exist (0 to 6)");
    return static_cast<size_t>(channel);
}

template <class T>
void RequireAddress(T* pointer) {
    if (pointer == nullptr) CORVANE_THROW(CORVANE_ERR_INVALID_ADDRESS, "A result pointer is null");
}

// The reference returned points into results, so it lasts only as long as that object.
const Channel& Computed(const ImageStatistics::Results& results, StatisticsChannel channel) {
    const Channel& c = results.channels[IndexOf(channel)];
    if (!c.computed)
        CORVANE_THROW(CORVANE_ERR_NOT_AVAILABLE, "Statistics channel " << static_cast<int>(channel)
                                                                       << " was not enabled in the last calculation");
    return c;
}

// Clears every switch before setting the listed ones, so the list is the complete new selection
// and an empty list disables all. Computed results stay as they are.
void EnableOnly(ImageStatistics::Results& results, std::initializer_list<StatisticsChannel> channels) {
    for (Channel& c : results.channels) c.enabled = false;
    for (StatisticsChannel c : channels) results.channels[c].enabled = true;
}

}  // namespace

ImageStatistics::ImageStatistics() : m_results(std::make_unique<Results>()) {}
// Deep copy: the new object gets its own histograms, so pointers handed out by the other object
// never refer to this one.
ImageStatistics::ImageStatistics(const ImageStatistics& other)
    : m_results(std::make_unique<Results>(*other.m_results)) {}
// Copies into the existing Results, so histogram pointers obtained from this object earlier may no
// longer be valid afterwards.
ImageStatistics& ImageStatistics::operator=(const ImageStatistics& other) {
    if (this != &other) *m_results = *other.m_results;
    return *this;
}
// Defined here because unique_ptr needs the complete Results type to delete it.
ImageStatistics::~ImageStatistics() = default;

// A const object still yields writable results, since constness does not pass through the
// unique_ptr.
ImageStatistics::Results& ImageStatistics::Data() const { return *m_results; }

void ImageStatistics::EnableAll() { EnableOnly(*m_results, {GREY, RED, GREEN, BLUE, HUE, SATURATION, LIGHTNESS}); }
void ImageStatistics::DisableAll() { EnableOnly(*m_results, {}); }
void ImageStatistics::EnableGreyOnly() { EnableOnly(*m_results, {GREY}); }
void ImageStatistics::EnableRGBOnly() { EnableOnly(*m_results, {RED, GREEN, BLUE}); }
void ImageStatistics::EnableHSLOnly() { EnableOnly(*m_results, {HUE, SATURATION, LIGHTNESS}); }

// Reads just the switch, so it works before any calculation.
void ImageStatistics::GetChannelStatus(StatisticsChannel channel, bool* pEnabled) const {
    const size_t index = IndexOf(channel);
    RequireAddress(pEnabled);
    *pEnabled = m_results->channels[index].enabled;
}

void ImageStatistics::SetChannelStatus(StatisticsChannel channel, bool enabled) {
    m_results->channels[IndexOf(channel)].enabled = enabled;
}

// The range of possible values, as opposed to the values found, which GetPixelValueRange returns.
// Both pointers are checked before either is written.
void ImageStatistics::GetRange(StatisticsChannel channel, unsigned int* pMin, unsigned int* pMax) const {
    const Channel& c = Computed(*m_results, channel);
    RequireAddress(pMin);
    RequireAddress(pMax);
    *pMin = c.rangeMin;
    *pMax = c.rangeMax;
}

void ImageStatistics::GetPixelValueRange(StatisticsChannel channel, unsigned int* pMin, unsigned int* pMax) const {
    const Channel& c = Computed(*m_results, channel);
    RequireAddress(pMin);
    RequireAddress(pMax);
    *pMin = c.valueMin;
    *pMax = c.valueMax;
}

// The number of histogram entries, not of distinct values found: 256 counts give 256 even for a
// uniform image.
void ImageStatistics::GetNumPixelValues(StatisticsChannel channel, unsigned int* pNumValues) const {
    const Channel& c = Computed(*m_results, channel);
    RequireAddress(pNumValues);
    *pNumValues = static_cast<unsigned>(c.histogram.size());
}

void ImageStatistics::GetMean(StatisticsChannel channel, float* pMean) const {
    const Channel& c = Computed(*m_results, channel);
    RequireAddress(pMean);
    *pMean = c.mean;
}

// Hands out the channel's own storage, not a copy; the pointer lasts until the histogram is
// refilled or the object is assigned to or destroyed.
void ImageStatistics::GetHistogram(StatisticsChannel channel, int** ppHistogram) const {
    Channel& c = const_cast<Channel&>(Computed(*m_results, channel));
    RequireAddress(ppHistogram);
    *ppHistogram = c.histogram.data();
}

// Runs the single getters in turn, so a null pointer further down the list raises after the
// earlier outputs have been written.
void ImageStatistics::GetStatistics(StatisticsChannel channel, unsigned int* pRangeMin, unsigned int* pRangeMax,
                                    unsigned int* pPixelValueMin, unsigned int* pPixelValueMax,
                                    unsigned int* pNumPixelValues, float* pPixelValueMean, int** ppHistogram) const {
    GetRange(channel, pRangeMin, pRangeMax);
    GetPixelValueRange(channel, pPixelValueMin, pPixelValueMax);
    GetNumPixelValues(channel, pNumPixelValues);
    GetMean(channel, pPixelValueMean);
    GetHistogram(channel, ppHistogram);
}

namespace detail::statistics {

// The index in counts is the value itself. Counts {0, 2, 0, 1} give range 0 to 3, values 1 to 3
// and mean (2*1 + 1*3) / 3, about 1.67. The enabled switch is left alone.
void FillChannel(ImageStatistics::Results::Channel& channel, const std::vector<uint64_t>& counts) {
    channel.computed = true;
    channel.rangeMin = 0;
    // Without the guard, size() - 1 would wrap round for an empty vector.
    channel.rangeMax = counts.empty() ? 0 : static_cast<unsigned>(counts.size() - 1);
    channel.histogram.assign(counts.size(), 0);
    uint64_t total = 0;
    long double sum = 0;
    bool any = false;
    channel.valueMin = channel.valueMax = 0;
    for (size_t v = 0; v < counts.size(); ++v) {
        const uint64_t n = counts[v];
        // Only the histogram entry saturates; total and sum below use the full count, so the mean
        // stays unaffected.
        channel.histogram[v] = static_cast<int>(std::min<uint64_t>(n, std::numeric_limits<int>::max()));
        if (n == 0) continue;
        // Values are visited in ascending order: the first one present is the smallest, and the
        // last to overwrite valueMax is the largest.
        if (!any) channel.valueMin = static_cast<unsigned>(v);
        any = true;
        channel.valueMax = static_cast<unsigned>(v);
        total += n;
        sum += static_cast<long double>(n) * static_cast<long double>(v);
    }
    // No samples at all give a mean of 0 instead of a division by zero.
    channel.mean = total == 0 ? 0.0f : static_cast<float>(sum / static_cast<long double>(total));
}

}  // namespace detail::statistics

}  // namespace Corvane
