/*
 * Checks the row writers sample by sample against plain scalar formulas, for two destination kinds
 * and a range of lengths and alignments. Each test takes a Span, fills repeatable random input,
 * asks the fixture for a destination inside guarded memory, runs one writer followed by
 * StoreFence, and then compares the result and the guards. The fixture owns that memory and
 * refills it whenever a destination is asked for, so a pointer from an earlier call must not be
 * used afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "acquisition/FrameRowWriters.h"

using namespace Corvane::detail;

namespace {

// Lengths around the vector width and destinations at every alignment: the writers switch
// between plain and streaming stores at both ends.
struct Span {
    size_t samples, misalignment;
    writers::Destination to;
};
std::vector<Span> Spans() {
    std::vector<Span> spans;
    for (const auto to : {writers::Destination::Memory, writers::Destination::SharedCache})
        for (const auto& [samples, misalignment] : {std::pair<size_t, size_t>{0, 0}, {1, 3}, {7, 0}, {15, 1}, {16, 0}, {17, 15},
                                                   {31, 8}, {64, 0}, {64, 7}, {100, 2}, {2053, 0}, {2053, 13}})
            spans.push_back({samples, misalignment, to});
    return spans;
}
constexpr size_t kGuard = 32;  // bytes around the destination that must stay untouched
constexpr uint8_t kGuardByte = 0xA5;

class FrameRowWriters : public ::testing::TestWithParam<Span> {
protected:
    // Random samples with the extremes mixed in; noise likewise.
    std::vector<uint8_t> Bytes(size_t n, unsigned seed) const {
        std::mt19937 rng(seed);
        std::vector<uint8_t> v(n);
        // About one byte in five is forced to 0 or 255, so that clamping at both ends is exercised
        // often; the fixed seed makes a failure repeatable.
        for (auto& b : v) b = uint8_t(rng() % 5 == 0 ? (rng() % 2 ? 255 : 0) : rng());
        return v;
    }
    // A guarded destination: `bytes` at the asked misalignment from a 64-byte boundary.
    uint8_t* Destination(size_t bytes) {
        // Rounding up to the boundary uses at most 63 bytes and the misalignment at most 15, so
        // the destination starts no later than byte 110 and at least 18 guard bytes remain behind
        // the payload.
        m_memory.assign(bytes + 2 * kGuard + 64, kGuardByte);
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_memory.data()) + kGuard;
        return reinterpret_cast<uint8_t*>((base + 63) / 64 * 64 + GetParam().misalignment);
    }
    void ExpectGuardsIntact(const uint8_t* dst, size_t bytes) const {
        const uint8_t* begin = m_memory.data();
        const uint8_t* end = m_memory.data() + m_memory.size();
        EXPECT_TRUE(std::all_of(begin, dst, [](uint8_t b) { return b == kGuardByte; })) << "written before";
        EXPECT_TRUE(std::all_of(dst + bytes, end, [](uint8_t b) { return b == kGuardByte; })) << "written after";
    }
    std::vector<uint8_t> m_memory;
};

TEST_P(FrameRowWriters, AddNoise8ClampsAndKeepsSaturatedSamples) {
    const size_t n = GetParam().samples;
    const auto src = Bytes(n, 1), up = Bytes(n, 2);
    auto down = Bytes(n, 3);
    for (size_t i = 0; i < n; ++i)
        if (up[i] && i % 3) down[i] = 0;  // both signs alone, and both at once
    uint8_t* dst = Destination(n);
    writers::AddNoise8(src.data(), up.data(), down.data(), dst, n, GetParam().to);
    writers::StoreFence();
    for (size_t i = 0; i < n; ++i) {
        // A full sample stays 255 whatever the noise. Otherwise the upward noise saturates before
        // the downward noise is taken off: 250 + 20 - 10 gives 255 - 10 = 245, not 260 clamped to
        // 255.
        const int expected = src[i] == 255 ? 255 : std::clamp(std::min(255, src[i] + up[i]) - down[i], 0, 255);
        ASSERT_EQ(dst[i], expected) << "sample " << i << ": " << int(src[i]) << " + " << int(up[i]) << " - " << int(down[i]);
    }
    ExpectGuardsIntact(dst, n);
}

TEST_P(FrameRowWriters, AddNoise16ClampsToTheFormatsMaximum) {
    const size_t n = GetParam().samples;
    for (const int max : {1023, 4095, 65535}) {
        std::mt19937 rng{static_cast<unsigned>(max)};
        std::vector<uint8_t> src(2 * n);
        std::vector<int16_t> noise(n);
        for (size_t i = 0; i < n; ++i) {
            const int pick = int(rng() % 6);
            const int s = pick == 0 ? max : pick == 1 ? 0 : pick == 2 ? max - 3 : int(rng() % unsigned(max + 1));
            src[2 * i] = uint8_t(s), src[2 * i + 1] = uint8_t(s >> 8);
            // About a quarter of the noise is at the 16-bit extremes and the rest within 100 of
            // zero, so that a sample of max - 3 can land on either side of the limit.
            noise[i] = int16_t(rng() % 4 == 0 ? (rng() % 2 ? 32767 : -32767) : int(rng() % 201) - 100);
        }
        uint8_t* dst = Destination(2 * n);
        writers::AddNoise16(src.data(), noise.data(), uint16_t(max), dst, n, GetParam().to);
        writers::StoreFence();
        for (size_t i = 0; i < n; ++i) {
            const int s = src[2 * i] | src[2 * i + 1] << 8;
            // With max 1023, 1020 + 50 clamps to 1023, and 1023 - 100 stays 1023 because a
            // saturated sample takes no noise.
            const int expected = s >= max ? s : std::clamp(s + noise[i], 0, max);
            ASSERT_EQ(dst[2 * i] | dst[2 * i + 1] << 8, expected) << "max " << max << ", sample " << i << ": " << s << " + " << noise[i];
        }
        ExpectGuardsIntact(dst, 2 * n);
    }
}

TEST_P(FrameRowWriters, CopyCopiesExactly) {
    const size_t n = GetParam().samples;
    const auto src = Bytes(n, 4);
    uint8_t* dst = Destination(n);
    writers::Copy(src.data(), dst, n, GetParam().to);
    writers::StoreFence();
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst));
    // With zero samples the two guard ranges together cover the whole buffer, so a single changed
    // byte fails.
    ExpectGuardsIntact(dst, n);
}

// gtest needs unique names made of letters, digits and underscores; a case reads like
// Memory_n17_at15.
INSTANTIATE_TEST_SUITE_P(Acquisition, FrameRowWriters, ::testing::ValuesIn(Spans()), [](const auto& info) {
    std::ostringstream name;
    name << (info.param.to == writers::Destination::Memory ? "Memory" : "SharedCache") << "_n" << info.param.samples << "_at"
         << info.param.misalignment;
    return name.str();
});

}  // namespace
