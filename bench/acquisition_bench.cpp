// Throughput and pacing of the virtual camera's acquisition engine.
//   1. Rendering alone: a 2048 x 1536 frame per pixel format into the stream's buffers in turn, ms per frame.
//   2. Free-running 2048 x 1536 Mono8 stream with a consumer calling GetNext/Release: MB/s, fps.
//   3. Frame pacing at 100 fps over 3 s on the host clock: mean period, sd, worst late frame;
//      beside it the device timestamps' period (planned times, exact by construction).
//   4. Preparing the scene (once per setting change): neutral, and with the pipeline on.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Corvane/Exception.h"
#include "acquisition/FrameSynthesizer.h"
#include "acquisition/StreamEngine.h"

using namespace Corvane;
using namespace Corvane::detail;
using Clock = std::chrono::steady_clock;

namespace {

AcquisitionSettings Large(PixelFormatEnums format) {
    AcquisitionSettings s;
    s.sensorWidth = s.width = 2048;
    s.sensorHeight = s.height = 1536;
    s.pixelFormat = format;
    s.exposureTimeUs = 10;  // so the frame period is the renderer's
    s.lineTimeNs = 0;
    return s;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Best and mean ms of `frames` calls of fill(i, buffer), the buffers taken in turn as an
// acquisition fills them: together they do not fit in the cache, so one buffer written over
// and over would flatter the figure.
template <class Fill>
std::pair<double, double> TimeFrames(size_t bytes, Fill fill) {
    std::vector<std::vector<uint8_t>> buffers(AcquisitionSettings{}.bufferCount, std::vector<uint8_t>(bytes));
    const int frames = 200;
    fill(0, buffers[0].data());
    double best = 1e9;
    const auto start = Clock::now();
    for (int i = 1; i <= frames; ++i) {
        uint8_t* frame = buffers[size_t(i) % buffers.size()].data();
        const auto t = Clock::now();
        fill(i, frame);
        best = std::min(best, Seconds(Clock::now() - t) * 1000.0);
    }
    return {best, Seconds(Clock::now() - start) * 1000.0 / frames};
}

void RenderOnly() {
    std::printf("render 2048 x 1536 (one core); the best frame shows the cost when nothing else competes\n");
    const size_t mono8 = 2048 * 1536;
    const std::vector<uint8_t> source(mono8, 100);
    const auto [copyBest, copyMean] =
        TimeFrames(mono8, [&](int, uint8_t* frame) { std::memcpy(frame, source.data(), mono8); });
    std::printf("  %-12s %7.3f ms best, %6.3f mean (reference)\n", "memcpy Mono8", copyBest, copyMean);
    for (PixelFormatEnums f : {PixelFormat_Mono8, PixelFormat_Mono16, PixelFormat_Mono12p, PixelFormat_BayerRG8,
                               PixelFormat_RGB8, PixelFormat_YUV422_8}) {
        FrameSynthesizer synthesizer(Large(f));
        const size_t bytes = synthesizer.PayloadSize();
        const auto [best, mean] =
            TimeFrames(bytes, [&](int i, uint8_t* frame) { synthesizer.Render(uint64_t(i), frame, bytes); });
        std::printf("  %-12s %7.3f ms best, %6.3f mean: %5.0f frames/s, %.2f x memcpy of its bytes\n",
                    PixelFormatName(f).c_str(), best, mean, 1000.0 / best, best / (copyBest * double(bytes) / double(mono8)));
    }
}

void FreeRunningStream() {
    StreamEngine engine("BENCH001", nullptr);
    AcquisitionSettings s = Large(PixelFormat_Mono8);
    s.bufferCount = 16;
    engine.Start(s);
    const auto start = Clock::now();
    uint64_t frames = 0, bytes = 0;
    while (Clock::now() - start < std::chrono::seconds(3)) {
        const FrameHandle h = engine.GetNext(5000);
        bytes += h.info.payloadSize;
        ++frames;
        engine.Release(h);
    }
    const double seconds = Seconds(Clock::now() - start);
    engine.Stop();
    const StreamStatistics st = engine.Statistics();
    std::printf("free-running 2048 x 1536 Mono8 stream with consumer\n");
    std::printf("  %.1f frames/s, %.1f MB/s (started %llu, delivered %llu, lost %llu)\n", double(frames) / seconds,
                double(bytes) / seconds / 1e6, (unsigned long long)st.started, (unsigned long long)st.delivered,
                (unsigned long long)st.lost);
}

// Frame pacing as a consumer sees it. The device timestamps are the scheduler's planned times,
// so their spacing is exact by construction; arrival on the host clock is what varies.
void Pacing() {
    StreamEngine engine("BENCH002", nullptr);
    AcquisitionSettings s = Large(PixelFormat_Mono8);
    s.width = 640, s.height = 480;
    s.acquisitionFrameRateEnable = true;
    s.acquisitionFrameRate = 100;
    engine.Start(s);
    std::vector<uint64_t> stamps;
    std::vector<double> arrivals;  // ms since start, host clock
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(3)) {
        const FrameHandle h = engine.GetNext(5000);
        arrivals.push_back(Seconds(Clock::now() - start) * 1000.0);
        stamps.push_back(h.info.timestampNs);
        engine.Release(h);
    }
    engine.Stop();
    const size_t n = arrivals.size();
    if (n < 3) throw std::runtime_error("pacing: fewer than 3 frames arrived");
    const double mean = (arrivals.back() - arrivals.front()) / double(n - 1);
    double sum2 = 0, longest = 0;
    for (size_t i = 1; i < n; ++i) {
        const double gap = arrivals[i] - arrivals[i - 1];
        sum2 += (gap - mean) * (gap - mean);
        longest = std::max(longest, gap);
    }
    const double sd = std::sqrt(sum2 / double(n - 2));
    // Lateness of each frame behind its planned time (device timestamp), relative to the
    // earliest frame: 0 means every frame arrived exactly one plan-step after the previous one.
    double early = 1e18, late = -1e18;
    for (size_t i = 0; i < n; ++i) {
        const double behind = (arrivals[i] - arrivals[0]) - double(stamps[i] - stamps[0]) / 1e6;
        early = std::min(early, behind);
        late = std::max(late, behind);
    }
    const double deviceMean = double(stamps.back() - stamps.front()) / double(n - 1) / 1e6;
    std::printf("pacing at 100 fps over 3 s, %zu frames\n", n);
    std::printf("  host arrival: mean period %.3f ms (%+.2f %% against 10 ms), sd %.3f ms, longest gap %.3f ms, "
                "worst late frame %.3f ms behind plan\n", mean, (mean - 10.0) / 10.0 * 100.0, sd, longest, late - early);
    std::printf("  device timestamps (the scheduler's planned times): mean period %.4f ms\n", deviceMean);
}

void Prepare() {
    std::printf("prepare the scene 2048 x 1536 (once per setting change)\n");
    AcquisitionSettings on = Large(PixelFormat_BayerRG8);
    on.pipeline.balanceRatio = {1.3, 1.0, 1.6};
    on.pipeline.gammaEnable = on.pipeline.lutEnable = on.pipeline.colorTransformationEnable = true;
    on.pipeline.gamma = 0.6;
    on.pipeline.lut.resize(PipelineSettings::kLutSize);
    for (size_t i = 0; i < on.pipeline.lut.size(); ++i) on.pipeline.lut[i] = uint16_t(4095 - i);
    on.pipeline.colorTransformation = {1.2, -.1, -.1, -.1, 1.2, -.1, -.1, -.1, 1.2, 0, 0, 0};
    const std::pair<const char*, AcquisitionSettings> cases[] = {
        {"Mono8", Large(PixelFormat_Mono8)}, {"BayerRG8", Large(PixelFormat_BayerRG8)}, {"BayerRG8 + pipeline", on}};
    for (const auto& [name, settings] : cases) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto t = Clock::now();
            FrameSynthesizer synthesizer(settings);
            best = std::min(best, Seconds(Clock::now() - t) * 1000.0);
        }
        std::printf("  %-20s %7.1f ms best of 5\n", name, best);
    }
}

}  // namespace

int main() {
    try {
        RenderOnly();
        FreeRunningStream();
        Pacing();
        Prepare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
