"""Settings files: a camera's features saved as text and loaded back."""
import pytest
import Tervolo
from _tervolo.settings import SettingsError

CHANGES = {"Width": 256, "Height": 200, "OffsetX": 32, "ExposureTime": 4321.5, "ReverseY": True,
           "PixelFormat": Tervolo.PixelFormat_Mono12}


def values(camera):
    return {name: getattr(camera, name).GetValue() for name in CHANGES}


def test_round_trip_restores_every_value(camera, tmp_path):
    path = tmp_path / "camera.txt"
    for name, value in CHANGES.items():
        setattr(camera, name, value)
    saved = values(camera)
    Tervolo.save_settings(camera, path)
    # Dependent values: a larger width must wait for the smaller offset the file also sets.
    camera.OffsetX.SetValue(0)
    camera.Width.SetValue(camera.WidthMax.GetValue())
    camera.OffsetX.SetValue(64)
    camera.ExposureTime.SetValue(1000.0)
    camera.ReverseY.SetValue(False)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    result = Tervolo.load_settings(camera, path)
    assert result.ok, result.failures
    assert values(camera) == saved


@pytest.mark.parametrize("where, error", [("missing/x.txt", FileNotFoundError), ("folder", IsADirectoryError)])
def test_a_failed_save_names_the_file_asked_for(camera, tmp_path, where, error):
    (tmp_path / "folder").mkdir()
    path = tmp_path / where
    with pytest.raises(error) as raised:
        Tervolo.save_settings(camera, path)
    assert raised.value.filename == str(path) and str(path) in str(raised.value) and ".tmp" not in str(raised.value)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["folder"] and not any((tmp_path / "folder").iterdir())


def test_file_is_readable_text_with_model_and_selectors(camera, tmp_path):
    path = tmp_path / "camera.txt"
    Tervolo.save_settings(camera, path)
    lines = path.read_text().splitlines()
    assert lines[0] == "# Tervolo settings, version 1"
    assert lines[1] == "# Model: " + Tervolo.CStringPtr(camera.GetTLDeviceNodeMap().GetNode("DeviceModelName")).GetValue()
    entries = [line.split("\t") for line in lines if not line.startswith("#")]
    assert all(len(entry) == 2 for entry in entries)
    names = [name for name, _ in entries]
    assert ["Width", "320"] in entries and ["PixelFormat", "Mono8"] in entries
    # A selected feature follows its selector, once per selector value.
    gains = [i for i, name in enumerate(names) if name == "Gain"]
    assert len(gains) >= 1 and all(names[i - 1] == "GainSelector" for i in gains)


def test_another_model_is_refused_unless_asked(camera, tmp_path):
    path = tmp_path / "camera.txt"
    Tervolo.save_settings(camera, path)
    text = path.read_text().splitlines()
    text[1] = "# Model: Some Other Camera"
    path.write_text("\n".join(text) + "\n")
    with pytest.raises(SettingsError, match="Some Other Camera"):
        Tervolo.load_settings(camera, path)
    assert Tervolo.load_settings(camera, path, any_model=True).ok


@pytest.mark.parametrize("line, reason", [
    ("NoSuchFeature\t5", "NoSuchFeature': not found"),
    ("Width\t999999", "Width'"),
    ("PixelFormat\tNotAFormat", "PixelFormat'"),
])
def test_features_that_cannot_be_set_are_reported(camera, tmp_path, line, reason):
    path = tmp_path / "camera.txt"
    camera.ExposureTime.SetValue(2222.0)
    Tervolo.save_settings(camera, path)
    path.write_text(path.read_text() + line + "\n")
    camera.ExposureTime.SetValue(1000.0)
    result = Tervolo.load_settings(camera, path)
    assert not result.ok and len(result.failures) == 1 and reason in result.failures[0], result.failures
    assert camera.ExposureTime.GetValue() == 2222.0  # everything else was set


@pytest.mark.parametrize("content", ["", "Width\t320\n", "# Tervolo settings, version 1\nWidth 320\n"])
def test_files_that_are_not_settings_are_refused(camera, tmp_path, content):
    path = tmp_path / "bad.txt"
    path.write_text(content)
    with pytest.raises((SettingsError, Tervolo.CorvaneException)):
        Tervolo.load_settings(camera, path)


def test_node_maps_save_and_load_too(camera, tmp_path):
    path = tmp_path / "stream.txt"
    stream = camera.GetTLStreamNodeMap()
    mode = Tervolo.CEnumerationPtr(stream.GetNode("StreamBufferHandlingMode"))
    mode.FromString("NewestOnly")
    Tervolo.save_settings(stream, path)
    mode.FromString("OldestFirst")
    assert Tervolo.load_settings(stream, path).ok
    assert mode.ToString() == "NewestOnly"
