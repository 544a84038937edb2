"""Channel statistics: the ChannelStatistics record and CalculateChannelStatistics, checked
against NumPy computations on the same pixels."""
import gc
import sys

import _Tervolo
import numpy as np
import pytest
import Tervolo

CHANNELS = {"GREY": 0, "RED": 1, "GREEN": 2, "BLUE": 3, "HUE": 4, "SATURATION": 5, "LIGHTNESS": 6}


def image_of(array, fmt):
    height, width = array.shape[:2]
    return Tervolo.Image.Create(width, height, 0, 0, fmt, np.ascontiguousarray(array))


def expect(stats, values, bins):
    values = np.asarray(values).ravel().astype(np.int64)
    assert stats.num_pixel_values == bins and (stats.range_min, stats.range_max) == (0, bins - 1)
    assert stats.pixel_value_min == values.min() and stats.pixel_value_max == values.max()
    assert stats.pixel_value_mean == pytest.approx(values.mean(), rel=1e-6)
    histogram = stats.histogram
    assert histogram.dtype == np.int32 and histogram.shape == (bins,)
    np.testing.assert_array_equal(histogram, np.bincount(values, minlength=bins))


def hsl_reference(rgb):
    """Hue, saturation and lightness as documented, in exact integer arithmetic."""
    r, g, b = (rgb[..., i].astype(np.int64) for i in range(3))
    hi, lo = np.maximum(np.maximum(r, g), b), np.minimum(np.minimum(r, g), b)
    c, total = hi - lo, hi + lo

    def rounded(num, den):  # half up
        return np.floor_divide(2 * num + den, 2 * den)

    lightness = rounded(100 * total, 510)
    den = np.maximum(255 - np.abs(total - 255), 1)
    saturation = np.where(c == 0, 0, rounded(100 * c, den))
    num = np.where(r == hi, 60 * (g - b), np.where(g == hi, 60 * (b - r) + 120 * c, 60 * (r - g) + 240 * c))
    hue = np.where(c == 0, 0, np.mod(rounded(num, np.maximum(c, 1)), 360))
    return hue, saturation, lightness


@pytest.mark.parametrize("fmt, dtype, bits", [
    (Tervolo.PixelFormat_Mono8, np.uint8, 8),
    (Tervolo.PixelFormat_Mono12, np.uint16, 12),
    (Tervolo.PixelFormat_Mono16, np.uint16, 16),
])
def test_grey_of_mono_images_matches_numpy(fmt, dtype, bits):
    pixels = np.random.default_rng(bits).integers(0, 2**bits, size=(37, 53), dtype=dtype)
    image = image_of(pixels, fmt)
    stats = image.CalculateChannelStatistics(Tervolo.GREY)
    assert stats.channel == Tervolo.GREY
    expect(stats, pixels, 2**bits)
    # A monochrome image is grey: its colour channels equal it, hue and saturation are 0.
    expect(image.CalculateChannelStatistics(Tervolo.GREEN), pixels, 2**bits)
    expect(image.CalculateChannelStatistics(Tervolo.SATURATION), np.zeros_like(pixels), 101)


def test_packed_mono_is_counted_as_its_unpacked_values():
    values = np.random.default_rng(3).integers(0, 4096, size=(6, 8), dtype=np.uint16)
    pairs = values.reshape(-1, 2).astype(np.uint32)
    packed = pairs[:, 0] | (pairs[:, 1] << 12)  # Mono12p: two samples in three bytes, low bits first
    raw = np.stack([packed & 0xFF, (packed >> 8) & 0xFF, packed >> 16], axis=1).astype(np.uint8).ravel()
    image = Tervolo.Image.Create(8, 6, 0, 0, Tervolo.PixelFormat_Mono12p, raw)
    expect(image.CalculateChannelStatistics(Tervolo.GREY), values, 4096)


@pytest.mark.parametrize("fmt, order", [(Tervolo.PixelFormat_RGB8, (0, 1, 2)), (Tervolo.PixelFormat_BGR8, (2, 1, 0))])
def test_colour_channels_of_rgb_images_match_numpy(fmt, order):
    rgb = np.random.default_rng(5).integers(0, 256, size=(29, 31, 3), dtype=np.uint8)
    rgb[0, :4] = [[0, 0, 0], [255, 255, 255], [7, 7, 7], [255, 0, 0]]  # greys and a pure colour
    image = image_of(rgb[..., list(order)], fmt)
    for name, c in (("RED", 0), ("GREEN", 1), ("BLUE", 2)):
        expect(image.CalculateChannelStatistics(CHANNELS[name]), rgb[..., c], 256)
    for name, values, bins in zip(("HUE", "SATURATION", "LIGHTNESS"), hsl_reference(rgb), (360, 101, 101)):
        expect(image.CalculateChannelStatistics(CHANNELS[name]), values, bins)


