# Typing of what python/_tervolo/pythonic.py and binding/python_extras.i add to the proxy module:
# a stub generator for Tervolo.pyi merges these members into the classes of the same names (and
# into every IEnumerationT_* class for the "IEnumerationT_*" block) and appends the functions.
# A member named here replaces the generated member of that name.
import logging
import os
from collections.abc import Callable, Iterable, Iterator
from typing import Any, ContextManager, Literal, Self, Union

import numpy
import numpy.typing

class IInteger:
    Value: int
class IFloat:
    @property
    def Value(self) -> float:
        """The node's value: reading calls GetValue(), assigning SetValue()."""
    @Value.setter
    def Value(self, value: float, /) -> None: ...
class IBoolean:
    Value: bool
class IString:
    @property
    def Value(self) -> str:
        """The node's value: reading calls GetValue(), assigning SetValue() (a path is taken too)."""
    @Value.setter
    def Value(self, value: Union[str, os.PathLike[str]], /) -> None: ...
class IEnumeration:
    @property
    def Value(self) -> int:
        """The entry's integer value; assigning takes the value or the entry's name."""
    @Value.setter
    def Value(self, value: Union[int, str], /) -> None: ...
class IEnumerationT_:  # every IEnumerationT_* class
    @property
    def Value(self) -> int:
        """The entry's integer value; assigning takes the value or the entry's name."""
    @Value.setter
    def Value(self, value: Union[int, str], /) -> None: ...
class CIntegerPtr:
    Value: int
class CFloatPtr:
    @property
    def Value(self) -> float:
        """The node's value: reading calls GetValue(), assigning SetValue()."""
    @Value.setter
    def Value(self, value: float, /) -> None: ...
class _SWIG_CFltPtr:
    @property
    def Value(self) -> float:
        """The node's value: reading calls GetValue(), assigning SetValue()."""
    @Value.setter
    def Value(self, value: float, /) -> None: ...
class CBooleanPtr:
    Value: bool
class CStringPtr:
    @property
    def Value(self) -> str:
        """The node's value: reading calls GetValue(), assigning SetValue() (a path is taken too)."""
    @Value.setter
    def Value(self, value: Union[str, os.PathLike[str]], /) -> None: ...
class CEnumerationPtr:
    @property
    def Value(self) -> int:
        """The entry's integer value; assigning takes the value or the entry's name."""
    @Value.setter
    def Value(self, value: Union[int, str], /) -> None: ...

# A typed node pointer, as nodemap["Name"] and camera.node("Name") return it.
_TypedNode = Union[CIntegerPtr, CFloatPtr, CBooleanPtr, CStringPtr, CEnumerationPtr, CCommandPtr, CRegisterPtr,
                  CCategoryPtr, CEnumEntryPtr, CNodePtr]
_PlainValue = Union[int, float, bool, str, os.PathLike[str]]

class FeatureNotFoundError(KeyError, AttributeError):
    """A feature or node name that the camera, node map or feature class does not have: both a
    KeyError and an AttributeError. ``name`` is the missing name, ``suggestions`` the closest."""
    name: str | None  # type: ignore[assignment]
    def __init__(self, name: str, owner: str = ..., names: Iterable[str] | Callable[[], Iterable[str]] = ...) -> None: ...
    @property
    def suggestions(self) -> tuple[str, ...]: ...

class INodeMap:
    def __getitem__(self, name: str, /) -> _TypedNode:
        """The node ``name`` as its typed pointer; FeatureNotFoundError (a KeyError) naming the
        closest names when the map has no such node."""
    def __setitem__(self, name: str, value: _PlainValue, /) -> None:
        """Sets the value of the node ``name``."""
    def __contains__(self, name: object, /) -> bool: ...
    def __getattr__(self, name: str) -> _TypedNode: ...

class _SWIG_SysPtr:
    def __enter__(self) -> Self: ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> Literal[False]: ...
class _SWIG_CamPtr:
    def __enter__(self) -> Self: ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> Literal[False]: ...
    def acquisition(self) -> ContextManager[Self]:
        """Context manager: BeginAcquisition on entry, EndAcquisition on exit."""
    def read_file(self, name: str) -> bytes:
        """The content of a file on the camera ("UserSetDefault", "UserSet0", "UserSet1",
        "UserFile1") as bytes, read through its file-access features."""
    def write_file(self, name: str, data: Union[bytes, bytearray, memoryview, numpy.ndarray]) -> None:
        """Replaces a file on the camera by ``data``; OSError when the camera refuses it."""
    def node(self, name: str) -> _TypedNode:
        """The node ``name`` of the camera's node map as its typed pointer; FeatureNotFoundError
        (a KeyError) naming the closest names when there is none."""
    def stream(self, count: int | None = None, timeout: float | None = None) -> Iterator[ImagePtr]:
        """Iterates over the camera's images, starting and ending the acquisition as needed; each
        image is released after the loop body (``image.keep()`` gives a copy that stays). ``timeout`` is
        in milliseconds (None: wait as long as it takes), ``count`` None streams until the loop
        is left."""
    @property
    def connected(self) -> bool:
        """Whether the camera is still there: False once it was unplugged or its system
        released (the pointer's IsValid() stays true)."""
    def __getattr__(self, name: str) -> _TypedNode: ...
