"""Pythonic conveniences over the generated proxy classes, installed when Tervolo is imported:
``.Value`` on value nodes and node pointers, readable ``str()``/``repr()``, assignment of
plain values to feature attributes, negative list indices and context managers.

Everything here is added to the proxy classes; the flat functions stay as they are."""

import contextlib
import numbers
import operator
import os
import sys

_NUMPY_MODULES = ("numpy",)


def _plain(value):
    """A NumPy scalar as the Python number it holds; anything else unchanged."""
    if type(value).__module__ in _NUMPY_MODULES and hasattr(value, "item"):
        return value.item()
    return value


def _as_int(value):
    value = _plain(value)
    if isinstance(value, bool):
        raise TypeError("an integer feature takes an int, not a bool")
    return operator.index(value)


def _as_float(value):
    value = _plain(value)
    if isinstance(value, (bool, str, bytes)) or not isinstance(value, numbers.Real):
        raise TypeError(f"a float feature takes a real number, not {type(value).__name__}")
    return float(value)


def _as_bool(value):
    value = _plain(value)
    if not isinstance(value, bool):
        raise TypeError(f"a boolean feature takes True or False, not {type(value).__name__}")
    return value


def _as_str(value):
    if isinstance(value, os.PathLike):
        return os.fspath(value)
    if not isinstance(value, str):
        raise TypeError(f"a string feature takes a str or a path, not {type(value).__name__}")
    return value


class _Kind:
    """How one node type reads and writes its value."""

    def __init__(self, convert, get="GetValue", set="SetValue"):
        self.convert, self.get, self.set = convert, get, set

    def read(self, node):
        return getattr(node, self.get)()

    def write(self, node, value):
        if self.convert is None:  # an enumeration: a symbolic name or an integer value
            value = _plain(value)
            if isinstance(value, str):
                node.FromString(value)
                return
            value = _as_int(value)
        else:
            value = self.convert(value)
        getattr(node, self.set)(value)


_INTEGER, _FLOAT = _Kind(_as_int), _Kind(_as_float)
_BOOLEAN, _STRING = _Kind(_as_bool), _Kind(_as_str)
_ENUM_T = _Kind(None)
_ENUM = _Kind(None, "GetIntValue", "SetIntValue")

# Proxy class name -> kind; the typed enumeration classes are found by their prefix.
_VALUE_CLASSES = {
    "IInteger": _INTEGER, "CIntegerPtr": _INTEGER,
    "IFloat": _FLOAT, "CFloatPtr": _FLOAT, "_SWIG_CFltPtr": _FLOAT,
    "IBoolean": _BOOLEAN, "CBooleanPtr": _BOOLEAN,
    "IString": _STRING, "CStringPtr": _STRING,
    "IEnumeration": _ENUM, "CEnumerationPtr": _ENUM,
}
_NODE_CLASSES = ("INode", "IValue", "ICommand", "ICategory", "IRegister", "IEnumEntry", "CValuePtr",
                 "CCommandPtr", "CCategoryPtr", "CRegisterPtr", "CEnumEntryPtr", "CNodePtr")


def _is_pointer(node):
    return hasattr(node, "IsValid")


def _empty(node):
    try:
        return _is_pointer(node) and not node.IsValid()
    except Exception:
        return True


def _value_property(kind):
    def fget(self):
        return kind.read(self)

    def fset(self, value):
        kind.write(self, value)

    return property(fget, fset, doc="The node's value: reading calls GetValue(), assigning SetValue() "
                                    "(enumerations also take a symbolic name).")


def _node_str(self):
    return self.ToString()


def _node_repr(self):
    cls = type(self).__name__
    if _empty(self):
        return f"<{cls} (empty)>"
    try:
        name = self.GetName()
    except Exception:
        return f"<{cls} (unusable)>"
    try:
        if not hasattr(self, "ToString"):
            return f"<{cls} {name}>"
        return f"<{cls} {name} = {self.ToString()!r}>"
    except Exception:
        return f"<{cls} {name} (not readable)>"


_module = {}


def _text(nodemap, name):
    """A feature's value text, through a value pointer (a plain INode has none)."""
    return _module["CValuePtr"](nodemap.GetNode(name)).ToString()