def test_bayer_images_are_demosaiced_first():
    mosaic = np.random.default_rng(9).integers(0, 256, size=(16, 20), dtype=np.uint8)
    image = image_of(mosaic, Tervolo.PixelFormat_BayerRG8)
    rgb = image.Convert(Tervolo.PixelFormat_RGB8).GetNDArray()
    grey = image.Convert(Tervolo.PixelFormat_Mono8).GetNDArray()
    expect(image.CalculateChannelStatistics(Tervolo.GREY), grey, 256)
    expect(image.CalculateChannelStatistics(Tervolo.BLUE), rgb[..., 2], 256)
    expect(image.CalculateChannelStatistics(Tervolo.HUE), hsl_reference(rgb)[0], 360)


def test_every_image_family_gives_the_same_record():
    pixels = np.arange(48, dtype=np.uint8).reshape(6, 8)
    image = image_of(pixels, Tervolo.PixelFormat_Mono8)
    records = [image.CalculateChannelStatistics(Tervolo.GREY),
               _Tervolo._SWIG_ImgPtr_CalculateChannelStatistics(image, Tervolo.GREY),
               _Tervolo.IImage_CalculateChannelStatistics(image.get(), Tervolo.GREY)]
    for record in records:
        assert isinstance(record, Tervolo.ChannelStatistics)
        expect(record, pixels, 256)


def test_histogram_is_a_writeable_array_the_record_owns_once():
    stats = image_of(np.zeros((4, 4), np.uint8), Tervolo.PixelFormat_Mono8).CalculateChannelStatistics(Tervolo.GREY)
    first, second = stats.histogram, stats.histogram
    assert first is second and first.flags.writeable and first.flags.owndata
    first[0] = -5
    assert stats.histogram[0] == -5
    references = sys.getrefcount(first)
    del stats
    gc.collect()
    assert sys.getrefcount(first) == references - 1 and first[0] == -5


def test_histogram_setter_keeps_any_object_and_lets_go_of_the_old():
    stats = image_of(np.zeros((2, 2), np.uint8), Tervolo.PixelFormat_Mono8).CalculateChannelStatistics(Tervolo.GREY)
    old = stats.histogram
    before = sys.getrefcount(old)
    marker = object()
    stats.histogram = marker
    assert stats.histogram is marker and sys.getrefcount(old) == before - 1
    stats.histogram = None
    assert stats.histogram is None


@pytest.mark.parametrize("field, good, bad, error", [
    ("range_min", 4294967295, -1, OverflowError),
    ("pixel_value_max", 0, 2**32, OverflowError),
    ("channel", -2147483648, 2**31, OverflowError),
    ("pixel_value_mean", 1.5, 1e39, OverflowError),
    ("num_pixel_values", 7, "7", TypeError),
])
def test_field_setters_check_their_values(field, good, bad, error):
    stats = image_of(np.zeros((2, 2), np.uint8), Tervolo.PixelFormat_Mono8).CalculateChannelStatistics(Tervolo.GREY)
    setattr(stats, field, good)
    assert getattr(stats, field) == good
    with pytest.raises(error):
        setattr(stats, field, bad)
    assert getattr(stats, field) == good


@pytest.mark.parametrize("args, message", [
    ((None, None), "in method 'new_ChannelStatistics', argument 2 of type 'StatisticsChannel'"),
    ((0, None), "in method 'new_ChannelStatistics', argument 1 of type 'IImage *'"),
    ((Tervolo.Image.Create(), 0), "in method 'new_ChannelStatistics', argument 1 of type 'IImage *'"),
])
def test_constructor_refuses_proxies_and_ints(args, message):
    with pytest.raises((TypeError, ValueError)) as info:
        _Tervolo.new_ChannelStatistics(*args)
    assert message in str(info.value)


@pytest.mark.parametrize("make, channel, code", [
    (lambda: image_of(np.zeros((2, 2), np.int8), Tervolo.PixelFormat_Mono8s), Tervolo.GREY, -3004),
    (lambda: image_of(np.zeros((2, 2), np.uint8), Tervolo.PixelFormat_Mono8), 7, -1009),
    (lambda: image_of(np.zeros((2, 2), np.uint8), Tervolo.PixelFormat_Mono8), -1, -1009),
])
def test_refusals_are_sdk_errors(make, channel, code):
    with pytest.raises(Tervolo.CorvaneException):
        make().CalculateChannelStatistics(channel)
    assert Tervolo.CorvaneException.errorcode == code


def test_statistics_of_an_acquired_frame_match_its_array(camera):
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    pixels = image.GetNDArray()
    stats = image.CalculateChannelStatistics(Tervolo.GREY)
    image.Release()
    camera.EndAcquisition()
    expect(stats, pixels, 256)
