"""Camera lists: indexing, copies, and Python subclasses answering the list's virtual methods."""
import _Tervolo
import pytest
import Tervolo


def test_copy_constructor_shares_the_cameras(system):
    cameras = system.GetCameras()
    copy = Tervolo.CameraList(cameras)
    assert len(copy) == len(cameras) == 2
    assert copy[1] == cameras[1]
    copy.Clear()
    assert len(cameras) == 2
    with pytest.raises(ValueError, match="invalid null reference in method 'new_CameraList', argument 2"):
        _Tervolo.new_CameraList(None, None)


def test_lookups_and_removal(system):
    cameras = system.GetCameras()
    serial = "21000002"
    assert cameras.GetBySerial(serial) == cameras[1]
    with pytest.raises(Tervolo.CorvaneException):
        cameras.GetBySerial("no such camera")
    cameras.RemoveBySerial(serial)
    assert len(cameras) == 1
    more = system.GetCameras()
    cameras.Append(more)
    assert len(cameras) == 2  # a camera is listed once


@pytest.mark.parametrize("value, error", [("x", TypeError), (-1, OverflowError), (2**32, OverflowError)])
def test_director_result_must_convert(value, error):
    class Sized(Tervolo.CameraList):
        def GetSize(self):
            return value

    with pytest.raises(error, match="^SWIG director type mismatch in output value of type 'unsigned int'$"):
        _Tervolo.ICameraList_GetSize(Sized())


def test_subclass_override_is_used_by_native_callers_and_base_remains_reachable():
    class Counting(Tervolo.CameraList):
        def GetSize(self):
            return 7

    lst = Counting()
    assert _Tervolo.ICameraList_GetSize(lst) == 7  # virtual call reaches Python
    assert _Tervolo.CameraList_GetSize(lst) == 0  # the class's own implementation


def test_subclass_without_init_is_refused():
    class Forgetful(Tervolo.CameraList):
        def __init__(self):
            pass

    with pytest.raises(TypeError, match="ICameraList_GetSize"):
        _Tervolo.ICameraList_GetSize(Forgetful())
