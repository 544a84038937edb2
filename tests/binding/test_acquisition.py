"""Streaming from a virtual camera into NumPy: modes, triggers, buffer handling, formats."""
import threading
import time

import numpy as np
import pytest
import Tervolo


def wait_until(condition, what, limit_s=120.0):
    """Waits for a condition; a hang (a bug) fails the test instead of stalling the run."""
    deadline = time.monotonic() + limit_s
    while not condition():
        assert time.monotonic() < deadline, f"gave up waiting for {what}"
        threading.Event().wait(0.002)


def stream_counter(camera, name):
    return Tervolo.CIntegerPtr(camera.GetTLStreamNodeMap().GetNode(name)).GetValue()


def frame_ids(camera, timeout_ms=300):
    """Frame IDs of every image that arrives before a timeout."""
    ids = []
    while True:
        try:
            image = camera.GetNextImage(timeout_ms)
        except Tervolo.CorvaneException:
            assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_TIMEOUT
            return ids
        ids.append(image.GetFrameID())
        image.Release()


def trigger_frames(camera, count):
    """Software-triggers frames one at a time, each after the previous one was received."""
    for _ in range(count):
        received = stream_counter(camera, "StreamReceivedFrameCount") + stream_counter(camera, "StreamLostFrameCount")
        camera.TriggerSoftware.Execute()
        wait_until(lambda: stream_counter(camera, "StreamReceivedFrameCount")
                   + stream_counter(camera, "StreamLostFrameCount") > received, "the triggered frame")


def use_software_trigger(camera):
    camera.TriggerSelector.SetValue(Tervolo.TriggerSelector_FrameStart)
    camera.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)


def test_continuous_frames_into_numpy(camera):
    camera.BeginAcquisition()
    arrays, ids = [], []
    for _ in range(5):
        image = camera.GetNextImage(2000)
        assert image.GetImageStatus() == Tervolo.IMAGE_NO_ERROR
        arrays.append(image.GetNDArray())
        ids.append(image.GetFrameID())
        image.Release()
    camera.EndAcquisition()
    assert ids == sorted(ids) and len(set(ids)) == 5
    assert all(a.shape == (240, 320) and a.dtype == np.uint8 for a in arrays)
    assert arrays[0].mean() > 5 and not np.array_equal(arrays[0], arrays[-1])  # a moving scene


@pytest.mark.parametrize("mode, count, expected", [
    (Tervolo.AcquisitionMode_SingleFrame, 1, 1),
    (Tervolo.AcquisitionMode_MultiFrame, 3, 3),
])
def test_finite_acquisition_modes(camera, mode, count, expected):
    camera.AcquisitionMode.SetValue(mode)
    camera.AcquisitionFrameCount.SetValue(count)
    camera.BeginAcquisition()
    assert len(frame_ids(camera)) == expected
    camera.EndAcquisition()


def test_software_trigger_and_timeout(camera):
    use_software_trigger(camera)
    camera.BeginAcquisition()
    with pytest.raises(Tervolo.CorvaneException):
        camera.GetNextImage(50)
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_TIMEOUT
    trigger_frames(camera, 2)
    assert frame_ids(camera, 100) == [0, 1]
    camera.EndAcquisition()


@pytest.mark.parametrize("mode, expected", [
    (Tervolo.StreamBufferHandlingMode_OldestFirst, [0, 1, 2]),
    (Tervolo.StreamBufferHandlingMode_OldestFirstOverwrite, [3, 4, 5]),
    (Tervolo.StreamBufferHandlingMode_NewestOnly, [5]),
    (Tervolo.StreamBufferHandlingMode_NewestFirst, [5, 4, 3]),
])
def test_buffer_handling_modes_decide_what_a_slow_consumer_gets(camera, mode, expected):
    use_software_trigger(camera)
    camera.TLStream.StreamBufferHandlingMode.SetValue(mode)
    camera.TLStream.StreamBufferCountManual.SetValue(3)
    camera.BeginAcquisition()
    trigger_frames(camera, 6)
    assert frame_ids(camera, 100) == expected
    assert stream_counter(camera, "StreamDeliveredFrameCount") == len(expected)
    camera.EndAcquisition()
    camera.TLStream.StreamBufferCountManual.SetValue(10)


