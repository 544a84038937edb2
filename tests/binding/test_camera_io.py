"""The virtual camera's digital I/O, user outputs and counters, and their device events."""
import pytest
import Tervolo

from device_helpers import EventRecorder, device, drive_line, pulse_line, wait_until  # noqa: F401 (fixture)


def select_line(camera, line, mode, inverter=False, source=None):
    camera.LineSelector.SetValue(line)
    camera.LineMode.SetValue(mode)
    camera.LineInverter.SetValue(inverter)
    if source is not None:
        camera.LineSource.SetValue(source)


def line_status(camera, line):
    camera.LineSelector.SetValue(line)
    return camera.LineStatus.GetValue()


# (line, inverter, level driven from outside, LineStatus expected)
INPUTS = [
    (0, False, True, True),
    (0, True, True, False),
    (2, False, False, False),
    (3, True, False, True),
]


@pytest.mark.parametrize("line, inverter, level, expected", INPUTS)
def test_an_input_line_shows_the_level_driven_from_outside(device, line, inverter, level, expected):
    select_line(device, line, Tervolo.LineMode_Input, inverter)
    drive_line(line, level)
    assert line_status(device, line) is expected
    assert device.LineStatusAll.GetValue() == (int(expected) << line)


def test_an_output_line_follows_its_user_output_and_ignores_the_outside(device):
    select_line(device, Tervolo.LineSelector_Line1, Tervolo.LineMode_Output, source=Tervolo.LineSource_UserOutput2)
    drive_line(1, True)
    assert line_status(device, 1) is False
    device.UserOutputSelector.SetValue(Tervolo.UserOutputSelector_UserOutput2)
    device.UserOutputValue.SetValue(True)
    assert line_status(device, 1) is True
    assert device.UserOutputValueAll.GetValue() == 0b100
    device.UserOutputValueAllMask.SetValue(0b0100)
    device.UserOutputValueAll.SetValue(0b1011)  # only UserOutput2 is in the mask: it goes low
    device.UserOutputSelector.SetValue(Tervolo.UserOutputSelector_UserOutput0)
    assert (line_status(device, 1), device.UserOutputValue.GetValue()) == (False, False)


def test_line_edges_raise_their_events_by_name(device):
    rising, anyedge, falling = EventRecorder(), EventRecorder(), EventRecorder()
    device.RegisterEventHandler(rising, "EventLine0RisingEdge")
    device.RegisterEventHandler(anyedge, "EventLine0AnyEdge")
    device.RegisterEventHandler(falling, "EventLine1FallingEdge")
    try:
        pulse_line(0, 2)
        drive_line(1, True)
        drive_line(1, False)
    finally:
        for handler in (rising, anyedge, falling):
            device.UnregisterEventHandler(handler)
    assert (rising.names, anyedge.names, falling.names) == (
        ["EventLine0RisingEdge"] * 2, ["EventLine0AnyEdge"] * 4, ["EventLine1FallingEdge"])
    assert device.EventLine1FallingEdgeTimestamp.GetValue() > device.EventLine0RisingEdgeTimestamp.GetValue() > 0


def configure_counter(camera, counter, event_source, duration=0, activation=None, trigger_source=None):
    camera.CounterSelector.SetValue(counter)
    camera.CounterEventSource.SetValue(event_source)
    if activation is not None:
        camera.CounterEventActivation.SetValue(activation)
    if trigger_source is not None:
        camera.CounterTriggerSource.SetValue(trigger_source)
    camera.CounterDuration.SetValue(duration)


def counter(camera, index):
    camera.CounterSelector.SetValue(index)
    return camera.CounterValue.GetValue(), camera.CounterStatus.GetValue()


# (event activation, line pulses, value expected)
EDGES = [
    (Tervolo.CounterEventActivation_RisingEdge, 3, 3),
    (Tervolo.CounterEventActivation_FallingEdge, 2, 2),
    (Tervolo.CounterEventActivation_AnyEdge, 3, 6),
]


