"""The image utilities, each checked against a NumPy reimplementation of its documented formula."""
import threading

import _Tervolo
import numpy as np
import pytest
import Tervolo

U = Tervolo.ImageUtility
H = Tervolo.ImageUtilityHeatmap
P = Tervolo.ImageUtilityPolarization
PF = Tervolo


def image_of(array, fmt):
    height, width = array.shape[:2]
    return Tervolo.Image.Create(width, height, 0, 0, fmt, np.ascontiguousarray(array))


def pixels(image, dtype=None):
    if dtype is None:
        try:
            return image.GetNDArray()
        except Tervolo.CorvaneException:  # formats it does not show: the raw samples
            dtype = np.uint16 if image.GetBitsPerPixel() // image.GetNumChannels() == 16 else np.uint8
    shape = (image.GetHeight(), image.GetWidth()) + ((image.GetNumChannels(),) if image.GetNumChannels() > 1 else ())
    return image.GetData().view(dtype).reshape(shape)


def sdk_error(call):
    with pytest.raises(Tervolo.CorvaneException):
        call()
    return Tervolo.CorvaneException.errorcode


# ---- normalisation ----------------------------------------------------------------------------

def normalised(values, lo, hi, low, high, full=None):
    v = values.astype(np.float64)
    out = np.full(v.shape, float(low)) if not hi > lo else low + (np.clip(v, lo, hi) - lo) * (high - low) / (hi - lo)
    return out.astype(np.float32) if full is None else np.clip(np.floor(out + 0.5), 0, full)


RNG = np.random.default_rng(11)
MONO8 = RNG.integers(20, 230, size=(9, 12), dtype=np.uint8)
MONO12 = RNG.integers(100, 3000, size=(9, 12), dtype=np.uint16)
RGB8 = RNG.integers(0, 256, size=(5, 6, 3), dtype=np.uint8)


@pytest.mark.parametrize("source, fmt, call, reference, dtype", [
    # (src, destPixelFormat[, srcDataRange])
    (MONO8, PF.PixelFormat_Mono8, lambda s: U.CreateNormalized(s, PF.PixelFormat_Mono8),
     lambda a: normalised(a, a.min(), a.max(), 0, 255, 255), None),
    (MONO12, PF.PixelFormat_Mono12, lambda s: U.CreateNormalized(s, PF.PixelFormat_Mono8, U.ABSOLUTE_DATA_RANGE),
     lambda a: normalised(a, 0, 4095, 0, 255, 255), None),
    (MONO12, PF.PixelFormat_Mono12, lambda s: U.CreateNormalized(s, PF.PixelFormat_Mono16, U.IMAGE_MIN_ABSOLUTE_MAX),
     lambda a: normalised(a, a.min(), 4095, 0, 65535, 65535), None),
    # (src, min, max[, srcDataRange]): the source's format
    (MONO8, PF.PixelFormat_Mono8, lambda s: U.CreateNormalized(s, 10.0, 200.0),
     lambda a: normalised(a, a.min(), a.max(), 10, 200, 255), None),
    # (src, min, max, X): X is the destination format; the source range then comes fifth.
    (MONO8, PF.PixelFormat_Mono8, lambda s: U.CreateNormalized(s, 10.0, 2000.0, PF.PixelFormat_Mono16),
     lambda a: normalised(a, a.min(), a.max(), 10, 2000, 65535), None),
    (MONO8, PF.PixelFormat_Mono8, lambda s: U.CreateNormalized(s, 10.0, 200.0, PF.PixelFormat_Mono8,
                                                               U.ABSOLUTE_MIN_IMAGE_MAX),
     lambda a: normalised(a, 0, a.max(), 10, 200, 255), None),
    # (src, min, max, destPixelFormat, srcDataRange)
    (MONO8, PF.PixelFormat_Mono8, lambda s: U.CreateNormalized(s, 0.25, 0.5, PF.PixelFormat_Mono32f, U.IMAGE_DATA_RANGE),
     lambda a: normalised(a, a.min(), a.max(), 0.25, 0.5), np.float32),
    (RGB8, PF.PixelFormat_RGB8, lambda s: U.CreateNormalized(s, 1000.0, 60000.0, PF.PixelFormat_RGB16, 0),
     lambda a: normalised(a, a.min(), a.max(), 1000, 60000, 65535), None),
])
def test_normalisation_forms_returning_images(source, fmt, call, reference, dtype):
    result = call(image_of(source, fmt))
    np.testing.assert_array_equal(pixels(result, dtype), reference(source))


