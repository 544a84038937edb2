"""Image files: the option records, Save's overloads, and files checked against independent
decoders and encoders (Pillow, tifffile, imagecodecs)."""
import io
import os

import _Tervolo
import imagecodecs
import numpy as np
import pytest
import tifffile
import Tervolo
from PIL import Image as PILImage

PF = Tervolo


def make_image(fmt, array):
    """An SDK image over a copy of `array` (H x W or H x W x C, uint8 or uint16)."""
    height, width = array.shape[:2]
    return Tervolo.Image.Create(width, height, 0, 0, fmt, np.ascontiguousarray(array).view(np.uint8).ravel().copy())


def scene(height, width, channels, dtype, seed=1):
    """A smooth picture with some detail: realistic for lossy codecs, every value for lossless ones."""
    rng = np.random.default_rng(seed)
    top = np.iinfo(dtype).max
    y, x = np.mgrid[0:height, 0:width]
    planes = [(np.sin(x / (7 + c)) + np.cos(y / (5 + c)) + 2) / 4 * top for c in range(channels)]
    array = np.stack(planes, axis=-1) + rng.normal(0, top / 200, (height, width, channels))
    array = np.clip(array, 0, top).astype(dtype)
    return array[..., 0] if channels == 1 else array


def psnr(a, b, peak=255.0):
    error = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return float("inf") if error == 0 else 10 * np.log10(peak * peak / error)


def read_pnm(path):
    """A small independent PGM/PPM reader (binary, 16-bit big-endian)."""
    data = open(path, "rb").read()
    fields, at = [], 2
    while len(fields) < 3:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(int(data[at:end]))
        at = end
    width, height, maxval = fields
    channels = 3 if data[:2] == b"P6" else 1
    dtype = ">u2" if maxval > 255 else "u1"
    array = np.frombuffer(data[at + 1:], dtype=dtype).astype(np.uint16 if maxval > 255 else np.uint8)
    shape = (height, width, channels) if channels == 3 else (height, width)
    return array.reshape(shape)


# --- option records -------------------------------------------------------------------------

@pytest.mark.parametrize("record, fields", [
    ("PNGOption", {"interlaced": False, "compressionLevel": 6}),
    ("PPMOption", {"binaryFile": True}), ("PGMOption", {"binaryFile": True}),
    ("TIFFOption", {"compression": 7}),
    ("JPEGOption", {"progressive": False, "quality": 75}),
    ("JPG2Option", {"quality": 16}), ("BMPOption", {"indexedColor_8bit": False}), ("CIOption", {}),
])
def test_option_defaults_and_reserved(record, fields):
    option = getattr(_Tervolo, "new_" + record)()
    for field, value in fields.items():
        got = getattr(_Tervolo, f"{record}_{field}_get")(option)
        assert got == value and type(got) is type(value)
    other = getattr(Tervolo, record)()
    # reserved: a pointer into the record; the setter copies all 16 elements.
    reserved = getattr(_Tervolo, record + "_reserved_get")(option)
    getattr(_Tervolo, record + "_reserved_set")(other, reserved)
    with pytest.raises(ValueError, match=r"invalid null reference in variable 'reserved' of type 'unsigned int \[16\]'"):
        getattr(_Tervolo, record + "_reserved_set")(other, None)
    with pytest.raises(TypeError, match=f"in method '{record}_reserved_set', argument 1 of type 'Corvane::{record} \\*'"):
        getattr(_Tervolo, record + "_reserved_set")(1, reserved)
    getattr(_Tervolo, "delete_" + record)(option)


@pytest.mark.parametrize("call, error, text", [
    (lambda o: _Tervolo.JPEGOption_quality_set(o, -1), OverflowError,
     "in method 'JPEGOption_quality_set', argument 2 of type 'unsigned int'"),
    (lambda o: _Tervolo.JPEGOption_quality_set(o, 2 ** 32), OverflowError, "argument 2 of type 'unsigned int'"),
    (lambda o: _Tervolo.JPEGOption_quality_set(o, "90"), TypeError, "argument 2 of type 'unsigned int'"),
    (lambda o: _Tervolo.JPEGOption_progressive_set(o, 1), TypeError,
     "in method 'JPEGOption_progressive_set', argument 2 of type 'bool'"),
])
def test_option_setters_check_their_argument(call, error, text):
    option = Tervolo.JPEGOption()
    with pytest.raises(error, match=text):
        call(option)
    assert (option.quality, option.progressive) == (75, False)


