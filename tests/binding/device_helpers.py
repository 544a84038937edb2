"""Shared by the tests of the virtual camera's triggers, I/O, counters, sequencer and device
control: a camera at factory settings, input lines driven from outside, events by name."""
import threading
import time

import pytest
import Tervolo

SERIAL = "21000001"


class PlugRecorder(Tervolo.InterfaceEventHandler):
    """Records the removals and arrivals the system reports, as (kind, serial number)."""

    def __init__(self):
        super().__init__()
        self.seen = []

    def OnDeviceArrival(self, serialNumber):
        self.seen.append(("arrival", serialNumber))

    def OnDeviceRemoval(self, serialNumber):
        self.seen.append(("removal", serialNumber))


def wait_until(condition, what, limit_s=60.0):
    """Waits for a condition; a hang (a bug) fails the test instead of stalling the run."""
    deadline = time.monotonic() + limit_s
    while not condition():
        assert time.monotonic() < deadline, f"gave up waiting for {what}"
        threading.Event().wait(0.002)


def reset_and_wait(camera):
    """Executes DeviceReset and returns, once the camera has gone away and come back, what the
    system reported meanwhile (see PlugRecorder). The camera is left uninitialised."""
    system = Tervolo.System.GetInstance()
    recorder = PlugRecorder()
    system.RegisterEventHandler(recorder)
    try:
        camera.DeviceReset.Execute()
        wait_until(lambda: len(recorder.seen) >= 2, "removal and arrival")
    finally:
        system.UnregisterEventHandler(recorder)
    return recorder.seen


def drive_line(line, level, serial=SERIAL):
    """Applies a level to a camera's input line, as a signal generator wired to it would."""
    system = Tervolo.System.GetInstance()
    interfaces = system.GetInterfaces()
    nodemap = interfaces[0].GetTLNodeMap()
    Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue(serial)
    Tervolo.CIntegerPtr(nodemap.GetNode("VirtualDeviceInputLine")).SetValue(line)
    Tervolo.CBooleanPtr(nodemap.GetNode("VirtualDeviceInputLevel")).SetValue(level)
    del nodemap
    del interfaces


def pulse_line(line, count=1):
    for _ in range(count):
        drive_line(line, True)
        drive_line(line, False)


def factory_defaults(camera):
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_Default)
    camera.UserSetLoad.Execute()
    camera.Width.SetValue(320)
    camera.Height.SetValue(240)
    camera.ExposureTime.SetValue(1000.0)


@pytest.fixture
def device(camera):
    """The monochrome camera at factory settings with a small frame; its input lines low."""
    factory_defaults(camera)
    for line in range(4):
        drive_line(line, False)
    yield camera
    if camera.IsStreaming():
        camera.EndAcquisition()
    for line in range(4):
        drive_line(line, False)
    factory_defaults(camera)


class EventRecorder(Tervolo.DeviceEventHandler):
    """Records the names of the device events it receives (register it by name)."""

    def __init__(self):
        super().__init__()
        self.names = []

    def OnDeviceEvent(self, eventName):
        self.names.append(eventName.c_str())


def images(camera, timeout_ms=300):
    """(frame ID, timestamp) of every image that arrives before a timeout."""
    seen = []
    while True:
        try:
            image = camera.GetNextImage(timeout_ms)
        except Tervolo.CorvaneException:
            assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_TIMEOUT
            return seen
        seen.append((image.GetFrameID(), image.GetTimeStamp()))
        image.Release()


def latch(camera):
    camera.TimestampLatch.Execute()
    return camera.TimestampLatchValue.GetValue()