class _SWIG_ImgPtr:
    def __enter__(self) -> Self: ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> Literal[False]: ...
    def view(self) -> numpy.ndarray:
        """A read-only NumPy array over this image's own pixel buffer: no copy is made."""
    def GetNDArray(self) -> numpy.ndarray:
        """A read-only NumPy copy of the image's pixels (height × width, × channels for colour)."""
    def keep(self) -> ImagePtr:
        """An independent copy of the image that stays valid after the image is released (for
        example by ``camera.stream()`` after the loop body); it holds no stream buffer."""
    def to_bgr(self, algorithm: int | None = None) -> numpy.ndarray:
        """The image as an 8-bit BGR array (height × width × 3), demosaiced as Convert() does."""
    def to_rgb(self, algorithm: int | None = None) -> numpy.ndarray:
        """The image as an 8-bit RGB array (height × width × 3)."""
    def to_mono(self, algorithm: int | None = None) -> numpy.ndarray:
        """The image as an 8-bit grey array (height × width)."""
class IImage:
    def GetNDArray(self) -> numpy.ndarray:
        """A read-only NumPy copy of the image's pixels (height × width, × channels for colour)."""
class ICameraList:
    def GetBySerial(self, serialNumber: str | int) -> CameraPtr:
        """The camera with this serial number (text, or the int an arrival handler receives)."""
    def RemoveBySerial(self, serialNumber: str | int) -> None:
        """Removes the camera with this serial number (text, or an int) from the list."""
class CameraList:
    def GetBySerial(self, serialNumber: str | int) -> CameraPtr:
        """The camera with this serial number (text, or the int an arrival handler receives)."""
    def RemoveBySerial(self, serialNumber: str | int) -> None:
        """Removes the camera with this serial number (text, or an int) from the list."""

class LogBridge:
    """The registration made by log_to_logging; ``close()`` (or leaving a ``with`` block)
    unregisters it."""
    def __init__(self, system: SystemPtr, forwarder: LoggingEventHandler, previous_level: int) -> None: ...
    @property
    def logger(self) -> logging.Logger: ...
    def close(self) -> None: ...
    def __enter__(self) -> Self: ...
    def __exit__(self, *exc: object) -> Literal[False]: ...

class LoadResult:
    """What load_settings did: ``failures`` lists the features it could not set (with why)."""
    failures: list[tuple[str, str]]
    model: str
    def __init__(self, failures: Iterable[tuple[str, str]], model: str) -> None: ...
    @property
    def ok(self) -> bool: ...

def log_to_logging(logger: Union[logging.Logger, str, None] = None, level: Union[int, str, None] = None) -> LogBridge:
    """Forwards the SDK's log records into Python's logging; returns the bridge (close it to stop)."""
def save_settings(source: Union[CameraPtr, INodeMap], path: Union[str, os.PathLike[str]]) -> None:
    """Writes the settings of a camera or node map to a text file."""
def load_settings(target: Union[CameraPtr, INodeMap], path: Union[str, os.PathLike[str]], any_model: bool = False) -> LoadResult:
    """Applies a settings file to a camera or node map; the result lists what could not be set."""
def UpdateFirmwareConsole(argc: list[str]) -> int:
    """Console front end of the firmware update: takes the argument list (argv), whose first
    item is the program name, then the options
    of its usage text (-h); returns the exit code."""
class ICameraList:
    def __iter__(self) -> Iterator[CameraPtr]: ...
class CameraList:
    def __iter__(self) -> Iterator[CameraPtr]: ...
class IInterfaceList:
    def __iter__(self) -> Iterator[InterfacePtr]: ...
class InterfaceList:
    def __iter__(self) -> Iterator[InterfacePtr]: ...
class IImageList:
    def __iter__(self) -> Iterator[ImagePtr]: ...
class ImageList:
    def __iter__(self) -> Iterator[ImagePtr]: ...
class SettingsError(ValueError):
    """A settings file that cannot be applied to this camera."""
