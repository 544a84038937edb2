"""Errors that say how to fix them, with the SDK error codes they always had."""
import gc
import re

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


def _trigger_on(camera):
    camera.TriggerSelector.SetValue(Tervolo.TriggerSelector_FrameStart)
    camera.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)


def _timeout(camera):
    _trigger_on(camera)
    camera.BeginAcquisition()
    camera.GetNextImage(50)


def _write_while_streaming(camera):
    camera.BeginAcquisition()
    camera.Width.SetValue(256)


def _save_the_factory_set(camera):
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_Default)
    camera.UserSetSave.Execute()


# What fails, the built-in class it also is, the subclass, the code it always had, and what the
# message says (unchanged beside the added cause).
@pytest.mark.parametrize("fail, builtin, name, code, text", [
    (_timeout, TimeoutError, "CorvaneTimeoutError", "CORVANE_ERR_TIMEOUT", "no image arrived within 50 ms"),
    (lambda camera: camera.GetNextImage(50), LookupError, "CorvaneNotAvailableError", "CORVANE_ERR_NOT_AVAILABLE",
     "is not streaming; call BeginAcquisition first"),
    (_save_the_factory_set, PermissionError, "CorvaneAccessDeniedError", "CORVANE_ERR_ACCESS_DENIED",
     "holds the factory settings and cannot be saved"),
    (_write_while_streaming, PermissionError, "CorvaneNotWritableError", "GENICAM_ERR_ACCESS",
     "Node 'Width': the node is not writable (access mode RO, read only)"),
])
def test_sdk_errors_are_also_the_matching_builtin(camera, fail, builtin, name, code, text):
    try:
        with pytest.raises(builtin) as info:
            fail(camera)
    finally:
        if camera.IsStreaming():
            camera.EndAcquisition()
        camera.TriggerMode.SetValue(Tervolo.TriggerMode_Off)
    error = info.value
    assert type(error) is getattr(Tervolo, name) and type(error).__module__ == "Tervolo"
    assert isinstance(error, Tervolo.CorvaneException)
    assert Tervolo.CorvaneException.errorcode == getattr(Tervolo, code)
    assert text in str(error) and str(error) == error.args[0]


def test_other_errors_stay_plain_corvane_exceptions(camera):
    with pytest.raises(Tervolo.CorvaneException) as info:
        camera.Width.SetValue(10**9)
    assert type(info.value) is Tervolo.CorvaneException
    assert not isinstance(info.value, (TimeoutError, LookupError, PermissionError))


def test_writing_a_payload_setting_while_streaming_names_the_lock_and_the_fix(camera):
    camera.BeginAcquisition()
    try:
        with pytest.raises(Tervolo.CorvaneException) as info:
            camera.Width.SetValue(256)
    finally:
        camera.EndAcquisition()
    assert "locks the payload settings" in str(info.value) and "EndAcquisition() first" in str(info.value)
    camera.Width.SetValue(256)  # the fix works


def test_a_node_read_only_by_nature_gets_no_lock_story(camera):
    with pytest.raises(Tervolo.CorvaneException) as info:
        Tervolo.CIntegerPtr(camera.GetNodeMap().GetNode("PayloadSize")).SetValue(1)
    assert "not writable (access mode RO, read only)" in str(info.value) and "EndAcquisition" not in str(info.value)


def _entries(node):
    # Independent of the error text: the entries the node itself reports available.
    entries = [Tervolo.CEnumEntryPtr(entry) for entry in node.GetEntries()]
    return [entry.GetSymbolic() for entry in entries if Tervolo.IsAvailable(entry)]


@pytest.mark.parametrize("serial, value, says, lists", [
    ("21000001", "BayerRG8", ["'BayerRG8' is not available", "monochrome"], "available"),
    ("21000001", "Mono88", ["'Mono88' is no entry", "did you mean"], None),
    ("21000001", "mono8", ["'mono8' is no entry", "'Mono8'"], None),
    ("21000002", "BayerGB8", ["'BayerGB8' is not available", "BayerGB filter mosaic"], "available"),
    ("21000002", "BayerRG88", ["'BayerRG88' is no entry", "'BayerRG8'"], None),
])
def test_enumeration_entry_errors_say_why_and_what_is_offered(system, serial, value, says, lists):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(serial)
    camera.Init()
    try:
        with pytest.raises(Tervolo.CorvaneException) as info:
            camera.PixelFormat.FromString(value)
        message = str(info.value)
        for text in says:
            assert text in message
        offered = _entries(camera.PixelFormat)
        named = set(re.findall(r"\b[A-Z][A-Za-z0-9_]*", message.rpartition("(")[2]))  # the closing list
        if lists:  # every entry offered, and nothing else from the ~250 the camera knows
            assert set(offered) <= named and len(named) <= len(offered) + 3
        else:      # the nearest available entries only
            assert named and named <= set(offered) and len(named) <= 5
    finally:
        camera.DeInit()
        del camera
        cameras.Clear()


def test_timeout_in_trigger_mode_says_so(camera):
    _trigger_on(camera)
    camera.BeginAcquisition()
    try:
        with pytest.raises(TimeoutError, match="trigger mode is on.*TriggerSoftware"):
            camera.GetNextImage(50)
        camera.TriggerSoftware.Execute()  # the fix the message names
        camera.GetNextImage(2000).Release()
    finally:
        camera.EndAcquisition()
        camera.TriggerMode.SetValue(Tervolo.TriggerMode_Off)


def test_loading_an_unsaved_user_set_names_it(isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000001")
        camera.Init()
        for name in ("UserSet1", "UserSet0"):
            camera.UserSetSelector.FromString(name)
            try:
                camera.UserSetLoad.Execute()
            except Tervolo.CorvaneException as error:
                print(error)
        camera.DeInit()
        del camera
        cameras.Clear()
    """)
    assert result.returncode == 0, result.stderr
    first, second = result.stdout.splitlines()
    assert "User set UserSet1 was never saved" in first and "UserSet0" not in first
    assert "User set UserSet0 was never saved" in second
