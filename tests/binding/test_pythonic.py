"""The Pythonic layer of the proxy classes: .Value, text forms, feature assignment, negative
indices, context managers; the flat functions underneath keep their contract."""
import gc
import pathlib

import numpy as np
import pytest
import Tervolo


@pytest.mark.parametrize("feature, value, expected", [
    ("ExposureTime", 5000.0, 5000.0),
    ("ExposureTime", np.float32(2500.0), 2500.0),
    ("ExposureTime", 3000, 3000.0),
    ("Width", 256, 256),
    ("Width", np.int64(160), 160),
    ("ReverseX", True, True),
    ("ReverseX", np.bool_(False), False),
    ("PixelFormat", "Mono16", Tervolo.PixelFormat_Mono16),
    ("PixelFormat", Tervolo.PixelFormat_Mono8, Tervolo.PixelFormat_Mono8),
    ("DeviceUserID", pathlib.PurePosixPath("lab/cam"), "lab/cam"),
])
def test_value_property_and_attribute_assignment(camera, feature, value, expected):
    node = getattr(camera, feature)
    node.Value = value
    assert node.GetValue() == expected and node.Value == expected
    setattr(camera, feature, value)  # the same through the camera's attribute
    assert getattr(camera, feature).GetValue() == expected


@pytest.mark.parametrize("feature, value, error", [
    ("Width", 2.5, TypeError),        # an integer feature does not round
    ("Width", True, TypeError),
    ("ExposureTime", "fast", TypeError),
    ("ReverseX", 1, TypeError),
    ("PixelFormat", "NoSuchFormat", Tervolo.CorvaneException),
    ("Width", 10**9, Tervolo.CorvaneException),  # out of range: the SDK's own error
])
def test_bad_values_raise_and_change_nothing(camera, feature, value, error):
    before = getattr(camera, feature).ToString()
    with pytest.raises(error):
        setattr(camera, feature, value)
    assert getattr(camera, feature).ToString() == before


def test_node_objects_still_take_the_generated_setter(camera):
    camera.Width = camera.Width  # a node of the right type: accepted, nothing changes
    with pytest.raises(TypeError, match="argument 2 of type"):
        camera.Width = camera.ExposureTime
    with pytest.raises(ValueError, match="invalid null reference"):
        camera.Width = None


def test_node_pointers_have_value_too(camera):
    nodemap = camera.GetNodeMap()
    width = Tervolo.CIntegerPtr(nodemap.GetNode("Width"))
    width.Value = 200
    assert camera.Width.GetValue() == 200
    fmt = Tervolo.CEnumerationPtr(nodemap.GetNode("PixelFormat"))
    fmt.Value = "Mono12"
    assert str(fmt) == "Mono12" and camera.PixelFormat.GetValue() == Tervolo.PixelFormat_Mono12
    assert fmt.Value == fmt.GetIntValue()  # the node's own integer value


def test_text_forms(camera):
    camera.ExposureTime.SetValue(1234.5)
    assert str(camera.ExposureTime) == camera.ExposureTime.ToString()
    assert str(camera.PixelFormat) == "Mono8"
    assert repr(camera.Width) == "<IInteger Width = '320'>"
    assert repr(Tervolo.CIntegerPtr()) == "<CIntegerPtr (empty)>"
    text = repr(camera)
    assert "21000001" in text and "initialised" in text
    with camera.acquisition():
        with camera.GetNextImage(2000) as image:
            assert repr(image) == f"<ImagePtr 320\u00d7240 Mono8, frame {image.GetFrameID()}>"
        assert repr(image) == "<ImagePtr (released)>"


def test_list_reprs_and_negative_indices(system):
    cameras = system.GetCameras()
    interfaces = system.GetInterfaces()
    try:
        assert repr(cameras) == f"<CameraList of {len(cameras)} cameras>"
        assert cameras[-1].GetUniqueID() == cameras[len(cameras) - 1].GetUniqueID()
        first = Tervolo.CStringPtr(interfaces[-len(interfaces)].GetTLNodeMap().GetNode("InterfaceID"))
        assert first.GetValue() == Tervolo.CStringPtr(interfaces[0].GetTLNodeMap().GetNode("InterfaceID")).GetValue()
        with pytest.raises(IndexError, match="Index out of bounds"):
            cameras[-len(cameras) - 1]
        images = Tervolo.ImageList()
        for width in (8, 16):
            images.Add(Tervolo.Image.Create(width, 4, 0, 0, Tervolo.PixelFormat_Mono8, np.zeros((4, width), np.uint8)))
        assert images[-1].GetWidth() == 16 and repr(images) == "<ImageList of 2 images>"
    finally:
        cameras.Clear()
        interfaces.Clear()


def test_camera_and_acquisition_context_managers(system):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    try:
        with camera as same:
            assert same is camera and camera.IsInitialized()
            with camera.acquisition():
                assert camera.IsStreaming()
                with camera.GetNextImage(2000) as image:
                    assert image.IsInUse()
                assert not image.IsInUse()
            assert not camera.IsStreaming()
            with pytest.raises(RuntimeError, match="inner"):
                with camera.acquisition():
                    raise RuntimeError("inner")  # the block's error wins; the stream still stops
            assert not camera.IsStreaming()
        assert not camera.IsInitialized()
    finally:
        del camera
        cameras.Clear()


def test_with_system_releases_it(isolated):
    result = isolated("""
        import Tervolo
        with Tervolo.System.GetInstance() as system:
            cameras = system.GetCameras()
            count = len(cameras)
            cameras.Clear()
        try:
            system.GetCameras()
        except Tervolo.CorvaneException as error:
            print("released", count > 0)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "released True"


def test_flat_functions_are_unchanged(camera):
    with pytest.raises(TypeError, match="argument 2 of type"):
        Tervolo._Tervolo._SWIG_CamPtr_ExposureTime_set(camera, 5000.0)
    with pytest.raises(OverflowError):
        Tervolo._Tervolo.ICameraList___getitem__(Tervolo.System.GetInstance().GetCameras(), -1)
    gc.collect()
