"""The virtual camera's file system through its node map: user sets as files (read, replaced,
refused when unsound, reset by Delete), the user data file kept like flash, its capacity."""
import gc
import pathlib
import re
import threading
import zlib

import numpy as np
import pytest
import Tervolo

from device_files import BLOCK, open_file, operation, read_file, select, write_blocks, write_file
from device_helpers import SERIAL, reset_and_wait

CAPACITY = 128 + (64 << 20) + 32  # UserFile1: the largest firmware image
# Settings a user set carries, away from their factory values.
SETTINGS = [("ExposureTime", 4321.123456789), ("Gain", 6.1), ("BlackLevel", 1.5), ("Width", 640), ("OffsetX", 16),
            ("PixelFormat", "Mono12p"), ("ReverseX", True), ("Gamma", 0.7), ("TriggerMode", "On")]


def node(cam, name):
    return getattr(cam, name)


def set_value(cam, name, value):
    feature = node(cam, name)
    if isinstance(value, str):
        feature.FromString(value)
    else:
        feature.SetValue(value)


def get_value(cam, name, value):
    feature = node(cam, name)
    return feature.ToString() if isinstance(value, str) else feature.GetValue()


def load(cam, selector):
    cam.UserSetSelector.SetValue(selector)
    cam.UserSetLoad.Execute()


def save(cam, selector):
    cam.UserSetSelector.SetValue(selector)
    cam.UserSetSave.Execute()


@pytest.fixture
def cam(camera):
    load(camera, Tervolo.UserSetSelector_Default)
    yield camera
    if camera.IsValid() and camera.IsInitialized():
        operation(camera, "Close")
        load(camera, Tervolo.UserSetSelector_Default)
        for file in ("UserSet0", "UserSet1", "UserFile1"):
            select(camera, file)
            operation(camera, "Delete")


def with_crc(body):
    """A user-set file with its checksum line (zlib's CRC-32 over the bytes before it)."""
    return body + b"CRC32\t%08x\n" % zlib.crc32(body)


def body_of(file):
    assert file.endswith(b"\n") and file.rsplit(b"\n", 2)[-2].startswith(b"CRC32\t")
    return file[:file.rindex(b"CRC32\t")]


def test_a_user_set_exported_and_imported_elsewhere_loads_the_same_settings(cam):
    for name, value in SETTINGS:
        set_value(cam, name, value)
    save(cam, Tervolo.UserSetSelector_UserSet0)
    exported = read_file(cam, "UserSet0")
    assert cam.FileSize.GetValue() == len(exported)
    # The documented text form, checked with zlib's own CRC.
    lines = body_of(exported).decode().splitlines()
    assert lines[:2] == ["CorvaneUserSet\t1", f"Model\t{cam.DeviceModelName.GetValue()}"]
    values = dict(line.split("\t", 1) for line in lines)
    assert float(values["ExposureTime"]) == 4321.123456789 and values["PixelFormat"] == "Mono12p"
    assert exported == with_crc(body_of(exported))

    assert write_file(cam, "UserSet1", exported) == "Success"
    assert read_file(cam, "UserSet1") == exported
    load(cam, Tervolo.UserSetSelector_Default)
    assert cam.ExposureTime.GetValue() != 4321.123456789
    load(cam, Tervolo.UserSetSelector_UserSet1)
    assert [(name, get_value(cam, name, value)) for name, value in SETTINGS] == SETTINGS


def test_a_file_that_leaves_settings_out_takes_factory_values_for_them(cam):
    factory = read_file(cam, "UserSetDefault")
    file = with_crc(b"CorvaneUserSet\t1\nModel\t%s\nExposureTime\t2500\n" % cam.DeviceModelName.GetValue().encode())
    assert write_file(cam, "UserSet0", file) == "Success"
    load(cam, Tervolo.UserSetSelector_UserSet0)
    assert cam.ExposureTime.GetValue() == 2500.0
    exported = read_file(cam, "UserSet0").decode().splitlines()
    assert [line for line in exported if line not in factory.decode().splitlines()] == [
        "ExposureTime\t2500", exported[-1]]


def other_model(file, cam, color):
    return read_file(color, "UserSetDefault")


def rewrite(old, new):
    return lambda file, cam, color: with_crc(body_of(file).replace(old, new, 1))


