"""The NumPy image bridge: images out as arrays (GetNDArray, GetData), arrays in as pixel data."""
import sys

import _Tervolo
import numpy as np
import pytest
import Tervolo

# PixelFormatEnums members used here (module constants once published, same values).
PF = {name: getattr(Tervolo, "PixelFormat_" + name, value) for name, value in {
    "Mono8": 0, "Mono16": 1, "BayerRG8": 4, "Mono12Packed": 11, "Mono12p": 19, "BayerRG12p": 21, "YCbCr8": 24,
    "BGR8": 27, "BGRa8": 28, "Mono8s": 42, "Mono12": 44, "Mono16s": 46, "Mono32f": 47, "RGB8": 63, "RGB16": 73,
    "Coord3D_A32f": 128, "YCbCr601_12_CbYCr": 200, "YUV422_8": 231, "Raw16": 245, "Raw8": 246}.items()}


def image_over(array, fmt, width, height):
    return Tervolo.Image.Create(width, height, 0, 0, PF[fmt], array)


def bytes_of(nbytes):
    return (np.arange(nbytes) * 37 % 251).astype(np.uint8)


@pytest.mark.parametrize("fmt, dtype, channels, element", [
    ("Mono8", np.uint8, 1, 1),
    ("Mono8s", np.int8, 1, 1),
    ("Raw8", np.uint8, 1, 1),
    ("BayerRG8", np.uint8, 1, 1),
    ("Mono12", np.uint16, 1, 2),
    ("Mono16", np.uint16, 1, 2),
    ("Raw16", np.uint16, 1, 2),
    ("RGB8", np.uint8, 3, 1),
    ("BGR8", np.uint8, 3, 1),
    ("YCbCr8", np.uint8, 3, 1),
    ("BGRa8", np.uint8, 4, 1),
    ("RGB16", np.uint16, 3, 2),
])
def test_ndarray_type_shape_strides_and_content(fmt, dtype, channels, element):
    width, height = 5, 3
    stride = width * channels * element
    raw = bytes_of(stride * height)
    image = image_over(raw, fmt, width, height)
    assert image.GetStride() == stride
    array = image.GetNDArray()
    shape = (height, width) if channels == 1 else (height, width, channels)
    strides = (stride, element * channels) if channels == 1 else (stride, element * channels, element)
    assert (array.dtype, array.shape, array.strides) == (np.dtype(dtype), shape, strides)
    assert np.array_equal(array, raw.view(dtype).reshape(shape))
    assert type(array) is np.ndarray and array.base is None
    assert array.flags.owndata and not array.flags.writeable
    # Through the image's own function as well as through the pointer.
    assert np.array_equal(_Tervolo.IImage_GetNDArray(image.get()), array)


def test_array_is_a_private_read_only_copy():
    raw = bytes_of(12)
    image = image_over(raw, "Mono8", 4, 3)
    array = image.GetNDArray()
    with pytest.raises(ValueError, match="read-only"):
        array[0, 0] = 1
    raw[0] = 200
    assert array[0, 0] != 200 and image.GetNDArray()[0, 0] == 200
    del image
    assert array.sum() >= 0  # still valid without the image
    writeable = np.array(array)
    writeable[0, 0] = 1
    assert writeable.flags.writeable


@pytest.mark.parametrize("fmt", ["Mono12p", "BayerRG12p", "Mono12Packed", "Mono16s", "Mono32f", "YCbCr601_12_CbYCr",
                                 "YUV422_8", "Coord3D_A32f"])
def test_ndarray_refuses_other_formats(fmt):
    image = image_over(bytes_of(4096), fmt, 8, 2)
    with pytest.raises(Tervolo.CorvaneException) as info:
        image.GetNDArray()
    assert str(info.value) == ("Corvane: The current pixel format is not supported. Please convert the image to a "
                               "supported format. [-1003]")
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_NOT_IMPLEMENTED
    full = Tervolo.CorvaneException.fullmessage
    for part in ("SWIG\\Image", "line 171", "Corvane_IImage_GetNDArray", "Jul  7 2022 09:11:27"):
        assert part in full


def test_ndarray_of_an_empty_image_is_refused_not_a_crash():
    with pytest.raises(Tervolo.CorvaneException):
        Tervolo.Image.Create().GetNDArray()
    with pytest.raises(Tervolo.CorvaneException) as info:
        Tervolo.ImagePtr().GetNDArray()
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_HANDLE


