"""Every example runs to the end, as a user would start it, and says what it did."""
import importlib.util
import os
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLES = ROOT / "examples"
KEYS = pathlib.Path(__file__).resolve().parent / "data" / "firmware"

# Example -> a text its output must hold.
EXPECTED = {
    "first_grab.py": "<ImagePtr 640\u00d7480 Mono8",
    "chunk_data.py": "frame 4: timestamp",
    "software_trigger.py": "without a trigger:",
    "colour_conversion.py": "mean grey level",
    "events_and_handlers.py": "20 frames by handler",
    "hot_plug.py": "removed 21000001",
    "multi_camera.py": "21000002 <ImagePtr 320\u00d7240",
    "settings_files.py": "loaded: <LoadResult ok>",
    "update_firmware.py": "Dry run",
    "demo.py": "",
}
RUN_ELSEWHERE = {"record_video.py"}  # test_video.py runs it and checks its files


def test_every_example_is_run():
    assert sorted(p.name for p in EXAMPLES.glob("*.py")) == sorted([*EXPECTED, *RUN_ELSEWHERE])


def firmware_file(folder):
    spec = importlib.util.spec_from_file_location("make_firmware", ROOT / "tools" / "make_firmware.py")
    make_firmware = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(make_firmware)
    path = folder / "fw.cfw"
    make_firmware.write(path, make_firmware.image("Virtual Mono*", "9.9.9", b"\x02" * 4096),
                        make_firmware.load_key(KEYS / "test_signing.key"))
    return path


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_example_runs(name, tmp_path):
    args = [str(firmware_file(tmp_path)), "21000001", "--dry-run"] if name == "update_firmware.py" else []
    result = subprocess.run([sys.executable, str(EXAMPLES / name), *args], cwd=tmp_path, capture_output=True,
                            text=True, timeout=300,
                            env=dict(os.environ, CORVUPDATE_TRUSTED_KEY=str(KEYS / "test_signing.pub")))
    assert result.returncode == 0, result.stdout + result.stderr
    assert EXPECTED[name] in result.stdout, result.stdout
