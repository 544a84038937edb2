"""A virtual camera with a polariser array ("polarized": true) streams Polarized8 (mono) or
BayerRGPolarized8 (colour) frames of a scene with known polarisation per region; the
polarisation utilities recover the angles and degrees from them."""
import json

import pytest

CAMERAS = {"cameras": [
    {"serial": "40000001", "model": "Polarized Mono", "width": 256, "height": 128, "polarized": True},
    {"serial": "40000002", "model": "Polarized Color", "width": 256, "height": 128, "polarized": True, "color": True},
    {"serial": "40000003", "model": "Plain Mono", "width": 256, "height": 128},
]}

# Region k (4 columns by 2 rows of the sensor): angle 22.5 k degrees, degree 0.30 + 0.08 k.
RECOVER = """
import json, numpy as np, Tervolo
P = Tervolo.ImageUtilityPolarization
system = Tervolo.System.GetInstance()
cameras = system.GetCameras()
camera = cameras.GetBySerial(SERIAL)
camera.Init()
out = {"format": camera.PixelFormat.GetValue()}
camera.ExposureTime.SetValue(10000.0)
camera.Gain.SetValue(0.0)
camera.BlackLevel.SetValue(0.0)
camera.BeginAcquisition()
image = camera.GetNextImage(5000)
out["size"] = [image.GetWidth(), image.GetHeight()]
aolp = P.CreateAolp(image).GetNDArray() * 180.0 / 255
dolp = P.CreateDolp(image).GetNDArray() / 255.0
image.Release()
camera.EndAcquisition()
h, w = aolp.shape
found = []
for k in range(8):
    row, col = divmod(k, 4)
    y, x = (2 * row + 1) * h // 4, (2 * col + 1) * w // 8
    # Angle differences from the region's own, wrapped into [-90, 90).
    difference = (aolp[y - 3:y + 3, x - 3:x + 3] - 22.5 * k + 90) % 180 - 90
    found.append([float(np.median(difference)), float(np.median(dolp[y - 3:y + 3, x - 3:x + 3]))])
out["regions"] = found
try:
    camera.PixelFormat.SetValue(OTHER)
    camera.BeginAcquisition()
    out["other"] = "streamed"
    camera.EndAcquisition()
except Tervolo.CorvaneException as e:
    out["other"] = e.errorcode
camera.DeInit()
del camera
cameras.Clear()
system.ReleaseInstance()
print(json.dumps(out))
"""


@pytest.fixture
def cameras(tmp_path, monkeypatch):
    config = tmp_path / "cameras.json"
    config.write_text(json.dumps(CAMERAS))
    monkeypatch.setenv("CORVANE_VIRTUAL_CAMERAS", str(config))


@pytest.mark.parametrize("serial, fmt, other", [
    ("40000001", "PixelFormat_Polarized8", "PixelFormat_BayerRGPolarized8"),
    ("40000002", "PixelFormat_BayerRGPolarized8", "PixelFormat_Polarized8"),
])
def test_polarised_cameras_stream_scenes_whose_angles_come_back(cameras, isolated, serial, fmt, other):
    import Tervolo

    code = RECOVER.replace("SERIAL", repr(serial)).replace("OTHER", f"Tervolo.{other}")
    result = isolated(code)
    assert result.returncode == 0, result.stderr
    out = json.loads(result.stdout.strip().splitlines()[-1])
    assert out["format"] == getattr(Tervolo, fmt) and out["size"] == [256, 128]
    # Tolerance: 2 degrees and 0.03 of degree (8-bit samples, sensor noise, demosaicing for colour).
    for k, (angle_difference, degree) in enumerate(out["regions"]):
        assert abs(angle_difference) < 2.0, (k, angle_difference)
        assert abs(degree - (0.30 + 0.08 * k)) < 0.03, (k, degree)
    assert out["other"] == -1009  # the other sensor's polarised format is refused


def test_a_camera_without_polarisers_refuses_polarised_formats(cameras, isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("40000003")
        camera.Init()
        camera.PixelFormat.SetValue(Tervolo.PixelFormat_Polarized8)
        try:
            camera.BeginAcquisition()
            print("streamed")
        except Tervolo.CorvaneException as e:
            print(e.errorcode)
        camera.DeInit()
        del camera
        cameras.Clear()
        system.ReleaseInstance()
    """)
    assert result.stdout.strip() == "-1009", result.stderr
