"""The virtual camera's device control: reset and power-up, user ID, timestamp latch and reset,
register streaming, temperature."""
import pytest
import Tervolo

from device_helpers import SERIAL, PlugRecorder, device, latch, reset_and_wait, wait_until  # noqa: F401 (fixture)


def reset(camera):
    """DeviceReset: the camera goes away and comes back; returns once it is initialised again."""
    assert reset_and_wait(camera) == [("removal", int(SERIAL)), ("arrival", int(SERIAL))]
    camera.Init()


def test_a_reset_reboots_into_factory_settings_keeping_the_user_id(device):
    device.ExposureTime.SetValue(4321.0)
    device.TriggerMode.SetValue(Tervolo.TriggerMode_On)
    device.DeviceUserID.SetValue("bench-3")
    assert device.TLDevice.DeviceUserID.GetValue() == "bench-3"
    before = latch(device)
    reset(device)
    assert device.ExposureTime.GetValue() == 10000.0
    assert device.TriggerMode.GetValue() == Tervolo.TriggerMode_Off
    assert device.DeviceUserID.GetValue() == "bench-3"
    assert latch(device) < before  # the clock started again at power-up
    device.DeviceUserID.SetValue("")


class ResetOnFirstArrival(PlugRecorder):
    """Resets the camera again from inside the first arrival callback, before the reboot that
    brought it back has finished."""

    def __init__(self, camera):
        super().__init__()
        self.camera = camera
        self.failure = None

    def OnDeviceArrival(self, serialNumber):
        super().OnDeviceArrival(serialNumber)
        if len(self.seen) == 2:
            try:
                self.camera.Init()
                self.camera.DeviceReset.Execute()
            except Exception as error:  # reported by the test, not lost on the SDK's thread
                self.failure = error


def test_a_reset_asked_for_as_the_camera_comes_back_is_not_lost(device):
    system = Tervolo.System.GetInstance()
    recorder = ResetOnFirstArrival(device)
    system.RegisterEventHandler(recorder)
    try:
        device.DeviceReset.Execute()
        wait_until(lambda: len(recorder.seen) >= 4, "two removals and arrivals", limit_s=30.0)
    finally:
        system.UnregisterEventHandler(recorder)
    assert recorder.failure is None
    assert recorder.seen == [("removal", int(SERIAL)), ("arrival", int(SERIAL))] * 2
    device.Init()


def test_power_up_loads_the_user_set_that_user_set_default_names(device):
    device.ExposureTime.SetValue(3000.0)
    device.UserSetSelector.SetValue(Tervolo.UserSetSelector_UserSet1)
    device.UserSetSave.Execute()
    device.UserSetDefault.SetValue(Tervolo.UserSetDefault_UserSet1)
    device.ExposureTime.SetValue(7000.0)
    try:
        reset(device)
        assert device.ExposureTime.GetValue() == 3000.0
    finally:
        device.UserSetDefault.SetValue(Tervolo.UserSetDefault_Default)


def test_timestamp_latch_and_reset(device):
    first = latch(device)
    second = latch(device)
    assert 0 < first < second
    device.TimestampReset.Execute()
    assert latch(device) < second


# (writes inside DeviceRegistersStreamingStart .. End, DeviceRegistersValid after End)
STREAMS = [
    ([("Width", 1440), ("OffsetX", 400)], False),
    ([("OffsetX", 400), ("Width", 320)], True),
    ([], True),
]


@pytest.mark.parametrize("writes, valid", STREAMS)
def test_register_streaming_checks_the_settings_at_its_end(device, writes, valid):
    device.DeviceRegistersStreamingStart.Execute()
    assert device.DeviceRegistersValid.GetValue() is False
    for name, value in writes:
        Tervolo.CIntegerPtr(device.GetNodeMap().GetNode(name)).SetValue(value)
    device.DeviceRegistersStreamingEnd.Execute()
    assert device.DeviceRegistersValid.GetValue() is valid
    device.OffsetX.SetValue(0)


def test_the_sensor_temperature_is_plausible_and_warms_while_streaming(device):
    device.DeviceTemperatureSelector.SetValue(Tervolo.DeviceTemperatureSelector_Sensor)
    resting = device.DeviceTemperature.GetValue()
    device.BeginAcquisition()
    streaming = device.DeviceTemperature.GetValue()
    device.EndAcquisition()
    assert 20.0 < resting < streaming < 60.0
