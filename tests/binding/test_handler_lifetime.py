"""Handlers and SDK threads under hostile use: exit while streaming, handlers dropped while their
callback runs, camera calls from inside callbacks, failing handlers on the calling thread, and
the rule that each frame goes to one consumer. Each case runs in its own interpreter: a crash
fails the case instead of the run."""
import pytest

# A streaming camera with a small frame and a handler class that counts frames.
PRELUDE = """
import gc, sys, threading, time, Tervolo
system = Tervolo.System.GetInstance()
cameras = system.GetCameras()
camera = cameras.GetBySerial("21000001")
camera.Init()
camera.Width.SetValue(64)
camera.Height.SetValue(48)
camera.AcquisitionFrameRateEnable.SetValue(True)
camera.AcquisitionFrameRate.SetValue(200.0)

class Counting(Tervolo.ImageEventHandler):
    def __init__(self):
        super().__init__()
        self.frames = 0
        self.arrived = threading.Event()
    def OnImageEvent(self, image):
        self.frames += 1
        self.arrived.set()
"""


def run(isolated, body, timeout=60):
    result = isolated(PRELUDE + body, timeout=timeout)
    assert result.returncode == 0, f"exit code {result.returncode}\n{result.stderr[-3000:]}"
    return result


@pytest.mark.parametrize("handler_kind", ["image", "image list", "device event"])
def test_exit_while_streaming_with_a_handler_registered(isolated, handler_kind):
    result = run(isolated, f"""
class ImageListCounting(Tervolo.ImageListEventHandler):
    def __init__(self):
        super().__init__()
        self.arrived = threading.Event()
    def OnImageListEvent(self, imageList):
        self.arrived.set()
class Events(Tervolo.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.arrived = threading.Event()
    def OnDeviceEvent(self, eventName):
        self.arrived.set()
kind = {handler_kind!r}
handler = {{"image": Counting, "image list": ImageListCounting, "device event": Events}}[kind]()
if kind == "device event":
    camera.EventSelector.SetValue(Tervolo.EventSelector_ExposureEnd)
    camera.EventNotification.SetValue(Tervolo.EventNotification_On)
camera.RegisterEventHandler(handler)
camera.BeginAcquisition()
assert handler.arrived.wait(10)
print("leaving without cleanup")
""")
    assert "leaving without cleanup" in result.stdout
    assert "FATAL" not in result.stderr and "terminate called" not in result.stderr


def test_handler_dropped_on_the_main_thread_while_its_callback_runs(isolated):
    result = run(isolated, """
class Slow(Counting):
    def OnImageEvent(self, image):
        super().OnImageEvent(image)
        time.sleep(0.05)
for round in range(20):
    handler = Slow()
    camera.RegisterEventHandler(handler)
    if round == 0:
        camera.BeginAcquisition()
    assert handler.arrived.wait(10)
    del handler        # the callback is (very likely) still running on the delivery thread
    gc.collect()
camera.EndAcquisition()
print("survived")
""")
    assert "survived" in result.stdout


def test_handler_unregistering_itself_and_dropping_its_last_reference(isolated):
    result = run(isolated, """
done = threading.Event()
class SelfRemoving(Tervolo.ImageEventHandler):
    def OnImageEvent(self, image):
        global handler
        camera.UnregisterEventHandler(self)
        handler = None   # the last reference but the one this call holds
        done.set()
handler = SelfRemoving()
camera.RegisterEventHandler(handler)
camera.BeginAcquisition()
assert done.wait(10)
time.sleep(0.1)
camera.EndAcquisition()
print("survived")
""")
    assert "survived" in result.stdout


def test_end_acquisition_inside_an_image_callback_is_refused_cleanly(isolated):
    result = run(isolated, """
errors = []
tried = threading.Event()
class Stopping(Tervolo.ImageEventHandler):
    def OnImageEvent(self, image):
        if tried.is_set():
            return
        try:
            camera.EndAcquisition()
        except Tervolo.CorvaneException as e:
            errors.append((e.errorcode, str(e)))
        tried.set()
handler = Stopping()
camera.RegisterEventHandler(handler)
camera.BeginAcquisition()
assert tried.wait(10)
camera.UnregisterEventHandler(handler)
camera.EndAcquisition()          # still possible from the main thread
print(errors)
assert not camera.IsStreaming()
""")
    assert "-1022" in result.stdout and "inside an image event handler" in result.stdout


def test_handler_raising_during_a_call_from_python_is_reported_and_the_call_succeeds(isolated):
    result = run(isolated, """
reported = []
sys.unraisablehook = lambda info: reported.append((type(info.exc_value).__name__, str(info.exc_value)))
class Raising(Tervolo.DeviceArrivalEventHandler):
    def OnDeviceArrival(self, serialNumber):
        raise ValueError(f"arrival of {serialNumber}")
handler = Raising()
system.RegisterEventHandler(handler)
camera.DeInit()
del camera
cameras.Clear()
nodemap = system.GetInterfaces()[0].GetTLNodeMap()
Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue("21000001")
Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()   # raises in the handler
print(reported)
""")
    assert "('ValueError', 'arrival of 21000001')" in result.stdout
    assert "SystemError" not in result.stderr


def test_each_frame_goes_to_one_consumer(isolated):
    result = run(isolated, """
handler = Counting()
camera.RegisterEventHandler(handler)
camera.BeginAcquisition()
assert handler.arrived.wait(10)
try:
    camera.GetNextImage(1000)
except Tervolo.CorvaneException as e:
    print("refused", e.errorcode)
camera.UnregisterEventHandler(handler)
image = camera.GetNextImage(2000)   # without handlers the application takes frames again
image.Release()
camera.EndAcquisition()
""")
    assert "refused -1005" in result.stdout
