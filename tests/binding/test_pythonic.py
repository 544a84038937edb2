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


def _owner(camera, which):
    return {"camera": camera, "node map": camera.GetNodeMap(), "stream features": camera.TLStream}[which]


@pytest.mark.parametrize("which, name, meant", [
    ("camera", "ExposureTme", "ExposureTime"),
    ("camera", "exposuretime", "ExposureTime"),  # a feature in the wrong case
    ("node map", "ExposureTme", "ExposureTime"),
    ("stream features", "StreamBufferCountManul", "StreamBufferCountManual"),
])
def test_misspelled_feature_assignment_raises_and_changes_nothing(camera, which, name, meant):
    owner = _owner(camera, which)
    before = camera.ExposureTime.GetValue(), camera.TLStream.StreamBufferCountManual.GetValue()
    with pytest.raises(AttributeError) as info:
        setattr(owner, name, 5000.0)
    assert meant in str(info.value) and info.value.suggestions[0] == meant
    assert name not in vars(owner)
    assert (camera.ExposureTime.GetValue(), camera.TLStream.StreamBufferCountManual.GetValue()) == before


def test_other_attributes_stay_free(camera):
    camera.note = "left of the bench"  # a program's own lower-case attribute
    assert camera.note == "left of the bench"
    assert not hasattr(camera, "ExposureTme") and getattr(camera, "ExposureTme", None) is None


@pytest.mark.parametrize("lookup", [
    lambda camera: camera.node("ExposureTme"),
    lambda camera: camera.GetNodeMap()["ExposureTme"],
    lambda camera: camera.GetNodeMap().ExposureTme,
    lambda camera: camera.ExposureTme,
])
def test_missing_node_is_a_key_error_naming_it_and_the_closest(camera, lookup):
    with pytest.raises(KeyError) as info:
        lookup(camera)
    assert "'ExposureTme'" in str(info.value) and "'ExposureTime'" in str(info.value)
    assert info.value.name == "ExposureTme" and "ExposureTime" in info.value.suggestions
    assert camera.GetNodeMap().GetNode("ExposureTme") is None  # the flat call keeps its answer


@pytest.mark.parametrize("name, value, expected", [
    ("Width", 200, "200"),
    ("ExposureTime", 2500, None),
    ("PixelFormat", "Mono12", "Mono12"),
    ("ReverseX", True, "1"),
])
def test_nodes_by_name(camera, name, value, expected):
    nodemap = camera.GetNodeMap()
    assert name in nodemap and "NoSuchNode" not in nodemap
    nodemap[name] = value
    flat = Tervolo.CValuePtr(nodemap.GetNode(name)).ToString()
    if expected is None:
        assert float(flat) == value
    else:
        assert flat == expected
    assert nodemap[name].ToString() == camera.node(name).ToString() == getattr(nodemap, name).ToString() == flat


@pytest.mark.parametrize("serial", ["21000001", 21000001, np.uint32(21000001)])
def test_camera_lists_take_serials_as_text_or_numbers(system, serial):
    cameras = system.GetCameras()
    try:
        camera = cameras.GetBySerial(serial)
        assert Tervolo.CStringPtr(camera.GetTLDeviceNodeMap().GetNode("DeviceSerialNumber")).GetValue() == "21000001"
        del camera
    finally:
        cameras.Clear()


@pytest.mark.parametrize("serial, error", [(True, TypeError), (-5, ValueError), (2.1e7, TypeError), (None, TypeError)])
def test_bad_serials_are_refused(system, serial, error):
    cameras = system.GetCameras()
    try:
        with pytest.raises(error):
            cameras.GetBySerial(serial)
    finally:
        cameras.Clear()


