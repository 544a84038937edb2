"""The virtual camera's image pipeline, default scene and automatic exposure, gain and white
balance, checked on delivered frames against NumPy/OpenCV formulas."""
import gc
import math

import cv2
import numpy as np
import pytest
import Tervolo

# The documented colour chart (8-bit values at the reference exposure), row by row.
CHART = [
    (20, 20, 20), (50, 50, 50), (90, 90, 90), (130, 130, 130), (165, 165, 165), (200, 200, 200),
    (180, 40, 40), (40, 160, 50), (40, 50, 170), (200, 190, 40), (170, 50, 160), (40, 160, 180),
    (200, 120, 30), (90, 70, 160), (190, 80, 90), (90, 50, 110), (150, 190, 60), (200, 160, 40),
    (110, 80, 65), (195, 150, 130), (95, 120, 155), (85, 105, 60), (130, 125, 175), (100, 190, 170),
]
WIDTH, HEIGHT = 1440, 1080


def patch_centre(index, width=WIDTH, height=HEIGHT):
    """The middle half of chart cell `index`: (x0, y0, x1, y1)."""
    x0, y0 = width // 8, height // 4
    cw, ch = (width - width // 8 - x0) // 6, (height - height // 20 - y0) // 4
    cx, cy = x0 + (index % 6) * cw, y0 + (index // 6) * ch
    return cx + cw // 4, cy + ch // 4, cx + 3 * cw // 4, cy + 3 * ch // 4


def disc_mask(frame_id, width=WIDTH, height=HEIGHT):
    """True outside the moving disc (its documented path), with a margin."""
    t = frame_id % 3600
    cx = width / 2 + 0.35 * width * math.sin(2 * math.pi * t / 120)
    cy = height / 2 + 0.30 * height * math.sin(2 * math.pi * t / 90)
    yy, xx = np.mgrid[0:height, 0:width]
    return np.hypot(xx - cx, yy - cy) > height / 6 + 4


@pytest.fixture
def colour():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    cam = cameras.GetBySerial("21000002")
    cam.Init()
    cam.PixelFormat.SetValue(Tervolo.PixelFormat_RGB8)
    # the whole sensor, whatever earlier tests left
    cam.OffsetX.SetValue(0)
    cam.OffsetY.SetValue(0)
    cam.Width.SetValue(cam.WidthMax.GetValue())
    cam.Height.SetValue(cam.HeightMax.GetValue())
    cam.ExposureTime.SetValue(10000.0)
    cam.Gain.SetValue(0.0)
    cam.AcquisitionFrameRateEnable.SetValue(False)
    yield cam
    if cam.IsStreaming():
        cam.EndAcquisition()
    for node in ("GammaEnable", "LUTEnable", "ColorTransformationEnable", "SaturationEnable", "SharpeningEnable"):
        getattr(cam, node).SetValue(False)
    cam.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Red)
    cam.BalanceRatio.SetValue(1.0)
    cam.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Blue)
    cam.BalanceRatio.SetValue(1.0)
    cam.BlackLevel.SetValue(0.0)
    cam.PixelFormat.SetValue(Tervolo.PixelFormat_BayerRG8)
    cam.DeInit()
    del cam
    cameras.Clear()
    gc.collect()


def first_frame(cam):
    """Frame 0 of a new acquisition: the same disc position and noise every time."""
    cam.BeginAcquisition()
    try:
        image = cam.GetNextImage(5000)
        assert image.GetFrameID() == 0
        pixels = image.GetNDArray().astype(np.float64)
        image.Release()
    finally:
        cam.EndAcquisition()
    return pixels


def set_lut_inverted(cam):
    for i in range(4096):
        cam.LUTIndex.SetValue(i)
        cam.LUTValue.SetValue(4095 - i)
    cam.LUTEnable.SetValue(True)


def set_swap_red_blue(cam):
    values = {"Gain00": 0, "Gain02": 1, "Gain20": 1, "Gain22": 0, "Offset1": 0.1}
    for name, value in values.items():
        cam.ColorTransformationValueSelector.SetValue(getattr(Tervolo, "ColorTransformationValueSelector_" + name))
        cam.ColorTransformationValue.SetValue(float(value))
    cam.ColorTransformationEnable.SetValue(True)