@pytest.mark.parametrize("damage, reason", [
    (lambda f, c, o: f[:len(f) // 2], "truncated"),
    (lambda f, c, o: f.replace(b"ExposureTime\t", b"ExposureTime\t9", 1), "a changed digit"),
    (lambda f, c, o: f[:-2] + b"0\n", "a changed checksum"),
    (lambda f, c, o: b"", "empty"),
    (lambda f, c, o: np.random.default_rng(3).integers(0, 256, 3000, np.uint8).tobytes(), "noise"),
    (other_model, "another model's set"),
    (rewrite(b"Model\tVirtual", b"Model\tOther"), "another model named"),
    (rewrite(b"CorvaneUserSet\t1", b"CorvaneUserSet\t2"), "a later format"),
    (rewrite(b"ExposureTime\t", b"NoSuchFeature\t"), "an unknown feature"),
    (rewrite(b"PixelFormat\tMono8", b"PixelFormat\tMono99"), "an unknown entry"),
    (rewrite(b"ExposureTime\t", b"ExposureTime\tnan"), "not a number"),
    (rewrite(b"ReverseX\t0", b"ReverseX\t2"), "a boolean of 2"),
    (rewrite(b"BalanceRatio\t", b"BalanceRatio\t1 "), "one element too many"),
    (lambda f, c, o: with_crc(body_of(f) + b"Gain\t1\n"), "a feature twice"),
])
def test_an_unsound_set_is_refused_and_the_old_one_kept(cam, color_camera, damage, reason):
    set_value(cam, "ExposureTime", 3000.0)
    save(cam, Tervolo.UserSetSelector_UserSet1)
    kept = read_file(cam, "UserSet1")
    set_value(cam, "ExposureTime", 1000.0)
    save(cam, Tervolo.UserSetSelector_UserSet0)
    damaged = damage(read_file(cam, "UserSet0"), cam, color_camera)
    assert write_file(cam, "UserSet1", damaged) == "Failure", reason
    assert read_file(cam, "UserSet1") == kept
    load(cam, Tervolo.UserSetSelector_UserSet1)
    assert cam.ExposureTime.GetValue() == 3000.0


def test_the_factory_file_holds_what_loading_the_default_set_gives(cam, color_camera):
    for camera in (cam, color_camera):
        set_value(camera, "ExposureTime", 4000.0)
        load(camera, Tervolo.UserSetSelector_Default)
        save(camera, Tervolo.UserSetSelector_UserSet0)
        assert read_file(camera, "UserSet0") == read_file(camera, "UserSetDefault")
    select(color_camera, "UserSet0")
    assert operation(color_camera, "Delete")[0] == "Success"


@pytest.mark.parametrize("mode, operation_name", [("Write", "Open"), ("ReadWrite", "Open"), (None, "Delete")])
def test_the_factory_set_is_read_only(cam, mode, operation_name):
    factory = read_file(cam, "UserSetDefault")
    assert cam.FileSize.GetValue() == len(factory) > 0
    if mode:
        assert open_file(cam, "UserSetDefault", mode)[0] == "Failure"
    else:
        select(cam, "UserSetDefault")
        assert operation(cam, operation_name)[0] == "Failure"
    assert read_file(cam, "UserSetDefault") == factory


def test_delete_returns_a_user_set_to_never_saved(cam):
    set_value(cam, "ExposureTime", 4000.0)
    save(cam, Tervolo.UserSetSelector_UserSet0)
    assert read_file(cam, "UserSet0") != b""
    select(cam, "UserSet0")
    assert operation(cam, "Delete") == ("Success", 0)
    assert cam.FileSize.GetValue() == 0
    assert read_file(cam, "UserSet0") == b""
    cam.UserSetSelector.SetValue(Tervolo.UserSetSelector_UserSet0)
    with pytest.raises(Tervolo.CorvaneException, match="never saved"):
        cam.UserSetLoad.Execute()


def power_cycle(cam, how):
    system = Tervolo.System.GetInstance()
    if how == "reset":
        reset_and_wait(cam)
    else:
        nodemap = system.GetInterfaces()[0].GetTLNodeMap()
        Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue(SERIAL)
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()
        del nodemap
        gc.collect()
    cam.Init()


@pytest.mark.parametrize("how", ["reset", "unplug"])
def test_user_data_outlives_power_cycles_and_unfinished_writes(cam, how):
    data = np.random.default_rng(5).integers(0, 256, 5000, np.uint8).tobytes()
    assert write_file(cam, "UserFile1", data) == "Success"
    set_value(cam, "ExposureTime", 4000.0)
    save(cam, Tervolo.UserSetSelector_UserSet0)
    saved_set = read_file(cam, "UserSet0")
    assert open_file(cam, "UserFile1", "Write")[0] == "Success"
    write_blocks(cam, b"never closed")
    power_cycle(cam, how)
    select(cam, "UserFile1")
    assert cam.FileSize.GetValue() == len(data)
    assert read_file(cam, "UserFile1") == data
    assert read_file(cam, "UserSet0") == saved_set


def test_read_write_mode_changes_part_of_the_file(cam):
    data = bytes(range(256)) * 10
    assert write_file(cam, "UserFile1", data) == "Success"
    assert open_file(cam, "UserFile1", "ReadWrite")[0] == "Success"
    assert operation(cam, "Write", 100, b"\xff" * 4, 4) == ("Success", 4)
    assert operation(cam, "Close") == ("Success", len(data))
    assert read_file(cam, "UserFile1") == data[:100] + b"\xff" * 4 + data[104:]


@pytest.mark.parametrize("file, limit", [("UserFile1", CAPACITY), ("UserSet0", 1 << 20)])
def test_writing_past_the_capacity_fails_and_loses_nothing(cam, file, limit):
    if file == "UserFile1":
        assert write_file(cam, file, b"old data") == "Success"
    else:
        save(cam, Tervolo.UserSetSelector_UserSet0)
    before = read_file(cam, file)
    assert open_file(cam, file, "Write")[0] == "Success"
    assert operation(cam, "Write", limit - 20, b"y" * 20, 20) == ("Success", 20)  # the very end fits
    assert cam.FileSize.GetValue() == limit
    assert operation(cam, "Write", limit - 10, b"x" * 20, 20) == ("Overflow", 0)
    assert operation(cam, "Close") == ("Failure", 0)
    assert read_file(cam, file) == before


def test_the_readme_gives_the_user_files_real_capacity():
    # The limit above is the one the camera enforces; the user guide must state the same number.
    readme = (pathlib.Path(__file__).resolve().parents[2] / "README.md").read_text()
    row = next(line for line in readme.splitlines() if line.startswith("| `UserFile1` |"))
    stated = re.search(r"at most ([\d,]+) bytes", row)
    assert stated and int(stated.group(1).replace(",", "")) == CAPACITY, row


def test_serial_port_is_no_file(cam):
    for mode in ("Read", "Write"):
        assert open_file(cam, "SerialPort0", mode) == ("Failure", 0)
    assert operation(cam, "Delete")[0] == "Failure"


@pytest.mark.parametrize("file, make", [
    ("UserFile1", lambda cam: np.random.default_rng(9).integers(0, 256, 3000, np.uint8)),
    ("UserSet1", lambda cam: read_file(cam, "UserSetDefault").replace(b"Gain\t0\n", b"Gain\t2\n")),
])
def test_read_file_and_write_file_move_whole_files(cam, file, make):
    data = make(cam)
    if file == "UserSet1":
        data = with_crc(body_of(data))
    cam.write_file(file, data)
    assert read_file(cam, file) == bytes(data)
    assert cam.read_file(file) == bytes(data)


def test_write_file_raises_when_refused_and_keeps_the_file(cam):
    save(cam, Tervolo.UserSetSelector_UserSet0)
    before = read_file(cam, "UserSet0")
    with pytest.raises(OSError, match=r"Close of UserSet0 failed \(Failure\)"):
        cam.write_file("UserSet0", b"not a user set\n")
    assert read_file(cam, "UserSet0") == before
    with pytest.raises(ValueError, match="no camera file 'SerialPort0'"):
        cam.read_file("SerialPort0")


def test_threads_sharing_a_camera_move_whole_files_and_leave_none_open(cam):
    # Each writer its own content, over several blocks: a session mixed with another's shows.
    contents = [bytes([n]) * (20 * BLOCK + 7 * n) for n in range(1, 5)]
    failures = []

    def work(n):
        try:
            for _ in range(8):
                cam.write_file("UserFile1", contents[n])
                assert cam.read_file("UserFile1") in contents
        except BaseException as error:  # noqa: BLE001 - reported below, with the thread's number
            failures.append((n, repr(error)))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert open_file(cam, "UserFile1", "Read") == ("Success", 0)  # nothing was left open
    assert operation(cam, "Close") == ("Success", 0)
