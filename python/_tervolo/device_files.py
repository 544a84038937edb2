"""Files on a camera (user sets, the user data file): read and written whole, block by block,
through the camera's file-access features, as any program for the camera would."""

FILES = ("UserSetDefault", "UserSet0", "UserSet1", "UserFile1")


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
        self.run("Open")

    def size(self):
        return self._int["FileSize"].GetValue()

    def get(self, count):
        return bytes(self._buffer.Get(self.block))[:count]

    def set(self, data):
        import numpy
        block = numpy.zeros(self.block, numpy.uint8)
        block[:len(data)] = numpy.frombuffer(data, numpy.uint8)
        self._buffer.Set(block)


def read_file(camera, name):
    """The content of a file on the camera (``"UserSet0"``, ``"UserFile1"``, ...) as bytes."""
    files = _FileAccess(camera, name)
    files.open("Read")
    data = bytearray()
    try:
        size = files.size()
        while len(data) < size:
            count = files.run("Read", len(data), min(files.block, size - len(data)))
            if count <= 0:
                raise OSError(f"{name} ended after {len(data)} of {size} bytes")
            data += files.get(count)
    finally:
        files.run("Close")
    return bytes(data)


def write_file(camera, name, data):
    """Replaces a file on the camera by ``data`` (any bytes-like object). The camera takes the
    file when it is closed; OSError when it refuses it (the old file stays)."""
    data = memoryview(data).cast("B")
    files = _FileAccess(camera, name)
    files.open("Write")
    try:
        for at in range(0, len(data), files.block):
            block = data[at:at + files.block]
            files.set(block)
            files.run("Write", at, len(block))
    except BaseException:
        # A refused write spoils the session, so this Close fails and the old file stays.
        try:
            files.run("Close")
        except OSError:
            pass
        raise
    files.run("Close")