@pytest.mark.parametrize("destination, call, reference", [
    (None, lambda s, d: U.CreateNormalized(s, d), lambda a: normalised(a, a.min(), a.max(), 0, 255, 255)),
    (PF.PixelFormat_Mono16, lambda s, d: U.CreateNormalized(s, d, U.ABSOLUTE_DATA_RANGE),
     lambda a: normalised(a, 0, 255, 0, 65535, 65535)),
    (None, lambda s, d: U.CreateNormalized(s, d, 5.0, 50.0), lambda a: normalised(a, a.min(), a.max(), 5, 50, 255)),
    (PF.PixelFormat_Mono10, lambda s, d: U.CreateNormalized(s, d, 5.0, 500.0, U.IMAGE_MIN_ABSOLUTE_MAX),
     lambda a: normalised(a, a.min(), 255, 5, 500, 1023)),
])
def test_normalisation_into_a_destination(destination, call, reference):
    dest = Tervolo.Image.Create()
    if destination is not None:
        dest.ResetImage(1, 1, 0, 0, destination)
    assert call(image_of(MONO8, PF.PixelFormat_Mono8), dest) is None
    np.testing.assert_array_equal(pixels(dest), reference(MONO8))


@pytest.mark.parametrize("call, code", [
    (lambda s: U.CreateNormalized(s, 200.0, 100.0), -1009),               # decreasing range
    (lambda s: U.CreateNormalized(s, 0.0, 256.0), -1009),                 # beyond Mono8
    (lambda s: U.CreateNormalized(s, PF.PixelFormat_Mono8, 4), -1009),     # no such source range
    (lambda s: U.CreateNormalized(s, PF.PixelFormat_RGB8), -3004),        # mono into colour
    (lambda s: U.CreateNormalized(Tervolo.ImagePtr(), PF.PixelFormat_Mono8), -1009),
])
def test_normalisation_refusals(call, code):
    assert sdk_error(lambda: call(image_of(MONO8, PF.PixelFormat_Mono8))) == code


def test_normalising_a_flat_image_gives_the_low_end():
    flat = np.full((3, 4), 77, np.uint8)
    np.testing.assert_array_equal(pixels(U.CreateNormalized(image_of(flat, PF.PixelFormat_Mono8), 3.0, 9.0)), 3)


@pytest.mark.parametrize("values", [
    [0.0, 0.5, 1.0, np.inf],
    [-np.inf, 0.25, 0.75, 2.0],
    [np.inf, -np.inf, 3.0, np.nan, -1.0, 5.0],
])
@pytest.mark.parametrize("fmt, full", [(PF.PixelFormat_Mono8, 255), (PF.PixelFormat_Mono16, 65535)])
def test_infinities_keep_the_order_of_the_finite_samples(values, fmt, full):
    # The span comes from the finite samples; an infinity lies beyond them, NaN maps to the low end.
    source = np.array([values], np.float32)
    finite = source[np.isfinite(source)]
    expected = normalised(np.nan_to_num(source, nan=finite.min()), finite.min(), finite.max(), 0, full, full)
    result = U.CreateNormalized(image_of(source, PF.PixelFormat_Mono32f), fmt)
    np.testing.assert_array_equal(pixels(result), expected)


# ---- scaling ----------------------------------------------------------------------------------