def _camera_repr(self):
    cls = type(self).__name__
    try:
        if not self.IsValid():
            return f"<{cls} (empty)>"
        if not _camera_connected(self):
            return f"<{cls} (disconnected: unplugged or its system released; see .connected)>"
        device = self.GetTLDeviceNodeMap()
        model, serial = _text(device, "DeviceModelName"), _text(device, "DeviceSerialNumber")
        state = "streaming" if self.IsStreaming() else "initialised" if self.IsInitialized() else "not initialised"
        return f"<{cls} {model!r} serial {serial}, {state}>"
    except Exception:
        return f"<{cls} (unusable)>"


def _interface_repr(self):
    cls = type(self).__name__
    try:
        if not self.IsValid():
            return f"<{cls} (empty)>"
        name = _text(self.GetTLNodeMap(), "InterfaceID")
        return f"<{cls} {name!r}>"
    except Exception:
        return f"<{cls} (unusable)>"


def _image_repr(self):
    cls = type(self).__name__
    try:
        if not self.IsValid():
            return f"<{cls} (empty)>"
        if hasattr(self, "IsInUse") and self.IsInUse() is False and self.GetBufferSize() == 0:
            return f"<{cls} (no pixels)>"
        return (f"<{cls} {self.GetWidth()}\u00d7{self.GetHeight()} {self.GetPixelFormatName()}, "
                f"frame {self.GetFrameID()}>")
    except Exception:
        return f"<{cls} (released)>"


def _list_repr(noun):
    def __repr__(self):
        try:
            count = len(self)
        except Exception:
            return f"<{type(self).__name__} (unusable)>"
        return f"<{type(self).__name__} of {count} {noun}{'' if count == 1 else 's'}>"

    return __repr__


def _iterate(self):
    # Python's own iteration by index, spelled out so that type checkers see the lists as iterable.
    index = 0
    while True:
        try:
            item = self[index]
        except IndexError:
            return
        yield item
        index += 1


def _negative_indices(cls):
    original = cls.__getitem__

    def __getitem__(self, index):
        if isinstance(index, int) and index < 0:
            index += len(self)
            if index < 0:
                raise IndexError("Index out of bounds")
        return original(self, index)

    __getitem__.__doc__ = original.__doc__
    cls.__getitem__ = __getitem__


class _Acquisition:
    """``with camera.acquisition():`` streams inside the block."""

    def __init__(self, camera):
        self._camera = camera

    def __enter__(self):
        self._camera.BeginAcquisition()
        return self._camera

    def __exit__(self, exc_type, exc, tb):
        _finish(exc_type, lambda: self._camera.IsStreaming() and self._camera.EndAcquisition())
        return False


def _finish(exc_type, action):
    """Runs a clean-up step; while another exception leaves the block, that one stays the
    error the user sees."""
    if exc_type is None:
        action()
        return
    with contextlib.suppress(Exception):
        action()


def _system_enter(self):
    return self


def _system_exit(self, exc_type, exc, tb):
    _finish(exc_type, self.ReleaseInstance)
    return False


def _camera_enter(self):
    self.Init()
    return self


def _camera_exit(self, exc_type, exc, tb):
    def stop():
        if self.IsStreaming():
            self.EndAcquisition()
        self.DeInit()

    _finish(exc_type, stop)
    return False


def _camera_acquisition(self):
    """Context manager: BeginAcquisition on entry, EndAcquisition on exit."""
    return _Acquisition(self)


def _camera_read_file(self, name):
    """The content of a file on the camera ("UserSetDefault", "UserSet0", "UserSet1",
    "UserFile1") as bytes, read through its file-access features."""
    from _tervolo.device_files import read_file
    return read_file(self, name)


def _camera_write_file(self, name, data):
    """Replaces a file on the camera by ``data`` (bytes-like); OSError when the camera refuses
    it, the old file staying as it was."""
    from _tervolo.device_files import write_file
    write_file(self, name, data)


def _image_enter(self):
    return self


def _image_exit(self, exc_type, exc, tb):
    _finish(exc_type, lambda: self.IsInUse() and self.Release())
    return False


def _image_view(self):
    """A read-only NumPy array over this image's own pixel buffer: no copy is made.

    The view keeps what it shows: the memory is never freed under it, and a stream buffer goes
    back to the camera only once the image is released and its last view is gone (until then
    that buffer is not refilled). A losslessly compressed frame shows its decompressed pixels.
    Packed formats and other compressed payloads have no view (ValueError): use GetNDArray() or
    Convert() them first."""
    from _tervolo import _native
    return _native.pixel_view(self)


