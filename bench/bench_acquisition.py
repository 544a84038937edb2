"""Acquisition throughput into NumPy and frame pacing, each against a reference of the same run.

1. A free-running 2048 x 1536 Mono8 virtual camera, consumed by a GetNextImage + GetNDArray +
   Release loop: MB/s delivered into NumPy (goal: at least 1 GB/s on one core) and the CPU time
   it took, next to numpy.copy of the same frame size.
2. Frame pacing at a configured 100 frames/s over 3 s: mean period against the configured
   10 ms (goal: within 1 %), from the frames' device timestamps.
"""
import json
import os
import tempfile
import time

# A fast sensor (0.5 us per row), so that the host side, not the sensor, limits the rate.
CONFIG = {"cameras": [{"serial": "90000001", "model": "Benchmark Camera", "width": 2048, "height": 1536,
                       "lineTimeNs": 500}]}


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
    stamps = []
    end = time.perf_counter() + 3.0
    while time.perf_counter() < end:
        image = camera.GetNextImage(1000)
        stamps.append(image.GetTimeStamp())
        image.Release()
    camera.EndAcquisition()
    period_ms = (stamps[-1] - stamps[0]) / (len(stamps) - 1) / 1e6
    print(f"frame pacing at 100 frames/s     mean period {period_ms:.4f} ms over {len(stamps)} frames "
          f"({(period_ms - 10.0) / 10.0 * 100:+.3f} % against 10 ms)")

    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    os.unlink(config.name)


if __name__ == "__main__":
    main()
