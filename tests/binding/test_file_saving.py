"""Saving and loading files safely: names with a NUL, failed writes, symbolic links, devices and
FIFOs, the process umask, and errors that name the file asked for. Files are checked with
Pillow (an independent reader) and the operating system's own view of them."""
import os
import shutil
import socket
import stat
import subprocess
import sys
import textwrap

import numpy as np
import pytest
import Tervolo
from PIL import Image as PILImage

EXTENSIONS = [".png", ".jpg", ".jp2", ".j2k", ".tif", ".bmp", ".pgm", ".raw"]


def grey(width=16, height=8, seed=0):
    array = np.random.default_rng(seed).integers(0, 256, (height, width), np.uint8)
    return array, Tervolo.Image.Create(width, height, 0, 0, Tervolo.PixelFormat_Mono8, array.ravel().copy())


def image_list():
    images = Tervolo.ImageList()
    images.Add(grey()[1])
    return images


def leftovers(folder):
    """Hidden temporary files left behind in `folder`."""
    return sorted(name for name in os.listdir(folder) if name.startswith("."))


# --- NUL characters in file names -----------------------------------------------------------

@pytest.mark.parametrize("call", [
    lambda base: grey()[1].Save(base + ".png\0.bmp"),
    lambda base: grey()[1].Save(base + ".png\0.bmp", Tervolo.PNGOption()),
    lambda base: grey()[1].Save(base + ".raw\0", Tervolo.RAW),
    lambda base: Tervolo.Image.Load(base + ".png\0.bmp"),
    lambda base: image_list().Save(base + ".cvl\0x"),
    lambda base: Tervolo.ImageList.Load(base + ".cvl\0x"),
    lambda base: Tervolo.CorvVideo().Open(base + ".avi\0.mp4", Tervolo.AVIOption()),
], ids=["save", "save-option", "save-format", "load", "list-save", "list-load", "video-open"])
def test_a_nul_in_a_file_name_is_refused(tmp_path, call):
    base = str(tmp_path / "a")
    # The part before the NUL exists, so a call cut short there would succeed.
    grey()[1].Save(base + ".png")
    image_list().Save(base + ".cvl")
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}
    with pytest.raises(ValueError, match="NUL"):
        call(base)
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before


# --- a write that fails keeps the old file ------------------------------------------------