def _deferring_release(original):
    def Release(self):
        # Views hold the buffer: then it goes back when the last one is gone.
        native = sys.modules.get("_tervolo._native")
        if native is not None and self.IsValid() and native.defer_release(self):
            return
        original(self)

    Release.__doc__ = original.__doc__
    return Release


def _feature_property(prop):
    """A feature attribute that also takes a plain value: ``cam.ExposureTime = 5000.0``."""
    original_set = prop.fset

    def fset(self, value):
        if value is None or hasattr(value, "this"):
            original_set(self, value)  # a node object: the generated member setter
            return
        node = prop.fget(self)
        kind = _kind_of(node)
        if kind is None:  # no value node (a command, a plain member): the generated setter decides
            original_set(self, value)
            return
        kind.write(node, value)

    return property(_documented_getter(prop), fset, prop.fdel, prop.__doc__)


def _feature_text(doc):
    """The feature's own text from a generated member docstring: what follows the signature
    block ("..._get(self) -> IFloat", "Parameters", ...), which ends with an empty line pair."""
    if not doc:
        return None
    head, sep, tail = doc.partition("\n\n\n")
    return tail.strip() if sep and tail.strip() else None


def _documented_getter(prop):
    """The node a feature attribute returns documents the feature: help(cam.ExposureTime) shows
    what exposure time is. The node's class becomes a subclass of its own class that carries
    the feature's text and keeps the class's name, so nothing else about the node changes."""
    text = _feature_text(prop.__doc__)
    original_get = prop.fget
    if text is None:
        return original_get
    classes = {}

    def fget(self):
        node = original_get(self)
        base = type(node)
        documented = classes.get(base)
        if documented is None:
            documented = classes[base] = type(base.__name__, (base,), {
                "__doc__": text, "__module__": base.__module__, "__qualname__": base.__qualname__})
        try:
            node.__class__ = documented
        except TypeError:  # a class that does not allow it: the node stays as it is
            pass
        return node

    fget.__doc__ = original_get.__doc__
    return fget


_KIND_BY_CLASS = {}


def _kind_of(node):
    for cls in type(node).__mro__:  # a Python subclass of a node class reads as its base
        kind = _KIND_BY_CLASS.get(cls)
        if kind is not None:
            return kind
    return None


class FeatureNotFoundError(KeyError, AttributeError):
    """A feature or node name that the camera, node map or feature class does not have.

    It is both a KeyError (``nodemap["…"]``, ``camera.node("…")``) and an AttributeError
    (attribute access and assignment), so ``hasattr`` and ``getattr(obj, name, default)`` keep
    working. ``name`` is the missing name, ``suggestions`` the closest existing ones."""

    def __init__(self, name, owner="the node map", names=()):
        super().__init__(name)
        self.name = name
        self._owner, self._names, self._suggestions = owner, names, None

    @property
    def suggestions(self):
        # Found when first asked for: hasattr() probes never pay for the search.
        if self._suggestions is None:
            names = self._names() if callable(self._names) else self._names
            self._suggestions = tuple(_closest(self.name, names)) if isinstance(self.name, str) else ()
        return self._suggestions

    def __str__(self):  # KeyError would show the bare name quoted
        message = f"{self._owner} has no feature {self.name!r}"
        if self.suggestions:
            message += "; did you mean " + ", ".join(repr(n) for n in self.suggestions) + "?"
        return message


def _closest(name, names, count=5):
    """The existing names closest to ``name``: a different capitalisation first, then the
    nearest spellings."""
    import difflib  # only when a name is missing: it loads heapq's extension, the import need not

    names = list(dict.fromkeys(names))
    same = [n for n in names if n.lower() == name.lower() and n != name]
    near = difflib.get_close_matches(name, names, n=count, cutoff=0.6)
    return list(dict.fromkeys(same + near))[:count]


def _not_found(name, owner, names):
    return FeatureNotFoundError(name, owner, names)


