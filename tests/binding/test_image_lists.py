"""Image lists: indexing and iteration, files, and Python subclasses."""
import _Tervolo
import numpy as np
import pytest
import Tervolo

MONO8, RGB8 = getattr(Tervolo, "PixelFormat_Mono8", 0), getattr(Tervolo, "PixelFormat_RGB8", 63)


def image(width, fmt=MONO8, seed=0):
    probe = Tervolo.Image.Create()
    probe.ResetImage(width, 2, 0, 0, fmt)
    data = ((np.arange(probe.GetImageSize()) + seed) % 256).astype(np.uint8)
    return Tervolo.Image.Create(width, 2, 0, 0, fmt, data)


def filled_list():
    images = Tervolo.ImageList()
    for width, fmt in ((3, MONO8), (4, RGB8), (5, MONO8)):
        images.Add(image(width, fmt, width))
    return images


def test_len_indexing_and_iteration():
    images = filled_list()
    assert len(images) == 3 and len(Tervolo.ImageList()) == 0
    assert [i.GetWidth() for i in images] == [3, 4, 5]
    assert isinstance(images[1], Tervolo.ImagePtr)
    before = (Tervolo.CorvaneException.errorcode, Tervolo.CorvaneException.message)
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        images[3]
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        images[2**40]
    assert (Tervolo.CorvaneException.errorcode, Tervolo.CorvaneException.message) == before
    with pytest.raises(OverflowError, match="in method 'IImageList___getitem__', argument 2 of type 'size_t'"):
        _Tervolo.IImageList___getitem__(images, -1)


def test_list_operations():
    images = filled_list()
    assert images.GetByPixelFormat(RGB8).GetWidth() == 4
    images.RemoveByPixelFormat(MONO8)
    assert len(images) == 1
    images.Append(filled_list())
    assert len(images) == 4
    images.RemoveByIndex(0)
    assert images.GetByIndex(0).GetWidth() == 3
    copy = Tervolo.ImageList(images)
    images.Clear()
    assert len(copy) == 3 and len(images) == 0
    for call, error, message in (
            (lambda: copy.GetByIndex(7), Tervolo.CorvaneException, "Corvane: Image index 7 is out of range"),
            (lambda: copy.Append(None), ValueError,
             "invalid null reference in method 'ImageList_Append', argument 2 of type 'Corvane::ImageList const &'"),
            (lambda: _Tervolo.ImageList_GetByIndex(copy, -1), OverflowError,
             "in method 'ImageList_GetByIndex', argument 2 of type 'unsigned int'"),
            (lambda: copy.Add(Tervolo.ImagePtr()), Tervolo.CorvaneException, "Corvane: A null image")):
        with pytest.raises(error) as info:
            call()
        assert str(info.value).startswith(message)


def test_save_and_load_round_trip(tmp_path):
    images = filled_list()
    path = str(tmp_path / "images.cvl")
    images.Save(path)
    loaded = Tervolo.ImageList.Load(path)
    assert isinstance(loaded, Tervolo.ImageList) and len(loaded) == 3
    for a, b in zip(images, loaded):
        assert a.GetPixelFormat() == b.GetPixelFormat()
        assert np.array_equal(a.GetNDArray(), b.GetNDArray())
    (tmp_path / "broken.cvl").write_bytes(open(path, "rb").read()[:-1])
    with pytest.raises(Tervolo.CorvaneException):
        Tervolo.ImageList.Load(str(tmp_path / "broken.cvl"))
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_IO


class CountingList(Tervolo.ImageList):
    def __init__(self, size):
        super().__init__()
        self.size = size

    def GetSize(self):
        return self.size


def test_python_subclass_overrides_reach_the_sdk():
    images = CountingList(42)
    images.Add(image(3))
    assert _Tervolo.IImageList_GetSize(images) == 42  # virtual call: the override
    assert _Tervolo.ImageList_GetSize(images) == 1  # the list's own implementation
    assert len(images) == 42
    images.size = -1
    with pytest.raises(OverflowError, match="SWIG director type mismatch in output value of type .unsigned int."):
        _Tervolo.IImageList_GetSize(images)


def test_list_outlives_nothing_it_should_not(isolated):
    result = isolated("""
        import gc, Tervolo, numpy as np
        images = Tervolo.ImageList()
        data = np.zeros(16, np.uint8)
        images.Add(Tervolo.Image.Create(4, 4, 0, 0, 0, data))
        first = images[0]
        images.Release()
        del images, data
        gc.collect()
        print(first.GetNDArray().shape)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "(4, 4)"
