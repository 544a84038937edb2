"""Firmware updates of the virtual cameras through the update library: the command line, the
checks that refuse an image before anything is written, the A/B switch and its interruption."""
import ctypes
import gc
import hashlib
import os
import pathlib

import pytest
import Tervolo
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from device_helpers import PlugRecorder
from firmware_images import make_firmware

DATA = pathlib.Path(__file__).resolve().parent / "data" / "firmware"

MONO, COLOR = "21000001", "21000002"
MessageCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
ProgressCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)


class Listener:
    """Message and progress callbacks installed as native addresses (ctypes takes the
    interpreter lock itself on the library's thread). `on_progress` may act mid-update."""

    def __init__(self):
        self.messages, self.progress = [], []
        self.on_progress = None
        self._message = MessageCallback(self._on_message)
        self._progress = ProgressCallback(self._on_progress)

    def _on_message(self, text):
        self.messages.append(text.decode())
        return 0

    def _on_progress(self, stage, percent, done, total):
        self.progress.append((stage.decode(), percent, done, total))
        return self.on_progress(percent) if self.on_progress else 0

    def install(self):
        Tervolo.CorvUpdate_SetMsgCallback(ctypes.cast(self._message, ctypes.c_void_p).value)
        Tervolo.CorvUpdate_SetProgCallback(ctypes.cast(self._progress, ctypes.c_void_p).value)

    @property
    def text(self):
        return "\n".join(self.messages)

    @property
    def wrote(self):
        return any(stage.startswith("Writing") for stage, *_ in self.progress)


@pytest.fixture
def listener(monkeypatch):
    monkeypatch.setenv("CORVUPDATE_TRUSTED_KEY", str(DATA / "test_signing.pub"))
    listener = Listener()
    listener.install()
    yield listener
    Tervolo.CorvUpdate_SetMsgCallback(0)
    Tervolo.CorvUpdate_SetProgCallback(0)


@pytest.fixture
def system():
    sdk = Tervolo.System.GetInstance()
    yield sdk
    gc.collect()


def firmware_version(system, serial):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(serial)
    camera.Init()
    version = camera.DeviceFirmwareVersion.GetValue()
    camera.DeInit()
    del camera
    cameras.Clear()
    return version


def newer(version, step=1):
    major, minor, patch = map(int, version.split("."))
    return f"{major}.{minor + step}.{patch}"


