"""Frame rate of free-running 2048 x 1536 virtual cameras, set to render as fast as they can
(10 us exposure, a 1 ns line time, NewestOnly buffers, nobody taking frames), next to how many
numpy.copy calls of one frame's bytes fit in a second in the same process:

    ratio = camera frames/s / numpy.copy frames/s

and the frames per CPU second of the camera's rendering thread (on a busy machine the
wall-clock rate only shows the share of a core the thread got; the CPU figure still carries the
memory traffic of the other jobs, as the pass is bound by memory bandwidth).

Cases: Mono8, BayerRG8 with the pipeline neutral, BayerRG8 with gain, gamma, LUT, white balance
and colour transformation all on, and the same camera with a live change every frame (the
price of rebuilding the prepared scene).

Then the consumer's side: CPU time of this thread per Mono8 frame for GetNextImage +
GetNDArray + Release, next to numpy.copy of one frame (best of a few runs, the same process):

    ratio = consumer CPU per frame / numpy.copy CPU

once with a camera whose sensor reads out about 930 frames/s (the consumer keeps up and waits
for each frame) and once with the fast camera (frames wait in the queue for the consumer).
"""
import json
import os
import pathlib
import tempfile
import time

CONFIG = {"cameras": [
    {"serial": "40000001", "model": "Renderer Mono", "width": 2048, "height": 1536, "color": False, "lineTimeNs": 1},
    {"serial": "40000002", "model": "Renderer Colour", "width": 2048, "height": 1536, "color": True, "lineTimeNs": 1},
    # A sensor at about 930 frames/s (0.7 us per row): a consumer keeps up with it.
    {"serial": "40000003", "model": "Paced Mono", "width": 2048, "height": 1536, "color": False, "lineTimeNs": 700},
]}
_config = pathlib.Path(tempfile.mkdtemp()) / "cameras.json"
_config.write_text(json.dumps(CONFIG))
os.environ["CORVANE_VIRTUAL_CAMERAS"] = str(_config)

import numpy as np  # noqa: E402
import Tervolo  # noqa: E402

SECONDS = 2.0


def copy_rate(nbytes):
    frame = np.random.default_rng(1).integers(0, 256, nbytes, dtype=np.uint8)
    out = np.empty_like(frame)
    for _ in range(20):
        np.copyto(out, frame)
    count, start = 0, time.perf_counter()
    while time.perf_counter() - start < SECONDS:
        out = frame.copy()
        count += 1
    return count / (time.perf_counter() - start)


def thread_cpu():
    """CPU seconds of each thread of this process (Linux: /proc), by thread ID."""
    ticks, out = os.sysconf("SC_CLK_TCK"), {}
    for task in pathlib.Path("/proc/self/task").glob("*"):
        try:
            fields = (task / "stat").read_text().rsplit(")", 1)[1].split()
            out[task.name] = (int(fields[11]) + int(fields[12])) / ticks  # utime + stime
        except OSError:
            continue
    return out


def busiest_thread_cpu(before, after):
    """CPU seconds of the thread that ran most between two readings (the rendering thread:
    the main thread sleeps meanwhile), or None without /proc."""
    return max((after[t] - before.get(t, 0.0) for t in after), default=None)


def stream_rate(cam, each_frame=None):
    """Frames/s of wall-clock time, and frames per CPU second of the rendering thread."""
    received = cam.TLStream.StreamReceivedFrameCount
    cam.TLStream.StreamBufferHandlingMode.SetValue(Tervolo.StreamBufferHandlingMode_NewestOnly)
    cam.BeginAcquisition()
    try:
        time.sleep(0.3)
        first, start, cpu = received.GetValue(), time.perf_counter(), thread_cpu()
        while time.perf_counter() - start < SECONDS:
            if each_frame:
                each_frame()
            else:
                time.sleep(0.05)
        frames, elapsed = received.GetValue() - first, time.perf_counter() - start
        cpu = busiest_thread_cpu(cpu, thread_cpu())
    finally:
        cam.EndAcquisition()
    return frames / elapsed, frames / cpu if cpu else float("nan")