def test_tiff_compression_takes_any_32_bit_number():
    option = Tervolo.TIFFOption()
    option.compression = 42
    assert option.compression == 42
    with pytest.raises(OverflowError, match="Corvane::TIFFOption::CompressionMethod"):
        option.compression = 2 ** 31
    assert [getattr(_Tervolo, "TIFFOption_" + n) for n in ("NONE", "PACKBITS", "DEFLATE", "ADOBE_DEFLATE",
                                                           "CCITTFAX3", "CCITTFAX4", "LZW", "JPEG")] == list(range(1, 9))


# --- Save's overloads -----------------------------------------------------------------------

PROTOTYPES = ["Save(char const *,Corvane::ImageFileFormat) const", "Save(char const *) const"] + [
    f"Save(char const *,Corvane::{r} &) const" for r in
    ("PNGOption", "PPMOption", "PGMOption", "TIFFOption", "JPEGOption", "JPG2Option", "BMPOption", "CIOption")]


@pytest.mark.parametrize("function, owner", [
    ("IImage_Save", "Corvane::IImage::"), ("Image_Save", "Corvane::Image::"), ("_SWIG_ImgPtr_Save", "Corvane::IImage::"),
])
def test_save_prototypes_and_null_option(function, owner):
    image = make_image(PF.PixelFormat_Mono8, scene(8, 8, 1, np.uint8))
    save = getattr(_Tervolo, function)
    with pytest.raises(NotImplementedError) as info:
        save(image, "e.png", 1.5)
    expected = f"Wrong number or type of arguments for overloaded function '{function}'.\n  Possible C/C++ prototypes are:\n"
    expected += "".join(f"    {owner}{p}\n" for p in PROTOTYPES)
    assert str(info.value) == expected
    if function != "Image_Save":  # an Image_ receiver is never handed out by the factories
        receiver = image.get() if function == "IImage_Save" else image
        with pytest.raises(ValueError, match=f"invalid null reference in method '{function}', argument 3 of type "
                                             "'Corvane::PNGOption &'"):
            save(receiver, "x.png", None)


@pytest.mark.parametrize("receiver", [lambda i: i.get(), lambda i: i])
def test_save_forms(tmp_path, receiver):
    image = make_image(PF.PixelFormat_Mono8, scene(8, 8, 1, np.uint8))
    save = _Tervolo.IImage_Save if isinstance(receiver(image), Tervolo.IImage) else _Tervolo._SWIG_ImgPtr_Save
    # The option decides the format, whatever the extension says; TIFF is matched though PNG is tried first.
    save(receiver(image), str(tmp_path / "a.png"), Tervolo.TIFFOption())
    assert tifffile.TiffFile(tmp_path / "a.png").pages[0].compression == 5  # LZW, the default
    save(receiver(image), str(tmp_path / "b.bin"), Tervolo.PNG)
    assert PILImage.open(tmp_path / "b.bin").format == "PNG"
    save(receiver(image), str(tmp_path / "c.png"))
    save(receiver(image), str(tmp_path / "d.png"), Tervolo.FROM_FILE_EXT)
    assert (tmp_path / "c.png").read_bytes() == (tmp_path / "d.png").read_bytes()
    save(receiver(image), str(tmp_path / "e.raw"), Tervolo.CIOption())
    assert Tervolo.Image.Load(str(tmp_path / "e.raw")).GetData().tobytes() == image.GetData().tobytes()


def test_file_name_must_be_a_string(tmp_path):
    image = make_image(PF.PixelFormat_Mono8, scene(4, 4, 1, np.uint8))
    with pytest.raises(NotImplementedError):
        image.Save(b"x.png", Tervolo.PNGOption())


# --- round trips through independent decoders -----------------------------------------------

def pillow(path):
    return np.asarray(PILImage.open(path))


