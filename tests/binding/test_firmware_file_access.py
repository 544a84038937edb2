"""The virtual camera's file access, driven by hand through its node map: the firmware slot
takes, returns and refuses data as FileOperationStatus says, and never switches on its own."""
import gc

import numpy as np
import pytest
import Tervolo

from device_helpers import reset_and_wait


@pytest.fixture
def camera():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    cam = cameras.GetBySerial("21000001")
    cam.Init()
    yield cam
    if cam.IsStreaming():
        cam.EndAcquisition()
    operation(cam, "Close")
    Tervolo.CEnumerationPtr(cam.GetNodeMap().GetNode("FileSelector")).FromString("UserFile1")
    operation(cam, "Delete")
    cam.DeInit()
    del cam
    cameras.Clear()
    gc.collect()


def operation(cam, name, offset=None, data=None, length=None):
    nodemap = cam.GetNodeMap()
    if offset is not None:
        Tervolo.CIntegerPtr(nodemap.GetNode("FileAccessOffset")).SetValue(offset)
    if data is not None:
        buffer = bytearray(1024)
        buffer[:len(data)] = data
        Tervolo.CRegisterPtr(nodemap.GetNode("FileAccessBuffer")).Set(np.frombuffer(bytes(buffer), np.uint8))
    if length is not None:
        Tervolo.CIntegerPtr(nodemap.GetNode("FileAccessLength")).SetValue(length)
    Tervolo.CEnumerationPtr(nodemap.GetNode("FileOperationSelector")).FromString(name)
    Tervolo.CCommandPtr(nodemap.GetNode("FileOperationExecute")).Execute()
    status = Tervolo.CEnumerationPtr(nodemap.GetNode("FileOperationStatus")).ToString()
    return status, Tervolo.CIntegerPtr(nodemap.GetNode("FileOperationResult")).GetValue()


def open_file(cam, mode, file="UserFile1"):
    nodemap = cam.GetNodeMap()
    Tervolo.CEnumerationPtr(nodemap.GetNode("FileSelector")).FromString(file)
    Tervolo.CEnumerationPtr(nodemap.GetNode("FileOpenMode")).FromString(mode)
    return operation(cam, "Open")


def test_written_blocks_read_back(camera):
    data = np.random.default_rng(7).integers(0, 256, 2500, dtype=np.uint8).tobytes()
    assert open_file(camera, "Write") == ("Success", 0)
    for at in range(0, len(data), 1024):
        block = data[at:at + 1024]
        assert operation(camera, "Write", at, block, len(block)) == ("Success", len(block))
    assert camera.FileSize.GetValue() == len(data)
    assert operation(camera, "Close") == ("Success", len(data))  # no firmware image: kept as data, not armed
    assert open_file(camera, "Read") == ("Success", 0)
    assert camera.FileSize.GetValue() == len(data)
    buffer = Tervolo.CRegisterPtr(camera.GetNodeMap().GetNode("FileAccessBuffer"))
    for at in range(0, len(data), 1024):
        assert operation(camera, "Read", at, length=1024) == ("Success", min(1024, len(data) - at))
        assert bytes(buffer.Get(1024))[:len(data) - at] == data[at:at + 1024]
    assert operation(camera, "Close")[0] == "Success"


@pytest.mark.parametrize("steps, expected", [
    ([("Write", 0, b"x", 1)], "Failure"),                                        # nothing open
    ([("Open:Write",), ("Open:Write",)], "Failure"),                             # one session at a time
    ([("Open:Write:UserSetDefault",)], "Failure"),                               # the factory set is read-only
    ([("Open:Read:SerialPort0",)], "Failure"),                                   # no serial port
    ([("Open:Read",), ("Write", 0, b"x", 1)], "Failure"),                        # opened for reading
    ([("Open:Write",), ("Write", 65 << 20, b"x", 1024)], "Overflow"),            # beyond the slot
    ([("Open:Read",), ("Read", 1 << 30, None, 16)], "Overflow"),                 # beyond the data
    ([("Close",)], "Failure"),                                                   # nothing to close
    ([("Open:Write",), ("Delete",)], "Failure"),                                 # delete an open file
])
def test_misuse_is_refused_by_status(camera, steps, expected):
    status = None
    for step in steps:
        if step[0].startswith("Open"):
            _, mode, *file = step[0].split(":")
            status = open_file(camera, mode, *file)[0]
        else:
            name, *rest = step
            status = operation(camera, name, *rest)[0]
    assert status == expected


def test_open_is_refused_while_streaming(camera):
    camera.BeginAcquisition()
    assert open_file(camera, "Write")[0] == "Failure"
    camera.EndAcquisition()
    assert open_file(camera, "Write")[0] == "Success"


def test_reset_without_an_armed_image_keeps_the_firmware(camera):
    version = camera.DeviceFirmwareVersion.GetValue()
    assert open_file(camera, "Write")[0] == "Success"
    operation(camera, "Write", 0, b"CORVFW\r\n", 8)  # a start, never closed
    assert reset_and_wait(camera) == [("removal", 21000001), ("arrival", 21000001)]
    camera.Init()
    assert camera.DeviceFirmwareVersion.GetValue() == version
    assert open_file(camera, "Read")[0] == "Success"  # the reboot closed the unfinished file
