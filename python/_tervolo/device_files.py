"""Files on a camera (user sets, the user data file): read and written whole, block by block,
through the camera's file-access features, as any program for the camera would.

The camera has one set of file-access registers (selector, mode, operation, offset, length,
buffer), so one session is a sequence of register writes that must not interleave with another
session's: threads using the same camera take turns (one lock per camera), and a session that
opened a file always closes it, whatever ends it, so that the camera is never left with a file
open that nobody will close (every later Open would fail)."""

import contextlib
import threading

FILES = ("UserSetDefault", "UserSet0", "UserSet1", "UserFile1")

_locks = {}
_locks_guard = threading.Lock()


def _camera_lock(camera):
    """The lock of one camera, shared by every proxy of it (the key is its serial number)."""
    serial = camera.TLDevice.DeviceSerialNumber.GetValue()
    with _locks_guard:
        # Re-entrant: a node callback that reads a file from inside a session gets the camera's
        # refusal (a file is open) instead of a deadlock.
        return _locks.setdefault(serial, threading.RLock())


class _FileAccess:
    def __init__(self, camera, name):
        import Tervolo
        if name not in FILES:
            raise ValueError(f"no camera file {name!r}; the files are {', '.join(FILES)}")
        nodemap = camera.GetNodeMap()
        self._camera, self._name = camera, name
        self._enum = {n: Tervolo.CEnumerationPtr(nodemap.GetNode(n))
                      for n in ("FileSelector", "FileOpenMode", "FileOperationSelector", "FileOperationStatus")}
        self._int = {n: Tervolo.CIntegerPtr(nodemap.GetNode(n))
                     for n in ("FileAccessOffset", "FileAccessLength", "FileOperationResult", "FileSize")}
        self._execute = Tervolo.CCommandPtr(nodemap.GetNode("FileOperationExecute"))
        self._buffer = Tervolo.CRegisterPtr(nodemap.GetNode("FileAccessBuffer"))
        self.block = self._buffer.GetLength()
        self.maybe_open = False  # an Open was issued and not refused: Close is owed

    def run(self, operation, offset=None, length=None):
        """One operation; returns FileOperationResult, raises OSError when the camera refuses."""
        if offset is not None:
            self._int["FileAccessOffset"].SetValue(offset)
            self._int["FileAccessLength"].SetValue(length)
        self._enum["FileOperationSelector"].FromString(operation)
        self._execute.Execute()
        status = self._enum["FileOperationStatus"].ToString()
        if status != "Success":
            raise OSError(f"camera {self._camera.TLDevice.DeviceSerialNumber.GetValue()}: {operation} of "
                          f"{self._name} failed ({status})")
        return self._int["FileOperationResult"].GetValue()

    def open(self, mode):
        self._enum["FileSelector"].FromString(self._name)
        self._enum["FileOpenMode"].FromString(mode)
        # Set before the command: an interruption between it and its status still closes.
        self.maybe_open = True
        try:
            self.run("Open")
        except OSError:
            self.maybe_open = False  # refused: the file open now (if any) is someone else's
            raise

    def close(self):
        self.maybe_open = False
        self.run("Close")

    def size(self):
        return self._int["FileSize"].GetValue()

    def get(self, count):
        return bytes(self._buffer.Get(self.block))[:count]

    def set(self, data):
        import numpy
        block = numpy.zeros(self.block, numpy.uint8)
        block[:len(data)] = numpy.frombuffer(data, numpy.uint8)
        self._buffer.Set(block)


@contextlib.contextmanager
def _session(camera, name, mode):
    """An open file of the camera, closed on the way out. Leaving normally closes it and reports
    the camera's refusal (where a written file is judged); any other way out closes it quietly
    (a refused write spoils the session, so that Close fails and the old file stays)."""
    with _camera_lock(camera):
        files = _FileAccess(camera, name)
        try:
            files.open(mode)
            yield files
        except BaseException:
            if files.maybe_open:
                with contextlib.suppress(Exception):
                    files.close()
            raise
        files.close()


def read_file(camera, name):
    """The content of a file on the camera (``"UserSet0"``, ``"UserFile1"``, ...) as bytes."""
    data = bytearray()
    with _session(camera, name, "Read") as files:
        size = files.size()
        while len(data) < size:
            count = files.run("Read", len(data), min(files.block, size - len(data)))
            if count <= 0:
                raise OSError(f"{name} ended after {len(data)} of {size} bytes")
            data += files.get(count)
    return bytes(data)


def write_file(camera, name, data):
    """Replaces a file on the camera by ``data`` (any bytes-like object). The camera takes the
    file when it is closed; OSError when it refuses it (the old file stays)."""
    data = memoryview(data).cast("B")
    with _session(camera, name, "Write") as files:
        for at in range(0, len(data), files.block):
            block = data[at:at + files.block]
            files.set(block)
            files.run("Write", at, len(block))
