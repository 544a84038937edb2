"""Every example runs to the end, as a user would start it, and says what it did."""
import os
import pathlib
import subprocess
import sys

import pytest
from firmware_images import signed_image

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
    return signed_image(folder / "fw.cfw", payload=b"\x02" * 4096)


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_example_runs(name, tmp_path):
    args = [str(firmware_file(tmp_path)), "21000001", "--dry-run"] if name == "update_firmware.py" else []
    result = subprocess.run([sys.executable, str(EXAMPLES / name), *args], cwd=tmp_path, capture_output=True,
                            text=True, timeout=300,
                            env=dict(os.environ, CORVUPDATE_TRUSTED_KEY=str(KEYS / "test_signing.pub")))
    assert result.returncode == 0, result.stdout + result.stderr
    assert EXPECTED[name] in result.stdout, result.stdout
