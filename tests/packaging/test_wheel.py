"""The wheel as a user gets it: installed into a fresh virtual environment, imported from
another folder with an empty LD_LIBRARY_PATH, with every library it loads either inside the
wheel or part of the base system.

The wheel is $TERVOLO_WHEEL (./run test builds it with ./run wheel) or the one in dist/."""
import json
import os
import pathlib
import re
import subprocess
import sys
import textwrap
import tomllib
import zipfile

import numpy as np
import pytest
from PIL import Image

ROOT = pathlib.Path(__file__).resolve().parents[2]

# The base system: glibc's libraries, the loader, the C++ and GCC runtimes and zlib.
BASE_SYSTEM = {"linux-vdso.so.1", "ld-linux-x86-64.so.2", "libc.so.6", "libm.so.6", "libmvec.so.1",
               "libpthread.so.0", "libdl.so.2", "librt.so.1", "libresolv.so.2", "libstdc++.so.6",
               "libgcc_s.so.1", "libz.so.1"}
# What the manylinux policy also counts as present on every system, so that the repair leaves it
# out: the distribution's FFmpeg reaches the X11 and GLib libraries (hardware decoding, SVG).
MANYLINUX_ALSO = {"libX11.so.6", "libXext.so.6", "libXrender.so.1", "libglib-2.0.so.0", "libgobject-2.0.so.0",
                  "libgthread-2.0.so.0", "libexpat.so.1", "libGL.so.1", "libICE.so.6", "libSM.so.6"}
SYSTEM = BASE_SYSTEM | MANYLINUX_ALSO


def find_wheel():
    named = os.environ.get("TERVOLO_WHEEL")
    if named:
        return pathlib.Path(named)
    wheels = sorted((ROOT / "dist").glob("tervolo-*.whl"), key=lambda p: p.stat().st_mtime)
    if not wheels:
        pytest.skip("no wheel: ./run wheel builds one")
    return wheels[-1]


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("PYTHON", "LD_", "VIRTUAL_ENV"))}
    env.update(LD_LIBRARY_PATH="", PYTHONNOUSERSITE="1", **extra)
    return env


@pytest.fixture(scope="module")
def wheel():
    path = find_wheel()
    assert path.is_file(), f"{path} is missing"
    return path


@pytest.fixture(scope="module")
def installed(wheel, tmp_path_factory):
    """A fresh venv holding the wheel (installed offline) and, through a .pth file, only NumPy
    of the test environment. Returns (python, site-packages)."""
    venv = tmp_path_factory.mktemp("fresh") / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(venv)], check=True)
    python = venv / "bin" / "python"
    site = pathlib.Path(subprocess.run([str(python), "-c", "import sysconfig; print(sysconfig.get_path('purelib'))"],
                                       check=True, capture_output=True, text=True).stdout.strip())
    subprocess.run([sys.executable, "-m", "pip", "--python", str(python), "install", "-q", "--no-deps",
                    "--no-index", str(wheel)], check=True, env=clean_env())
    numpy_only = venv / "numpy-only"
    numpy_only.mkdir()
    numpy_dir = pathlib.Path(np.__file__).parent
    for name in ("numpy", "numpy.libs"):
        if (numpy_dir.parent / name).exists():
            (numpy_only / name).symlink_to(numpy_dir.parent / name)
    (site / "numpy_only.pth").write_text(f"{numpy_only}\n")
    return python, site


SMOKE = r"""
import json, sys
import numpy as np
import Tervolo, _Tervolo

out = {"Tervolo": Tervolo.__file__, "_Tervolo": _Tervolo.__file__, "version": Tervolo.__version__}
system = Tervolo.System.GetInstance()
v = system.GetLibraryVersion()
out["library"] = [v.major, v.minor, v.type, v.build]
cameras = system.GetCameras()
camera = cameras.GetBySerial("21000001")
camera.Init()
camera.Width.SetValue(64)
camera.Height.SetValue(48)
camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
camera.BeginAcquisition()
image = camera.GetNextImage(5000)
pixels = image.GetNDArray()
np.save("frame.npy", pixels)
image.Save("frame.png")             # libpng
image.Save("frame.tif")             # libtiff
writer = Tervolo.CorvVideo()        # FFmpeg
writer.Open("clip", Tervolo.MJPGOption())
writer.Append(image)
writer.Close()
image.Release()
camera.EndAcquisition()
camera.DeInit()
del camera
cameras.Clear()
system.ReleaseInstance()
with open("/proc/self/maps") as maps:
    out["mapped"] = sorted({line.split()[-1] for line in maps if ".so" in line.rsplit("/", 1)[-1]})
print(json.dumps(out))
"""

BASELINE = r"""
import json, numpy
with open("/proc/self/maps") as maps:
    print(json.dumps(sorted({line.split()[-1] for line in maps if ".so" in line.rsplit("/", 1)[-1]})))
"""


@pytest.fixture(scope="module")
def smoke(installed, tmp_path_factory):
    python, site = installed
    folder = tmp_path_factory.mktemp("elsewhere")
    result = subprocess.run([str(python), "-c", SMOKE], cwd=folder, capture_output=True, text=True,
                            timeout=120, env=clean_env(PYTHONFAULTHANDLER="1"))
    assert result.returncode == 0, result.stderr
    baseline = subprocess.run([str(python), "-c", BASELINE], cwd=folder, capture_output=True, text=True,
                              timeout=120, env=clean_env(), check=True)
    return json.loads(result.stdout), set(json.loads(baseline.stdout)), folder