# The typed smart pointer that shows a node's principal interface.
_POINTER_BY_INTERFACE = (
    ("intfIInteger", "CIntegerPtr"), ("intfIFloat", "CFloatPtr"), ("intfIBoolean", "CBooleanPtr"),
    ("intfIString", "CStringPtr"), ("intfIEnumeration", "CEnumerationPtr"),
    ("intfICommand", "CCommandPtr"), ("intfIRegister", "CRegisterPtr"),
    ("intfICategory", "CCategoryPtr"), ("intfIEnumEntry", "CEnumEntryPtr"))


def _typed(node):
    """A node as the smart pointer of its own type (CIntegerPtr, CEnumerationPtr ...)."""
    kind = node.GetPrincipalInterfaceType()
    for constant, pointer in _POINTER_BY_INTERFACE:
        if kind == _module.get(constant):
            return _module[pointer](node)
    return _module["CNodePtr"](node)


def _node_names(nodemap):
    # Features only (nodes the root category reaches): the description's helpers (registers,
    # formulas) are no one's meaning.
    try:
        return [node.GetName() for node in nodemap.GetNodes() if node.IsFeature()]
    except Exception:  # an offline or deleted map: no names to offer
        return []


def _lookup(nodemap, name, owner):
    """The typed node ``name`` of ``nodemap``; FeatureNotFoundError naming the closest ones."""
    if not isinstance(name, str):
        raise TypeError(f"a node name is a str, not {type(name).__name__}")
    node = nodemap.GetNode(name)
    if node is None:
        raise _not_found(name, owner, lambda: _node_names(nodemap))
    return _typed(node)


def _assign(node, value, name):
    kind = _kind_of(node)
    if kind is None:
        raise TypeError(f"{name!r} is a {type(node).__name__.removeprefix('C').removesuffix('Ptr')} "
                        f"node: it holds no value to assign")
    kind.write(node, value)


def _nodemap_getitem(self, name):
    return _lookup(self, name, "the node map")


def _nodemap_setitem(self, name, value):
    _assign(_lookup(self, name, "the node map"), value, name)


def _nodemap_contains(self, name):
    return isinstance(name, str) and self.GetNode(name) is not None


def _nodemap_getattr(self, name):
    # Only reached when the class has no such attribute; "this" is the wrapper's own slot.
    if name.startswith("_") or name in ("this", "thisown"):
        raise AttributeError(name)
    return _lookup(self, name, "the node map")


def _nodemap_setattr(self, name, value):
    if name.startswith("_") or name in ("this", "thisown") or hasattr(type(self), name):
        object.__setattr__(self, name, value)
        return
    _assign(_lookup(self, name, "the node map"), value, name)


def _nodemap_repr(self):
    cls = type(self).__name__
    try:
        name, count = self.GetDeviceName(), self.GetNumNodes()
    except Exception:
        return f"<{cls} (unusable)>"
    return f"<{cls} {name!r}, {count} node{'' if count == 1 else 's'}>"


def _feature_names(cls):
    return [attr for attr in dir(cls) if attr[:1].isupper()]


def _feature_like(name, names):
    """A name meant as a feature: GenICam names start with a capital letter; a lower-case one
    that differs from a feature only in case is a misspelling too."""
    return name[:1].isupper() or any(n.lower() == name.lower() for n in names)


def _camera_nodemap(camera):
    try:
        return camera.GetNodeMap() if camera.IsValid() and camera.IsInitialized() else None
    except Exception:
        return None


def _camera_node(self, name):
    """The node ``name`` of the camera's node map as its typed pointer (CIntegerPtr,
    CEnumerationPtr ...), whose ``.Value`` reads and writes it. KeyError
    (FeatureNotFoundError) naming the closest names when the camera has no such node."""
    nodemap = _camera_nodemap(self)
    if nodemap is None:
        if not isinstance(name, str):
            raise TypeError(f"a node name is a str, not {type(name).__name__}")
        raise _not_found(name, "the camera (not initialised: call Init() first)",
                         _feature_names(type(self)))
    return _lookup(nodemap, name, "the camera")


def _camera_getattr(self, name):
    # Only reached when the class has no such attribute.
    if name.startswith("_") or name in ("this", "thisown"):
        raise AttributeError(name)
    names = _feature_names(type(self))
    if not _feature_like(name, names):
        raise AttributeError(f"{type(self).__name__!r} object has no attribute {name!r}", name=name, obj=self)
    nodemap = _camera_nodemap(self)
    if nodemap is not None:
        node = nodemap.GetNode(name)
        if node is not None:  # a node of this camera without a named accessor
            return _typed(node)
    raise _not_found(name, "the camera", lambda: names + (_node_names(nodemap) if nodemap is not None else []))