def test_the_serial_an_arrival_handler_receives_finds_the_camera(isolated):
    result = isolated("""
        import threading
        import Tervolo

        arrived = threading.Event()

        class Arrivals(Tervolo.InterfaceEventHandler):
            def OnDeviceArrival(self, serialNumber):
                self.serial = serialNumber
                arrived.set()

        system = Tervolo.System.GetInstance()
        handler = Arrivals()
        system.RegisterEventHandler(handler)
        interfaces = system.GetInterfaces()
        nodemap = interfaces[0].GetTLNodeMap()
        Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue("21000001")
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()
        assert arrived.wait(30)
        cameras = system.GetCameras()
        camera = cameras.GetBySerial(handler.serial)
        print(type(handler.serial).__name__, camera.TLDevice.DeviceSerialNumber.GetValue())
        system.UnregisterEventHandler(handler)
        del camera, nodemap
        cameras.Clear()
        interfaces.Clear()
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["int", "21000001"]


def _frame_ids(images):
    return [image.GetFrameID() for image in images]


def test_stream_releases_each_image_after_the_loop_body_unless_kept(camera):
    seen, kept, frames = [], [], []
    for image in camera.stream(count=5, timeout=2000):
        assert image.IsInUse()  # usable inside the body
        seen.append(image)
        frames.append(image.GetFrameID())
        if len(seen) == 2:
            kept.append((image.keep(), image.GetNDArray(), image.GetFrameID()))
    assert not camera.IsStreaming() and len(seen) == 5
    assert not any(image.IsInUse() for image in seen)
    copy, pixels, frame = kept[0]
    assert np.array_equal(copy.GetNDArray(), pixels) and copy.GetFrameID() == frame
    assert frames == sorted(set(frames))  # five different frames, in order


def test_stream_left_early_releases_and_stops(camera):
    for image in camera.stream():
        break
    assert not image.IsInUse() and not camera.IsStreaming()
    with camera.acquisition():  # a stream the program started keeps running
        for image in camera.stream(count=1):
            pass
        assert camera.IsStreaming() and not image.IsInUse()


@pytest.mark.parametrize("count, timeout, error", [(-1, None, ValueError), (2.5, None, TypeError),
                                                   (None, -1, ValueError), (None, "soon", ValueError)])
def test_stream_refuses_bad_arguments_before_starting(camera, count, timeout, error):
    with pytest.raises(error):
        camera.stream(count=count, timeout=timeout)
    assert not camera.IsStreaming()


def test_stream_timeout_ends_the_acquisition(camera):
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)
    try:
        with pytest.raises(TimeoutError):
            for _ in camera.stream(timeout=50):
                pass
        assert not camera.IsStreaming()
    finally:
        camera.TriggerMode.SetValue(Tervolo.TriggerMode_Off)


def _bayer_image(raw):
    height, width = raw.shape
    return Tervolo.Image.Create(width, height, 0, 0, Tervolo.PixelFormat_BayerRG8, raw)


def test_image_to_bgr_rgb_mono_match_opencv():
    cv2 = pytest.importorskip("cv2")
    rng = np.random.default_rng(7)
    smooth = cv2.GaussianBlur(rng.integers(0, 256, (48, 64, 3), dtype=np.uint8), (9, 9), 3)
    raw = np.zeros((48, 64), np.uint8)  # an RGGB mosaic of a smooth scene
    raw[0::2, 0::2], raw[0::2, 1::2] = smooth[0::2, 0::2, 0], smooth[0::2, 1::2, 1]
    raw[1::2, 0::2], raw[1::2, 1::2] = smooth[1::2, 0::2, 1], smooth[1::2, 1::2, 2]
    image = _bayer_image(raw)
    bgr, rgb, mono = image.to_bgr(Tervolo.BILINEAR), image.to_rgb(Tervolo.BILINEAR), image.to_mono(Tervolo.BILINEAR)
    theirs = cv2.cvtColor(raw, cv2.COLOR_BayerBG2BGR)  # OpenCV names the RGGB mosaic "BG"
    inner = (slice(2, -2), slice(2, -2))
    assert bgr.shape == (48, 64, 3) and bgr.dtype == np.uint8 and mono.shape == (48, 64)
    assert np.abs(bgr.astype(int) - theirs)[inner].max() <= 1
    assert np.array_equal(rgb, bgr[..., ::-1])
    assert np.abs(mono.astype(int) - cv2.cvtColor(theirs, cv2.COLOR_BGR2GRAY))[inner].max() <= 2


def test_mono_image_to_colour_arrays_repeats_the_grey():
    grey = np.arange(48 * 64, dtype=np.uint32).reshape(48, 64).astype(np.uint8)
    image = Tervolo.Image.Create(64, 48, 0, 0, Tervolo.PixelFormat_Mono8, grey)
    assert np.array_equal(image.to_mono(), grey)
    assert np.array_equal(image.to_bgr(), np.repeat(grey[..., None], 3, axis=2))


@pytest.fixture
def chunk_camera(camera):
    camera.ChunkModeActive.SetValue(True)
    for entry in (Tervolo.ChunkSelector_FrameID, Tervolo.ChunkSelector_Timestamp):
        camera.ChunkSelector.SetValue(entry)
        camera.ChunkEnable.SetValue(True)
    yield camera
    if camera.IsStreaming():
        camera.EndAcquisition()
    for entry in (Tervolo.ChunkSelector_FrameID, Tervolo.ChunkSelector_Timestamp):
        camera.ChunkSelector.SetValue(entry)
        camera.ChunkEnable.SetValue(False)
    camera.ChunkModeActive.SetValue(False)


def test_chunk_features_follow_the_last_image_taken(chunk_camera):
    camera = chunk_camera
    with camera.acquisition():
        for _ in range(3):
            with camera.GetNextImage(2000) as image:
                assert camera.ChunkFrameID.GetValue() == image.GetFrameID()
                assert camera.ChunkTimestamp.GetValue() == image.GetTimeStamp() != 0


def test_chunk_features_follow_the_image_a_handler_is_given(chunk_camera):
    camera = chunk_camera
    import threading
    done = threading.Event()

    class Recorder(Tervolo.ImageEventHandler):
        pairs = []

        def OnImageEvent(self, image):
            self.pairs.append((camera.ChunkFrameID.GetValue(), image.GetFrameID()))
            if len(self.pairs) == 3:
                done.set()

    handler = Recorder()
    camera.RegisterEventHandler(handler)
    try:
        with camera.acquisition():
            assert done.wait(30)
    finally:
        camera.UnregisterEventHandler(handler)
    assert all(chunk == frame for chunk, frame in Recorder.pairs[:3])


def test_connected_follows_the_cable_while_is_valid_stays(isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000001")
        interfaces = system.GetInterfaces()
        nodemap = interfaces[0].GetTLNodeMap()
        Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue("21000001")
        print(camera.connected, camera.IsValid())
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
        print(camera.connected, camera.IsValid())
        print(repr(camera))
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()
        print(camera.connected)
        del camera, nodemap
        cameras.Clear()
        interfaces.Clear()
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "True True" and lines[1] == "False True" and lines[3] == "True"
    assert "disconnected" in lines[2]


def test_readable_reprs(camera):
    version = Tervolo.System.GetInstance().GetLibraryVersion()
    assert repr(version) == f"<LibraryVersion {version.major}.{version.minor}.{version.type}.{version.build}>"
    nodemap = camera.GetNodeMap()
    assert repr(nodemap) == f"<INodeMap 'Camera21000001', {nodemap.GetNumNodes()} nodes>"
    nodes = Tervolo.node_vector()
    for name in ("Width", "Height"):
        nodes.push_back(nodemap.GetNode(name))
    assert repr(nodes) == "<node_vector of 2 nodes: Width, Height>"
    assert repr(nodemap.GetNodes()[0]).startswith("<INode ")