def nearest(array, factor):
    h, w = array.shape[:2]
    height, width = max(1, int(np.floor(h * factor))), max(1, int(np.floor(w * factor)))
    rows = np.minimum(h - 1, np.floor((np.arange(height) + 0.5) / factor).astype(int))
    cols = np.minimum(w - 1, np.floor((np.arange(width) + 0.5) / factor).astype(int))
    return array[rows][:, cols]


@pytest.mark.parametrize("source, fmt", [(MONO8, PF.PixelFormat_Mono8), (MONO12, PF.PixelFormat_Mono12),
                                         (RGB8, PF.PixelFormat_RGB8)])
@pytest.mark.parametrize("factor", [0.5, 1.0, 1.7, 3.0, 0.01])
def test_nearest_neighbour_scaling(source, fmt, factor):
    image = image_of(source, fmt)
    np.testing.assert_array_equal(pixels(U.CreateScaled(image, U.NEAREST_NEIGHBOR, factor)), nearest(source, factor))
    dest = Tervolo.Image.Create()
    U.CreateScaled(image, dest, U.NEAREST_NEIGHBOR, factor)
    np.testing.assert_array_equal(pixels(dest), nearest(source, factor))


@pytest.mark.parametrize("factor, algorithm, fmt, code", [
    (0.0, 0, PF.PixelFormat_Mono8, -1009), (-1.0, 0, PF.PixelFormat_Mono8, -1009),
    (float("nan"), 0, PF.PixelFormat_Mono8, -1009), (float("inf"), 0, PF.PixelFormat_Mono8, -1009),
    (1e9, 0, PF.PixelFormat_Mono8, -1009), (1.0, 1, PF.PixelFormat_Mono8, -1009),
    (1.0, 0, PF.PixelFormat_BayerRG8, -3004),
])
def test_scaling_refusals(factor, algorithm, fmt, code):
    assert sdk_error(lambda: U.CreateScaled(image_of(MONO8, fmt), algorithm, factor)) == code


def test_scaling_argument_types():
    with pytest.raises(NotImplementedError, match="Wrong number or type of arguments for overloaded function "
                                                  "'ImageUtility_CreateScaled'"):
        _Tervolo.ImageUtility_CreateScaled(image_of(MONO8, PF.PixelFormat_Mono8), 0, "x")


# ---- colour correction ------------------------------------------------------------------------

WHITE_BALANCE = {0: (0.55, 2.10), 1: (0.62, 1.85), 2: (0.78, 1.42), 3: (0.92, 1.12), 4: (1.05, 0.93),
                 5: (1.15, 0.82), 6: (1.0, 1.0)}
CROSS_TALK = {0: [[1.60, -0.40, -0.20], [-0.30, 1.50, -0.20], [-0.10, -0.50, 1.60]],
              1: [[1.30, -0.20, -0.10], [-0.15, 1.25, -0.10], [-0.05, -0.25, 1.30]]}


def corrected(rgb, matrix, srgb, full):
    x = rgb.astype(np.float64) / full
    if srgb:
        x = np.where(x <= 0.04045, x / 12.92, ((x + 0.055) / 1.055) ** 2.4)
    y = np.clip(x @ np.asarray(matrix).T, 0, 1)
    if srgb:
        y = np.clip(np.where(y <= 0.0031308, 12.92 * y, 1.055 * y ** (1 / 2.4) - 0.055), 0, 1)
    return np.floor(y * full + 0.5)


def settings(temperature=6, kind=1, space=1, application=0, custom=""):
    s = Tervolo.CCMSettings()
    s.ColorTemperature, s.Type, s.ColorSpace, s.Application, s.CustomCCMCode = temperature, kind, space, application, custom
    return s


def test_ccm_settings_defaults():
    s = Tervolo.CCMSettings()
    assert (s.ColorTemperature, s.Type, s.Sensor, s.ColorSpace, s.Application, s.CustomCCMCode) == (6, 1, 0, 1, 0, "")