@pytest.mark.parametrize("extension", EXTENSIONS + [".cvl"])
def test_a_failed_write_keeps_the_old_file_and_names_the_file(isolated, tmp_path, extension):
    # The file size limit makes the first write past it fail (EFBIG; the interpreter ignores
    # SIGXFSZ), as a full disk would, at whichever write or close the writer reaches it.
    path = tmp_path / f"frame{extension}"
    path.write_bytes(b"old contents")
    result = isolated(f"""
        import os, resource, numpy as np, Tervolo
        path = {str(path)!r}
        mono = path.endswith(".pgm")
        noise = np.random.default_rng(1).integers(0, 256, 256 * 256 * (1 if mono else 3), np.uint8)
        fmt = Tervolo.PixelFormat_Mono8 if mono else Tervolo.PixelFormat_RGB8
        image = Tervolo.Image.Create(256, 256, 0, 0, fmt, noise)
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))
        try:
            if path.endswith(".cvl"):
                images = Tervolo.ImageList()
                images.Add(image)
                images.Save(path)
            elif path.endswith((".jp2", ".j2k")):
                option = Tervolo.JPG2Option()
                option.quality = 100
                image.Save(path, option)
            else:
                image.Save(path)
            print("saved")
        except Tervolo.CorvaneException as error:
            print("refused", error.errorcode == Tervolo.CORVANE_ERR_IO)
            print(str(error))
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "refused True", result.stdout
    assert f"'{path}'" in lines[1] and f".{path.name}." not in lines[1]
    assert path.read_bytes() == b"old contents"
    assert leftovers(tmp_path) == []


# --- symbolic links, devices, FIFOs -------------------------------------------------------

@pytest.mark.parametrize("layout", ["existing", "missing", "relative", "chain"])
def test_saving_onto_a_link_writes_its_target(tmp_path, layout):
    (tmp_path / "store").mkdir()
    target = tmp_path / "store" / "picture.png"
    if layout != "missing":
        target.write_bytes(b"old")
    link = tmp_path / "link.png"
    if layout == "relative":
        link.symlink_to(os.path.join("store", "picture.png"))
    elif layout == "chain":
        (tmp_path / "middle.png").symlink_to(target)
        link.symlink_to(tmp_path / "middle.png")
    else:
        link.symlink_to(target)
    array, image = grey()
    image.Save(str(link))
    assert link.is_symlink() and os.path.realpath(link) == str(target)
    np.testing.assert_array_equal(np.asarray(PILImage.open(target)), array)
    assert leftovers(tmp_path) == [] and leftovers(tmp_path / "store") == []


@pytest.mark.parametrize("save", [
    lambda path: grey()[1].Save(path),
    lambda path: grey()[1].Save(path, Tervolo.RAW),
    lambda path: image_list().Save(path),
], ids=["png", "raw", "list"])
@pytest.mark.parametrize("kind, word", [("fifo", "FIFO"), ("device", "device"), ("socket", "socket")])
@pytest.mark.parametrize("through_link", [False, True])
def test_a_non_regular_target_is_never_replaced(tmp_path, save, kind, word, through_link):
    target = tmp_path / "special.png"
    if kind == "fifo":
        os.mkfifo(target)
    elif kind == "device":
        try:  # a null device of our own, never the system's
            os.mknod(target, stat.S_IFCHR | 0o666, os.makedev(1, 3))
        except PermissionError:
            pytest.skip("making a device node needs root")
    else:
        listener = socket.socket(socket.AF_UNIX)
        listener.bind(str(target))
    before = os.stat(target)
    name = target
    if through_link:
        name = tmp_path / "link.png"
        name.symlink_to(target)
    with pytest.raises(Tervolo.CorvaneException, match=word) as error:
        save(str(name))
    assert error.value.errorcode == Tervolo.CORVANE_ERR_INVALID_PARAMETER
    after = os.stat(name)
    assert (after.st_ino, after.st_mode) == (before.st_ino, before.st_mode)
    assert leftovers(tmp_path) == []


def test_a_link_loop_is_refused(tmp_path):
    (tmp_path / "a.png").symlink_to(tmp_path / "b.png")
    (tmp_path / "b.png").symlink_to(tmp_path / "a.png")
    with pytest.raises(Tervolo.CorvaneException, match="symbolic links"):
        grey()[1].Save(str(tmp_path / "a.png"))


LOADS = [
    "Tervolo.Image.Load(path + '.png')",
    "Tervolo.Image.Load(path + '.raw')",
    "Tervolo.ImageList.Load(path + '.cvl')",
]


@pytest.mark.parametrize("load", LOADS)
def test_loading_a_fifo_is_refused_without_blocking(isolated, tmp_path, load):
    base = str(tmp_path / "pipe")
    for extension in (".png", ".raw", ".cvl"):
        os.mkfifo(base + extension)
    # No process ever writes to the FIFO: a reader that opened it would wait for good.
    result = isolated(f"""
        import Tervolo
        path = {base!r}
        try:
            {load}
        except Tervolo.CorvaneException as error:
            print(error.errorcode == Tervolo.CORVANE_ERR_IO, str(error))
    """, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("True ") and "a FIFO, not a regular file" in result.stdout


# --- the umask and the saved file's permissions ----------------------------------------------

def test_saving_never_changes_the_process_umask(tmp_path):
    # The umask is the whole process's: changing it even briefly gives files another thread
    # creates meanwhile other permissions. The system call tracer sees every change.
    strace = shutil.which("strace")
    if strace is None or subprocess.run([strace, "-qq", "-e", "trace=none", "true"], capture_output=True).returncode:
        pytest.skip("needs strace, allowed to trace")
    script = textwrap.dedent(f"""
        import os, numpy as np, Tervolo
        image = Tervolo.Image.Create(4, 4, 0, 0, Tervolo.PixelFormat_Mono8, np.zeros(16, np.uint8))
        for extension in {EXTENSIONS!r}:
            image.Save(os.path.join({str(tmp_path)!r}, "x" + extension))
        images = Tervolo.ImageList()
        images.Add(image)
        images.Save(os.path.join({str(tmp_path)!r}, "x.cvl"))
    """)
    log = tmp_path / "calls.log"
    result = subprocess.run([strace, "-f", "-qq", "-e", "trace=umask", "-o", str(log), sys.executable, "-c", script],
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert len(list(tmp_path.glob("x.*"))) == len(EXTENSIONS) + 1
    assert [line for line in log.read_text().splitlines() if "umask(" in line] == []


@pytest.mark.parametrize("umask, existing, expected", [
    (0o022, None, 0o644),
    (0o077, None, 0o600),
    (0o027, 0o600, 0o600),   # a replaced file keeps its permissions
    (0o022, 0o664, 0o664),
])
def test_saved_file_permissions(tmp_path, umask, existing, expected):
    path = tmp_path / "x.png"
    if existing is not None:
        path.write_bytes(b"old")
        path.chmod(existing)
    old = os.umask(umask)
    try:
        grey()[1].Save(str(path))
        assert os.umask(umask) == umask
    finally:
        os.umask(old)
    assert stat.S_IMODE(path.stat().st_mode) == expected