@pytest.mark.parametrize("fmt, width, dtype", [
    ("Mono12p", 8, np.uint8),   # packed: the bytes as they are
    ("YUV422_8", 8, np.uint8),
    ("Mono16", 8, np.uint16),
    ("Mono32f", 8, np.float32),
    ("Mono8s", 8, np.int8),
])
def test_get_data_is_a_flat_copy(fmt, width, dtype):
    probe = Tervolo.Image.Create()
    probe.ResetImage(width, 2, 0, 0, PF[fmt])
    size = probe.GetImageSize()
    raw = bytes_of(size)
    image = image_over(raw, fmt, width, 2)
    data = image.GetData()
    assert data.dtype == np.dtype(dtype) and data.shape == (size // np.dtype(dtype).itemsize,)
    assert data.tobytes() == raw.tobytes()[:data.nbytes]
    assert data.flags.owndata and not data.flags.writeable
    with pytest.raises(NotImplementedError) as info:
        _Tervolo._SWIG_ImgPtr_GetData(image, 1)
    assert "Corvane::IImage::GetData() const\n    Corvane::IImage::GetData()\n" in str(info.value)


NOT_AN_ARRAY = bytearray(12)


@pytest.mark.parametrize("function, receiver, function_name", [
    ("Image_Create", False, "_wrap_Image_Create__SWIG_2"),
    ("IImage_ResetImage", True, "_wrap_IImage_ResetImage__SWIG_1"),
    ("_SWIG_ImgPtr_ResetImage", True, "_wrap__SWIG_ImgPtr_ResetImage__SWIG_1"),
])
@pytest.mark.parametrize("extra, variant", [((), 0), ((Tervolo.PAYLOAD_TYPE_IMAGE, 12), 1)])
def test_pdata_must_be_a_numpy_array(function, receiver, function_name, extra, variant):
    target = Tervolo.Image.Create()
    target.ResetImage(2, 2, 0, 0, PF["Mono8"])
    self_arg = {"IImage_ResetImage": target.get(), "_SWIG_ImgPtr_ResetImage": target}.get(function)
    args = ((self_arg,) if receiver else ()) + (4, 3, 0, 0, PF["Mono8"], NOT_AN_ARRAY) + extra
    with pytest.raises(Tervolo.CorvaneException) as info:
        getattr(_Tervolo, function)(*args)
    assert str(info.value) == "Corvane: Last argument is not a NumPy array. [-1009]"
    assert Tervolo.CorvaneException.errorcode == -1009
    name = function_name[:-1] + str(int(function_name[-1]) + variant)
    assert f"(SWIG\\Image, line 250, {name}, built Jul  7 2022 09:11:27)" in Tervolo.CorvaneException.fullmessage
    assert target.GetWidth() == 2  # nothing reset


@pytest.mark.parametrize("call, name", [
    (lambda a: _Tervolo.IImage_ResetImage(Tervolo.Image.Create().get(), 1, 1, 0, 0, "Mono8", a), "IImage_ResetImage"),
    (lambda a: _Tervolo._SWIG_ImgPtr_ResetImage(Tervolo.Image.Create(), 1, 1, 0, 0, 0, a, 0, -1),
     "_SWIG_ImgPtr_ResetImage"),
    (lambda a: _Tervolo.Image_Create(1, 1, 0, 0, 2**40, a), "Image_Create"),
    (lambda a: _Tervolo.Image_Create(1, 1, 0, 0, 0, a, "x", 1), "Image_Create"),
    (lambda a: _Tervolo.Image_Create(-1, 1, 0, 0, 0, a), "Image_Create"),
])
def test_pdata_forms_with_wrong_arguments_keep_no_reference(call, name):
    array = np.zeros(4, np.uint8)
    before = sys.getrefcount(array)
    with pytest.raises(NotImplementedError) as info:
        call(array)
    assert str(info.value).startswith(f"Wrong number or type of arguments for overloaded function '{name}'.")
    del info  # its traceback holds the call's frame
    assert sys.getrefcount(array) == before


def test_pdata_array_lives_exactly_as_long_as_the_image_uses_it():
    array = bytes_of(12)
    base = sys.getrefcount(array)
    image = Tervolo.Image.Create(4, 3, 0, 0, PF["Mono8"], array)
    assert sys.getrefcount(array) == base + 1
    array[5] = 123  # the image uses the array's memory in place
    assert image.GetNDArray()[1, 1] == 123
    other = Tervolo._SWIG_ImgPtr(image)  # a second share of the same image
    del image
    assert sys.getrefcount(array) == base + 1
    other.ResetImage(2, 2, 0, 0, PF["Mono8"])  # no longer uses the array
    assert sys.getrefcount(array) == base
    other.ResetImage(4, 3, 0, 0, PF["Mono8"], array, Tervolo.PAYLOAD_TYPE_IMAGE, 12)
    assert sys.getrefcount(array) == base + 1
    del other
    assert sys.getrefcount(array) == base


def test_pdata_accepts_subclasses_and_strided_arrays_safely():
    class Sub(np.ndarray):
        pass

    sub = np.zeros(12, np.uint8).view(Sub)
    assert Tervolo.Image.Create(4, 3, 0, 0, PF["Mono8"], sub).GetWidth() == 4
    wide = np.arange(24, dtype=np.uint8)
    strided = wide[::2]
    base = sys.getrefcount(wide)
    image = Tervolo.Image.Create(4, 3, 0, 0, PF["Mono8"], strided)
    assert np.array_equal(image.GetNDArray().ravel(), strided)
    del image
    assert sys.getrefcount(wide) == base


def test_pdata_too_small_is_refused_and_changes_nothing():
    array = np.zeros(11, np.uint8)
    base = sys.getrefcount(array)
    image = Tervolo.Image.Create()
    image.ResetImage(2, 2, 0, 0, PF["Mono8"])
    for call in (lambda: Tervolo.Image.Create(4, 3, 0, 0, PF["Mono8"], array),
                 lambda: image.ResetImage(4, 3, 0, 0, PF["Mono8"], array),
                 lambda: image.ResetImage(4, 3, 0, 0, PF["Mono8"], array, Tervolo.PAYLOAD_TYPE_IMAGE, 64)):
        with pytest.raises(Tervolo.CorvaneException):
            call()
        assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_BUFFER_TOO_SMALL
    assert image.GetWidth() == 2
    assert sys.getrefcount(array) == base


def test_image_released_on_another_thread_drops_its_array(isolated):
    result = isolated("""
        import gc, sys, threading
        import numpy as np, Tervolo
        array = np.arange(64, dtype=np.uint8)
        base = sys.getrefcount(array)
        images = [Tervolo.Image.Create(8, 8, 0, 0, 0, array) for _ in range(50)]
        arrays = []
        def worker():
            for image in images:
                arrays.append(image.GetNDArray())
        threads = [threading.Thread(target=worker) for _ in range(4)]
        for t in threads: t.start()
        for t in threads: t.join()
        holder = Tervolo.ImageList()
        for image in images: holder.Add(image)
        del images, image
        t = threading.Thread(target=holder.Clear)
        t.start(); t.join()
        gc.collect()
        print(sys.getrefcount(array) == base, len(arrays), all((a == array.reshape(8, 8)).all() for a in arrays))
        kept = Tervolo.Image.Create(8, 8, 0, 0, 0, array)  # still alive at interpreter exit
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "200", "True"]


def test_arrays_made_while_another_thread_resets_the_image(isolated):
    result = isolated("""
        import threading
        import numpy as np, Tervolo
        image = Tervolo.Image.Create()
        image.ResetImage(512, 512, 0, 0, 0)
        stop = threading.Event()
        def reset():
            sizes = [(512, 512), (16, 16), (1024, 64)]
            i = 0
            while not stop.is_set():
                w, h = sizes[i % 3]
                if i % 2:
                    image.ResetImage(w, h, 0, 0, 0)
                else:
                    image.ResetImage(w, h, 0, 0, 0, np.full(w * h, 7, np.uint8))
                i += 1
        thread = threading.Thread(target=reset)
        thread.start()
        shapes = set()
        import time
        deadline = time.monotonic() + 20   # on a loaded machine the other thread may start late
        count = 0
        while count < 3000 or (len(shapes) < 2 and time.monotonic() < deadline):
            a = image.GetNDArray()
            assert a.size == 0 or a.max() in (0, 7)
            shapes.add(a.shape)
            count += 1
        stop.set()
        thread.join()
        print(len(shapes) > 1)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "True"
