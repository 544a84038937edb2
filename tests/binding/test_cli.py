"""The tervolo command, run as a user would (a separate process each time)."""
import argparse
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


def test_list_names_each_cameras_transport_and_interface():
    # The transport as the transport-layer standard names it, the interface the camera is on.
    cameras = json.loads(tervolo("--json", "list").stdout)
    assert [(c["DeviceType"], c["InterfaceID"]) for c in cameras] == [
        ("GigEVision", "GEV-VIRTUAL-0"), ("USB3Vision", "U3V-VIRTUAL-0")]
    lines = tervolo("list").stdout.splitlines()
    assert "GigEVision" in lines[0] and "Virtual GigE Vision interface" in lines[0], lines
    assert "USB3Vision" in lines[1] and "Virtual USB3 Vision interface" in lines[1], lines


def test_every_option_has_help_text():
    from _tervolo.cli import _parser
    parser = _parser()
    commands = next(a for a in parser._actions if isinstance(a, argparse._SubParsersAction))
    missing = [f"{name} {action.dest}" for name, sub in [("tervolo", parser), *commands.choices.items()]
               for action in sub._actions
               if not isinstance(action, argparse._SubParsersAction)
               and (not action.help or action.help == argparse.SUPPRESS)]
    assert missing == []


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


def test_grab_converts_what_the_file_format_cannot_hold(tmp_path):
    cv2 = pytest.importorskip("cv2")
    # A still scene, so that the two runs see the same picture.
    setup = ["-c", "21000002", "-n", "1", "-s", "Width=160", "-s", "Height=120", "-s", "PixelFormat=BayerRG8",
             "-s", "TestPattern=SensorTestPattern"]
    tervolo("-q", "grab", *setup, "-o", tmp_path / "raw", "--format", "raw")
    tervolo("-q", "grab", *setup, "-o", tmp_path / "png", "--format", "png")
    tervolo("-q", "grab", *setup, "-o", tmp_path / "grey", "--format", "png", "--pixel-format", "Mono8")
    raw = (tmp_path / "raw" / "image-00000.raw").read_bytes()
    mosaic = np.frombuffer(raw[-160 * 120:], np.uint8).reshape(120, 160)  # the pixels close the file
    reference = cv2.cvtColor(mosaic, cv2.COLOR_BayerBG2RGB)  # GenICam's RG is OpenCV's BG
    rgb = np.asarray(Image.open(tmp_path / "png" / "image-00000.png"))
    assert rgb.shape == (120, 160, 3)
    inner = (slice(2, -2), slice(2, -2))  # demosaicing methods differ at the border
    assert np.abs(rgb[inner].astype(int) - reference[inner]).mean() < 6
    grey = np.asarray(Image.open(tmp_path / "grey" / "image-00000.png"))
    assert grey.shape == (120, 160)
    assert np.abs(grey[inner].astype(int) - cv2.cvtColor(reference, cv2.COLOR_RGB2GRAY)[inner]).mean() < 6


def test_record_writes_a_video(tmp_path):
    av = pytest.importorskip("av")
    path = tmp_path / "clip.avi"
    tervolo("-q", "record", "-c", "0", "-n", "5", "-o", path, "-s", "Width=160", "-s", "Height=120")
    with av.open(str(path)) as container:
        assert sum(1 for _ in container.decode(video=0)) == 5


def test_record_plays_at_the_cameras_frame_rate_and_says_so(tmp_path):
    av = pytest.importorskip("av")
    rate = float(tervolo("get", "-c", "0", "AcquisitionResultingFrameRate").stdout)
    path = tmp_path / "clip.avi"
    result = tervolo("record", "-c", "0", "-s", "Width=160", "-s", "Height=120", "-n", "3", "-o", path)
    assert "the camera's frame rate" in result.stderr and "the camera's frame rate" in result.stdout
    with av.open(str(path)) as container:
        assert float(container.streams.video[0].average_rate) == pytest.approx(rate, rel=1e-3)


