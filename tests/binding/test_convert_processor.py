"""The image processor: per-object settings, conversions from images and image lists, gamma
correction (against NumPy), overload choice and Python subclasses (directors)."""
import numpy as np
import pytest
import _Tervolo
import Tervolo

rng = np.random.default_rng(3)


def image_of(array, name):
    array = np.ascontiguousarray(array)
    height, width = array.shape[:2]
    return Tervolo.Image.Create(width, height, 0, 0, getattr(Tervolo, "PixelFormat_" + name), array.view(np.uint8).ravel())


def test_settings_are_per_object_and_start_from_the_process_defaults():
    first, second = Tervolo.ImageProcessor(), Tervolo.ImageProcessor()
    assert first.GetColorProcessing() == Tervolo.Image.GetDefaultColorProcessing()
    assert first.GetNumDecompressionThreads() == Tervolo.Image.GetNumDecompressionThreads()
    first.SetColorProcessing(Tervolo.NEAREST_NEIGHBOR)
    first.SetNumDecompressionThreads(3)
    assert (second.GetColorProcessing(), first.GetColorProcessing()) != (Tervolo.NEAREST_NEIGHBOR,) * 2
    copy = Tervolo.ImageProcessor(first)
    assert (copy.GetColorProcessing(), copy.GetNumDecompressionThreads()) == (Tervolo.NEAREST_NEIGHBOR, 3)
    with pytest.raises(Tervolo.CorvaneException):
        first.SetNumDecompressionThreads(0)
    with pytest.raises(Tervolo.CorvaneException):
        first.SetColorProcessing(99)


def test_convert_uses_the_processors_algorithm():
    raw = rng.integers(0, 256, size=(16, 20), dtype=np.uint8)
    image = image_of(raw, "BayerRG8")
    processor = Tervolo.ImageProcessor()
    for algorithm in (Tervolo.NEAREST_NEIGHBOR, Tervolo.EDGE_SENSING):
        processor.SetColorProcessing(algorithm)
        ours = processor.Convert(image, Tervolo.PixelFormat_RGB8)
        assert np.array_equal(ours.GetNDArray(), image.Convert(Tervolo.PixelFormat_RGB8, algorithm).GetNDArray())
        destination = Tervolo.Image.Create()
        assert processor.Convert(image, destination, Tervolo.PixelFormat_RGB8) is None
        assert np.array_equal(destination.GetNDArray(), ours.GetNDArray())


def test_an_image_list_of_colour_planes_converts_as_one_frame():
    planes = rng.integers(0, 256, size=(3, 6, 8), dtype=np.uint8)
    images = Tervolo.ImageList()
    for plane, name in zip(planes[::-1], ["B8", "G8", "R8"]):
        images.Add(image_of(plane, name))
    processor = Tervolo.ImageProcessor()
    rgb = processor.Convert(images, Tervolo.PixelFormat_RGB8).GetNDArray()
    assert np.array_equal(rgb, np.dstack(planes))
    destination = Tervolo.Image.Create()
    processor.Convert(images, destination, Tervolo.PixelFormat_BGR8)
    assert np.array_equal(destination.GetNDArray(), np.dstack(planes[::-1]))
    single = Tervolo.ImageList()
    single.Add(image_of(planes[0], "Mono8"))
    assert np.array_equal(processor.Convert(single, Tervolo.PixelFormat_Mono16).GetNDArray(),
                          planes[0].astype(np.uint16) * 257)
    # Deeper planes combine at 16 bits, each widened from its own depth.
    deep = Tervolo.ImageList()
    red, green, blue = (rng.integers(0, 1 << bits, size=(6, 8), dtype=np.uint16) for bits in (10, 12, 16))
    for plane, name in ((green, "G12"), (red, "R10"), (blue, "B16")):
        deep.Add(image_of(plane, name))
    combined = processor.Convert(deep, Tervolo.PixelFormat_RGB16).GetNDArray()
    widened = [(v.astype(np.uint32) << (16 - b) | v.astype(np.uint32) >> (2 * b - 16)).astype(np.uint16)
               for v, b in ((red, 10), (green, 12), (blue, 16))]
    assert np.array_equal(combined, np.dstack(widened))
    with pytest.raises(Tervolo.CorvaneException, match="image list is empty"):
        processor.Convert(Tervolo.ImageList(), Tervolo.PixelFormat_RGB8)


@pytest.mark.parametrize("name, dtype, full", [("Mono8", np.uint8, 255), ("Mono16", np.uint16, 65535),
                                               ("RGB8", np.uint8, 255)])
@pytest.mark.parametrize("inverse", [False, True])
def test_gamma_against_numpy(name, dtype, full, inverse):
    shape = (5, 7, 3) if name == "RGB8" else (5, 7)
    pixels = rng.integers(0, full + 1, size=shape, dtype=dtype)
    processor = Tervolo.ImageProcessor()
    exponent = 2.2 if inverse else 1 / 2.2
    expected = np.rint(full * (pixels / full) ** exponent).astype(dtype)
    result = processor.ApplyGamma(image_of(pixels, name), 2.2, inverse) if inverse else \
        processor.ApplyGamma(image_of(pixels, name), 2.2)
    assert np.abs(result.GetNDArray().astype(int) - expected.astype(int)).max() <= 1
    destination = Tervolo.Image.Create()
    processor.ApplyGamma(image_of(pixels, name), destination, 2.2, inverse)
    assert np.array_equal(destination.GetNDArray(), result.GetNDArray())


