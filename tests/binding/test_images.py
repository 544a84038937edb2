"""Image objects: factories, accessors, copies and files, through the three receiver families."""
import _Tervolo
import numpy as np
import pytest
import Tervolo

MONO8, MONO16, RGB8, BAYER_RG8 = (getattr(Tervolo, "PixelFormat_" + n, v)
                                  for n, v in (("Mono8", 0), ("Mono16", 1), ("RGB8", 63), ("BayerRG8", 4)))


def gradient(width=6, height=4, fmt=MONO8, channels=1):
    array = (np.arange(width * height * channels) % 256).astype(np.uint8)
    return Tervolo.Image.Create(width, height, 0, 0, fmt, array), array


def test_default_factory_and_accessors():
    image = Tervolo.Image.Create()
    assert isinstance(image, Tervolo.ImagePtr) and isinstance(image, Tervolo._SWIG_ImgPtr)
    assert image.IsValid() and isinstance(image.get(), Tervolo.IImage)
    assert (image.GetWidth(), image.GetHeight(), image.GetImageSize()) == (0, 0, 0)
    assert image.GetPixelFormat() == 253 and image.GetPixelFormatName() == "Unknown"
    image.ResetImage(7, 3, 2, 1, RGB8)
    values = {name: getattr(image, name)() for name in (
        "GetWidth", "GetHeight", "GetStride", "GetBitsPerPixel", "GetNumChannels", "GetXOffset", "GetYOffset",
        "GetImageSize", "GetBufferSize", "GetPixelFormat", "GetPixelFormatName", "GetPixelFormatIntType",
        "IsIncomplete", "IsInUse", "HasCRC", "GetImageStatus", "GetDataAbsoluteMax")}
    assert values == {"GetWidth": 7, "GetHeight": 3, "GetStride": 21, "GetBitsPerPixel": 24, "GetNumChannels": 3,
                      "GetXOffset": 2, "GetYOffset": 1, "GetImageSize": 63, "GetBufferSize": 63,
                      "GetPixelFormat": RGB8, "GetPixelFormatName": "RGB8",
                      "GetPixelFormatIntType": Tervolo.IntType_UINT8, "IsIncomplete": False, "IsInUse": False,
                      "HasCRC": False, "GetImageStatus": Tervolo.IMAGE_NO_ERROR, "GetDataAbsoluteMax": 255.0}
    # The same function through the interface the pointer leads to.
    assert _Tervolo.IImage_GetStride(image.get()) == _Tervolo._SWIG_ImgPtr_GetStride(image) == 21


def test_three_families_name_their_receiver_in_errors():
    for function, kind in (("IImage_GetWidth", "Corvane::IImage const *"), ("Image_GetWidth", "Corvane::Image const *"),
                           ("_SWIG_ImgPtr_GetWidth", "Corvane::BasePtr< IImage > const *")):
        with pytest.raises(TypeError) as info:
            getattr(_Tervolo, function)(1)
        assert str(info.value) == f"in method '{function}', argument 1 of type '{kind}'"


def test_null_image_pointer_fails_in_dereference_but_static_forwarders_work():
    empty = Tervolo.ImagePtr()
    assert not empty and not empty.IsValid()
    with pytest.raises(Tervolo.CorvaneException):
        empty.GetWidth()
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_HANDLE
    assert _Tervolo._SWIG_ImgPtr_GetDefaultColorProcessing(empty) == Tervolo.Image.GetDefaultColorProcessing()
    with pytest.raises(ValueError, match="invalid null reference in method 'new_ImagePtr', argument 1 of type "
                                         "'std::nullptr_t const'"):
        Tervolo.ImagePtr(None)


def test_default_color_processing_is_process_wide():
    before = Tervolo.Image.GetDefaultColorProcessing()
    try:
        Tervolo.Image.SetDefaultColorProcessing(Tervolo.NEAREST_NEIGHBOR)
        assert _Tervolo.IImage_GetDefaultColorProcessing() == Tervolo.NEAREST_NEIGHBOR
        with pytest.raises(Tervolo.CorvaneException):
            Tervolo.Image.SetDefaultColorProcessing(99)
    finally:
        Tervolo.Image.SetDefaultColorProcessing(before)


def test_copies_are_independent_of_the_source_and_its_array():
    source, array = gradient()
    copy = Tervolo.Image.Create(source)
    other = Tervolo.Image.Create()
    other.DeepCopy(source)
    array[:] = 0
    del source, array
    for image in (copy, other):
        assert image.GetNDArray()[1, 2] == 8
        assert image.GetPixelFormat() == MONO8