@pytest.mark.parametrize("temperature", range(7))
@pytest.mark.parametrize("kind, space, application", [(0, 0, 0), (1, 1, 0), (1, 0, 1), (0, 1, 1)])
def test_colour_correction_matrices(temperature, kind, space, application):
    red, blue = WHITE_BALANCE[temperature]
    white = np.diag([red, 1.0, blue])
    matrix = white if kind == 0 else np.asarray(CROSS_TALK[application]) @ white
    result = Tervolo.ImageUtilityCCM.CreateColorCorrected(image_of(RGB8, PF.PixelFormat_RGB8),
                                                         settings(temperature, kind, space, application))
    # pow() of two maths libraries may differ in the last bit: one step at a rounding edge.
    np.testing.assert_allclose(pixels(result), corrected(RGB8, matrix, space == 1, 255), atol=1)


def test_colour_correction_of_bgr16_into_a_destination_with_a_custom_matrix():
    rgb = np.random.default_rng(2).integers(0, 65536, size=(4, 5, 3), dtype=np.uint16)
    matrix = [[0.9, 0.1, 0.0], [0.05, 1.1, -0.15], [0.0, -0.2, 1.2]]
    dest = Tervolo.Image.Create()
    Tervolo.ImageUtilityCCM.CreateColorCorrected(image_of(rgb[..., ::-1], PF.PixelFormat_BGR16), dest,
                                                 settings(custom="0.9, 0.1, 0; 0.05 1.1 -0.15\n0 -0.2 +1.2"))
    assert dest.GetPixelFormat() == PF.PixelFormat_BGR16
    np.testing.assert_allclose(pixels(dest)[..., ::-1], corrected(rgb, matrix, True, 65535), atol=1)


@pytest.mark.parametrize("custom", ["1 2 3", "1 0 0 0 1 0 0 0 1 0", "1 0 0 0 1 0 0 0 x", "1 0 0 0 1 0 0 0 nan",
                                    "1 0 0 0 1 0 0 0 inf", "17 0 0 0 1 0 0 0 1", "0x1 0 0 0 1 0 0 0 1",
                                    "1 0 0 0 1 0 0 0 1" + " " * 2000, "1,,0 0 0 1 0 0 0 1e"])
def test_malformed_custom_matrices_are_refused(custom):
    assert sdk_error(lambda: Tervolo.ImageUtilityCCM.CreateColorCorrected(
        image_of(RGB8, PF.PixelFormat_RGB8), settings(custom=custom))) == -1009


def test_colour_correction_refusals():
    image = image_of(RGB8, PF.PixelFormat_RGB8)
    assert sdk_error(lambda: Tervolo.ImageUtilityCCM.CreateColorCorrected(image, settings(temperature=7))) == -1009
    assert sdk_error(lambda: Tervolo.ImageUtilityCCM.CreateColorCorrected(
        image_of(MONO8, PF.PixelFormat_Mono8), settings())) == -3004
    with pytest.raises(ValueError, match="invalid null reference in method 'ImageUtilityCCM_CreateColorCorrected', "
                                         "argument 2 of type 'Corvane::CCMSettings const &'"):
        _Tervolo.ImageUtilityCCM_CreateColorCorrected(image, None)


# ---- heat maps --------------------------------------------------------------------------------

STOPS = np.array([[0, 0, 0], [0, 0, 255], [0, 255, 255], [0, 255, 0], [255, 255, 0], [255, 0, 0], [255, 255, 255]],
                 np.float64)


def heatmap(values, full, low, high, low_colour, high_colour):
    step = 1 if high_colour >= low_colour else -1
    stops = STOPS[[c - 1 for c in range(low_colour, high_colour + step, step)]]
    t = np.clip((100.0 * values.astype(np.float64) / full - low) / (high - low), 0, 1)
    if len(stops) == 1:
        return np.broadcast_to(stops[0], values.shape + (3,))
    s = t * (len(stops) - 1)
    i = np.minimum(np.floor(s).astype(int), len(stops) - 2)
    a, b = stops[i], stops[i + 1]
    return np.floor(a + (b - a) * (s - i)[..., None] + 0.5)