@pytest.mark.parametrize("pixel_format, shape, dtype", [
    ("Mono8", (240, 320), np.uint8),
    ("Mono16", (240, 320), np.uint16),
    ("BayerRG8", (240, 320), np.uint8),
    ("RGB8", (240, 320, 3), np.uint8),
    ("BGRa8", (240, 320, 4), np.uint8),
])
def test_pixel_formats_reach_numpy(color_camera, pixel_format, shape, dtype):
    camera = color_camera
    camera.PixelFormat.SetValue(getattr(Tervolo, f"PixelFormat_{pixel_format}"))
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    array = image.GetNDArray()
    assert image.GetPixelFormat() == getattr(Tervolo, f"PixelFormat_{pixel_format}")
    assert array.shape == shape and array.dtype == dtype
    assert image.GetBufferSize() >= camera.PayloadSize.GetValue()
    image.Release()
    camera.EndAcquisition()


def test_region_of_interest_and_payload(camera):
    camera.Width.SetValue(64)
    camera.Height.SetValue(32)
    camera.OffsetX.SetValue(16)
    camera.OffsetY.SetValue(8)
    assert camera.PayloadSize.GetValue() == 64 * 32
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    assert (image.GetWidth(), image.GetHeight(), image.GetXOffset(), image.GetYOffset()) == (64, 32, 16, 8)
    image.Release()
    camera.EndAcquisition()


def test_images_must_be_released_before_end_of_acquisition(camera):
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    assert camera.GetNumImagesInUse() == 1
    with pytest.raises(Tervolo.CorvaneException):
        camera.EndAcquisition()
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_RESOURCE_IN_USE
    image.Release()
    camera.EndAcquisition()


def test_other_threads_run_while_one_waits_for_an_image(camera):
    use_software_trigger(camera)
    camera.BeginAcquisition()
    ticks = []
    stop = threading.Event()

    def count():
        while not stop.is_set():
            ticks.append(1)

    thread = threading.Thread(target=count)
    thread.start()
    before = len(ticks)
    with pytest.raises(Tervolo.CorvaneException):
        camera.GetNextImage(300)  # nothing is triggered: waits the whole timeout
    during = len(ticks) - before
    stop.set()
    thread.join()
    camera.EndAcquisition()
    assert during > 1000


def test_image_and_device_events_reach_python_handlers(camera):
    class Images(Tervolo.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.ids = []

        def OnImageEvent(self, image):
            self.ids.append(image.GetFrameID())

    class ExposureEnd(Tervolo.DeviceEventHandler):
        def __init__(self):
            super().__init__()
            self.events = []

        def OnDeviceEvent(self, eventName):
            # The event's nodes are up to date when the handler runs.
            self.events.append((eventName.c_str(), self.GetDeviceEventId(), camera.EventExposureEndFrameID.GetValue()))

    images, exposure_end = Images(), ExposureEnd()
    camera.RegisterEventHandler(images)
    camera.RegisterEventHandler(exposure_end, "EventExposureEnd")
    camera.EventSelector.SetValue(Tervolo.EventSelector_ExposureEnd)
    camera.EventNotification.SetValue(Tervolo.EventNotification_On)
    camera.AcquisitionMode.SetValue(Tervolo.AcquisitionMode_MultiFrame)
    camera.AcquisitionFrameCount.SetValue(5)
    camera.BeginAcquisition()
    wait_until(lambda: len(images.ids) >= 5, "five image events")
    camera.EndAcquisition()
    camera.UnregisterEventHandler(images)
    camera.UnregisterEventHandler(exposure_end)
    camera.EventNotification.SetValue(Tervolo.EventNotification_Off)
    assert images.ids == [0, 1, 2, 3, 4]
    assert [(name, frame) for name, _, frame in exposure_end.events] == [("EventExposureEnd", i) for i in range(5)]
    assert stream_counter(camera, "StreamDeliveredFrameCount") == 5


def test_stress_fast_stream_with_handlers_while_the_main_thread_calls_the_sdk(camera):
    class Images(Tervolo.ImageEventHandler):
        def __init__(self):
            super().__init__()
            self.ids = []

        def OnImageEvent(self, image):
            self.ids.append(image.GetFrameID())

    class Log(Tervolo.LoggingEventHandler):
        def __init__(self):
            super().__init__()
            self.count = 0

        def OnLogEvent(self, eventPtr):
            self.count += 1

    system = Tervolo.System.GetInstance()
    images, log = Images(), Log()
    camera.Width.SetValue(160)
    camera.Height.SetValue(120)
    camera.ExposureTime.SetValue(100.0)  # well above 500 frames per second
    system.RegisterLoggingEventHandler(log)
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_DEBUG)
    camera.RegisterEventHandler(images)
    camera.BeginAcquisition()
    deadline = time.monotonic() + 120.0
    while len(images.ids) < 1000:
        assert time.monotonic() < deadline, "the stream stalled"
        camera.Gain.GetValue()
        camera.IsStreaming()
        system.GetLoggingEventPriorityLevel()
    camera.EndAcquisition()
    camera.UnregisterEventHandler(images)
    system.UnregisterLoggingEventHandler(log)
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_ERROR)
    delivered = stream_counter(camera, "StreamDeliveredFrameCount")
    assert len(images.ids) == delivered == len(set(images.ids))
    assert log.count > 0