def _guarded_setattr(owner):
    """Assigning a name the object lacks: an error for a feature-like name (a misspelled feature
    would otherwise become a new Python attribute and change nothing on the camera)."""
    def __setattr__(self, name, value):
        if name.startswith("_") or name in ("this", "thisown") or hasattr(type(self), name):
            object.__setattr__(self, name, value)
            return
        names = _feature_names(type(self))
        if not _feature_like(name, names):
            object.__setattr__(self, name, value)
            return
        nodemap = _camera_nodemap(self) if owner == "the camera" else None
        if nodemap is not None:
            node = nodemap.GetNode(name)
            if node is not None:
                _assign(_typed(node), value, name)
                return
        raise _not_found(name, owner, lambda: names + (_node_names(nodemap) if nodemap is not None else []))

    return __setattr__


def _serial_text(serial):
    """A serial number as the text the camera list takes: arrival and removal handlers hand
    it over as an int (21000001), the list looks it up as a str ("21000001")."""
    serial = _plain(serial)
    if isinstance(serial, bool) or not isinstance(serial, (int, str)):
        raise TypeError(f"a serial number is a str or an int, not {type(serial).__name__}")
    if isinstance(serial, int):
        if serial < 0:
            raise ValueError(f"a serial number is not negative: {serial}")
        return str(serial)
    return serial


def _taking_serials(original):
    def method(self, serialNumber):
        return original(self, _serial_text(serialNumber))

    method.__name__ = original.__name__
    method.__doc__ = (original.__doc__ or "") + "\n        serialNumber may also be an int, as arrival handlers receive it.\n"
    return method


def _camera_connected(self):
    """Whether the camera is still there: False once it was unplugged or its system released.
    The pointer's own IsValid() only tells that it points at a camera object, which stays true."""
    try:
        return bool(self.IsValid() and self.get().IsValid())
    except Exception:
        return False


def _follow_chunks(nodemap, image):
    """Writes the image's chunk values into the camera's Chunk… features, so that reading them
    tells about this image. A frame without chunks leaves them as they are."""
    try:
        image.GetChunkData().SetChunks(nodemap)
    except Exception:  # no chunks, or an image already released: nothing to follow
        pass


def _following_chunks(original):
    def GetNextImage(self, *args):
        image = original(self, *args)
        if _chunks_on(self):
            _follow_chunks(self.GetNodeMap(), image)
        return image

    GetNextImage.__doc__ = original.__doc__
    return GetNextImage


def _chunks_on(camera):
    try:
        return bool(camera.ChunkModeActive.GetValue())
    except Exception:
        return False


def _remembering_camera(original):
    """Image handlers learn the node map of the camera they are registered with, so that the
    chunk features follow the images they are given."""
    def RegisterEventHandler(self, *args):
        handler = args[0] if args else None
        handlers = _module.get("ImageEventHandler")
        if handlers is not None and isinstance(handler, handlers):
            with contextlib.suppress(Exception):  # an unusable camera: the call below says why
                object.__setattr__(handler, "_tervolo_chunk_camera", self.get())
        return original(self, *args)

    RegisterEventHandler.__doc__ = original.__doc__
    return RegisterEventHandler


def _image_handler_subclass(cls, **kwargs):
    user = vars(cls).get("OnImageEvent")
    if user is not None and not getattr(user, "_tervolo_follows_chunks", False):
        def OnImageEvent(self, image):
            camera = self.__dict__.get("_tervolo_chunk_camera")
            if camera is not None and _chunks_on(camera):
                _follow_chunks(camera.GetNodeMap(), image)
            return user(self, image)

        OnImageEvent._tervolo_follows_chunks = True
        OnImageEvent.__doc__, OnImageEvent.__name__ = user.__doc__, user.__name__
        OnImageEvent.__qualname__ = getattr(user, "__qualname__", "OnImageEvent")
        cls.OnImageEvent = OnImageEvent


