"""The tervolo command, run as a user would (a separate process each time)."""
import json
import os
import pathlib
import shutil
import subprocess
import sys

import numpy as np
import pytest
from firmware_images import signed_image
from PIL import Image

DATA = pathlib.Path(__file__).resolve().parent / "data" / "firmware"


def tervolo(*args, check=True):
    script = shutil.which("tervolo", path=os.path.dirname(sys.executable))
    command = [script] if script else [sys.executable, "-m", "_tervolo.cli"]
    result = subprocess.run([*command, *map(str, args)], capture_output=True, text=True, timeout=300,
                            env=dict(os.environ, CORVUPDATE_TRUSTED_KEY=str(DATA / "test_signing.pub")))
    if check:
        assert result.returncode == 0, result.stderr
    return result


def test_console_script_is_installed():
    assert shutil.which("tervolo", path=os.path.dirname(sys.executable))


def test_list_json():
    cameras = json.loads(tervolo("--json", "list").stdout)
    assert [c["DeviceSerialNumber"] for c in cameras] == ["21000001", "21000002"]
    assert [c["index"] for c in cameras] == [0, 1]


@pytest.mark.parametrize("args, expected", [
    (["set", "-c", "1", "ExposureTime=2500", "Gain=3", "--json"], {"ExposureTime": "2500", "Gain": "3"}),
    (["info", "-c", "21000002", "--json"], {"DeviceSerialNumber": "21000002"}),
])
def test_get_set_info(args, expected):
    output = json.loads(tervolo(*args).stdout)
    for key, value in expected.items():
        assert output[key].split(".")[0] == value.split(".")[0], output


def test_get_several_values():
    values = json.loads(tervolo("get", "-c", "21000001", "Width", "SensorWidth", "--json").stdout)
    assert values["Width"] == values["SensorWidth"]  # a fresh camera shows its whole sensor


def test_features_tree_filtered():
    lines = tervolo("features", "-c", "0", "Exposure").stdout.splitlines()
    assert any(line.strip().startswith("ExposureTime = ") for line in lines)
    assert all("exposure" in line.lower() for line in lines if "=" in line)
    assert any(line.endswith("/") for line in lines)  # its categories are shown above it


def test_grab_writes_images(tmp_path):
    tervolo("-q", "grab", "-c", "21000001", "-n", "3", "-o", tmp_path, "--format", "png",
            "-s", "Width=160", "-s", "Height=120")
    files = sorted(tmp_path.glob("*.png"))
    assert len(files) == 3
    pixels = np.asarray(Image.open(files[0]))
    assert pixels.shape == (120, 160) and pixels.std() > 0


def test_record_writes_a_video(tmp_path):
    av = pytest.importorskip("av")
    path = tmp_path / "clip.avi"
    tervolo("-q", "record", "-c", "0", "-n", "5", "-o", path, "-s", "Width=160", "-s", "Height=120")
    with av.open(str(path)) as container:
        assert sum(1 for _ in container.decode(video=0)) == 5


def test_settings_round_trip_and_model_check(tmp_path):
    path = tmp_path / "mono.txt"
    tervolo("save-settings", "-c", "21000001", path)
    assert "Width\t" in path.read_text()
    assert tervolo("load-settings", "-c", "21000001", path).returncode == 0
    refused = tervolo("load-settings", "-c", "21000002", path, check=False)
    assert refused.returncode == 1 and "any-model" in refused.stderr
    anyway = tervolo("--json", "load-settings", "-c", "21000002", path, "--any-model", check=False)
    assert isinstance(json.loads(anyway.stdout)["failures"], list)


def test_update_firmware_dry_run(tmp_path):
    image = signed_image(tmp_path / "fw.cfw")
    result = json.loads(tervolo("--json", "update-firmware", "-c", "21000001", image, "--dry-run").stdout)
    assert result["code"] == 0 and any("Dry run" in m for m in result["messages"]), result


@pytest.mark.parametrize("args, code, text", [
    (["get", "-c", "21000001", "NoSuchFeature"], 1, "no feature named 'NoSuchFeature'"),
    (["get", "-c", "99999999", "Width"], 1, "no camera with serial number '99999999'"),
    (["set", "-c", "0", "Width"], 1, "expected FEATURE=VALUE"),
    (["set", "-c", "0", "Width=999999"], 1, "Width"),
    (["grab", "-n", "0"], 2, "--count"),
    (["frobnicate"], 2, "invalid choice"),
])
def test_errors_are_one_clear_line(args, code, text):
    result = tervolo(*args, check=False)
    assert result.returncode == code and text in result.stderr, result.stderr
    assert "Traceback" not in result.stderr