def test_lifetime_misuse_raises_instead_of_crashing(isolated):
    result = isolated("""
        import gc, Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras[0]
        camera.Init()
        width = camera.Width
        node_map = camera.GetNodeMap()
        camera.BeginAcquisition()
        image = camera.GetNextImage(2000)
        kept = image.GetNDArray()
        image.Release()
        camera.EndAcquisition()
        camera.DeInit()
        outcomes = []
        for action in (lambda: width.GetValue(), lambda: camera.GetNodeMap(), lambda: camera.GetNextImage(10),
                       lambda: image.GetNDArray()):
            try:
                action()
                outcomes.append("ok")
            except Exception as e:  # the SDK's error (a subclass of it names the kind)
                outcomes.append("CorvaneException" if isinstance(e, Tervolo.CorvaneException) else type(e).__name__)
        del camera, width
        cameras.Clear()
        gc.collect()
        system.ReleaseInstance()
        try:
            node_map.GetNode("Width").GetName()
            outcomes.append("ok")
        except Exception as e:
            outcomes.append(type(e).__name__)
        print(outcomes, kept.shape)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("['CorvaneException', 'CorvaneException', 'CorvaneException'"), result.stdout


def test_image_list_events(camera):
    class Lists(Tervolo.ImageListEventHandler):
        def __init__(self):
            super().__init__()
            self.sizes = []

        def OnImageListEvent(self, imageList):
            self.sizes.append(imageList.GetSize())

    lists = Lists()
    camera.RegisterEventHandler(lists)
    camera.AcquisitionMode.SetValue(Tervolo.AcquisitionMode_MultiFrame)
    camera.AcquisitionFrameCount.SetValue(3)
    camera.BeginAcquisition()
    wait_until(lambda: len(lists.sizes) >= 3, "three image list events")
    camera.EndAcquisition()
    camera.UnregisterEventHandler(lists)
    assert lists.sizes == [1, 1, 1]
    with pytest.raises(RuntimeError, match="accessing protected member OnImageListEvent"):
        Tervolo.ImageListEventHandler.OnImageListEvent(lists, Tervolo.ImageList())


def test_user_buffers_from_a_writable_array_are_checked_and_kept_alive(camera):
    import gc
    import weakref

    payload = camera.PayloadSize.GetValue()
    with pytest.raises(Tervolo.CorvaneException, match="fewer than the"):
        camera.SetUserBuffers(np.zeros(payload, np.uint8), payload + 1)
    with pytest.raises(BufferError):
        camera.SetUserBuffers(bytes(payload), payload)      # read-only memory cannot take frames
    memory = np.zeros(payload * 3, np.uint8)
    camera.SetUserBuffers(memory, memory.nbytes)
    assert camera.GetUserBufferCount() == 3
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    pixels = image.GetNDArray()
    image.Release()
    camera.EndAcquisition()
    frames = memory.reshape(3, payload)
    assert any(np.array_equal(frame.reshape(pixels.shape), pixels) for frame in frames)
    # The camera holds the array for as long as it may write there, and not longer.
    alive = weakref.ref(memory)
    del memory, frames
    gc.collect()
    assert alive() is not None
    camera.SetUserBuffers(None, 0)
    gc.collect()
    assert alive() is None