class _Stream:
    """``for image in camera.stream(...)``: see _camera_stream."""

    def __init__(self, camera, count, timeout):
        if count is not None:
            count = operator.index(count)
            if count < 0:
                raise ValueError(f"count is not negative: {count}")
        if timeout is None:
            timeout = _module["EVENT_TIMEOUT_INFINITE"]
        else:
            timeout = _plain(timeout)
            if isinstance(timeout, bool) or not isinstance(timeout, numbers.Real) or timeout < 0:
                raise ValueError(f"timeout is a number of milliseconds, not {timeout!r}")
            timeout = int(timeout)
        self._camera, self._count, self._timeout = camera, count, timeout

    def __iter__(self):
        camera, started, image = self._camera, False, None
        try:
            if not camera.IsStreaming():
                camera.BeginAcquisition()
                started = True
            taken = 0
            while self._count is None or taken < self._count:
                image = camera.GetNextImage(self._timeout)
                taken += 1
                yield image
                _release(image)
                image = None
        finally:
            if image is not None:  # the loop left early (break, an error)
                _release(image)
            if started and camera.IsStreaming():
                camera.EndAcquisition()


def _release(image):
    with contextlib.suppress(Exception):
        if image.IsValid() and image.IsInUse():
            image.Release()


def _camera_stream(self, count=None, timeout=None):
    """Iterates over the camera's images: ``for image in camera.stream(count=10, timeout=1000)``.

    Starts the acquisition if the camera is not streaming yet (and ends it when the loop ends),
    takes each image with GetNextImage(timeout) (milliseconds; None waits for as long as it
    takes) and releases it once the loop body is done with it, also when the loop is left with
    break or an error, so the stream never runs out of buffers. To keep an image beyond its
    iteration, keep the independent copy ``image.keep()`` returns. ``count`` None streams until
    the loop is left."""
    return iter(_Stream(self, count, timeout))


def _image_keep(self):
    """An independent copy of the image (pixels, format, frame data) that stays valid after the
    image itself is released, for example by ``camera.stream()`` after the loop body; it holds
    no stream buffer."""
    return _module["Image"].Create(self)


def _converted_array(self, fmt, algorithm):
    image = self.Convert(fmt) if algorithm is None else self.Convert(fmt, algorithm)
    return image.GetNDArray()


def _image_to_bgr(self, algorithm=None):
    """The image as an 8-bit BGR NumPy array (height × width × 3), demosaiced as Convert()
    does (the default colour processing unless ``algorithm`` names one); grey images become
    three equal channels."""
    return _converted_array(self, _module["PixelFormat_BGR8"], algorithm)


def _image_to_rgb(self, algorithm=None):
    """The image as an 8-bit RGB NumPy array (height × width × 3); see to_bgr()."""
    return _converted_array(self, _module["PixelFormat_RGB8"], algorithm)


def _image_to_mono(self, algorithm=None):
    """The image as an 8-bit grey NumPy array (height × width): colour images give their
    BT.601 luma, Bayer images are demosaiced first."""
    return _converted_array(self, _module["PixelFormat_Mono8"], algorithm)


def _version_repr(self):
    try:
        return f"<{type(self).__name__} {self.major}.{self.minor}.{self.type}.{self.build}>"
    except Exception:
        return f"<{type(self).__name__} (unusable)>"


def _genicam_version_repr(self):
    try:
        return f"<{type(self).__name__} {self.Major}.{self.Minor}.{self.SubMinor}>"
    except Exception:
        return f"<{type(self).__name__} (unusable)>"


def _node_vector_repr(self):
    cls, shown = type(self).__name__, 8
    try:
        count = self.size()
        names = []
        for i in range(min(count, shown)):
            node = self.at(i)
            if node is not None and not hasattr(node, "GetName"):  # a value: its node has the name
                node = node.GetNode()
            names.append("None" if node is None else node.GetName())
    except Exception:
        return f"<{cls} (unusable)>"
    more = ", …" if count > shown else ""
    listed = f": {', '.join(names)}{more}" if names else ""
    return f"<{cls} of {count} node{'' if count == 1 else 's'}{listed}>"


# Classes whose properties are feature accessors returning nodes.
_FEATURE_OWNERS = ("_SWIG_CamPtr", "CameraPtr", "Camera", "CameraBase", "TransportLayerSystem",
                   "TransportLayerInterface", "TransportLayerDevice", "TransportLayerStream")


