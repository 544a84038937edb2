"""The virtual camera's triggers: selectors, sources, activation, delay, bursts, exposure modes,
and the timestamps and frame IDs of the frames they start."""
import pytest
import Tervolo

from device_helpers import device, drive_line, images, latch, pulse_line  # noqa: F401 (fixture)

PATIENT_MS = 20000  # only reached when something is broken


def set_trigger(camera, selector, source, activation=Tervolo.TriggerActivation_RisingEdge, delay_us=0.0):
    camera.TriggerSelector.SetValue(selector)
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)
    camera.TriggerSource.SetValue(source)
    camera.TriggerActivation.SetValue(activation)
    camera.TriggerDelay.SetValue(delay_us)


def take(camera, count):
    """Exactly `count` frames arrive, and no more."""
    seen = []
    for _ in range(count):
        image = camera.GetNextImage(PATIENT_MS)
        seen.append((image.GetFrameID(), image.GetTimeStamp()))
        image.Release()
    assert images(camera, 200) == []
    return seen


def fire_software(camera, selector):
    camera.TriggerSelector.SetValue(selector)
    camera.TriggerSoftware.Execute()


def software_frame(camera, selector=Tervolo.TriggerSelector_FrameStart):
    fire_software(camera, selector)


# (trigger source, activation, how the signal is applied, frames expected)
SIGNALS = [
    (Tervolo.TriggerSource_Software, Tervolo.TriggerActivation_RisingEdge,
     lambda cam: software_frame(cam), 1),
    (Tervolo.TriggerSource_Line0, Tervolo.TriggerActivation_RisingEdge, lambda cam: drive_line(0, True), 1),
    (Tervolo.TriggerSource_Line0, Tervolo.TriggerActivation_FallingEdge, lambda cam: drive_line(0, True), 0),
    (Tervolo.TriggerSource_Line2, Tervolo.TriggerActivation_FallingEdge, lambda cam: pulse_line(2), 1),
    (Tervolo.TriggerSource_Line1, Tervolo.TriggerActivation_LevelHigh, lambda cam: drive_line(1, True), 1),
    (Tervolo.TriggerSource_Line0, Tervolo.TriggerActivation_RisingEdge, lambda cam: drive_line(1, True), 0),
    (Tervolo.TriggerSource_UserOutput0, Tervolo.TriggerActivation_RisingEdge,
     lambda cam: cam.UserOutputValue.SetValue(True), 1),
]


@pytest.mark.parametrize("source, activation, apply, expected", SIGNALS)
def test_frame_start_sources_and_activation(device, source, activation, apply, expected):
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, source, activation)
    device.BeginAcquisition()
    assert images(device, 200) == []
    apply(device)
    assert len(take(device, expected)) == expected


def test_any_edge_triggers_on_both_edges(device):
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Line3, Tervolo.TriggerActivation_AnyEdge)
    device.BeginAcquisition()
    for level in (True, False):
        drive_line(3, level)
        take(device, 1)
    assert device.TLStream.StreamDeliveredFrameCount.GetValue() == 2


def test_a_counter_end_triggers_every_third_line_pulse(device):
    device.CounterSelector.SetValue(Tervolo.CounterSelector_Counter0)
    device.CounterEventSource.SetValue(Tervolo.CounterEventSource_Line0)
    device.CounterDuration.SetValue(3)
    device.CounterResetSource.SetValue(Tervolo.CounterResetSource_Counter0End)
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Counter0End)
    device.BeginAcquisition()
    for _ in range(2):
        pulse_line(0, 2)
        assert images(device, 100) == []
        pulse_line(0)
        take(device, 1)


@pytest.mark.parametrize("frames", [1, 3])
def test_a_burst_trigger_starts_burst_frame_count_frames_one_period_apart(device, frames):
    device.AcquisitionFrameRateEnable.SetValue(True)
    device.AcquisitionFrameRate.SetValue(50.0)
    device.AcquisitionBurstFrameCount.SetValue(frames)
    set_trigger(device, Tervolo.TriggerSelector_FrameBurstStart, Tervolo.TriggerSource_Software)
    device.BeginAcquisition()
    for burst in range(2):
        fire_software(device, Tervolo.TriggerSelector_FrameBurstStart)
        seen = take(device, frames)
        assert [i for i, _ in seen] == list(range(burst * frames, (burst + 1) * frames))
        assert [b - a for (_, a), (_, b) in zip(seen, seen[1:])] == [20_000_000] * (frames - 1)


@pytest.mark.parametrize("delay_us", [0.0, 30000.0])
def test_the_frame_ends_its_exposure_delay_plus_exposure_after_the_trigger(device, delay_us):
    device.ExposureTime.SetValue(5000.0)
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Line0, delay_us=delay_us)
    device.BeginAcquisition()
    before = latch(device)
    drive_line(0, True)
    after = latch(device)
    (_, stamp), = take(device, 1)
    assert before + delay_us * 1000 + 5_000_000 <= stamp <= after + delay_us * 1000 + 5_000_000


