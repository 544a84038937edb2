"""Frame rate of free-running 2048 x 1536 virtual cameras, set to render as fast as they can
(10 us exposure, no readout limit, NewestOnly buffers, nobody taking frames), next to how many
numpy.copy calls of one frame's bytes fit in a second in the same process:

    ratio = camera frames/s / numpy.copy frames/s

Cases: Mono8, BayerRG8 with the pipeline neutral, BayerRG8 with gain, gamma, LUT, white balance
and colour transformation all on, and the same camera with a live change every frame (the
price of rebuilding the prepared scene).
"""
import json
import os
import pathlib
import tempfile
import time

CONFIG = {"cameras": [
    {"serial": "40000001", "model": "Renderer Mono", "width": 2048, "height": 1536, "color": False, "lineTimeNs": 0},
    {"serial": "40000002", "model": "Renderer Colour", "width": 2048, "height": 1536, "color": True, "lineTimeNs": 0},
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


def stream_rate(cam, each_frame=None):
    received = cam.TLStream.StreamReceivedFrameCount
    cam.TLStream.StreamBufferHandlingMode.SetValue(Tervolo.StreamBufferHandlingMode_NewestOnly)
    cam.BeginAcquisition()
    try:
        time.sleep(0.3)
        first, start = received.GetValue(), time.perf_counter()
        while time.perf_counter() - start < SECONDS:
            if each_frame:
                each_frame()
            else:
                time.sleep(0.05)
        frames, elapsed = received.GetValue() - first, time.perf_counter() - start
    finally:
        cam.EndAcquisition()
    return frames / elapsed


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
    mono, colour = cameras.GetBySerial("40000001"), cameras.GetBySerial("40000002")
    rows = []
    try:
        for cam, fmt in ((mono, Tervolo.PixelFormat_Mono8), (colour, Tervolo.PixelFormat_BayerRG8)):
            cam.Init()
            cam.PixelFormat.SetValue(fmt)
            cam.ExposureTime.SetValue(10.0)
        reference = copy_rate(2048 * 1536)
        rows.append(("Mono8", stream_rate(mono)))
        rows.append(("BayerRG8, pipeline neutral", stream_rate(colour)))
        pipeline_on(colour)
        rows.append(("BayerRG8, gain+gamma+LUT+WB+CCM", stream_rate(colour)))
        gammas = iter(np.tile([0.6, 0.61], 100000))
        rows.append(("  ... and a live Gamma change each 5 ms",
                     stream_rate(colour, lambda: (colour.Gamma.SetValue(float(next(gammas))), time.sleep(0.005)))))
        print(f"numpy.copy of a 2048 x 1536 frame: {reference:8.0f} /s")
        for name, fps in rows:
            print(f"{name:42s} {fps:8.0f} frames/s   ratio {fps / reference:5.2f}")
    finally:
        for cam in (mono, colour):
            cam.DeInit()
        del mono, colour
        cameras.Clear()
        system.ReleaseInstance()


if __name__ == "__main__":
    main()