@pytest.fixture
def heatmap_settings():
    yield
    H.SetHeatmapRange(0, 100)
    H.SetHeatmapColorGradient(H.HEATMAP_BLUE, H.HEATMAP_RED)


@pytest.mark.parametrize("source, fmt, full", [(MONO8, PF.PixelFormat_Mono8, 255), (MONO12, PF.PixelFormat_Mono12, 4095)])
@pytest.mark.parametrize("low, high, low_colour, high_colour", [
    (0, 100, 2, 6), (10, 60, 1, 7), (0, 50, 7, 1), (30, 31, 4, 4)])
def test_heatmap_colours(heatmap_settings, source, fmt, full, low, high, low_colour, high_colour):
    H.SetHeatmapRange(low, high)
    H.SetHeatmapColorGradient(low_colour, high_colour)
    expected = heatmap(source, full, low, high, low_colour, high_colour)
    np.testing.assert_array_equal(pixels(H.CreateHeatmap(image_of(source, fmt))), expected)
    dest = Tervolo.Image.Create()
    H.CreateHeatmap(image_of(source, fmt), dest)
    np.testing.assert_array_equal(pixels(dest), expected)


@pytest.mark.parametrize("call", [lambda: H.SetHeatmapRange(50, 50), lambda: H.SetHeatmapRange(0, 101),
                                  lambda: H.SetHeatmapColorGradient(0, 3), lambda: H.SetHeatmapColorGradient(1, 8),
                                  lambda: H.GetHeatmapRange(None, None)])
def test_heatmap_setting_refusals(heatmap_settings, call):
    assert sdk_error(call) in (-1009, -1015)


def test_heatmaps_see_one_whole_setting_while_another_thread_changes_it(heatmap_settings):
    image = image_of(MONO8, PF.PixelFormat_Mono8)
    choices = [(0, 100, 2, 6), (20, 40, 7, 1)]
    combos = [heatmap(MONO8, 255, r[0], r[1], g[2], g[3]) for r in choices for g in choices]
    stop = threading.Event()

    def flip():
        k = 0
        while not stop.is_set():
            low, high, a, b = choices[k % 2]
            H.SetHeatmapRange(low, high)
            H.SetHeatmapColorGradient(a, b)
            k += 1

    thread = threading.Thread(target=flip)
    thread.start()
    try:
        for _ in range(200):
            result = pixels(H.CreateHeatmap(image))
            # Range and gradient are set by two calls, so a map may mix one choice's range with the
            # other's gradient; it is always one of the four whole combinations.
            assert any(np.array_equal(result, c) for c in combos)
    finally:
        stop.set()
        thread.join()


# ---- polarisation -----------------------------------------------------------------------------

def polarised_raw(angle_degrees, degree, s0=0.8, full=255, shape=(6, 8)):
    """Raw Polarized samples of uniform light: 90, 45 on the first row of each block, 135, 0 on the second."""
    theta = np.deg2rad(angle_degrees)
    level = {a: s0 / 2 * (1 + degree * np.cos(2 * (np.deg2rad(a) - theta))) for a in (0, 45, 90, 135)}
    raw = np.zeros(shape)
    raw[0::2, 0::2], raw[0::2, 1::2], raw[1::2, 0::2], raw[1::2, 1::2] = level[90], level[45], level[135], level[0]
    noise = np.random.default_rng(int(angle_degrees)).normal(0, 0.004, shape)
    return np.clip(np.round((raw + noise) * full), 0, full)


