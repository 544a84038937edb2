"""The virtual camera's sequencer: sets saved and loaded, paths, and frames that follow them."""
import numpy as np
import pytest
import Tervolo

from device_helpers import device  # noqa: F401 (fixture)


def save_sets(camera, exposures, start=0):
    """One set per exposure, each leading to the next (the last back to the first)."""
    camera.SequencerConfigurationMode.SetValue(Tervolo.SequencerConfigurationMode_On)
    for index, exposure in enumerate(exposures):
        camera.SequencerSetSelector.SetValue(index)
        camera.ExposureTime.SetValue(exposure)
        camera.SequencerPathSelector.SetValue(0)
        camera.SequencerSetNext.SetValue((index + 1) % len(exposures))
        camera.SequencerTriggerSource.SetValue(Tervolo.SequencerTriggerSource_FrameStart)
        camera.SequencerSetSave.Execute()
    camera.SequencerConfigurationMode.SetValue(Tervolo.SequencerConfigurationMode_Off)
    camera.SequencerSetStart.SetValue(start)
    camera.SequencerMode.SetValue(Tervolo.SequencerMode_On)


@pytest.mark.parametrize("exposures, start", [([1000.0, 4000.0], 0), ([4000.0, 1000.0, 2000.0], 1)])
def test_consecutive_frames_follow_the_sets(device, exposures, start):
    device.PixelFormat.SetValue(Tervolo.PixelFormat_Mono16)  # no clipping at the brighter settings
    save_sets(device, exposures, start)
    device.BeginAcquisition()
    means = []
    for _ in range(2 * len(exposures)):
        image = device.GetNextImage(20000)
        means.append(image.GetNDArray().astype(np.float64).mean())
        image.Release()
    device.EndAcquisition()
    order = [exposures[(start + k) % len(exposures)] for k in range(len(means))]
    # Brightness ranks as exposure does, frame by frame.
    for (e1, m1), (e2, m2) in zip(zip(order, means), zip(order[1:], means[1:])):
        assert (m2 > m1 * 1.3) if e2 >= 2 * e1 else (m2 < m1 / 1.3) if e1 >= 2 * e2 else True, (order, means)
    assert device.SequencerSetActive.GetValue() in range(len(exposures))


def test_a_saved_set_loads_back_and_reports_itself_valid(device):
    save_sets(device, [1500.0, 2500.0])
    device.SequencerMode.SetValue(Tervolo.SequencerMode_Off)
    device.SequencerConfigurationMode.SetValue(Tervolo.SequencerConfigurationMode_On)
    device.SequencerSetSelector.SetValue(0)
    device.SequencerSetLoad.Execute()
    assert device.ExposureTime.GetValue() == 1500.0
    assert device.SequencerSetNext.GetValue() == 1
    assert device.SequencerSetValid.GetValue() == Tervolo.SequencerSetValid_Yes
    device.SequencerSetSelector.SetValue(5)
    assert device.SequencerSetValid.GetValue() == Tervolo.SequencerSetValid_No


def refuse_save(camera):
    camera.SequencerSetSave.Execute()


def refuse_load_unsaved(camera):
    camera.SequencerConfigurationMode.SetValue(Tervolo.SequencerConfigurationMode_On)
    camera.SequencerSetSelector.SetValue(3)
    camera.SequencerSetLoad.Execute()


def refuse_mode_while_configuring(camera):
    camera.SequencerConfigurationMode.SetValue(Tervolo.SequencerConfigurationMode_On)
    camera.SequencerMode.SetValue(Tervolo.SequencerMode_On)


def refuse_mode_without_sets(camera):
    camera.SequencerMode.SetValue(Tervolo.SequencerMode_On)


@pytest.mark.parametrize("action, error", [
    (refuse_save, Tervolo.CORVANE_ERR_ACCESS_DENIED),
    (refuse_load_unsaved, Tervolo.CORVANE_ERR_NOT_AVAILABLE),
    (refuse_mode_while_configuring, Tervolo.CORVANE_ERR_ACCESS_DENIED),
    (refuse_mode_without_sets, Tervolo.CORVANE_ERR_ACCESS_DENIED),
])
def test_the_sequencer_refuses_what_a_camera_refuses(device, action, error):
    with pytest.raises(Tervolo.CorvaneException):
        action(device)
    assert Tervolo.CorvaneException.errorcode == error
    assert device.SequencerMode.GetValue() == Tervolo.SequencerMode_Off