def set_balance(cam):
    cam.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Red)
    cam.BalanceRatio.SetValue(1.5)
    cam.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Blue)
    cam.BalanceRatio.SetValue(0.5)


def sharpened(x):
    blur = cv2.blur(x, (3, 3), borderType=cv2.BORDER_REPLICATE)
    return x + 0.8 * (x - blur)


def luma_only(x):
    y = x @ np.array([0.299, 0.587, 0.114])
    return np.repeat(y[..., None], 3, axis=2)


def swapped(x):
    return np.stack([x[..., 2], x[..., 1] + 25.5, x[..., 0]], axis=2)


STAGES = [
    # name, how to set it, what it does to the reference frame (8-bit values, before clipping)
    ("gain", lambda c: c.Gain.SetValue(20 * math.log10(1.5)), lambda x: 1.5 * x),
    ("exposure", lambda c: c.ExposureTime.SetValue(5000.0), lambda x: 0.5 * x),
    ("black level", lambda c: c.BlackLevel.SetValue(5.0), lambda x: x + 0.05 * 255),
    ("white balance", set_balance, lambda x: x * np.array([1.5, 1.0, 0.5])),
    ("gamma", lambda c: (c.Gamma.SetValue(0.5), c.GammaEnable.SetValue(True)), lambda x: 255 * (x / 255) ** 0.5),
    ("lut", set_lut_inverted, lambda x: 255 - x),
    ("colour transformation", set_swap_red_blue, swapped),
    ("saturation", lambda c: (c.Saturation.SetValue(0.0), c.SaturationEnable.SetValue(True)), luma_only),
    ("sharpening", lambda c: (c.Sharpening.SetValue(0.8), c.SharpeningThreshold.SetValue(0.0),
                              c.SharpeningEnable.SetValue(True)), sharpened),
]


@pytest.mark.parametrize("name, apply, formula", STAGES, ids=[s[0] for s in STAGES])
def test_each_stage_acts_as_its_formula(colour, name, apply, formula):
    reference = first_frame(colour)
    apply(colour)
    frame = first_frame(colour)
    expected = np.clip(formula(reference), 0, 255)
    error = np.abs(frame - expected)
    # 8-bit rounding of the reference, amplified by the stage's slope, and the sensor noise.
    assert np.percentile(error, 99) <= 3.0, name
    assert np.mean(error) <= 1.5, name
    assert np.percentile(np.abs(frame - reference), 99.9) > 5.0, f"{name} changed nothing"


def test_stage_order_gamma_before_colour_transformation(colour):
    reference = first_frame(colour)
    colour.Gamma.SetValue(2.0)
    colour.GammaEnable.SetValue(True)
    set_swap_red_blue(colour)
    frame = first_frame(colour)
    expected = np.clip(swapped(255 * (reference / 255) ** 2.0), 0, 255)
    assert np.percentile(np.abs(frame - expected), 99) <= 3.0


def test_a_live_change_reaches_the_stream(colour):
    colour.BeginAcquisition()
    try:
        before = colour.GetNextImage(5000)
        dark = before.GetNDArray().mean()
        before.Release()
        colour.Gamma.SetValue(0.4)
        colour.GammaEnable.SetValue(True)
        for _ in range(50):
            image = colour.GetNextImage(5000)
            mean = image.GetNDArray().mean()
            image.Release()
            if mean > dark * 1.3:
                break
        assert mean > dark * 1.3
    finally:
        colour.EndAcquisition()


def frame_with_id(cam, frame_id):
    """The frame of a new free-running acquisition with this ID (frames before it skipped)."""
    cam.BeginAcquisition()
    try:
        while True:
            image = cam.GetNextImage(5000)
            current, pixels = image.GetFrameID(), image.GetNDArray()
            image.Release()
            if current == frame_id:
                return pixels
    finally:
        cam.EndAcquisition()