LOSSLESS = [
    # (extension, option, pixel format, channels, dtype, independent reader)
    (".png", None, "Mono8", 1, np.uint8, pillow),
    (".png", None, "Mono16", 1, np.uint16, imagecodecs.png_decode),
    (".png", None, "RGB8", 3, np.uint8, pillow),
    (".png", None, "RGB16", 3, np.uint16, imagecodecs.png_decode),
    (".png", None, "RGBa8", 4, np.uint8, pillow),
    (".png", None, "RGBa16", 4, np.uint16, imagecodecs.png_decode),
    (".tif", None, "Mono8", 1, np.uint8, tifffile.imread),
    (".tif", None, "Mono16", 1, np.uint16, tifffile.imread),
    (".tif", None, "RGB16", 3, np.uint16, tifffile.imread),
    (".tif", None, "RGBa8", 4, np.uint8, tifffile.imread),
    (".bmp", None, "RGB8", 3, np.uint8, pillow),
    (".bmp", None, "RGBa8", 4, np.uint8, pillow),
    (".bmp", "indexed", "Mono8", 1, np.uint8, pillow),
    (".pgm", None, "Mono8", 1, np.uint8, read_pnm),
    (".pgm", None, "Mono16", 1, np.uint16, read_pnm),
    (".ppm", None, "RGB8", 3, np.uint8, read_pnm),
    (".ppm", None, "RGB16", 3, np.uint16, read_pnm),
    (".pgm", "plain", "Mono8", 1, np.uint8, pillow),
    (".ppm", "plain", "RGB8", 3, np.uint8, pillow),
    (".jp2", "lossless", "Mono8", 1, np.uint8, imagecodecs.jpeg2k_decode),
    (".jp2", "lossless", "Mono16", 1, np.uint16, imagecodecs.jpeg2k_decode),
    (".j2k", "lossless", "RGB8", 3, np.uint8, imagecodecs.jpeg2k_decode),
    (".jp2", "lossless", "RGBa16", 4, np.uint16, imagecodecs.jpeg2k_decode),
]


def option_for(extension, kind):
    if kind == "indexed":
        option = Tervolo.BMPOption()
        option.indexedColor_8bit = True
    elif kind == "plain":
        option = Tervolo.PGMOption() if extension == ".pgm" else Tervolo.PPMOption()
        option.binaryFile = False
    elif kind == "lossless":
        option = Tervolo.JPG2Option()
        option.quality = 100
    else:
        return None
    return option


@pytest.mark.parametrize("extension, kind, fmt, channels, dtype, reader", LOSSLESS,
                         ids=[f"{e}-{k or ''}-{f}" for e, k, f, *_ in LOSSLESS])
def test_lossless_round_trip(tmp_path, extension, kind, fmt, channels, dtype, reader):
    array = scene(37, 53, channels, dtype)  # odd sizes: row padding in BMP, partial strips
    image = make_image(getattr(PF, "PixelFormat_" + fmt), array)
    path = tmp_path / ("frame" + extension)
    option = option_for(extension, kind)
    image.Save(str(path)) if option is None else image.Save(str(path), option)
    decoded = reader(path) if reader is not imagecodecs.png_decode and reader is not imagecodecs.jpeg2k_decode \
        else reader(path.read_bytes())
    assert decoded.dtype == dtype and decoded.shape == array.shape
    np.testing.assert_array_equal(decoded, array)
    # And our own reader gives the same pixels in the matching format.
    loaded = Tervolo.Image.Load(str(path))
    assert loaded.GetPixelFormatName() == fmt
    np.testing.assert_array_equal(loaded.GetNDArray(), array)


def second_decoder(path, channels, dtype):
    # Pillow reads 8-bit PNGs; it narrows 16-bit colour, so OpenCV reads those (in BGR order).
    if dtype == np.uint8:
        return np.asarray(PILImage.open(path))
    cv2 = pytest.importorskip("cv2")
    decoded = cv2.imread(str(path), cv2.IMREAD_UNCHANGED)
    return decoded[..., ::-1] if channels == 3 else decoded


