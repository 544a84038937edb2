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
    cls = get("_SWIG_CamPtr")
    if cls is not None:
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
        cls.Release = _deferring_release(cls.Release)
    for name, noun in (("CameraList", "camera"), ("InterfaceList", "interface"), ("ImageList", "image")):
        for cls in (get("I" + name), get(name)):
            if cls is None:
                continue
            cls.__repr__ = _list_repr(noun)
            if hasattr(cls, "__getitem__") and hasattr(cls, "__len__"):
                _negative_indices(cls)