def test_trigger_width_exposure_lasts_while_the_line_is_active(device):
    device.ExposureTime.SetValue(10_000_000.0)  # ignored: the signal decides
    device.ExposureMode.SetValue(Tervolo.ExposureMode_TriggerWidth)
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Line0, Tervolo.TriggerActivation_LevelHigh)
    device.BeginAcquisition()
    drive_line(0, True)
    assert images(device, 100) == []
    before = latch(device)
    drive_line(0, False)
    after = latch(device)
    (_, stamp), = take(device, 1)
    assert before <= stamp <= after


def test_an_acquisition_start_trigger_holds_frames_back_until_it_fires(device):
    set_trigger(device, Tervolo.TriggerSelector_AcquisitionStart, Tervolo.TriggerSource_Software)
    device.BeginAcquisition()
    software_frame(device, Tervolo.TriggerSelector_FrameStart)  # not the acquisition-start trigger
    assert images(device, 200) == []
    fire_software(device, Tervolo.TriggerSelector_AcquisitionStart)
    assert [take_one(device)[0] for _ in range(3)] == [0, 1, 2]


def test_each_trigger_selector_keeps_its_own_settings(device):
    set_trigger(device, Tervolo.TriggerSelector_AcquisitionStart, Tervolo.TriggerSource_Line1, delay_us=5.0)
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Software)
    device.TriggerSelector.SetValue(Tervolo.TriggerSelector_FrameBurstStart)
    assert device.TriggerMode.GetValue() == Tervolo.TriggerMode_Off
    device.TriggerSelector.SetValue(Tervolo.TriggerSelector_AcquisitionStart)
    assert (device.TriggerMode.GetValue(), device.TriggerSource.GetValue(), device.TriggerDelay.GetValue()) == \
        (Tervolo.TriggerMode_On, Tervolo.TriggerSource_Line1, 5.0)


# --- timestamps and frame IDs


def test_free_running_timestamps_are_whole_frame_periods_apart_also_after_a_rate_change(device):
    device.AcquisitionFrameRateEnable.SetValue(True)
    device.AcquisitionFrameRate.SetValue(40.0)
    device.BeginAcquisition()
    before = [take_one(device) for _ in range(4)]
    device.AcquisitionFrameRate.SetValue(20.0)
    after = [take_one(device) for _ in range(8)]
    device.EndAcquisition()
    seen = before + after
    assert [i for i, _ in seen] == list(range(len(seen)))
    steps = [b - a for (_, a), (_, b) in zip(seen, seen[1:])]
    assert all(step > 0 and step % 25_000_000 == 0 for step in steps), steps
    assert all(step % 50_000_000 == 0 for step in steps[-3:]), steps


def take_one(camera):
    image = camera.GetNextImage(PATIENT_MS)
    seen = (image.GetFrameID(), image.GetTimeStamp())
    image.Release()
    return seen


def test_frame_ids_restart_and_timestamps_go_on_across_acquisitions(device):
    device.AcquisitionMode.SetValue(Tervolo.AcquisitionMode_MultiFrame)
    device.AcquisitionFrameCount.SetValue(3)
    runs = []
    for _ in range(2):
        before = latch(device)
        device.BeginAcquisition()
        seen = [take_one(device) for _ in range(3)]
        device.EndAcquisition()
        runs.append((before, seen, latch(device)))
    for before, seen, after in runs:
        assert [i for i, _ in seen] == [0, 1, 2]
        assert before < seen[0][1] < seen[1][1] < seen[2][1] <= after
    assert runs[0][2] < runs[1][0]
    assert device.TLStream.StreamDeliveredFrameCount.GetValue() == 3
    assert device.TLStream.StreamStartedFrameCount.GetValue() == 3


@pytest.mark.parametrize("divider, multiplier, triggers, frames", [(2, 1, 4, 2), (1, 3, 2, 6), (3, 2, 3, 2)])
def test_trigger_divider_and_multiplier(device, divider, multiplier, triggers, frames):
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Software)
    device.TriggerDivider.SetValue(divider)
    device.TriggerMultiplier.SetValue(multiplier)
    device.BeginAcquisition()
    seen = []
    for _ in range(triggers):
        software_frame(device)
        seen += images(device, 300)
    assert [i for i, _ in seen] == list(range(frames))


@pytest.mark.parametrize("overlap, frames", [(Tervolo.TriggerOverlap_Off, 1), (Tervolo.TriggerOverlap_ReadOut, 2)])
def test_a_trigger_during_a_frame_is_kept_only_with_overlap(device, overlap, frames):
    device.ExposureTime.SetValue(1_500_000.0)  # long enough for the second trigger to come during it
    set_trigger(device, Tervolo.TriggerSelector_FrameStart, Tervolo.TriggerSource_Software)
    device.TriggerOverlap.SetValue(overlap)
    device.BeginAcquisition()
    software_frame(device)
    software_frame(device)
    assert len(take(device, frames)) == frames


def test_acquisition_stop_pauses_frames_and_acquisition_start_resumes_them(device):
    device.AcquisitionFrameRateEnable.SetValue(True)
    device.AcquisitionFrameRate.SetValue(50.0)
    device.BeginAcquisition()
    take_one(device)
    device.AcquisitionStop.Execute()
    drained = images(device, 300)
    assert images(device, 200) == []
    device.AcquisitionStart.Execute()
    resumed = [take_one(device)[0] for _ in range(2)]
    assert resumed[0] > (drained[-1][0] if drained else 0) and resumed[1] == resumed[0] + 1
