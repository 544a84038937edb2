# Typing of what python/_tervolo/pythonic.py and binding/python_extras.i add to the proxy module:
# a stub generator for Tervolo.pyi merges these members into the classes of the same names (and
# into every IEnumerationT_* class for the "IEnumerationT_*" block) and appends the functions.
import logging
import os
from typing import Any, ContextManager, Optional, Union

import numpy

class IInteger:
    Value: int
class IFloat:
    Value: float
class IBoolean:
    Value: bool
class IString:
    Value: Union[str, os.PathLike[str]]
class IEnumeration:
    Value: Union[int, str]
class IEnumerationT_:  # every IEnumerationT_* class
    Value: Union[int, str]
class CIntegerPtr:
    Value: int
class CFloatPtr:
    Value: float
class _SWIG_CFltPtr:
    Value: float
class CBooleanPtr:
    Value: bool
class CStringPtr:
    Value: Union[str, os.PathLike[str]]
class CEnumerationPtr:
    Value: Union[int, str]

class _SWIG_SysPtr:
    def __enter__(self) -> "_SWIG_SysPtr": ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> bool: ...
class _SWIG_CamPtr:
    def __enter__(self) -> "_SWIG_CamPtr": ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> bool: ...
    def acquisition(self) -> ContextManager["_SWIG_CamPtr"]: ...
    def read_file(self, name: str) -> bytes: ...
    def write_file(self, name: str, data: Union[bytes, bytearray, memoryview, numpy.ndarray]) -> None: ...
class _SWIG_ImgPtr:
    def __enter__(self) -> "_SWIG_ImgPtr": ...
    def __exit__(self, exc_type: Any, exc: Any, tb: Any) -> bool: ...
    def view(self) -> numpy.ndarray: ...

def log_to_logging(logger: Union[logging.Logger, str, None] = None, level: Union[int, str, None] = None) -> Any: ...
def save_settings(source: Any, path: Union[str, os.PathLike[str]]) -> None: ...
def load_settings(target: Any, path: Union[str, os.PathLike[str]], any_model: bool = False) -> Any: ...