def test_settings_round_trip_and_model_check(tmp_path, isolated):
    isolated_run = isolated
    path = tmp_path / "mono.txt"
    tervolo("save-settings", "-c", "21000001", path)
    assert "Width\t" in path.read_text()
    assert tervolo("load-settings", "-c", "21000001", path).returncode == 0
    refused = tervolo("load-settings", "-c", "21000002", path, check=False)
    assert refused.returncode == 1 and "any-model" in refused.stderr
    # A distinctive value in the file; the command runs in a process that then reads the camera.
    text = path.read_text()
    assert "\nExposureTime\t" in text
    path.write_text("".join("ExposureTime\t4321\n" if line.startswith("ExposureTime\t") else line
                            for line in text.splitlines(keepends=True)))
    anyway = isolated_run(f"""
        import contextlib, io, json
        from _tervolo import cli
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = cli.main(["--json", "load-settings", "-c", "21000002", {str(path)!r}, "--any-model"])
        import Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000002")
        camera.Init()
        print(json.dumps({{"code": code, "out": json.loads(out.getvalue()), "exposure": camera.ExposureTime.GetValue()}}))
        camera.DeInit()
        del camera
        cameras.Clear()
        system.ReleaseInstance()
    """)
    assert anyway.returncode == 0, anyway.stderr
    result = json.loads(anyway.stdout.splitlines()[-1])
    # The colour USB3 camera has no GigE features: those are reported, the rest applied.
    failures = result["out"]["failures"]
    assert failures and all("'Gev" in f for f in failures), failures
    assert result["code"] == 1 and result["exposure"] == 4321.0, result


@pytest.mark.parametrize("choice", [["-c", "21000001"], ["-c", "0"], []])
def test_update_firmware_dry_run(tmp_path, choice):
    # -c as every command takes it; without it, the first camera.
    image = signed_image(tmp_path / "fw.cfw")
    result = json.loads(tervolo("--json", "update-firmware", *choice, image, "--dry-run").stdout)
    assert result["code"] == 0 and any("Dry run" in m for m in result["messages"]), result
    assert any("21000001" in m for m in result["messages"]), result


@pytest.mark.parametrize("args", [
    ["list"], ["info"], ["features", "ExposureTime"], ["get", "Width"], ["set", "Gain=1"],
    ["grab", "-n", "2", "-o", "{tmp}"], ["record", "-n", "2", "-o", "{tmp}/clip.avi"],
    ["save-settings", "{tmp}/s.txt"], ["load-settings", "{settings}"],
    ["update-firmware", "{firmware}", "--dry-run"],
])
def test_every_command_takes_quiet_after_its_name(tmp_path, args):
    values = {"tmp": tmp_path, "settings": tmp_path / "saved.txt", "firmware": tmp_path / "fw.cfw"}
    if "{settings}" in args:
        tervolo("save-settings", values["settings"])
    if "{firmware}" in args:
        signed_image(values["firmware"])
    result = tervolo(*[a.format(**values) for a in args], "-q")
    assert result.stderr == ""  # no progress bar, no note


@pytest.mark.parametrize("args, code, text", [
    (["get", "-c", "21000001", "NoSuchFeature"], 1, "no feature named 'NoSuchFeature'"),
    (["get", "-c", "99999999", "Width"], 1, "no camera with serial number '99999999'"),
    (["set", "-c", "0", "Width"], 1, "expected FEATURE=VALUE"),
    (["set", "-c", "0", "Width=999999"], 1, "Width"),
    (["grab", "-n", "0"], 2, "--count"),
    (["frobnicate"], 2, "invalid choice"),
    (["grab", "-t", "-1"], 2, "--timeout"),
    (["grab", "-n", "1", "-o", "/proc/x/y"], 1, "/proc/x/y"),
    (["grab", "-n", "1", "-o", "{tmp}", "--pixel-format", "Purple9"], 1, "Purple9"),
    (["save-settings", "{tmp}/missing/s.txt"], 1, "missing/s.txt: No such file"),
    (["load-settings", "{tmp}/none.txt"], 1, "none.txt: No such file"),
    (["record", "-n", "1", "-o", "{tmp}/clip.avi", "--frame-rate", "1e-30"], 2, "--frame-rate"),
    (["record", "-n", "1", "-o", "{tmp}/clip.avi", "--frame-rate", "nan"], 2, "--frame-rate"),
    (["update-firmware", "-c", "7", "{tmp}/fw.cfw", "--dry-run"], 1, "there is no camera 7"),
])
def test_errors_are_one_clear_line(tmp_path, args, code, text):
    result = tervolo(*[a.format(tmp=tmp_path) for a in args], check=False)
    text = text.format(tmp=tmp_path)
    assert result.returncode == code and text in result.stderr, result.stderr
    assert result.stderr.startswith("tervolo: ") and result.stderr.count("\n") == 1, result.stderr
