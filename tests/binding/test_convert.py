"""Image conversion through Convert: unpacking (bit-exact against NumPy), demosaicing and YUV
(against OpenCV, within the tolerances below), colour transforms, the overload forms and refusals.

Tolerances, in 8-bit levels: bilinear demosaicing equals OpenCV's to within 1 (rounding) away from
the 2-pixel border, where the two treat the edge differently; YUV decoding within 2 (fixed-point
rounding of the matrices); luma within 1.
"""
import cv2
import numpy as np
import pytest
import _Tervolo
import Tervolo

PF = Tervolo
rng = np.random.default_rng(12)

# GenICam names a Bayer pattern after its first row, OpenCV after its second.
OPENCV_BAYER = {
    "BayerRG8": cv2.COLOR_BayerBG2RGB,
    "BayerBG8": cv2.COLOR_BayerRG2RGB,
    "BayerGR8": cv2.COLOR_BayerGB2RGB,
    "BayerGB8": cv2.COLOR_BayerGR2RGB,
}


def fmt(name):
    return getattr(Tervolo, "PixelFormat_" + name)


def image_of(array, name, width, height):
    return Tervolo.Image.Create(width, height, 0, 0, fmt(name), np.ascontiguousarray(array).view(np.uint8).ravel())


def scene(height, width):
    """A smooth colour scene with some edges, 8-bit RGB."""
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    planes = [128 + 100 * np.sin(0.09 * x + c) * np.cos(0.05 * y - c) for c in range(3)]
    rgb = np.stack(planes, axis=-1)
    rgb[height // 3: height // 2, width // 4: width // 2] = (230, 40, 90)
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def mosaic(rgb, name):
    order = {"BayerRG8": "RGGB", "BayerGR8": "GRBG", "BayerGB8": "GBRG", "BayerBG8": "BGGR"}[name]
    channel = {"R": 0, "G": 1, "B": 2}
    out = np.empty(rgb.shape[:2], np.uint8)
    for i, letter in enumerate(order):
        dy, dx = divmod(i, 2)
        out[dy::2, dx::2] = rgb[dy::2, dx::2, channel[letter]]
    return out


# --- unpacking: bit-exact against NumPy -------------------------------------------------------

def pack_lsb(values, bits):
    bitplanes = ((values[:, None].astype(np.uint32) >> np.arange(bits)) & 1).astype(np.uint8).ravel()
    return np.packbits(bitplanes, bitorder="little")


def pack_gige(values, bits):
    low = bits - 8
    v0, v1 = values[0::2].astype(np.uint16), values[1::2].astype(np.uint16)
    mask = (1 << low) - 1
    return np.stack([v0 >> low, (v0 & mask) | ((v1 & mask) << 4), v1 >> low], axis=-1).astype(np.uint8).ravel()


def widen(values, bits):
    """Bit replication to 16 bits."""
    v = values.astype(np.uint32)
    return ((v << (16 - bits)) | (v >> (2 * bits - 16))).astype(np.uint16)


def narrow(values, bits):
    full = (1 << bits) - 1
    return ((values.astype(np.uint64) * 255 * 2 + full) // (2 * full)).astype(np.uint8)


@pytest.mark.parametrize("name, bits, pack", [
    ("Mono12p", 12, pack_lsb), ("Mono10p", 10, pack_lsb), ("Mono12Packed", 12, pack_gige),
    ("Mono10Packed", 10, pack_gige), ("BayerRG12p", 12, pack_lsb), ("BayerGB10Packed", 10, pack_gige),
])
@pytest.mark.parametrize("target", ["Mono16", "Mono8"])
def test_unpacking_is_bit_exact(name, bits, pack, target):
    height, width = 6, 32
    values = rng.integers(0, 1 << bits, size=height * width, dtype=np.uint16)
    values[:2] = (0, (1 << bits) - 1)
    rows = np.concatenate([pack(values[r * width:(r + 1) * width], bits) for r in range(height)])
    if target.startswith("Mono") and name.startswith("Bayer"):
        target = target.replace("Mono", name[:7])  # same filter, other depth
    out = image_of(rows, name, width, height).Convert(fmt(target), Tervolo.NO_COLOR_PROCESSING).GetNDArray()
    expected = (widen(values, bits) if target.endswith("16") else narrow(values, bits)).reshape(height, width)
    assert np.array_equal(out, expected)


def test_packing_round_trips_through_every_depth():
    values = rng.integers(0, 1 << 16, size=(4, 20), dtype=np.uint16)
    image = image_of(values, "Mono16", 20, 4)
    for packed in ["Mono12p", "Mono12Packed", "Mono10p", "Mono14", "Mono12"]:
        back = image.Convert(fmt(packed)).Convert(fmt("Mono16")).GetNDArray()
        bits = {"Mono10p": 10, "Mono14": 14}.get(packed, 12)
        expected = widen(narrow_to(values, bits), bits)
        assert np.array_equal(back, expected), packed


def narrow_to(values, bits):
    full = (1 << bits) - 1
    return ((values.astype(np.uint64) * full * 2 + 65535) // (2 * 65535)).astype(np.uint16)


# --- demosaicing: against OpenCV and the scene ------------------------------------------------

@pytest.mark.parametrize("name", sorted(OPENCV_BAYER))
def test_bilinear_matches_opencv(name):
    rgb = scene(60, 80)
    raw = mosaic(rgb, name)
    ours = image_of(raw, name, 80, 60).Convert(fmt("RGB8"), Tervolo.BILINEAR).GetNDArray()
    theirs = cv2.cvtColor(raw, OPENCV_BAYER[name])
    diff = np.abs(ours.astype(int) - theirs.astype(int))[2:-2, 2:-2]
    assert diff.max() <= 1


@pytest.mark.parametrize("algorithm, bound", [
    ("NEAREST_NEIGHBOR", 9.0), ("NEAREST_NEIGHBOR_AVG", 9.0), ("BILINEAR", 4.0), ("EDGE_SENSING", 4.0),
    ("HQ_LINEAR", 3.0), ("IPP", 3.0), ("DIRECTIONAL_FILTER", 3.0), ("WEIGHTED_DIRECTIONAL_FILTER", 3.0),
    ("RIGOROUS", 3.0),
])
def test_every_algorithm_follows_the_scene(algorithm, bound):
    rgb = scene(60, 80)
    raw = mosaic(rgb, "BayerGR8")
    ours = image_of(raw, "BayerGR8", 80, 60).Convert(fmt("RGB8"), getattr(Tervolo, algorithm)).GetNDArray()
    error = np.abs(ours.astype(int) - rgb.astype(int))[2:-2, 2:-2].mean()
    assert error < bound
    if algorithm in ("EDGE_SENSING", "HQ_LINEAR"):
        # Edge-aware interpolation stays near OpenCV's edge-aware variant too.
        theirs = cv2.cvtColor(raw, cv2.COLOR_BayerGB2RGB_EA)
        assert np.abs(ours.astype(int) - theirs.astype(int))[2:-2, 2:-2].mean() < 3.0


def test_wide_bayer_keeps_its_depth():
    rgb = scene(20, 24).astype(np.uint16) * 16 + 7  # 12-bit
    raw = np.zeros((20, 24), np.uint16)
    for (dy, dx), channel in {(0, 0): 0, (0, 1): 1, (1, 0): 1, (1, 1): 2}.items():
        raw[dy::2, dx::2] = rgb[dy::2, dx::2, channel]
    image = image_of(raw, "BayerRG12", 24, 20)
    out16 = image.Convert(fmt("RGB16"), Tervolo.BILINEAR).GetNDArray()
    out8 = image.Convert(fmt("BGR8"), Tervolo.BILINEAR).GetNDArray()
    reference = cv2.cvtColor(raw, cv2.COLOR_BayerBG2RGB)  # 12-bit values in 16-bit words
    assert np.abs(widen(reference, 12).astype(int) - out16.astype(int))[2:-2, 2:-2].max() <= 32
    assert np.abs(narrow(reference, 12).astype(int) - out8[..., ::-1].astype(int))[2:-2, 2:-2].max() <= 1


# --- YUV: against OpenCV ---------------------------------------------------------------------

def yuyv_from(y, u, v, order):
    """Packs planes into a 4:2:2 byte stream; u and v hold one value per pixel pair."""
    h, w = y.shape
    out = np.empty((h, w * 2), np.uint8)
    if order == "YUYV":
        out[:, 0::4], out[:, 1::4], out[:, 2::4], out[:, 3::4] = y[:, 0::2], u, y[:, 1::2], v
    else:
        out[:, 0::4], out[:, 1::4], out[:, 2::4], out[:, 3::4] = u, y[:, 0::2], v, y[:, 1::2]
    return out


@pytest.mark.parametrize("name, order, code", [
    ("YCbCr601_422_8", "YUYV", cv2.COLOR_YUV2RGB_YUY2),
    ("YCbCr601_422_8_CbYCrY", "UYVY", cv2.COLOR_YUV2RGB_UYVY),
])
def test_video_range_422_matches_opencv(name, order, code):
    h, w = 16, 32
    y = rng.integers(16, 236, size=(h, w), dtype=np.uint8)
    u, v = (rng.integers(16, 241, size=(h, w // 2), dtype=np.uint8) for _ in range(2))
    packed = yuyv_from(y, u, v, order)
    ours = image_of(packed, name, w, h).Convert(fmt("RGB8")).GetNDArray()
    theirs = cv2.cvtColor(packed.reshape(h, w, 2), code)
    assert np.abs(ours.astype(int) - theirs.astype(int)).max() <= 2


@pytest.mark.parametrize("name, order", [("YUV422_8", "YUYV"), ("YCbCr422_8", "YUYV"), ("YUV422_8_UYVY", "UYVY"),
                                         ("YUV422Packed", "UYVY")])
def test_full_range_422_matches_opencv(name, order):
    h, w = 8, 32
    y = rng.integers(0, 256, size=(h, w), dtype=np.uint8)
    u, v = (rng.integers(0, 256, size=(h, w // 2), dtype=np.uint8) for _ in range(2))
    ours = image_of(yuyv_from(y, u, v, order), name, w, h).Convert(fmt("BGR8")).GetNDArray()
    ycrcb = np.stack([y, np.repeat(v, 2, axis=1), np.repeat(u, 2, axis=1)], axis=-1)
    theirs = cv2.cvtColor(ycrcb, cv2.COLOR_YCrCb2BGR)
    assert np.abs(ours.astype(int) - theirs.astype(int)).max() <= 2


def test_rgb_to_ycbcr_matches_opencv():
    rgb = scene(10, 12)
    ours = image_of(rgb, "RGB8", 12, 10).Convert(fmt("YCbCr8")).GetNDArray()
    theirs = cv2.cvtColor(rgb, cv2.COLOR_RGB2YCrCb)[..., [0, 2, 1]]
    assert np.abs(ours.astype(int) - theirs.astype(int)).max() <= 1


# --- colour transforms -----------------------------------------------------------------------

@pytest.mark.parametrize("source, target, expected", [
    ("RGB8", "BGR8", lambda a: a[..., ::-1]),
    ("RGB8", "RGBa8", lambda a: np.dstack([a, np.full(a.shape[:2], 255, np.uint8)])),
    ("RGB8", "BGRa8", lambda a: np.dstack([a[..., ::-1], np.full(a.shape[:2], 255, np.uint8)])),
    ("RGB8", "RGB16", lambda a: a.astype(np.uint16) * 257),
    ("RGB8", "Mono8", lambda a: cv2.cvtColor(a, cv2.COLOR_RGB2GRAY)),
])
def test_colour_transforms(source, target, expected):
    rgb = scene(10, 14)
    out = image_of(rgb, source, 14, 10).Convert(fmt(target)).GetNDArray()
    reference = expected(rgb)
    tolerance = 1 if target == "Mono8" else 0
    assert out.shape == reference.shape
    assert np.abs(out.astype(int) - reference.astype(int)).max() <= tolerance


def test_alpha_survives_a_reorder():
    rgba = rng.integers(0, 256, size=(4, 6, 4), dtype=np.uint8)
    out = image_of(rgba, "RGBa8", 6, 4).Convert(fmt("BGRa8")).GetNDArray()
    assert np.array_equal(out, rgba[..., [2, 1, 0, 3]])


# --- the Convert forms -----------------------------------------------------------------------

def test_every_form_and_family_converts_alike():
    raw = mosaic(scene(12, 16), "BayerRG8")
    image = image_of(raw, "BayerRG8", 16, 12)
    before = Tervolo.Image.GetDefaultColorProcessing()
    Tervolo.Image.SetDefaultColorProcessing(Tervolo.BILINEAR)
    try:
        reference = image.Convert(fmt("RGB8"), Tervolo.BILINEAR).GetNDArray()
        assert np.array_equal(image.Convert(fmt("RGB8")).GetNDArray(), reference)  # DEFAULT
        assert np.array_equal(_Tervolo.IImage_Convert(image.get(), fmt("RGB8")).GetNDArray(), reference)
        destination = Tervolo.Image.Create()
        assert image.Convert(destination, fmt("RGB8")) is None
        assert np.array_equal(destination.GetNDArray(), reference)
        _Tervolo.IImage_Convert(image.get(), destination, fmt("Mono8"), Tervolo.NO_COLOR_PROCESSING)
        assert np.array_equal(destination.GetNDArray(), raw)
        assert destination.GetColorProcessing() == Tervolo.NO_COLOR_PROCESSING
    finally:
        Tervolo.Image.SetDefaultColorProcessing(before)


INTO_DESTINATION = {
    "Convert": lambda src, dest: src.Convert(dest, PF.PixelFormat_Mono8),
    "processor": lambda src, dest: Tervolo.ImageProcessor().Convert(src, dest, PF.PixelFormat_Mono8),
    "ApplyGamma": lambda src, dest: Tervolo.ImageProcessor().ApplyGamma(src, dest, 1.0),
}


@pytest.mark.parametrize("into", list(INTO_DESTINATION.values()), ids=list(INTO_DESTINATION))
def test_a_destination_over_read_only_memory_is_never_written(into):
    source = rng.integers(1, 256, size=(4, 16), dtype=np.uint8)
    memory = bytes(64)  # immutable: the array over it is read-only
    dest = Tervolo.Image.Create(16, 4, 0, 0, PF.PixelFormat_Mono8, np.frombuffer(memory, np.uint8))
    into(image_of(source, "Mono8", 16, 4), dest)
    assert memory == bytes(64)
    np.testing.assert_array_equal(dest.GetNDArray(), source)


def test_a_destination_over_a_read_only_map_is_never_written(isolated, tmp_path):
    path = tmp_path / "pixels"
    path.write_bytes(bytes(64))
    result = isolated(f"""
        import mmap, numpy as np, Tervolo
        with open({str(path)!r}, "rb") as f:
            mapped = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        dest = Tervolo.Image.Create(16, 4, 0, 0, Tervolo.PixelFormat_Mono8, np.frombuffer(mapped, np.uint8))
        source = np.arange(64, dtype=np.uint8).reshape(4, 16)
        Tervolo.Image.Create(16, 4, 0, 0, Tervolo.PixelFormat_Mono8, source).Convert(dest, Tervolo.PixelFormat_Mono8)
        print(np.array_equal(dest.GetNDArray(), source), mapped[:] == bytes(64))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "True"]
    assert path.read_bytes() == bytes(64)


def test_refusals():
    image = image_of(np.zeros((4, 4), np.uint8), "Mono8", 4, 4)
    with pytest.raises(Tervolo.CorvaneException, match="Mono8.*BayerRG8") as raised:
        image.Convert(fmt("BayerRG8"))
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_IM_NOT_SUPPORTED, raised
    with pytest.raises(ValueError, match="invalid null reference in method '_SWIG_ImgPtr_Convert', argument 2"):
        image.Convert(None, fmt("RGB8"))
    with pytest.raises(NotImplementedError, match="Wrong number or type"):
        image.Convert("RGB8")


# --- a colour chart from the virtual colour camera -------------------------------------------

def grab(camera, pixel_format):
    camera.PixelFormat.SetValue(pixel_format)
    camera.BeginAcquisition()
    try:
        image = camera.GetNextImage(2000)
        copy = Tervolo.Image.Create(image)
        image.Release()
    finally:
        camera.EndAcquisition()
    return copy


def test_colour_camera_bars_survive_demosaicing():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000002")
    camera.Init()
    try:
        camera.Width.SetValue(camera.WidthMax.GetValue())
        camera.Height.SetValue(64)
        camera.OffsetX.SetValue(0)
        camera.OffsetY.SetValue(0)
        camera.TestPattern.SetValue(Tervolo.TestPattern_SensorTestPattern)
        rgb = grab(camera, fmt("RGB8")).GetNDArray().astype(float)
        bayer = grab(camera, fmt("BayerRG8"))
    finally:
        camera.TestPattern.SetValue(Tervolo.TestPattern_Off)
        camera.DeInit()
        del camera
        cameras.Clear()
    for algorithm in ("BILINEAR", "HQ_LINEAR", "DIRECTIONAL_FILTER"):
        converted = bayer.Convert(fmt("RGB8"), getattr(Tervolo, algorithm)).GetNDArray().astype(float)
        width = converted.shape[1]
        sensor_bar = width // 8  # bars follow the sensor; compare the middle of each column band
        for b in range(8):
            middle = slice(b * sensor_bar + 8, (b + 1) * sensor_bar - 8)
            ours, theirs = converted[4:-4, middle].mean(axis=(0, 1)), rgb[4:-4, middle].mean(axis=(0, 1))
            assert np.abs(ours - theirs).max() < 4, (algorithm, b, ours, theirs)


def test_memory_lent_at_odd_addresses(isolated):
    """16-bit samples in NumPy memory that starts at an odd address, as source and destination."""
    result = isolated("""
        import numpy as np, Tervolo
        words = np.arange(2 * 32 * 16, dtype=np.uint16).view(np.uint8)
        odd = np.zeros(words.size + 1, np.uint8)
        odd[1:] = words
        for name in ("Mono16", "BayerRG16", "RGB16"):
            fmt = getattr(Tervolo, "PixelFormat_" + name)
            width = 32 if name != "RGB16" else 10
            image = Tervolo.Image.Create(width, 16 if name != "RGB16" else 3, 0, 0, fmt, odd[1:])
            reference = Tervolo.Image.Create(width, 16 if name != "RGB16" else 3, 0, 0, fmt, words)
            target = Tervolo.PixelFormat_RGB16 if name != "Mono16" else Tervolo.PixelFormat_Mono8
            assert np.array_equal(image.Convert(target).GetNDArray(), reference.Convert(target).GetNDArray())
        destination = Tervolo.Image.Create(8, 4, 0, 0, Tervolo.PixelFormat_Mono16, np.zeros(65, np.uint8)[1:])
        image = Tervolo.Image.Create(8, 4, 0, 0, Tervolo.PixelFormat_Mono8, np.arange(32, dtype=np.uint8))
        image.Convert(destination, Tervolo.PixelFormat_Mono16)
        assert np.array_equal(destination.GetNDArray(), np.arange(32, dtype=np.uint16).reshape(4, 8) * 257)
        print("ok")
    """)
    assert result.returncode == 0 and "ok" in result.stdout, result.stderr


def test_conversions_from_several_threads_at_once():
    import threading

    raw = mosaic(scene(120, 160), "BayerBG8")
    expected = {name: image_of(raw, "BayerBG8", 160, 120).Convert(fmt(name), Tervolo.HQ_LINEAR).GetData()
                for name in ("RGB8", "Mono8", "YUV422_8")}
    failures = []

    def work(name):
        source, destination = image_of(raw, "BayerBG8", 160, 120), Tervolo.Image.Create()
        for _ in range(20):
            source.Convert(destination, fmt(name), Tervolo.HQ_LINEAR)
            if not np.array_equal(destination.GetData(), expected[name]):
                failures.append(name)

    threads = [threading.Thread(target=work, args=(name,)) for name in expected for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []
