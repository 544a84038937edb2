"""Reads and writes the virtual camera's files through its file-access features, block by
block, as a program for a real camera does."""
import numpy as np
import Tervolo

BLOCK = 1024


def _node(cam, kind, name):
    return kind(cam.GetNodeMap().GetNode(name))


def operation(cam, name, offset=None, data=None, length=None):
    """Runs one file operation; returns (FileOperationStatus, FileOperationResult)."""
    if offset is not None:
        _node(cam, Tervolo.CIntegerPtr, "FileAccessOffset").SetValue(offset)
    if data is not None:
        block = np.zeros(BLOCK, np.uint8)
        block[:len(data)] = np.frombuffer(data, np.uint8)
        _node(cam, Tervolo.CRegisterPtr, "FileAccessBuffer").Set(block)
    if length is not None:
        _node(cam, Tervolo.CIntegerPtr, "FileAccessLength").SetValue(length)
    _node(cam, Tervolo.CEnumerationPtr, "FileOperationSelector").FromString(name)
    _node(cam, Tervolo.CCommandPtr, "FileOperationExecute").Execute()
    return (_node(cam, Tervolo.CEnumerationPtr, "FileOperationStatus").ToString(),
            _node(cam, Tervolo.CIntegerPtr, "FileOperationResult").GetValue())


def select(cam, file):
    _node(cam, Tervolo.CEnumerationPtr, "FileSelector").FromString(file)


def open_file(cam, file, mode):
    select(cam, file)
    _node(cam, Tervolo.CEnumerationPtr, "FileOpenMode").FromString(mode)
    return operation(cam, "Open")


def write_blocks(cam, data, start=0):
    """Writes data from `start` in blocks; returns the status of the last block."""
    status = "Success"
    for at in range(0, len(data), BLOCK):
        block = data[at:at + BLOCK]
        status, result = operation(cam, "Write", start + at, block, len(block))
        assert (status, result) == ("Success", len(block))
    return status


def write_file(cam, file, data):
    """A whole file; returns the status of its Close (where the camera accepts or refuses it)."""
    assert open_file(cam, file, "Write")[0] == "Success"
    write_blocks(cam, data)
    return operation(cam, "Close")[0]


def read_file(cam, file):
    assert open_file(cam, file, "Read")[0] == "Success"
    size = cam.FileSize.GetValue()
    data = bytearray()
    buffer = _node(cam, Tervolo.CRegisterPtr, "FileAccessBuffer")
    while len(data) < size:
        status, count = operation(cam, "Read", len(data), length=BLOCK)
        assert status == "Success" and count > 0
        data += bytes(buffer.Get(BLOCK))[:count]
    assert operation(cam, "Close")[0] == "Success"
    return bytes(data)