def make_image(tmp_path, version, model="Virtual Mono*", size=20000, key=None, name="image.cfw"):
    path = tmp_path / name
    payload = hashlib.sha256(version.encode()).digest() * (size // 32 + 1)
    make_firmware.write(path, make_firmware.image(model, version, payload[:size]),
                        key or make_firmware.load_key(DATA / "test_signing.key"))
    return path


def update(*args):
    return Tervolo.UpdateFirmwareConsole(["CorvUpdate", *map(str, args)])


def plug_control(system, serial):
    nodemap = system.GetInterfaces()[0].GetTLNodeMap()
    Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue(serial)
    return (Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")),
            Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")))


def test_help_goes_through_the_message_callback(listener):
    assert update("-h") == 0
    assert "Usage: CorvUpdate -f <file> (-R <serial> | -i <index> | --all)" in listener.text
    assert Tervolo.GetErrorMessage() == ""


@pytest.mark.parametrize("argv, fault", [
    ([], "no arguments"),
    (None, "no arguments"),  # a null character-pointer array
    (["prog"], "no firmware image given"),
    (["prog", "-f"], "option -f needs a value"),
    (["prog", "--bogus"], "unknown option '--bogus'"),
    (["prog", "stray"], "unexpected argument 'stray'"),
    (["prog", "-f", "x.cfw"], "exactly one of -R <serial>, -i <index> or --all"),
    (["prog", "-f", "x.cfw", "-R", MONO, "--all"], "exactly one of"),
    (["prog", "-f", "x.cfw", "-i", "first"], "needs a camera index"),
    (("prog", "-f", "a", "-f", "b", "--all"), "option -f is given twice"),
])
def test_wrong_arguments_return_usage_code(listener, argv, fault):
    assert Tervolo.UpdateFirmwareConsole(argv) == 2
    assert fault in Tervolo.GetErrorMessage()
    assert f"Error: {Tervolo.GetErrorMessage()}" in listener.messages


@pytest.mark.parametrize("argv", ["prog -h", ["prog", 5], ("prog", b"-h"), 7])
def test_argument_vector_must_be_a_list_of_str(argv):
    with pytest.raises(TypeError, match=r"in method 'UpdateFirmwareConsole', argument 1 of type 'int ARGC, char \*\*ARGV'"):
        Tervolo.UpdateFirmwareConsole(argv)


@pytest.mark.parametrize("arguments", [
    lambda image: ["-R", MONO, "-f", f"{image}\0.old", "--dry-run"],
    lambda image: ["-R", f"{MONO}\0x", "-f", image, "--dry-run"],
    lambda image: ["-R", MONO, "-f", image, "--dry-run\0"],
], ids=["file", "serial", "option"])
def test_a_nul_in_an_argument_is_refused(system, listener, tmp_path, arguments):
    # The name before the NUL is a valid image: an argument cut short there would pass the dry run.
    image = make_image(tmp_path, newer(firmware_version(system, MONO)))
    with pytest.raises(ValueError, match="NUL"):
        update(*arguments(image))
    assert listener.messages == [] and listener.progress == []


def test_a_nul_in_the_gui_argument_line_is_refused(system, listener, monkeypatch, tmp_path):
    # The line reaches the library whole (a str keeps its NUL): the library refuses the argument.
    monkeypatch.setenv("DISPLAY", ":99")
    image = make_image(tmp_path, newer(firmware_version(system, MONO)))
    assert Tervolo.UpdateFirmwareGUI(f'-R {MONO} --dry-run -f "{image}\0.old"') == 2
    assert "argument 5 holds a NUL character" in Tervolo.GetErrorMessage()
    assert not listener.wrote


@pytest.mark.parametrize("fifo", ["image", "signature", "key"])
def test_a_fifo_is_refused_without_blocking(system, tmp_path, isolated, monkeypatch, fifo):
    image = make_image(tmp_path, newer(firmware_version(system, MONO)))
    monkeypatch.setenv("CORVUPDATE_TRUSTED_KEY", str(DATA / "test_signing.pub"))
    if fifo == "image":
        image = tmp_path / "pipe.cfw"
        os.mkfifo(image)
    elif fifo == "signature":
        os.remove(f"{image}.sig")
        os.mkfifo(f"{image}.sig")
    else:
        os.mkfifo(tmp_path / "key.pub")
        monkeypatch.setenv("CORVUPDATE_TRUSTED_KEY", str(tmp_path / "key.pub"))
    # No process ever writes to the FIFO: a reader that opened it would wait for good.
    result = isolated(f"""
        import Tervolo
        code = Tervolo.UpdateFirmwareConsole(["CorvUpdate", "-R", "{MONO}", "-f", {str(image)!r}, "--dry-run"])
        print(code, Tervolo.GetErrorMessage())
    """, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout.startswith("1 ") and "is not a regular file" in result.stdout


def test_other_entry_points_refuse_wrong_arguments():
    with pytest.raises(ValueError, match=r"invalid null reference in method 'UpdateFirmware', argument 1 of type "
                                         r"'std::vector< std::string >'"):
        Tervolo.UpdateFirmware(None)
    with pytest.raises(TypeError, match=r"in method 'UpdateFirmware', argument 1 of type 'std::vector< std::string >'"):
        Tervolo.UpdateFirmware(["-h"])
    with pytest.raises(TypeError, match=r"in method 'UpdateFirmwareGUI', argument 1 of type 'std::string'"):
        Tervolo.UpdateFirmwareGUI(["-h"])


def test_a_callback_that_is_no_address_changes_nothing(listener):
    with pytest.raises(TypeError):
        Tervolo.CorvUpdate_SetProgCallback(lambda *args: 0)
    with pytest.raises(TypeError):
        Tervolo.CorvUpdate_SetMsgCallback("0x1234")
    assert update("-h") == 0 and listener.messages  # the installed callback still hears


def test_gui_without_display_refuses(listener, monkeypatch):
    monkeypatch.delenv("DISPLAY", raising=False)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    assert Tervolo.UpdateFirmwareGUI("-h") == 3
    assert "no display" in Tervolo.GetErrorMessage()


def test_gui_with_display_runs_the_same_update(system, listener, monkeypatch, tmp_path):
    monkeypatch.setenv("DISPLAY", ":99")
    folder = tmp_path / "with blanks"
    folder.mkdir()
    before = firmware_version(system, MONO)
    image = make_image(folder, newer(before))
    assert Tervolo.UpdateFirmwareGUI(f'-R {MONO} --dry-run -f "{image}"') == 0, Tervolo.GetErrorMessage()
    assert f"Dry run: camera {MONO} would go from firmware {before} to {newer(before)}" in listener.messages
    assert Tervolo.UpdateFirmwareGUI("--bogus") == 2


def test_error_message_is_none_before_any_update(isolated):
    result = isolated("import Tervolo; print(repr(Tervolo.GetErrorMessage()))")
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "None"


def test_update_writes_verifies_and_reboots(system, listener, tmp_path):
    before = firmware_version(system, MONO)
    target = newer(before)
    image = make_image(tmp_path, target, size=50000)
    recorder = PlugRecorder()
    system.RegisterEventHandler(recorder)
    try:
        assert update("-R", MONO, "-f", image) == 0, Tervolo.GetErrorMessage()
    finally:
        system.UnregisterEventHandler(recorder)
    assert Tervolo.GetErrorMessage() == ""
    assert firmware_version(system, MONO) == target
    assert recorder.seen == [("removal", int(MONO)), ("arrival", int(MONO))]
    percents = [percent for _, percent, _, _ in listener.progress]
    assert percents == sorted(percents) and percents[0] == 0 and percents[-1] == 100
    assert percents.count(100) == 1
    blocks = -(-(128 + 50000 + 32) // 1024)
    assert listener.progress[-1][2:] == (2 * blocks + 1, 2 * blocks + 1)
    assert {stage for stage, *_ in listener.progress} >= {f"Writing {MONO}", f"Verifying {MONO}", "Done"}
    assert f"Camera {MONO} now runs firmware {target}" in listener.messages


def test_update_by_index_and_of_all_matching_cameras(system, listener, tmp_path):
    serials = [camera.TLDevice.DeviceSerialNumber.GetValue() for camera in system.GetCameras()]
    versions = {serial: firmware_version(system, serial) for serial in serials}
    target = newer(max(versions.values(), key=lambda v: tuple(map(int, v.split(".")))))
    image = make_image(tmp_path, target, model="Virtual*")
    assert update("--all", "-f", image) == 0, Tervolo.GetErrorMessage()
    assert {serial: firmware_version(system, serial) for serial in serials} == {s: target for s in serials}
    percents = [percent for _, percent, _, _ in listener.progress]
    assert percents == sorted(percents) and percents[-1] == 100

    second = make_image(tmp_path, newer(target), model="Virtual*", name="second.cfw")
    assert update("-i", 1, "-f", second) == 0, Tervolo.GetErrorMessage()
    assert firmware_version(system, serials[1]) == newer(target)
    assert firmware_version(system, serials[0]) == target


def _flip_payload_byte(path):
    data = bytearray(path.read_bytes())
    data[200] ^= 0x01
    path.write_bytes(bytes(data))


def _truncate_and_resign(path):
    data = path.read_bytes()[:-100]
    make_firmware.write(path, data, make_firmware.load_key(DATA / "test_signing.key"))


def _sign_with_other_key(path):
    make_firmware.write(path, path.read_bytes(), Ed25519PrivateKey.generate())


def _corrupt_signature(path):
    signature = bytearray((path.parent / (path.name + ".sig")).read_bytes())
    signature[0] ^= 0x80
    (path.parent / (path.name + ".sig")).write_bytes(bytes(signature))


def _bad_magic(path):
    data = bytearray(path.read_bytes())
    data[0:8] = b"NOTFIRMW"
    make_firmware.write(path, bytes(data), make_firmware.load_key(DATA / "test_signing.key"))


@pytest.mark.parametrize("prepare, fault", [
    (_flip_payload_byte, "SHA-256 digest does not match"),
    (_truncate_and_resign, "truncated"),
    (_bad_magic, "bad magic"),
    (_sign_with_other_key, "signature does not verify"),
    (_corrupt_signature, "signature does not verify"),
    (lambda path: (path.parent / (path.name + ".sig")).unlink(), "no usable signature"),
    (lambda path: path.write_bytes(b""), "truncated"),
])
def test_damaged_images_are_refused_before_writing(system, listener, tmp_path, prepare, fault):
    before = firmware_version(system, MONO)
    image = make_image(tmp_path, newer(before))
    prepare(image)
    assert update("-R", MONO, "-f", image) == 1
    assert fault in Tervolo.GetErrorMessage()
    assert not listener.wrote and firmware_version(system, MONO) == before


@pytest.mark.parametrize("case, fault", [
    ("wrong model", "wrong model"),
    ("downgrade", "would be a downgrade"),
    ("unknown serial", "no camera with serial 99999999"),
    ("no such index", "there is no camera 7"),
    ("no matching camera", "no connected camera is a 'Line Scan*'"),
    ("untrusted test key", "does not verify against any trusted key"),
    ("unusable key file", "must hold one Ed25519 public key"),
    ("missing file", "cannot open"),
    ("streaming", "is streaming"),
])
def test_refusals_write_nothing(system, listener, tmp_path, monkeypatch, case, fault):
    before = firmware_version(system, MONO)
    image = make_image(tmp_path, newer(before), model="Virtual Color*" if case == "wrong model" else
                       "Line Scan*" if case == "no matching camera" else "Virtual Mono*")
    args = ["-R", MONO, "-f", image]
    if case == "downgrade":
        image = make_image(tmp_path, "0.0.1")
        args = ["-R", MONO, "-f", image]
    elif case == "unknown serial":
        args = ["-R", "99999999", "-f", image]
    elif case == "no such index":
        args = ["-i", 7, "-f", image]
    elif case == "no matching camera":
        args = ["--all", "-f", image]
    elif case == "untrusted test key":
        monkeypatch.delenv("CORVUPDATE_TRUSTED_KEY")
    elif case == "unusable key file":
        (tmp_path / "bad.pub").write_text("not a key\n")
        monkeypatch.setenv("CORVUPDATE_TRUSTED_KEY", str(tmp_path / "bad.pub"))
    elif case == "missing file":
        args = ["-R", MONO, "-f", tmp_path / "absent.cfw"]
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(MONO)
    if case == "streaming":
        camera.Init()
        camera.BeginAcquisition()
    try:
        assert update(*args) == 1
    finally:
        if case == "streaming":
            camera.EndAcquisition()
            camera.DeInit()
        del camera
        cameras.Clear()
    assert fault in Tervolo.GetErrorMessage()
    assert f"Error: {Tervolo.GetErrorMessage()}" in listener.messages
    assert not listener.wrote and firmware_version(system, MONO) == before


def test_downgrade_and_dry_run_on_request(system, listener, tmp_path):
    before = firmware_version(system, MONO)
    older = make_image(tmp_path, "1.0.0")
    assert update("-R", MONO, "-f", older, "--allow-downgrade", "--dry-run") == 0
    assert f"Dry run: camera {MONO} would go from firmware {before} to 1.0.0" in listener.messages
    assert not listener.wrote and firmware_version(system, MONO) == before
    assert update("-R", MONO, "-f", older, "--allow-downgrade") == 0, Tervolo.GetErrorMessage()
    assert firmware_version(system, MONO) == "1.0.0"


def test_update_while_another_runs_on_the_camera_is_refused(system, listener, tmp_path):
    before = firmware_version(system, MONO)
    image = make_image(tmp_path, newer(before))
    nested = []

    def second_update(percent):
        if not nested:
            nested.append((update("-R", MONO, "-f", image), Tervolo.GetErrorMessage()))
        return 0

    listener.on_progress = second_update
    assert update("-R", MONO, "-f", image) == 0, Tervolo.GetErrorMessage()
    assert nested == [(1, f"camera {MONO} is already being updated")]
    assert firmware_version(system, MONO) == newer(before)


@pytest.mark.parametrize("interruption, fault", [("unplug", "interrupted"), ("cancel", "cancelled")])
def test_interrupted_update_keeps_the_old_firmware(system, listener, tmp_path, interruption, fault):
    before = firmware_version(system, MONO)
    image = make_image(tmp_path, newer(before), size=100000)
    unplug, plug = plug_control(system, MONO)

    def interrupt(percent):
        if percent < 25:
            return 0
        if interruption == "unplug":
            unplug.Execute()  # the cable is pulled in the middle of the transfer
            return 0
        return 1

    listener.on_progress = interrupt
    try:
        assert update("-R", MONO, "-f", image) == 1
    finally:
        plug.Execute()
    assert fault in Tervolo.GetErrorMessage() and f"keeps firmware {before}" in Tervolo.GetErrorMessage()
    assert listener.progress[-1][1] < 100
    assert firmware_version(system, MONO) == before
    # The camera takes the same image afterwards.
    listener.on_progress = None
    assert update("-R", MONO, "-f", image) == 0, Tervolo.GetErrorMessage()
    assert firmware_version(system, MONO) == newer(before)


def test_tool_makes_images_the_library_accepts(system, listener, tmp_path, monkeypatch):
    before = firmware_version(system, COLOR)
    key = tmp_path / "own.key"
    payload = tmp_path / "payload.bin"
    payload.write_bytes(os.urandom(3000))
    assert make_firmware.main(["--model", "Virtual Color Camera", "--version", newer(before), "--new-key", str(key),
                               "--payload", str(payload), "-o", str(tmp_path / "own.cfw")]) == 0
    data = (tmp_path / "own.cfw").read_bytes()
    assert data[:8] == b"CORVFW\r\n" and len(data) == 128 + 3000 + 32
    assert hashlib.sha256(data[:-32]).digest() == data[-32:]
    monkeypatch.setenv("CORVUPDATE_TRUSTED_KEY", str(key) + ".pub")
    assert update("-R", COLOR, "-f", tmp_path / "own.cfw") == 0, Tervolo.GetErrorMessage()
    assert firmware_version(system, COLOR) == newer(before)
