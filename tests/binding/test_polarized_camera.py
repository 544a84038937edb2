"""A virtual camera with a polariser array ("polarized": true) streams Polarized8 (mono) or
BayerRGPolarized8 (colour) frames of a scene with known polarisation per region; the
polarisation utilities recover the angles and degrees from them."""
import json

import pytest

CAMERAS = {"cameras": [
    {"serial": "40000001", "model": "Polarized Mono", "width": 256, "height": 128, "polarized": True},
    {"serial": "40000002", "model": "Polarized Color", "width": 256, "height": 128, "polarized": True, "color": True},
    {"serial": "40000003", "model": "Plain Mono", "width": 256, "height": 128},
    {"serial": "40000004", "model": "Plain Color", "width": 256, "height": 128, "color": True},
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
    # Unverified, past the node map's availability check: the stream refuses it too.
    camera.PixelFormat.SetValue(OTHER, False)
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
        try:
            camera.PixelFormat.SetValue(Tervolo.PixelFormat_Polarized8)
        except Tervolo.CorvaneException as e:
            print(e.errorcode, camera.PixelFormat.GetValue() == Tervolo.PixelFormat_Mono8)
        # Unverified, past the node map's availability check: the stream refuses it too.
        camera.PixelFormat.SetValue(Tervolo.PixelFormat_Polarized8, False)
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
    assert result.stdout.split() == ["-2006", "True", "-1009"], result.stderr


# The formats some virtual sensor delivers, by their names: raw mono, polarized and Bayer formats
# at the depths the sensors digitise, and the colour formats a camera makes by demosaicing.
DEPTHS = ["8", "10", "12", "16", "10p", "12p", "10Packed", "12Packed"]
DELIVERED = ({f"Mono{d}" for d in DEPTHS + ["14"]}
             | {f"{p}{d}" for p in ("Polarized", "BayerRGPolarized") for d in ("8", "10p", "12p", "16")}
             | {f"Bayer{m}{d}" for m in ("RG", "GB", "GR", "BG") for d in DEPTHS}
             | {"RGB8", "RGB8Packed", "BGR8", "RGBa8", "BGRa8", "YUV422_8", "YCbCr422_8", "YUV422_8_UYVY",
                "YCbCr422_8_CbYCrY", "YUV422Packed", "YUV8_UYV", "YCbCr8_CbYCr", "YUV444Packed", "YCbCr8"})


def sensor_true(name, mosaic, polarized):
    """Whether a sensor with this colour filter (None or a mosaic) and, or without, a polariser
    array delivers the format, from the format's name alone."""
    if name not in DELIVERED:
        return False
    if name.startswith("Polarized"):  # a polariser array over a monochrome sensor
        return polarized and mosaic is None
    if "Polarized" in name:  # Bayer<mosaic>Polarized: a polariser array over that mosaic
        return polarized and name.startswith("Bayer" + str(mosaic))
    if name.startswith("Mono"):  # every sensor, colour ones as luma
        return True
    if name.startswith("Bayer"):  # the sensor's own mosaic only
        return name.startswith("Bayer" + str(mosaic))
    return mosaic is not None  # RGB, BGR, YUV, YCbCr: demosaiced from a colour sensor


AVAILABILITY = """
import json, Tervolo
system = Tervolo.System.GetInstance()
cameras = system.GetCameras()
out = {}
for serial in SERIALS:
    camera = cameras.GetBySerial(serial)
    camera.Init()
    node = camera.PixelFormat
    found = {}
    for entry in node.GetEntries():
        entry = Tervolo.CEnumEntryPtr(entry)
        try:
            node.FromString(entry.GetSymbolic())
            accepted = node.ToString() == entry.GetSymbolic()
        except Tervolo.CorvaneException:
            accepted = False
        found[entry.GetSymbolic()] = [Tervolo.IsAvailable(entry), accepted]
    out[serial] = found
    camera.DeInit()
    del camera, node
cameras.Clear()
system.ReleaseInstance()
print(json.dumps(out))
"""

SENSORS = [("40000003", None, False), ("40000004", "RG", False), ("40000001", None, True), ("40000002", "RG", True)]


@pytest.fixture
def availability(cameras, isolated):
    result = isolated(AVAILABILITY.replace("SERIALS", repr([s for s, _, _ in SENSORS])))
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout.strip().splitlines()[-1])


def test_every_pixel_format_follows_the_sensor(availability):
    """The whole PixelFormat list on each kind of sensor: available (and accepted) exactly when the
    sensor truly delivers it."""
    for serial, mosaic, polarized in SENSORS:
        found = availability[serial]
        assert DELIVERED <= set(found)
        expected = {name: [sensor_true(name, mosaic, polarized)] * 2 for name in found}
        wrong = {name: (found[name], expected[name]) for name in found if found[name] != expected[name]}
        assert not wrong, (serial, wrong)
