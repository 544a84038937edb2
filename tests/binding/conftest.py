import gc

import pytest
import Tervolo


def _open_camera(serial):
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    cam = cameras.GetBySerial(serial)
    cam.Init()
    cam.Width.SetValue(320)
    cam.Height.SetValue(240)
    cam.OffsetX.SetValue(0)
    cam.OffsetY.SetValue(0)
    cam.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    cam.ExposureTime.SetValue(1000.0)
    cam.AcquisitionMode.SetValue(Tervolo.AcquisitionMode_Continuous)
    cam.TriggerMode.SetValue(Tervolo.TriggerMode_Off)
    cam.TLStream.StreamBufferHandlingMode.SetValue(Tervolo.StreamBufferHandlingMode_OldestFirst)
    yield cam
    if cam.IsStreaming():
        cam.EndAcquisition()
    cam.DeInit()
    del cam
    cameras.Clear()
    gc.collect()


@pytest.fixture
def camera():
    """The monochrome virtual camera, initialised, with a small frame; de-initialised afterwards.
    The system stays: pytest still holds the camera while this teardown runs."""
    yield from _open_camera("21000001")


@pytest.fixture
def color_camera():
    """The colour (BayerRG) virtual camera, set up like `camera` (Mono8: its luma)."""
    yield from _open_camera("21000002")