def polarisation_reference(raw, full, out_full):
    i90, i45, i135, i0 = (raw[0::2, 0::2] / full, raw[0::2, 1::2] / full, raw[1::2, 0::2] / full,
                          raw[1::2, 1::2] / full)
    s0, s1, s2 = (i0 + i45 + i90 + i135) / 2, i0 - i90, i45 - i135
    linear = np.sqrt(s1 * s1 + s2 * s2)
    dolp = np.where(s0 > 0, np.minimum(linear / np.where(s0 > 0, s0, 1), 1), 0)
    aolp = np.degrees(np.arctan2(s2, s1)) / 2
    aolp = np.where(aolp < 0, aolp + 180, aolp)
    aolp = np.where(aolp >= 180, 0, aolp)
    quantities = {"CreateStokesS0": s0 / 2, "CreateStokesS1": (s1 + 1) / 2, "CreateStokesS2": (s2 + 1) / 2,
                  "CreateDolp": dolp, "CreateAolp": aolp / 180, "CreateGlareReduced": (s0 - linear) / 2}
    return {k: np.clip(np.floor(out_full * q + 0.5), 0, out_full) for k, q in quantities.items()}


@pytest.mark.parametrize("fmt, dtype, full, out_full", [(PF.PixelFormat_Polarized8, np.uint8, 255, 255),
                                                        (PF.PixelFormat_Polarized16, np.uint16, 65535, 65535)])
@pytest.mark.parametrize("angle, degree", [(0, 0.9), (30, 0.5), (100, 0.25), (160, 1.0)])
def test_polarisation_quantities_match_numpy(fmt, dtype, full, out_full, angle, degree):
    raw = polarised_raw(angle, degree, full=full)
    image = image_of(raw.astype(dtype), fmt)
    expected = polarisation_reference(raw, full, out_full)
    for name, reference in expected.items():
        result = getattr(P, name)(image)
        # Last-bit differences of atan2 between libraries may move a value across a rounding edge.
        np.testing.assert_allclose(pixels(result), reference, atol=1, err_msg=name)
        dest = Tervolo.Image.Create()
        getattr(P, name)(image, dest) if name == "CreateGlareReduced" else getattr(P, name)(image, dest, 0)
        np.testing.assert_array_equal(pixels(dest), pixels(result))
    # The scene's own angle and degree come back (noise of 0.4 % of full scale).
    difference = (pixels(P.CreateAolp(image)) * 180.0 / out_full - angle + 90) % 180 - 90
    assert abs(np.median(difference)) < 1.5
    assert abs(np.median(pixels(P.CreateDolp(image))) / out_full - degree) < 0.02


@pytest.mark.parametrize("quadrant, rows, cols", [(P.QUADRANT_I0, 1, 1), (P.QUADRANT_I45, 0, 1),
                                                  (P.QUADRANT_I90, 0, 0), (P.QUADRANT_I135, 1, 0)])
def test_quadrant_extraction(quadrant, rows, cols):
    raw = np.arange(48, dtype=np.uint8).reshape(6, 8)
    image = image_of(raw, PF.PixelFormat_Polarized8)
    np.testing.assert_array_equal(pixels(P.ExtractPolarQuadrant(image, quadrant)), raw[rows::2, cols::2])
    dest = Tervolo.Image.Create()
    P.ExtractPolarQuadrant(image, dest, quadrant)
    np.testing.assert_array_equal(pixels(dest), raw[rows::2, cols::2])


def test_polarisation_refusals():
    mono = image_of(MONO8, PF.PixelFormat_Mono8)
    polarised = image_of(MONO8, PF.PixelFormat_Polarized8)
    assert sdk_error(lambda: P.CreateAolp(mono)) == -3004
    assert sdk_error(lambda: P.ExtractPolarQuadrant(polarised, 4)) == -1009
    assert sdk_error(lambda: P.CreateDolp(polarised, 99)) == -1009


def test_utility_classes_have_plain_constructors():
    for cls in (Tervolo.ImageUtility, Tervolo.ImageUtilityCCM, Tervolo.ImageUtilityHeatmap,
                Tervolo.ImageUtilityPolarization):
        assert isinstance(cls(), cls)