@pytest.mark.parametrize("pixel_format", [Tervolo.PixelFormat_RGB8, Tervolo.PixelFormat_BayerRG8], ids=["RGB8", "BayerRG8"])
def test_frames_after_live_changes_equal_those_of_a_fresh_start(colour, pixel_format):
    # The camera renders its scene again at each change while streaming, reusing the memory
    # of the previous rendering: nothing of the old settings may show in the new frames.
    # Software triggers make each change reach exactly the next frame; with overlap allowed a
    # trigger that comes while the camera is still finishing the previous frame (a busy
    # machine) is kept for the next one instead of ignored.
    colour.PixelFormat.SetValue(pixel_format)
    colour.GammaEnable.SetValue(True)
    changes = ((2000.0, 0.5), (6000.0, 1.8), (12000.0, 0.8))
    colour.TriggerMode.SetValue(Tervolo.TriggerMode_On)
    colour.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
    colour.TriggerOverlap.SetValue(Tervolo.TriggerOverlap_PreviousFrame)
    live = []
    colour.BeginAcquisition()
    try:
        for exposure, gamma in changes:
            colour.ExposureTime.SetValue(exposure)
            colour.Gamma.SetValue(gamma)
            colour.TriggerSoftware.Execute()
            image = colour.GetNextImage(5000)
            live.append((image.GetFrameID(), image.GetNDArray()))
            image.Release()
    finally:
        colour.EndAcquisition()
        colour.TriggerOverlap.SetValue(Tervolo.TriggerOverlap_Off)
        colour.TriggerMode.SetValue(Tervolo.TriggerMode_Off)
    for (exposure, gamma), (frame_id, pixels) in zip(changes, live):
        colour.ExposureTime.SetValue(exposure)
        colour.Gamma.SetValue(gamma)
        np.testing.assert_array_equal(pixels, frame_with_id(colour, frame_id), f"frame {frame_id}")


def test_selected_values_are_kept_per_selector(colour):
    set_balance(colour)
    set_swap_red_blue(colour)
    colour.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Red)
    assert colour.BalanceRatio.GetValue() == pytest.approx(1.5)
    colour.ColorTransformationValueSelector.SetValue(Tervolo.ColorTransformationValueSelector_Gain11)
    assert colour.ColorTransformationValue.GetValue() == pytest.approx(1.0)
    colour.ColorTransformationValueSelector.SetValue(Tervolo.ColorTransformationValueSelector_Offset1)
    assert colour.ColorTransformationValue.GetValue() == pytest.approx(0.1)
    colour.LUTIndex.SetValue(18)
    colour.LUTValue.SetValue(18)
    colour.LUTIndex.SetValue(17)
    colour.LUTValue.SetValue(99)
    colour.LUTIndex.SetValue(18)
    assert colour.LUTValue.GetValue() == 18
    colour.LUTIndex.SetValue(17)
    assert colour.LUTValue.GetValue() == 99
    # The factory user set restores every selected value, not only the ones shown.
    colour.UserSetSelector.SetValue(Tervolo.UserSetSelector_Default)
    colour.UserSetLoad.Execute()
    colour.LUTIndex.SetValue(17)
    assert colour.LUTValue.GetValue() == 17
    colour.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Red)
    assert colour.BalanceRatio.GetValue() == 1.0
    colour.ColorTransformationValueSelector.SetValue(Tervolo.ColorTransformationValueSelector_Gain22)
    assert colour.ColorTransformationValue.GetValue() == 1.0


def test_chart_patches_after_demosaicing(colour):
    colour.PixelFormat.SetValue(Tervolo.PixelFormat_BayerRG8)
    mosaic = first_frame(colour).astype(np.uint8)
    # GenICam RG (RGGB) is OpenCV's BG code (OpenCV names the second row).
    rgb = cv2.cvtColor(mosaic, cv2.COLOR_BayerBG2RGB).astype(np.float64)
    visible = disc_mask(0)
    for index, expected in enumerate(CHART):
        x0, y0, x1, y1 = patch_centre(index)
        mask = visible[y0:y1, x0:x1]
        if mask.sum() < 100:
            continue  # behind the disc in this frame
        values = rgb[y0:y1, x0:x1][mask]
        assert np.median(values, axis=0) == pytest.approx(expected, abs=2), f"patch {index}"


def test_default_scene_is_well_exposed_and_mono_sees_luma():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    cam = cameras.GetBySerial("21000001")
    cam.Init()
    try:
        cam.Width.SetValue(WIDTH)
        cam.Height.SetValue(HEIGHT)
        cam.OffsetX.SetValue(0)
        cam.OffsetY.SetValue(0)
        cam.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
        cam.ExposureTime.SetValue(10000.0)
        cam.Gain.SetValue(0.0)
        frame = first_frame(cam)
        assert 0.35 * 255 <= frame.mean() <= 0.60 * 255
        assert 0 < frame.min() and frame.max() < 255
        visible = disc_mask(0)
        for index, (r, g, b) in enumerate(CHART):
            x0, y0, x1, y1 = patch_centre(index)
            mask = visible[y0:y1, x0:x1]
            if mask.sum() >= 100:
                luma = 0.299 * r + 0.587 * g + 0.114 * b
                assert np.median(frame[y0:y1, x0:x1][mask]) == pytest.approx(luma, abs=1.5), f"patch {index}"
    finally:
        cam.DeInit()
        del cam
        cameras.Clear()
        gc.collect()


def test_hot_pixels_are_in_the_defect_table_and_corrected(camera):
    camera.Width.SetValue(WIDTH)
    camera.Height.SetValue(HEIGHT)
    camera.ExposureTime.SetValue(10000.0)
    count = camera.DefectTablePixelCount.GetValue()
    assert count >= 4
    table = []
    for index in range(count):
        camera.DefectTableIndex.SetValue(index)
        table.append((camera.DefectTableCoordinateX.GetValue(), camera.DefectTableCoordinateY.GetValue()))
    visible = disc_mask(0)
    table = [(x, y) for x, y in table if visible[y - 1:y + 2, x - 1:x + 2].all()]
    assert table

    def excess(frame):
        # Each listed pixel against the mean of its four neighbours.
        return np.array([frame[y, x] - (frame[y, x - 1] + frame[y, x + 1] + frame[y - 1, x] + frame[y + 1, x]) / 4
                         for x, y in table])

    raw = first_frame(camera)
    assert np.all(excess(raw) > 0.2 * 255 - 4)
    camera.DefectCorrectStaticEnable.SetValue(True)
    try:
        corrected = first_frame(camera)
    finally:
        camera.DefectCorrectStaticEnable.SetValue(False)
    assert np.all(np.abs(excess(corrected)) <= 3)


def test_white_balance_once_converges_on_the_grey_patch(colour):
    set_balance(colour)
    colour.BalanceWhiteAuto.SetValue(Tervolo.BalanceWhiteAuto_Once)
    x0, y0, x1, y1 = patch_centre(3)
    colour.BeginAcquisition()
    try:
        balanced = None
        for _ in range(30):
            image = colour.GetNextImage(5000)
            frame, frame_id = image.GetNDArray().astype(np.float64), image.GetFrameID()
            image.Release()
            mask = disc_mask(frame_id)[y0:y1, x0:x1]
            if mask.sum() < 100:
                continue
            r, g, b = np.median(frame[y0:y1, x0:x1][mask], axis=0)
            if abs(r - g) <= 2 and abs(b - g) <= 2:
                balanced = (r, g, b)
                break
    finally:
        colour.EndAcquisition()
    assert balanced is not None
    assert colour.BalanceWhiteAuto.GetValue() == Tervolo.BalanceWhiteAuto_Off
    colour.BalanceRatioSelector.SetValue(Tervolo.BalanceRatioSelector_Red)
    assert colour.BalanceRatio.GetValue() == pytest.approx(1.0, abs=0.02)


AUTO_CASES = [
    # exposure auto, gain auto, start exposure (us), exposure upper limit (us)
    ("exposure", Tervolo.ExposureAuto_Continuous, Tervolo.GainAuto_Off, 1000.0, 30000.0),
    ("gain", Tervolo.ExposureAuto_Off, Tervolo.GainAuto_Continuous, 1500.0, 30000.0),
    ("exposure then gain", Tervolo.ExposureAuto_Continuous, Tervolo.GainAuto_Continuous, 1000.0, 4000.0),
    ("once", Tervolo.ExposureAuto_Once, Tervolo.GainAuto_Off, 60000.0, 30000.0),
]