@pytest.mark.parametrize("fmt, channels, dtype, level", [
    ("Mono8", 1, np.uint8, 6), ("RGB8", 3, np.uint8, 1), ("RGB16", 3, np.uint16, 9), ("BGRa8", 4, np.uint8, 0),
])
def test_large_png_compressed_in_bands(tmp_path, fmt, channels, dtype, level):
    # Images of several megabytes are compressed in bands on several threads: one valid stream.
    array = scene(1500, 1201, channels, dtype, seed=level)
    option = Tervolo.PNGOption()
    option.compressionLevel = level
    path = tmp_path / "large.png"
    make_image(getattr(PF, "PixelFormat_" + fmt), array).Save(str(path), option)
    expected = array[..., [2, 1, 0, 3]] if fmt == "BGRa8" else array
    np.testing.assert_array_equal(imagecodecs.png_decode(path.read_bytes()), expected)
    np.testing.assert_array_equal(second_decoder(path, channels, dtype), expected)


@pytest.mark.parametrize("fmt, loaded_as", [("BGR8", "RGB8"), ("BGRa8", "RGBa8"), ("Mono12", "Mono16")])
def test_formats_written_in_file_order(tmp_path, fmt, loaded_as):
    channels = {"BGR8": 3, "BGRa8": 4, "Mono12": 1}[fmt]
    array = scene(9, 11, channels, np.uint8 if fmt != "Mono12" else np.uint16) >> (4 if fmt == "Mono12" else 0)
    image = make_image(getattr(PF, "PixelFormat_" + fmt), array)
    for extension in (".png", ".tif"):
        path = tmp_path / ("swap" + extension)
        image.Save(str(path))
        expected = array[..., [2, 1, 0] + ([3] if channels == 4 else [])] if channels > 1 else array
        decoded = imagecodecs.png_decode(path.read_bytes()) if extension == ".png" else tifffile.imread(path)
        np.testing.assert_array_equal(decoded, expected)
        assert Tervolo.Image.Load(str(path)).GetPixelFormatName() == loaded_as


@pytest.mark.parametrize("channels", [1, 3])
def test_jpeg_quality_bounds_psnr(tmp_path, channels):
    array = scene(120, 160, channels, np.uint8)
    image = make_image(PF.PixelFormat_Mono8 if channels == 1 else PF.PixelFormat_RGB8, array)
    values = []
    for quality, floor in ((30, 30.0), (75, 34.0), (95, 38.0)):
        option = Tervolo.JPEGOption()
        option.quality = quality
        path = tmp_path / f"q{quality}.jpg"
        image.Save(str(path), option)
        decoded = pillow(path)
        assert decoded.shape == array.shape
        values.append(psnr(decoded, array))
        assert values[-1] >= floor, (quality, values[-1])
        np.testing.assert_array_equal(Tervolo.Image.Load(str(path)).GetNDArray(), decoded)
    assert values == sorted(values)


def test_jpeg2000_quality_is_a_size_rate(tmp_path):
    array = scene(128, 128, 3, np.uint8)
    image = make_image(PF.PixelFormat_RGB8, array)
    scores = []
    for quality in (5, 16, 50):
        option = Tervolo.JPG2Option()
        option.quality = quality
        path = tmp_path / f"q{quality}.jp2"
        image.Save(str(path), option)
        assert path.stat().st_size <= array.nbytes * quality / 100 * 1.1
        scores.append(psnr(imagecodecs.jpeg2k_decode(path.read_bytes()), array))
    assert scores == sorted(scores) and scores[0] > 25