def _set_repr(cls, function):
    """On the smart-pointer base and the derived classes, which define their own."""
    cls.__repr__ = function
    for sub in cls.__subclasses__():
        sub.__repr__ = function


def install(module):
    """Adds the conveniences to the proxy classes of ``module`` (the Tervolo namespace)."""
    get = module.get
    _module.update(module)
    for name, cls in list(module.items()):
        if not isinstance(cls, type):
            continue
        kind = _VALUE_CLASSES.get(name) or (_ENUM_T if name.startswith("IEnumerationT_") else None)
        if kind is not None:
            _KIND_BY_CLASS[cls] = kind
            cls.Value = _value_property(kind)
            cls.__str__ = _node_str
            cls.__repr__ = _node_repr
        elif name in _NODE_CLASSES:
            cls.__repr__ = _node_repr
    for name in _FEATURE_OWNERS:
        cls = get(name)
        if cls is None:
            continue
        for attr, prop in list(vars(cls).items()):
            if isinstance(prop, property) and prop.fset is not None and not attr.startswith("_"):
                setattr(cls, attr, _feature_property(prop))

    for name in ("_SWIG_SysPtr",):
        cls = get(name)
        if cls is not None:
            cls.__enter__, cls.__exit__ = _system_enter, _system_exit
    module["FeatureNotFoundError"] = FeatureNotFoundError
    for name in _FEATURE_OWNERS:
        cls = get(name)
        if cls is not None and "__setattr__" not in vars(cls):
            cls.__setattr__ = _guarded_setattr("the camera" if "Cam" in name else f"the {name} features")
    cls = get("INodeMap")
    if cls is not None:
        cls.__getitem__, cls.__setitem__, cls.__contains__ = _nodemap_getitem, _nodemap_setitem, _nodemap_contains
        cls.__getattr__, cls.__setattr__ = _nodemap_getattr, _nodemap_setattr
        _set_repr(cls, _nodemap_repr)
    cls = get("_SWIG_CamPtr")
    if cls is not None:
        cls.__getattr__ = _camera_getattr
        cls.node = _camera_node
        cls.connected = property(_camera_connected, doc=_camera_connected.__doc__)
        cls.stream = _camera_stream
        cls.GetNextImage = _following_chunks(cls.GetNextImage)
        cls.RegisterEventHandler = _remembering_camera(cls.RegisterEventHandler)
        cls.__enter__, cls.__exit__ = _camera_enter, _camera_exit
        cls.acquisition = _camera_acquisition
        cls.read_file, cls.write_file = _camera_read_file, _camera_write_file
        _set_repr(cls, _camera_repr)
    cls = get("_SWIG_IFacePtr")
    if cls is not None:
        _set_repr(cls, _interface_repr)
    cls = get("_SWIG_ImgPtr")
    if cls is not None:
        cls.__enter__, cls.__exit__ = _image_enter, _image_exit
        _set_repr(cls, _image_repr)
        cls.view = _image_view
        cls.keep = _image_keep
        cls.to_bgr, cls.to_rgb, cls.to_mono = _image_to_bgr, _image_to_rgb, _image_to_mono
        cls.Release = _deferring_release(cls.Release)
    for name, function in (("LibraryVersion", _version_repr), ("Version_t", _genicam_version_repr),
                           ("node_vector", _node_vector_repr), ("value_vector", _node_vector_repr)):
        cls = get(name)
        if cls is not None:
            cls.__repr__ = function
    cls = get("ImageEventHandler")
    if cls is not None:
        cls.__init_subclass__ = classmethod(_image_handler_subclass)
    for name in ("ICameraList", "CameraList"):
        cls = get(name)
        if cls is not None:
            for method in ("GetBySerial", "RemoveBySerial"):
                if method in vars(cls):
                    setattr(cls, method, _taking_serials(getattr(cls, method)))
    for name, noun in (("CameraList", "camera"), ("InterfaceList", "interface"), ("ImageList", "image")):
        for cls in (get("I" + name), get(name)):
            if cls is None:
                continue
            cls.__repr__ = _list_repr(noun)
            if hasattr(cls, "__getitem__") and hasattr(cls, "__len__"):
                _negative_indices(cls)
                cls.__iter__ = _iterate
