"""Zero-copy views of image pixels: equal to GetNDArray, read-only, never dangling."""
import numpy as np
import pytest
import Tervolo


@pytest.mark.parametrize("fmt, shape, dtype", [
    ("Mono8", (48, 64), np.uint8),
    ("Mono16", (48, 64), np.uint16),
    ("RGB8", (48, 64, 3), np.uint8),
    ("BGRa8", (48, 64, 4), np.uint8),
])
def test_view_equals_the_pixels_without_copying(fmt, shape, dtype):
    pixels = np.random.default_rng(7).integers(0, np.iinfo(dtype).max, shape, dtype=dtype)
    image = Tervolo.Image.Create(shape[1], shape[0], 0, 0, getattr(Tervolo, f"PixelFormat_{fmt}"), pixels)
    view = image.view()
    assert view.dtype == dtype and view.shape == shape
    np.testing.assert_array_equal(view, pixels)
    np.testing.assert_array_equal(view, image.GetNDArray())
    assert np.shares_memory(view, image.view())  # one buffer, no copies
    assert not view.flags.writeable
    with pytest.raises(ValueError):
        view[0, 0] = 1


def test_packed_formats_have_no_view():
    image = Tervolo.Image.Create(16, 2, 0, 0, Tervolo.PixelFormat_Mono12p, np.zeros(48, np.uint8))
    with pytest.raises(ValueError, match="GetNDArray"):
        image.view()


@pytest.fixture
def three_buffers(camera):
    """The camera with a stream of three buffers; the usual ten again afterwards."""
    stream = camera.TLStream
    stream.StreamBufferCountMode.SetValue(Tervolo.StreamBufferCountMode_Manual)
    stream.StreamBufferCountManual.SetValue(3)
    yield camera
    if camera.IsStreaming():
        camera.EndAcquisition()
    stream.StreamBufferCountManual.SetValue(10)


def test_a_view_keeps_its_stream_buffer_until_it_is_gone(three_buffers):
    camera = three_buffers
    with camera.acquisition():
        image = camera.GetNextImage(2000)
        view = image.view()
        kept = view.copy()
        image.Release()                      # deferred: the view still shows this buffer
        with pytest.raises(Tervolo.CorvaneException):
            camera.EndAcquisition()          # a buffer is still out
        for _ in range(6):                   # more frames than buffers: none lands in the view's
            with camera.GetNextImage(2000):
                pass
        np.testing.assert_array_equal(view, kept)
        del view                             # the last view: the buffer goes back now
        assert not image.IsInUse()
    with camera.acquisition(), camera.GetNextImage(2000) as image:
        pass
    with pytest.raises(Tervolo.CorvaneException, match="released"):
        image.view()                         # a released image has nothing to show


def test_view_outlives_its_image_proxy(isolated):
    result = isolated("""
        import gc
        import numpy as np
        import Tervolo
        pixels = np.arange(64 * 32, dtype=np.uint16).reshape(32, 64)
        image = Tervolo.Image.Create(64, 32, 0, 0, Tervolo.PixelFormat_Mono16, pixels)
        view = image.view()
        del image, pixels
        gc.collect()
        print(int(view[31, 63]), int(view.sum()))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == [str(64 * 32 - 1), str(sum(range(64 * 32)))]


REUSES = {
    "Convert": lambda image, other: other.Convert(image, Tervolo.PixelFormat_Mono8),
    "processor": lambda image, other: Tervolo.ImageProcessor().Convert(other, image, Tervolo.PixelFormat_Mono8),
    "gamma": lambda image, other: Tervolo.ImageProcessor().ApplyGamma(other, image, 2.0),
    "ResetImage": lambda image, other: image.ResetImage(16, 4, 0, 0, Tervolo.PixelFormat_Mono8),
    "DeepCopy": lambda image, other: image.DeepCopy(other),
}


def other_image():
    return Tervolo.Image.Create(16, 4, 0, 0, Tervolo.PixelFormat_Mono8, np.full((4, 16), 7, np.uint8))


@pytest.mark.parametrize("reuse", list(REUSES.values()), ids=list(REUSES))
def test_a_view_keeps_its_stream_buffer_when_the_image_is_reused(three_buffers, reuse):
    camera = three_buffers
    with camera.acquisition():
        image = camera.GetNextImage(2000)
        view = image.view()
        kept = view.copy()
        reuse(image, other_image())
        with pytest.raises(Tervolo.CorvaneException):
            camera.EndAcquisition()          # the view still holds the buffer
        for _ in range(6):                   # more frames than buffers: none lands in the view's
            with camera.GetNextImage(2000):
                pass
        np.testing.assert_array_equal(view, kept)
        del view                             # the last view: now the buffer goes back


@pytest.mark.parametrize("reuse", list(REUSES.values()), ids=list(REUSES))
def test_an_image_reused_as_a_destination_never_writes_under_its_view(reuse):
    image = Tervolo.Image.Create()
    image.ResetImage(16, 4, 0, 0, Tervolo.PixelFormat_Mono8)  # memory of its own, all zero
    view = image.view()
    reuse(image, other_image())
    np.testing.assert_array_equal(view, np.zeros((4, 16), np.uint8))
    np.testing.assert_array_equal(image.view(), image.GetNDArray())  # a new view shows the new pixels
