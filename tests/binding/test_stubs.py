"""The type stubs installed beside the proxy module: the examples type-check against them, the
stubs agree with the built module, and every camera feature attribute has its node type."""
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
import Tervolo

ROOT = Path(__file__).resolve().parents[2]
EXAMPLES = sorted(str(p) for p in (ROOT / "examples").glob("*.py"))
ALLOWLIST = Path(__file__).with_name("stubtest_allowlist.txt")
NODE_CLASSES = {"integer": "IInteger", "float": "IFloat", "boolean": "IBoolean", "command": "ICommand",
                "string": "IString", "register": "IRegister"}


@pytest.fixture(scope="module")
def stub_dir(tmp_path_factory):
    stub = Path(Tervolo.__file__).with_suffix(".pyi")
    assert stub.is_file(), "Tervolo.pyi is installed beside Tervolo.py"
    folder = tmp_path_factory.mktemp("stubs")
    shutil.copy(stub, folder / "Tervolo.pyi")
    return folder


def run_mypy(stub_dir, *args, module="mypy"):
    env = {"MYPYPATH": str(stub_dir), "PATH": "/usr/bin:/bin"}
    return subprocess.run([sys.executable, "-m", module, "--cache-dir", str(stub_dir / ".cache"), *args],
                          capture_output=True, text=True, env=env, cwd=stub_dir)


def class_body(stub_text, name):
    match = re.search(rf"^class {name}\b.*?:\n((?:    .*\n|\n)*?)(?=^class |\Z)", stub_text, re.M)
    assert match, name
    return match.group(1)


def test_camera_feature_attributes_have_their_node_types(stub_dir):
    text = (stub_dir / "Tervolo.pyi").read_text()
    expected = {}
    for line in (ROOT / "tools/catalog/data/camera_features.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            name, kind, enum = line.split("\t")[:3]
            expected[name] = f"IEnumerationT_{enum}" if kind == "enumeration" else NODE_CLASSES[kind]
    assert len(expected) == 674
    for cls in ("Camera", "_SWIG_CamPtr"):
        found = dict(re.findall(r"^    (\w+): (\w+)$", class_body(text, cls), re.M))
        assert {k: found.get(k) for k in expected} == expected


def test_examples_type_check(stub_dir):
    result = run_mypy(stub_dir, "--ignore-missing-imports", *EXAMPLES)
    assert result.returncode == 0, result.stdout + result.stderr


def test_stubs_catch_a_wrong_argument(stub_dir):
    program = stub_dir / "wrong.py"
    program.write_text("import Tervolo\n"
                       "camera = Tervolo.System.GetInstance().GetCameras()[0]\n"
                       "camera.ExposureTime.SetValue('fast')\n"
                       "image: Tervolo.ImagePtr = camera.GetNextImage(1000)\n"
                       "width: str = image.GetWidth()\n")
    result = run_mypy(stub_dir, str(program))
    assert result.returncode == 1
    assert 'wrong.py:3: error: Argument 1 to "SetValue" of "IFloat"' in result.stdout
    assert "wrong.py:5: error: Incompatible types in assignment" in result.stdout


def test_stubs_agree_with_the_built_module(stub_dir):
    result = run_mypy(stub_dir, "Tervolo", "--allowlist", str(ALLOWLIST), module="mypy.stubtest")
    assert result.returncode == 0, result.stdout[-6000:] + result.stderr