@pytest.mark.parametrize("name, value", [
    ("progressive", True), ("progressive", False), ("interlaced", True), ("interlaced", False),
    ("indexed", True), ("indexed", False),
])
def test_option_effects_are_visible(tmp_path, name, value):
    if name == "progressive":
        option, path, array, fmt = Tervolo.JPEGOption(), tmp_path / "p.jpg", scene(32, 32, 3, np.uint8), "RGB8"
        option.progressive = value
    elif name == "interlaced":
        option, path, array, fmt = Tervolo.PNGOption(), tmp_path / "i.png", scene(32, 32, 3, np.uint8), "RGB8"
        option.interlaced = value
    else:
        option, path, array, fmt = Tervolo.BMPOption(), tmp_path / "b.bmp", scene(32, 32, 1, np.uint8), "Mono8"
        option.indexedColor_8bit = value
    make_image(getattr(PF, "PixelFormat_" + fmt), array).Save(str(path), option)
    opened = PILImage.open(path)
    if name == "progressive":
        assert bool(opened.info.get("progressive", 0)) == value
        assert (b"\xff\xc2" in path.read_bytes()) == value  # SOF2: progressive DCT
    elif name == "interlaced":
        assert opened.info.get("interlace", 0) == (1 if value else 0)
        np.testing.assert_array_equal(np.asarray(opened), array)
    else:
        assert opened.mode == ("L" if value else "RGB")
        assert int.from_bytes(path.read_bytes()[28:30], "little") == (8 if value else 24)
        palette = opened.getpalette() if value else None
        assert palette is None or palette[:12] == [0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3]
        assert np.array_equal(np.asarray(opened) if value else np.asarray(opened)[..., 0], array)


@pytest.mark.parametrize("method, tag, fmt", [
    ("NONE", 1, "RGB8"), ("PACKBITS", 32773, "Mono8"), ("DEFLATE", 32946, "Mono16"),
    ("ADOBE_DEFLATE", 8, "RGB16"), ("LZW", 5, "RGBa8"), ("JPEG", 7, "RGB8"), ("JPEG", 7, "Mono8"),
])
def test_tiff_compression_tag(tmp_path, method, tag, fmt):
    channels = {"RGB8": 3, "Mono8": 1, "Mono16": 1, "RGB16": 3, "RGBa8": 4}[fmt]
    dtype = np.uint16 if "16" in fmt else np.uint8
    array = scene(40, 48, channels, dtype)
    option = Tervolo.TIFFOption()
    option.compression = getattr(Tervolo.TIFFOption, method)
    path = tmp_path / "c.tif"
    make_image(getattr(PF, "PixelFormat_" + fmt), array).Save(str(path), option)
    page = tifffile.TiffFile(path).pages[0]
    assert page.compression == tag
    decoded = page.asarray()
    ours = Tervolo.Image.Load(str(path)).GetNDArray()
    if method == "JPEG":
        assert psnr(decoded, array) > 30 and psnr(ours, array) > 30
    else:
        np.testing.assert_array_equal(decoded, array)
        np.testing.assert_array_equal(ours, array)


@pytest.mark.parametrize("method, tag", [("CCITTFAX3", 3), ("CCITTFAX4", 4), ("PACKBITS", 32773)])
def test_bilevel_tiff(tmp_path, method, tag):
    # Mono1p keeps eight pixels a byte, the first in the lowest bit; fax compression needs it.
    bits = np.random.default_rng(2).random((21, 43)) > 0.6
    packed = np.packbits(bits, axis=1, bitorder="little")
    image = Tervolo.Image.Create(43, 21, 0, 0, PF.PixelFormat_Mono1p, packed.ravel().copy())
    option = Tervolo.TIFFOption()
    option.compression = getattr(Tervolo.TIFFOption, method)
    path = tmp_path / "fax.tif"
    image.Save(str(path), option)
    page = tifffile.TiffFile(path).pages[0]
    assert (page.compression, page.bitspersample) == (tag, 1)
    np.testing.assert_array_equal(page.asarray().astype(bool), bits)
    loaded = Tervolo.Image.Load(str(path))
    assert loaded.GetPixelFormatName() == "Mono8"
    np.testing.assert_array_equal(loaded.GetNDArray(), np.where(bits, 255, 0))


def test_fax_compression_refuses_other_images(tmp_path):
    option = Tervolo.TIFFOption()
    option.compression = Tervolo.TIFFOption.CCITTFAX4
    with pytest.raises(Tervolo.CorvaneException, match=r"CCITT fax compression holds 1-bit \(Mono1p\) images only"):
        make_image(PF.PixelFormat_Mono8, scene(8, 8, 1, np.uint8)).Save(str(tmp_path / "x.tif"), option)
    assert not (tmp_path / "x.tif").exists()


