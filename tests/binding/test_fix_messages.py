"""Errors that say how to fix them, with the SDK error codes they always had."""
import gc

import pytest
import Tervolo


def test_feature_before_init_and_after_deinit(system):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    try:
        for step in ("before Init", "after DeInit"):
            with pytest.raises(Tervolo.CorvaneException, match=r"camera not initialised; call Init\(\)"):
                camera.Width.GetValue()
            assert Tervolo.CorvaneException.errorcode == Tervolo.GENICAM_ERR_LOGICAL, step
            camera.Init()
            assert camera.Width.GetValue() > 0
            camera.DeInit()
    finally:
        del camera
        cameras.Clear()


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


def test_get_next_image_names_release_when_every_buffer_is_held(three_buffers):
    camera = three_buffers
    camera.BeginAcquisition()
    held = [camera.GetNextImage(2000) for _ in range(3)]
    with pytest.raises(Tervolo.CorvaneException, match=r"holds all 3 stream buffers; call Release\(\)"):
        camera.GetNextImage(200)
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_TIMEOUT
    for image in held:
        image.Release()
    camera.GetNextImage(2000).Release()
    camera.EndAcquisition()


def test_release_instance_names_the_cameras_still_held(isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        kept = cameras.GetBySerial("21000002")
        cameras.Clear()
        try:
            system.ReleaseInstance()
        except Tervolo.CorvaneException as error:
            print(Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_RESOURCE_IN_USE)
            print(error)
        del kept
        system.ReleaseInstance()
    """)
    assert result.returncode == 0, result.stderr
    code, message = result.stdout.splitlines()
    assert code == "True"
    assert "1 camera(s) are still held (serial 21000002)" in message and "Clear()" in message
    gc.collect()