@pytest.mark.parametrize("name, exposure_auto, gain_auto, start, upper", AUTO_CASES, ids=[c[0] for c in AUTO_CASES])
def test_auto_exposure_and_gain_reach_the_target(camera, name, exposure_auto, gain_auto, start, upper):
    camera.ExposureTime.SetValue(10000.0)
    camera.Gain.SetValue(0.0)
    reference = first_frame(camera).mean() / 255  # the scene at 10 ms, 0 dB
    camera.ExposureTime.SetValue(start)
    camera.AutoExposureTargetGreyValue.SetValue(60.0)
    camera.AutoExposureExposureTimeUpperLimit.SetValue(upper)
    camera.ExposureAuto.SetValue(exposure_auto)
    camera.GainAuto.SetValue(gain_auto)
    means = []
    camera.BeginAcquisition()
    try:
        for _ in range(20):  # the documented settling time is 10 frames
            image = camera.GetNextImage(5000)
            means.append(image.GetNDArray().mean() / 255)
            image.Release()
    finally:
        camera.EndAcquisition()
        camera.ExposureAuto.SetValue(Tervolo.ExposureAuto_Off)
        camera.GainAuto.SetValue(Tervolo.GainAuto_Off)
        camera.AutoExposureExposureTimeUpperLimit.SetValue(30000.0)
        camera.AutoExposureTargetGreyValue.SetValue(50.0)
    assert abs(means[0] - 0.6) > 0.1
    assert means[-1] == pytest.approx(0.6, abs=0.02)
    exposure, gain = camera.ExposureTime.GetValue(), camera.Gain.GetValue()
    # The nodes read the values the frames were taken with: brightness is linear in both.
    assert reference * exposure / 10000 * 10 ** (gain / 20) == pytest.approx(means[-1], rel=0.04)
    assert exposure <= upper + 1e-6
    if gain_auto == Tervolo.GainAuto_Off:
        assert gain == 0.0
    if exposure_auto == Tervolo.ExposureAuto_Off:
        assert exposure == start
    if name == "once":
        assert camera.ExposureAuto.GetValue() == Tervolo.ExposureAuto_Off


PLAYBACK_CASES = [
    # file name, pixel format, image (height 64, width 96)
    ("grey8.png", "Mono8", np.random.default_rng(1).integers(0, 256, (64, 96), dtype=np.uint8)),
    ("grey8.pgm", "Mono8", np.random.default_rng(2).integers(0, 256, (64, 96), dtype=np.uint8)),
    ("grey16.png", "Mono16", np.random.default_rng(3).integers(0, 65536, (64, 96), dtype=np.uint16)),
    ("colour.png", "RGB8", np.random.default_rng(4).integers(0, 256, (64, 96, 3), dtype=np.uint8)),
]


def test_playback_is_exact_at_neutral_settings(isolated, tmp_path, monkeypatch):
    import json

    from PIL import Image

    cameras = []
    for index, (name, _, pixels) in enumerate(PLAYBACK_CASES):
        folder = tmp_path / f"playback{index}"
        folder.mkdir()
        if pixels.dtype == np.uint16:
            cv2.imwrite(str(folder / name), pixels)  # 16-bit grey PNG
        else:
            Image.fromarray(pixels).save(folder / name)
        np.save(tmp_path / f"expected{index}.npy", pixels)
        cameras.append({"serial": f"5000000{index}", "width": 96, "height": 64, "color": pixels.ndim == 3,
                        "playback": str(folder)})
    config = tmp_path / "cameras.json"
    config.write_text(json.dumps({"cameras": cameras}))
    monkeypatch.setenv("CORVANE_VIRTUAL_CAMERAS", str(config))
    formats = [case[1] for case in PLAYBACK_CASES]
    result = isolated(f"""
        import gc, numpy as np, Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        for index, fmt in enumerate({formats!r}):
            camera = cameras.GetBySerial(f"5000000{{index}}")
            camera.Init()
            camera.PixelFormat.SetValue(getattr(Tervolo, "PixelFormat_" + fmt))
            camera.BeginAcquisition()
            image = camera.GetNextImage(5000)
            frame = image.GetNDArray().reshape(np.load(r"{tmp_path}/expected" + str(index) + ".npy").shape)
            expected = np.load(r"{tmp_path}/expected" + str(index) + ".npy")
            print(fmt, "exact" if np.array_equal(frame, expected) else
                  f"differs in {{int(np.count_nonzero(frame != expected))}} samples")
            image.Release()
            camera.EndAcquisition()
            camera.DeInit()
            del camera
        cameras.Clear()
        gc.collect()
        system.ReleaseInstance()
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n")[:-1] == [f"{fmt} exact" for fmt in formats]