def test_png_compression_level_changes_the_size(tmp_path):
    image = make_image(PF.PixelFormat_RGB8, scene(64, 64, 3, np.uint8))
    sizes = []
    for level in (0, 9):
        option = Tervolo.PNGOption()
        option.compressionLevel = level
        image.Save(str(tmp_path / f"{level}.png"), option)
        sizes.append((tmp_path / f"{level}.png").stat().st_size)
    assert sizes[0] > 64 * 64 * 3 > sizes[1]


# --- files written by other programs --------------------------------------------------------

@pytest.mark.parametrize("name, channels, dtype", [
    ("png", 1, np.uint8), ("png", 3, np.uint16), ("tif", 3, np.uint8), ("tif", 1, np.uint16),
    ("tiled.tif", 3, np.uint8), ("bmp", 3, np.uint8), ("pgm", 1, np.uint16), ("ppm", 3, np.uint8),
    ("jpg", 1, np.uint8), ("jp2", 3, np.uint8),
])
def test_files_of_other_programs_load(tmp_path, name, channels, dtype):
    array = scene(30, 41, channels, dtype, seed=3)
    path = tmp_path / ("other." + name)
    if name == "png" and dtype == np.uint16:
        path.write_bytes(imagecodecs.png_encode(array))
    elif name.endswith("tif"):
        tifffile.imwrite(path, array, tile=(16, 16) if name.startswith("tiled") else None,
                         photometric="rgb" if channels == 3 else "minisblack")
    elif name == "jp2":
        path.write_bytes(imagecodecs.jpeg2k_encode(array, level=0, codecformat="jp2"))
    else:
        PILImage.fromarray(array).save(path)
    loaded = Tervolo.Image.Load(str(path)).GetNDArray()
    expected = np.asarray(PILImage.open(path)) if name == "jpg" else array
    np.testing.assert_array_equal(loaded, expected)


def test_palette_and_grey_alpha_png_expand(tmp_path):
    grey_alpha = np.dstack([scene(8, 8, 1, np.uint8), np.full((8, 8), 200, np.uint8)])
    PILImage.fromarray(grey_alpha, "LA").save(tmp_path / "la.png")
    loaded = Tervolo.Image.Load(str(tmp_path / "la.png"))
    assert loaded.GetPixelFormatName() == "RGBa8"
    np.testing.assert_array_equal(loaded.GetNDArray()[..., 2], grey_alpha[..., 0])
    rgb = scene(8, 8, 3, np.uint8)
    PILImage.fromarray(rgb).quantize(16).save(tmp_path / "p.png")
    loaded = Tervolo.Image.Load(str(tmp_path / "p.png"))
    np.testing.assert_array_equal(loaded.GetNDArray(), np.asarray(PILImage.open(tmp_path / "p.png").convert("RGB")))


# --- format choice and errors ---------------------------------------------------------------

@pytest.mark.parametrize("extension, pil_format", [
    (".PNG", "PNG"), (".Jpg", "JPEG"), (".JPEG", "JPEG"), (".TIF", "TIFF"), (".tiff", "TIFF"), (".Bmp", "BMP"),
    (".PGM", "PPM"), (".J2K", "JPEG2000"), (".jP2", "JPEG2000"),
])
def test_extension_is_matched_case_insensitively(tmp_path, extension, pil_format):
    path = tmp_path / ("x" + extension)
    make_image(PF.PixelFormat_Mono8, scene(16, 16, 1, np.uint8)).Save(str(path))
    assert PILImage.open(path).format == pil_format