def test_the_module_comes_from_the_fresh_environment_with_its_versions(installed, smoke):
    python, site = installed
    out, _, _ = smoke
    for name in ("Tervolo", "_Tervolo"):
        assert pathlib.Path(out[name]).parent == site
    project = tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]
    assert out["version"] == project["version"]
    assert out["library"] == [2, 7, 0, 128]


def test_the_wheel_is_named_for_its_version_and_a_manylinux_platform(wheel):
    version = tomllib.loads((ROOT / "pyproject.toml").read_text())["project"]["version"]
    tag = f"cp{sys.version_info.major}{sys.version_info.minor}"
    assert re.fullmatch(rf"tervolo-{re.escape(version)}-{tag}-{tag}-manylinux_2_\d+_x86_64\.whl", wheel.name), wheel.name


def test_only_the_module_sits_at_the_top_of_site_packages(wheel):
    with zipfile.ZipFile(wheel) as z:
        top = {name.split("/", 1)[0] for name in z.namelist()}
        libs = {pathlib.PurePosixPath(n).name for n in z.namelist() if n.startswith("_tervolo/lib/")}
    dist_info = {t for t in top if t.endswith(".dist-info")}
    assert len(dist_info) == 1
    extension = {t for t in top if re.fullmatch(r"_Tervolo\.cpython-.*\.so", t)}
    assert len(extension) == 1
    assert top - dist_info - extension <= {"Tervolo.py", "Tervolo.pyi", "Tervolo-stubs", "_tervolo"}
    assert {"Tervolo.py", "_tervolo", "Tervolo-stubs"} <= top  # the stub-only distribution type checkers find
    # The SDK's three libraries and the libraries they link, side by side.
    for stem in ("libCorvane.so", "libCorvVideo.so", "libCorvUpdate.so", "libxml2-", "libzip-", "libpng16-",
                 "libtiff-", "libopenjp2-", "libavcodec-", "libavformat-", "libsodium-"):
        assert any(lib.startswith(stem) for lib in libs), stem


def ldd(path):
    """{needed soname: resolved path or None} as the loader sees it with no extra search path."""
    result = subprocess.run(["ldd", str(path)], capture_output=True, text=True, env=clean_env(), check=True)
    resolved = {}
    for line in result.stdout.splitlines():
        line = line.strip()
        if line == "statically linked":  # a library that needs no other
            continue
        if "=>" in line:
            name, target = (part.strip() for part in line.split("=>", 1))
            resolved[name] = None if target.startswith("not found") else target.split(" (")[0]
        elif line:
            resolved[pathlib.Path(line.split(" (")[0]).name] = line.split(" (")[0]
    return resolved


@pytest.fixture(scope="module")
def dependencies(installed):
    """{binary of the wheel: its dependencies as ldd resolves them} and the files of the system
    libraries it uses, with what those bring themselves (what libX11 needs comes with libX11)."""
    python, site = installed
    binaries = sorted(site.glob("_Tervolo*.so")) + sorted((site / "_tervolo" / "lib").iterdir())
    resolved = {binary: ldd(binary) for binary in binaries}
    system_files = set()
    for deps in resolved.values():
        for name, target in deps.items():
            if name in SYSTEM and target and target.startswith("/"):
                system_files.add(pathlib.Path(target).resolve())
                if name in MANYLINUX_ALSO:
                    system_files |= {pathlib.Path(t).resolve() for t in ldd(target).values() if t and t.startswith("/")}
    return resolved, system_files


def test_every_dependency_resolves_inside_the_wheel_or_to_the_system(installed, dependencies):
    python, site = installed
    resolved, system_files = dependencies
    assert len(resolved) > 4
    outside = {}
    for binary, deps in resolved.items():
        for name, target in deps.items():
            path = pathlib.Path(target).resolve() if target else None
            if path is None or not (path.is_relative_to(site) or name in SYSTEM or path in system_files):
                outside.setdefault(f"{name} => {target}", []).append(binary.name)
    assert not outside


def test_the_libraries_it_loads_are_its_own_or_the_systems(installed, dependencies, smoke):
    python, site = installed
    _, system_files = dependencies
    out, baseline, _ = smoke
    loaded = {pathlib.Path(p).resolve() for p in set(out["mapped"]) - baseline}
    assert any(p.name.startswith("libCorvane") for p in loaded)
    foreign = {p for p in loaded if not p.is_relative_to(site) and p not in system_files}
    assert not foreign


def test_frames_and_files_from_the_installed_wheel(smoke):
    _, _, folder = smoke
    pixels = np.load(folder / "frame.npy")
    assert pixels.shape == (48, 64) and pixels.dtype == np.uint8 and pixels.std() > 0
    for name in ("frame.png", "frame.tif"):
        np.testing.assert_array_equal(np.asarray(Image.open(folder / name)), pixels)
    videos = list(folder.glob("clip*"))
    assert len(videos) == 1 and videos[0].stat().st_size > 100