@pytest.mark.parametrize("call, error, message", [
    (lambda: Tervolo.Image.Create(None), ValueError,
     "invalid null reference in method 'Image_Create', argument 1 of type 'Corvane::ImagePtr const'"),
    (lambda: _Tervolo.IImage_DeepCopy(Tervolo.Image.Create().get(), None), ValueError,
     "invalid null reference in method 'IImage_DeepCopy', argument 2 of type 'Corvane::ImagePtr const'"),
    (lambda: Tervolo.Image.Create(1, 2, 3), NotImplementedError,
     "Wrong number or type of arguments for overloaded function 'Image_Create'.\n  Possible C/C++ prototypes are:\n"
     "    Corvane::Image::Create()\n    Corvane::Image::Create(Corvane::ImagePtr const)\n"
     "    Corvane::Image::Create(size_t,size_t,size_t,size_t,Corvane::PixelFormatEnums,void *)\n"
     "    Corvane::Image::Create(size_t,size_t,size_t,size_t,Corvane::PixelFormatEnums,void *,"
     "Corvane::PayloadTypeInfoIDs,size_t)\n"),
    (lambda: Tervolo.Image.Load(5), NotImplementedError, "Wrong number or type of arguments"),
    (lambda: _Tervolo.Image_Load("x.pgm", "PGM"), NotImplementedError, "Wrong number or type of arguments"),
    (lambda: Tervolo.Image.Create().DeepCopy(Tervolo.ImagePtr()), Tervolo.CorvaneException,
     "Corvane: The source image is a null pointer [-1009]"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value).startswith(message)


@pytest.mark.parametrize("name, fmt, channels", [("grey.pgm", MONO8, 1), ("deep.pgm", MONO16, 1),
                                                 ("colour.ppm", RGB8, 3), ("any.raw", BAYER_RG8, 1)])
def test_save_and_load_round_trip(tmp_path, name, fmt, channels):
    source = Tervolo.Image.Create()
    source.ResetImage(5, 4, 0, 0, fmt)
    data = (np.arange(source.GetImageSize()) * 7 % 256).astype(np.uint8)
    image = Tervolo.Image.Create(5, 4, 0, 0, fmt, data)
    path = str(tmp_path / name)
    image.Save(path)
    for loaded in (Tervolo.Image.Load(path), Tervolo.Image.Load(path, Tervolo.FROM_FILE_EXT)):
        assert loaded.GetPixelFormat() == fmt
        assert loaded.GetData().tobytes() == image.GetData().tobytes()


def test_file_errors_are_corvane_exceptions(tmp_path):
    bad = tmp_path / "bad.pgm"
    bad.write_bytes(b"P5\n99999 99999\n255\n")
    for call in (lambda: Tervolo.Image.Load(str(bad)), lambda: Tervolo.Image.Load(str(tmp_path / "none.ppm")),
                 lambda: Tervolo.Image.Create().Save(str(tmp_path / "empty.pgm")),
                 lambda: gradient()[0].Save(str(tmp_path / "no" / "dir.pgm"))):
        with pytest.raises(Tervolo.CorvaneException):
            call()


def test_status_descriptions():
    assert Tervolo.Image.GetImageStatusDescription(Tervolo.IMAGE_MISSING_PACKETS) == "Image has missing packets."
    assert Tervolo.Image.GetImageStatusDescription(12345) is None


@pytest.mark.parametrize("make, documented", [
    (lambda: Tervolo.Image.Create(0, 4, 0, 0, MONO8, np.zeros(4, np.uint8)), Tervolo.Image.Create),
    (lambda: Tervolo.Image.Create(4, 0, 0, 0, MONO8, np.zeros(4, np.uint8), Tervolo.PAYLOAD_TYPE_IMAGE, 0),
     Tervolo.Image.Create),
    (lambda: reset(Tervolo.Image.Create(), 0, 0, 0, 0, RGB8), Tervolo.IImage.ResetImage),
    (lambda: reset(Tervolo.Image.Create(), 0, 3, 0, 0, MONO8, np.zeros(4, np.uint8)), Tervolo.IImage.ResetImage),
])
def test_zero_sizes_give_an_empty_image_as_documented(tmp_path, make, documented):
    image = make()
    assert image.GetImageSize() == 0 and 0 in (image.GetWidth(), image.GetHeight())
    doc = " ".join(documented.__doc__.split())
    assert "a zero size gives an empty image" in doc and "for a zero size," not in doc
    with pytest.raises(Tervolo.CorvaneException, match="no pixels|nothing to save"):
        image.Save(str(tmp_path / "empty.png"))
    assert not (tmp_path / "empty.png").exists()


def reset(image, *args):
    image.ResetImage(*args)
    return image
