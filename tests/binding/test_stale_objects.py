"""Objects that outlive what they stand for answer with CorvaneException, never with stale data:
released stream images, node pointers kept across DeInit, cameras that were unplugged."""
import gc

import numpy
import pytest
import Tervolo


def test_every_read_of_a_released_stream_image_raises(camera):
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    kept = image.GetNDArray()
    frame_id = image.GetFrameID()
    image.Release()
    assert not image.IsInUse()
    reads = [image.GetNDArray, image.GetData, image.GetFrameID, image.GetWidth, image.GetTimeStamp,
             image.GetBufferSize, image.CheckCRC, image.GetPixelFormat, image.GetValidPayloadSize]
    for read in reads:
        with pytest.raises(Tervolo.CorvaneException, match="has been released"):
            read()
        assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_BUFFER
    with pytest.raises(Tervolo.CorvaneException):
        Tervolo.Image.Create(image)        # a copy of nothing
    # The array taken before the release keeps the old frame's pixels.
    later = camera.GetNextImage(2000)
    assert later.GetFrameID() != frame_id and kept.flags.owndata
    later.Release()
    image.Release()                         # releasing twice stays harmless
    camera.EndAcquisition()


def test_released_image_can_be_reused_as_a_destination(camera):
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    image.Release()
    image.ResetImage(4, 2, 0, 0, Tervolo.PixelFormat_Mono8)
    assert image.GetNDArray().shape == (2, 4)
    camera.EndAcquisition()


def test_node_pointers_follow_deinit_like_feature_members(camera):
    width = Tervolo.CIntegerPtr(camera.GetNodeMap().GetNode("Width"))
    assert width.GetValue() == 320
    camera.DeInit()
    for call in (width.GetValue, lambda: width.SetValue(64), lambda: camera.Width.GetValue()):
        with pytest.raises(Tervolo.CorvaneException):
            call()
    assert not Tervolo.IsReadable(width) and not Tervolo.IsWritable(width)
    camera.Init()
    assert width.GetValue() == 320         # nothing written while offline reached the camera
    width.SetValue(256)
    assert camera.Width.GetValue() == 256


def test_unplugged_camera_is_no_longer_valid(isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000001")
        nodemap = system.GetInterfaces()[0].GetTLNodeMap()
        Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue("21000001")
        print(camera.get().IsValid(), camera.IsValid())
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
        print(camera.get().IsValid(), camera.IsValid())
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()
        print(camera.get().IsValid())
    """)
    # The camera's own flag follows the cable; the pointer's test only says it is not null.
    assert result.stdout.split() == ["True", "True", "False", "True", "True"], result.stderr


@pytest.mark.parametrize("array", [
    numpy.array([object()] * 16, dtype=object),
    numpy.array(["ab"] * 16),
    numpy.zeros(16, dtype=[("a", "u1"), ("b", "u1")]),
    numpy.zeros(16, dtype="datetime64[s]"),
])
def test_non_numeric_arrays_are_refused_as_pixel_data(array):
    with pytest.raises(Tervolo.CorvaneException, match="must hold numbers"):
        Tervolo.Image.Create(4, 4, 0, 0, Tervolo.PixelFormat_Mono8, array)
    image = Tervolo.Image.Create()
    with pytest.raises(Tervolo.CorvaneException, match="must hold numbers"):
        image.ResetImage(4, 4, 0, 0, Tervolo.PixelFormat_Mono8, array)
    gc.collect()