@pytest.mark.parametrize("fmt, name, words", [
    ("BayerRG8", "x.jpg", ("JPEG", "BayerRG8")), ("Mono16", "x.jpg", ("JPEG", "Mono16")),
    ("RGB8", "x.pgm", ("PGM", "RGB8")), ("Mono12p", "x.png", ("PNG", "Mono12p")),
    ("RGB16", "x.bmp", ("BMP", "RGB16")), ("YUV422_8", "x.tif", ("TIFF", "YUV422_8")),
    ("Mono8", "x.gif", (".gif", "extension")), ("Mono8", "x.jpg12", ("12-bit", "not supported")),
])
def test_impossible_saves_name_both_formats(tmp_path, fmt, name, words):
    source = Tervolo.Image.Create()
    source.ResetImage(8, 8, 0, 0, getattr(PF, "PixelFormat_" + fmt))
    target = tmp_path / name
    with pytest.raises(Tervolo.CorvaneException) as info:
        source.Save(str(target), Tervolo.JPEG12_C) if name.endswith("jpg12") else source.Save(str(target))
    for word in words:
        assert word in str(info.value)
    assert os.listdir(tmp_path) == []


def test_twelve_bit_jpeg_is_refused_clearly(tmp_path):
    # Written by an independent 12-bit encoder; this SDK's JPEG library reads 8-bit samples only.
    path = tmp_path / "twelve.jpg"
    path.write_bytes(imagecodecs.jpeg8_encode(scene(16, 16, 1, np.uint16) >> 4, bitspersample=12))
    with pytest.raises(Tervolo.CorvaneException, match=r"12-bit JPEG data; only 8-bit JPEG is supported \[-3004\]"):
        Tervolo.Image.Load(str(path))


def test_utf8_file_names(tmp_path):
    array = scene(8, 8, 3, np.uint8)
    for name in ("bild_äöü.png", "画像.tif", "ψ.ppm"):
        make_image(PF.PixelFormat_RGB8, array).Save(str(tmp_path / name))
        assert (tmp_path / name).exists()
        np.testing.assert_array_equal(Tervolo.Image.Load(str(tmp_path / name)).GetNDArray(), array)


def test_demosaicked_formats_are_refused_until_converted(tmp_path):
    source = Tervolo.Image.Create()
    source.ResetImage(8, 8, 0, 0, PF.PixelFormat_BayerRG8)
    with pytest.raises(Tervolo.CorvaneException, match="convert"):
        source.Save(str(tmp_path / "bayer.png"))
    source.Save(str(tmp_path / "bayer.raw"))  # the SDK's own format keeps anything


# --- hostile use (in a subprocess: a crash fails one test) ----------------------------------

def test_memory_smaller_than_geometry_is_refused(isolated):
    result = isolated("""
        import numpy as np, Tervolo, tempfile, os
        folder = tempfile.mkdtemp()
        image = Tervolo.Image.Create(4096, 4096, 0, 0, Tervolo.PixelFormat_Mono8, np.zeros(16, np.uint8),
                                     Tervolo.PAYLOAD_TYPE_JPEG, 16)
        for extension in (".pgm", ".png", ".jpg", ".tif", ".bmp", ".jp2"):
            try:
                image.Save(os.path.join(folder, "x" + extension))
                print("saved", extension)
            except Tervolo.CorvaneException as e:
                assert "compressed" in str(e), e
        print(sorted(os.listdir(folder)))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "[]"


def test_hostile_files_raise(isolated, tmp_path):
    result = isolated(f"""
        import os, numpy as np, Tervolo
        folder = {str(tmp_path)!r}
        rng = np.random.default_rng(7)
        image = Tervolo.Image.Create(33, 17, 0, 0, Tervolo.PixelFormat_RGB8, rng.integers(0, 255, 33 * 17 * 3, np.uint8))
        refused = 0
        for extension in (".png", ".jpg", ".jp2", ".j2k", ".tif", ".bmp", ".ppm", ".raw"):
            path = os.path.join(folder, "good" + extension)
            image.Save(path)
            good = open(path, "rb").read()
            bad = os.path.join(folder, "bad" + extension)
            for trial in range(60):
                data = bytearray(good[: rng.integers(0, len(good))] if trial % 3 == 0 else good)
                for _ in range(rng.integers(1, 8)):
                    if data:
                        data[rng.integers(0, len(data))] = rng.integers(0, 256)
                open(bad, "wb").write(bytes(data))
                try:
                    Tervolo.Image.Load(bad).GetNDArray()
                except Tervolo.CorvaneException:
                    refused += 1
        print("ok", refused)
    """, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("ok") and int(result.stdout.split()[1]) > 100