@pytest.mark.parametrize("activation, pulses, expected", EDGES)
def test_a_counter_counts_the_edges_its_activation_names(device, activation, pulses, expected):
    configure_counter(device, Tervolo.CounterSelector_Counter1, Tervolo.CounterEventSource_Line2, activation=activation)
    pulse_line(2, pulses)
    assert counter(device, Tervolo.CounterSelector_Counter1) == (expected, Tervolo.CounterStatus_CounterActive)
    assert counter(device, Tervolo.CounterSelector_Counter0) == (0, Tervolo.CounterStatus_CounterIdle)


def test_a_counter_waits_for_its_trigger_completes_at_its_duration_and_resets(device):
    ends = EventRecorder()
    device.RegisterEventHandler(ends, "EventCounter0End")
    try:
        configure_counter(device, Tervolo.CounterSelector_Counter0, Tervolo.CounterEventSource_Line0, duration=2,
                          trigger_source=Tervolo.CounterTriggerSource_Line1)
        pulse_line(0)
        assert counter(device, 0) == (0, Tervolo.CounterStatus_CounterTriggerWait)
        pulse_line(1)
        pulse_line(0, 5)
        assert counter(device, 0) == (2, Tervolo.CounterStatus_CounterCompleted)
        device.CounterReset.Execute()
        assert device.CounterValueAtReset.GetValue() == 2
        assert counter(device, 0) == (0, Tervolo.CounterStatus_CounterTriggerWait)
    finally:
        device.UnregisterEventHandler(ends)
    assert ends.names == ["EventCounter0End"]


def test_a_counter_of_exposures_and_a_line_that_follows_the_exposure(device):
    configure_counter(device, Tervolo.CounterSelector_Counter0, Tervolo.CounterEventSource_ExposureEnd)
    select_line(device, Tervolo.LineSelector_Line1, Tervolo.LineMode_Output, source=Tervolo.LineSource_ExposureActive)
    configure_counter(device, Tervolo.CounterSelector_Counter1, Tervolo.CounterEventSource_Line1)
    device.AcquisitionMode.SetValue(Tervolo.AcquisitionMode_MultiFrame)
    device.AcquisitionFrameCount.SetValue(4)
    device.BeginAcquisition()
    for _ in range(4):
        device.GetNextImage(20000).Release()
    device.EndAcquisition()
    assert counter(device, 0)[0] == counter(device, 1)[0] == 4


def test_timers_start_on_their_trigger_and_end_after_delay_and_duration_in_order(device):
    names = ["EventTimer0Start", "EventTimer0End", "EventTimer1Start", "EventTimer1End"]
    handlers = {name: EventRecorder() for name in names}
    for name, handler in handlers.items():
        device.RegisterEventHandler(handler, name)
    try:
        for timer, source, delay in [(0, Tervolo.TimerTriggerSource_Line0, 2000.0),
                                     (1, Tervolo.TimerTriggerSource_Timer0End, 0.0)]:
            device.TimerSelector.SetValue(timer)
            device.TimerTriggerSource.SetValue(source)
            device.TimerDelay.SetValue(delay)
            device.TimerDuration.SetValue(5000.0)
        device.TimerSelector.SetValue(1)
        assert device.TimerStatus.GetValue() == Tervolo.TimerStatus_TimerTriggerWait
        pulse_line(0)
        wait_until(lambda: handlers["EventTimer1End"].names, "the second timer's end")
        device.TimerSelector.SetValue(0)
        assert (device.TimerStatus.GetValue(), device.TimerValue.GetValue()) == (Tervolo.TimerStatus_TimerCompleted, 5000.0)
    finally:
        for handler in handlers.values():
            device.UnregisterEventHandler(handler)
    stamps = [Tervolo.CIntegerPtr(device.GetNodeMap().GetNode(name + "Timestamp")).GetValue() for name in names]
    assert all(len(handlers[name].names) == 1 for name in names)
    assert stamps == sorted(stamps)
    assert stamps[1] - stamps[0] >= 5_000_000
