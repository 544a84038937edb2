"""Acquisition throughput into NumPy and frame pacing, each against a reference of the same run.

1. A free-running 2048 x 1536 Mono8 virtual camera, consumed by a GetNextImage + GetNDArray +
   Release loop: MB/s delivered into NumPy (goal: at least 1 GB/s on one core) and the CPU time
   it took, next to numpy.copy of the same frame size.
2. Frame pacing at a configured 100 frames/s over 3 s, as the consumer sees it: arrival on the
   host clock (mean period against the configured 10 ms, standard deviation of the gaps, worst
   late frame behind its planned time). The device timestamps are the scheduler's planned times,
   exact by construction; their mean period is printed beside it, labelled as such.
"""
import json
import os
import tempfile
import time

# A fast sensor (0.5 us per row), so that the host side, not the sensor, limits the rate.
CONFIG = {"cameras": [{"serial": "90000001", "model": "Benchmark Camera", "width": 2048, "height": 1536,
                       "lineTimeNs": 500}]}


def pacing_report(arrival_ms, planned_ms, period_ms):
    """Host-clock pacing: mean period, sd of the gaps, longest gap, and the worst lateness of a
    frame behind its planned time (relative to the earliest frame, so a constant delay is 0)."""
    gaps = arrival_ms[1:] - arrival_ms[:-1]
    mean = (arrival_ms[-1] - arrival_ms[0]) / (len(arrival_ms) - 1)
    behind = (arrival_ms - arrival_ms[0]) - (planned_ms - planned_ms[0])
    planned = (planned_ms[-1] - planned_ms[0]) / (len(planned_ms) - 1)
    return (f"frame pacing at 100 frames/s over {len(arrival_ms)} frames\n"
            f"  host arrival: mean period {mean:.3f} ms ({(mean - period_ms) / period_ms * 100:+.2f} % against "
            f"{period_ms:g} ms), sd {gaps.std(ddof=1):.3f} ms, longest gap {gaps.max():.3f} ms, "
            f"worst late frame {behind.max() - behind.min():.3f} ms behind plan\n"
            f"  device timestamps (the scheduler's planned times): mean period {planned:.4f} ms")


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as config:
        json.dump(CONFIG, config)
    os.environ["CORVANE_VIRTUAL_CAMERAS"] = config.name
    import numpy as np
    import Tervolo

    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.Width.SetValue(2048)
    camera.Height.SetValue(1536)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    camera.ExposureTime.SetValue(50.0)
    camera.AcquisitionFrameRateEnable.SetValue(False)
    frame_bytes = 2048 * 1536

    # Reference: copying the same number of bytes with NumPy.
    source = np.random.randint(0, 255, frame_bytes, dtype=np.uint8)
    start = time.perf_counter()
    for _ in range(200):
        np.copy(source)
    copy_mb_s = 200 * frame_bytes / (time.perf_counter() - start) / 1e6

    camera.BeginAcquisition()
    frames, wall, cpu, own = 0, time.perf_counter(), time.process_time(), time.thread_time()
    while time.perf_counter() - wall < 3.0:
        image = camera.GetNextImage(1000)
        image.GetNDArray()
        image.Release()
        frames += 1
    wall, cpu, own = time.perf_counter() - wall, time.process_time() - cpu, time.thread_time() - own
    camera.EndAcquisition()
    delivered_mb_s = frames * frame_bytes / wall / 1e6
    print(f"numpy.copy of a frame           {copy_mb_s:8.0f} MB/s (reference)")
    print(f"GetNextImage+GetNDArray+Release {delivered_mb_s:8.0f} MB/s  ({frames / wall:.0f} frames/s, "
          f"{delivered_mb_s / copy_mb_s:.2f}x the reference)")
    print(f"  CPU: consumer thread {own / wall:.2f} of a core; whole process {cpu / wall:.2f} cores "
          f"(the rest is the virtual camera rendering frames)")

    camera.Width.SetValue(640)
    camera.Height.SetValue(480)
    camera.AcquisitionFrameRateEnable.SetValue(True)
    camera.AcquisitionFrameRate.SetValue(100.0)
    camera.BeginAcquisition()
    stamps, arrivals = [], []
    end = time.perf_counter() + 3.0
    while time.perf_counter() < end:
        image = camera.GetNextImage(1000)
        arrivals.append(time.perf_counter())
        stamps.append(image.GetTimeStamp())
        image.Release()
    camera.EndAcquisition()
    print(pacing_report(np.array(arrivals) * 1e3, np.array(stamps, dtype=np.float64) / 1e6, 10.0))

    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    os.unlink(config.name)


if __name__ == "__main__":
    main()