def copy_cpu(nbytes):
    frame = np.random.default_rng(2).integers(0, 256, nbytes, dtype=np.uint8)
    best = float("inf")
    for _ in range(5):
        start = time.thread_time()
        for _ in range(20):
            np.copy(frame)
        best = min(best, (time.thread_time() - start) / 20)
    return best


def consumer_cpu(cam):
    cam.TLStream.StreamBufferHandlingMode.SetValue(Tervolo.StreamBufferHandlingMode_OldestFirst)
    cam.BeginAcquisition()
    try:
        count, cpu, start = 0, 0.0, time.perf_counter()
        while time.perf_counter() - start < SECONDS:
            before = time.thread_time()
            image = cam.GetNextImage(1000)
            image.GetNDArray()
            image.Release()
            cpu += time.thread_time() - before
            count += 1
    finally:
        cam.EndAcquisition()
    return cpu / count


def pipeline_on(cam):
    cam.Gain.SetValue(6.0)
    cam.Gamma.SetValue(0.6)
    cam.GammaEnable.SetValue(True)
    for i in range(0, 4096, 64):  # an S-curve, written as a user would (every 64th entry shown)
        for j in range(i, i + 64):
            cam.LUTIndex.SetValue(j)
            cam.LUTValue.SetValue(int(4095 * (0.5 - 0.5 * np.cos(np.pi * j / 4095))))
    cam.LUTEnable.SetValue(True)
    for selector, ratio in ((Tervolo.BalanceRatioSelector_Red, 1.3), (Tervolo.BalanceRatioSelector_Blue, 1.6)):
        cam.BalanceRatioSelector.SetValue(selector)
        cam.BalanceRatio.SetValue(ratio)
    matrix = {"Gain00": 1.2, "Gain01": -0.1, "Gain02": -0.1, "Gain10": -0.1, "Gain11": 1.2, "Gain12": -0.1,
              "Gain20": -0.1, "Gain21": -0.1, "Gain22": 1.2}
    for name, value in matrix.items():
        cam.ColorTransformationValueSelector.SetValue(getattr(Tervolo, "ColorTransformationValueSelector_" + name))
        cam.ColorTransformationValue.SetValue(value)
    cam.ColorTransformationEnable.SetValue(True)


def main():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    mono, colour, paced = (cameras.GetBySerial(serial) for serial in ("40000001", "40000002", "40000003"))
    rows = []
    try:
        for cam, fmt in ((mono, Tervolo.PixelFormat_Mono8), (colour, Tervolo.PixelFormat_BayerRG8),
                         (paced, Tervolo.PixelFormat_Mono8)):
            cam.Init()
            cam.PixelFormat.SetValue(fmt)
            cam.ExposureTime.SetValue(10.0)
        reference = copy_rate(2048 * 1536)
        rows.append(("Mono8", stream_rate(mono)))
        copy = copy_cpu(2048 * 1536)
        consumers = [("waiting for each frame", consumer_cpu(paced)), ("frames queued", consumer_cpu(mono))]
        rows.append(("BayerRG8, pipeline neutral", stream_rate(colour)))
        pipeline_on(colour)
        rows.append(("BayerRG8, gain+gamma+LUT+WB+CCM", stream_rate(colour)))
        gammas = iter(np.tile([0.6, 0.61], 100000))
        rows.append(("  ... and a live Gamma change each 5 ms",
                     stream_rate(colour, lambda: (colour.Gamma.SetValue(float(next(gammas))), time.sleep(0.005)))))
        print(f"numpy.copy of a 2048 x 1536 frame: {reference:8.0f} /s")
        for name, (fps, per_core) in rows:
            print(f"{name:42s} {fps:8.0f} frames/s   ratio {fps / reference:5.2f}"
                  f"   {per_core:6.0f} per CPU second of its thread")
        print(f"numpy.copy of a Mono8 frame: {copy * 1e6:.0f} us CPU")
        for name, cpu in consumers:
            print(f"consumer CPU per frame, {name:25s} {cpu * 1e6:6.0f} us   ratio {cpu / copy:5.2f}"
                  f"   (goal 1.1 x copy + 20 us = {(1.1 * copy + 20e-6) * 1e6:.0f} us)")
    finally:
        for cam in (mono, colour, paced):
            cam.DeInit()
        del cam, mono, colour, paced
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