def test_gamma_refusals():
    processor = Tervolo.ImageProcessor()
    image = image_of(np.zeros((2, 4), np.uint8), "Mono8")
    with pytest.raises(NotImplementedError, match="Wrong number or type"):
        processor.ApplyGamma(image, 2.2, 1)  # the flag must be a bool
    with pytest.raises(Tervolo.CorvaneException, match="positive"):
        processor.ApplyGamma(image, -1.0)
    with pytest.raises(Tervolo.CorvaneException, match="not supported"):
        processor.ApplyGamma(Tervolo.Image.Create(4, 2, 0, 0, Tervolo.PixelFormat_Mono12p, np.zeros(12, np.uint8)), 2.0)
    with pytest.raises(ValueError, match="invalid null reference in method 'ImageProcessor_ApplyGamma', argument 3"):
        processor.ApplyGamma(image, None, 2.2)


class CountingProcessor(Tervolo.ImageProcessor):
    def __init__(self):
        super().__init__()
        self.calls = 0

    def Convert(self, *args):
        self.calls += 1
        return Tervolo.ImageProcessor.Convert(self, *args)


def test_a_python_override_calling_its_base_converts_once():
    processor = CountingProcessor()
    image = image_of(np.arange(24, dtype=np.uint8).reshape(4, 6), "Mono8")
    converted = processor.Convert(image, Tervolo.PixelFormat_RGB8)
    assert processor.calls == 1
    assert np.array_equal(converted.GetNDArray()[..., 1], image.GetNDArray())
    # Reached through the interface's flat function the call is virtual: it finds the override.
    _Tervolo.IImageProcessor_Convert(processor, image, Tervolo.PixelFormat_Mono16)
    assert processor.calls == 2


def test_override_results_are_checked(isolated):
    result = isolated("""
        import numpy as np, _Tervolo, Tervolo
        class Broken(Tervolo.ImageProcessor):
            def Convert(self, *args):
                return None
            def ApplyGamma(self, *args):
                raise KeyError("nope")
        p = Broken()
        image = Tervolo.Image.Create(2, 2, 0, 0, Tervolo.PixelFormat_Mono8, np.zeros(4, np.uint8))
        for call in (lambda: _Tervolo.IImageProcessor_Convert(p, image, Tervolo.PixelFormat_RGB8),
                     lambda: _Tervolo.IImageProcessor_ApplyGamma(p, image, 2.0)):
            try:
                call()
            except Exception as e:
                print(type(e).__name__, e)
    """)
    assert result.returncode == 0, result.stderr
    assert "in output value of type 'Corvane::ImagePtr'" in result.stdout
    assert "In method 'ApplyGamma': KeyError" in result.stdout


def test_arguments_an_override_keeps_stay_valid(isolated):
    # The base list conversion hands its override a combined image that lives only for the call.
    result = isolated("""
        import gc, numpy as np, _Tervolo, Tervolo
        kept = []
        class Keeping(Tervolo.ImageProcessor):
            def Convert(self, *args):
                kept.append(args)
                return Tervolo.ImageProcessor.Convert(self, *args)
            def ApplyGamma(self, *args):
                kept.append(args)
                return Tervolo.ImageProcessor.ApplyGamma(self, *args)
        planes = Tervolo.ImageList()
        for value, name in ((10, "R8"), (20, "G8"), (30, "B8")):
            planes.Add(Tervolo.Image.Create(4, 2, 0, 0, getattr(Tervolo, "PixelFormat_" + name),
                                            np.full(8, value, np.uint8)))
        p = Keeping()
        p.Convert(planes, Tervolo.Image.Create(), Tervolo.PixelFormat_RGB8)
        mono = Tervolo.Image.Create(4, 2, 0, 0, Tervolo.PixelFormat_Mono8, np.full(8, 5, np.uint8))
        _Tervolo.IImageProcessor_ApplyGamma(p, mono, Tervolo.Image.Create(), 1.0)
        del planes, mono
        gc.collect()
        for args in kept:
            if isinstance(args[0], Tervolo.ImageList):
                continue
            src, dest = args[0], args[1]
            print(src.GetWidth(), src.GetHeight(), src.GetPixelFormatName(), int(src.GetNDArray().sum()),
                  int(dest.GetNDArray().sum()))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["4 2 RGB8 480 480", "4 2 Mono8 40 40"]


@pytest.mark.parametrize("raised", [KeyboardInterrupt, SystemExit])
@pytest.mark.parametrize("method", ["Convert", "ApplyGamma"])
def test_interrupts_in_an_override_propagate_unchanged(raised, method):
    class Interrupted(Tervolo.ImageProcessor):
        def Convert(self, *args):
            raise raised("stop")

        def ApplyGamma(self, *args):
            raise raised("stop")

    processor = Interrupted()
    image = image_of(np.zeros((2, 4), np.uint8), "Mono8")
    call = {"Convert": lambda: _Tervolo.IImageProcessor_Convert(processor, image, Tervolo.PixelFormat_RGB8),
            "ApplyGamma": lambda: _Tervolo.IImageProcessor_ApplyGamma(processor, image, 2.0)}[method]
    with pytest.raises(raised, match="stop"):
        call()
    # The base list conversion reaches the override too.
    planes = Tervolo.ImageList()
    planes.Add(image)
    if method == "Convert":
        with pytest.raises(raised, match="stop"):
            Tervolo.ImageProcessor.Convert(processor, planes, Tervolo.Image.Create(), Tervolo.PixelFormat_Mono8)


@pytest.mark.parametrize("owner", [Tervolo.Image, Tervolo.ImageProcessor, Tervolo.IImageProcessor])
def test_decompression_thread_count_documents_what_it_does(owner):
    doc = owner.SetNumDecompressionThreads.__doc__
    assert "per core" not in doc and "at least 1" in doc
    target = owner if owner is Tervolo.Image else Tervolo.ImageProcessor()
    with pytest.raises(Tervolo.CorvaneException) as refused:
        target.SetNumDecompressionThreads(0)
    assert "at least one" in str(refused.value).lower()
