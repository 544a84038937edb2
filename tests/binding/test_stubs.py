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
    cache = ["--cache-dir", str(stub_dir / ".cache")] if module == "mypy" else []
    return subprocess.run([sys.executable, "-m", module, *cache, *args],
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
        body = class_body(text, cls)
        # A feature is a property: its getter gives the node; the setter also takes plain values.
        found = dict(re.findall(r"^    (\w+): (\w+)$", body, re.M) + re.findall(r"^    def (\w+)\(self\) -> (\w+):", body, re.M))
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


# README snippets that continue the guide's story get the names it has set up by then.
SNIPPET_PRELUDE = """import Tervolo
system = Tervolo.System.GetInstance()
camera = system.GetCameras()[0]
image = camera.GetNextImage(1000)
"""


@pytest.fixture(scope="module")
def typed_programs(tmp_path_factory):
    """Every example and every Python block of the README, as files to type-check (without
    MYPYPATH: the installed stub distribution is what the checkers must find)."""
    folder = tmp_path_factory.mktemp("typed")
    blocks = re.findall(r"^```python\n(.*?)^```", (ROOT / "README.md").read_text(), re.M | re.S)
    assert blocks
    files = []
    for index, block in enumerate(blocks):
        path = folder / f"readme_{index}.py"
        path.write_text(block if "import Tervolo" in block else SNIPPET_PRELUDE + block)
        files.append(str(path))
    return folder, files + EXAMPLES


def test_installed_stubs_are_found_without_configuration():
    stubs = Path(Tervolo.__file__).parent / "Tervolo-stubs" / "__init__.pyi"
    assert stubs.is_file(), "the -stubs distribution is installed beside the module"
    assert stubs.read_text() == Path(Tervolo.__file__).with_suffix(".pyi").read_text()


def test_examples_and_readme_pass_mypy(typed_programs):
    folder, files = typed_programs
    result = subprocess.run([sys.executable, "-m", "mypy", "--check-untyped-defs", "--ignore-missing-imports",
                             "--cache-dir", str(folder / ".cache"), *files],
                            capture_output=True, text=True, cwd=folder, env={"PATH": "/usr/bin:/bin"})
    assert result.returncode == 0, result.stdout + result.stderr


def test_examples_and_readme_pass_pyright(typed_programs):
    folder, files = typed_programs
    pyright = Path(sys.executable).with_name("pyright")
    if not pyright.exists():
        pytest.skip("pyright is not installed (requirements-dev.txt)")
    result = subprocess.run([str(pyright), "--pythonpath", sys.executable, *files],
                            capture_output=True, text=True, cwd=folder,
                            env={"PATH": "/usr/bin:/bin", "HOME": str(folder)})
    assert result.returncode == 0, result.stdout[-6000:] + result.stderr


@pytest.mark.parametrize("line, error", [
    ("camera.Width = 640", None),
    ("camera.ExposureTime = 5000.0", None),
    ("camera.PixelFormat = 'Mono8'", None),
    ("camera.Width = camera.Width", None),
    ("camera.Width = 'wide'", 'Incompatible types in assignment'),
    ("camera.ExposureTime = camera.Width", 'Incompatible types in assignment'),
    ("pixels: int = image.GetNDArray()", 'Incompatible types in assignment (expression has type "ndarray'),
    ("bridge: str = Tervolo.log_to_logging()", '"LogBridge"'),
    ("failures: int = Tervolo.load_settings(camera, 'x.txt').failures", '"list[tuple[str, str]]"'),
])
def test_feature_assignment_types(tmp_path, line, error):
    program = tmp_path / "program.py"
    program.write_text(SNIPPET_PRELUDE + line + "\n")
    result = subprocess.run([sys.executable, "-m", "mypy", "--cache-dir", str(tmp_path / ".cache"), str(program)],
                            capture_output=True, text=True, cwd=tmp_path, env={"PATH": "/usr/bin:/bin"})
    if error is None:
        assert result.returncode == 0, result.stdout
    else:
        assert result.returncode == 1 and error in result.stdout, result.stdout


def test_public_types_name_no_private_class(stub_dir):
    text = (stub_dir / "Tervolo.pyi").read_text()
    annotations = [line for line in text.splitlines() if not line.startswith("class ")
                   and not line.lstrip().startswith(('"""', "#"))]
    assert not [line for line in annotations if re.search(r"[:>\[|]\s*'?_SWIG_", line)]
    assert '"""Time the sensor collects light' in text or "Time the sensor collects light" in text
