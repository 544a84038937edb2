"""The typed enumeration classes: one per feature enumeration, each with its six functions and
the bases that let it stand for any enumeration node."""
import pytest

import Tervolo
import _Tervolo

CLASSES = sorted(name for name in dir(Tervolo) if name.startswith("IEnumerationT_") and isinstance(getattr(Tervolo, name), type))


def test_one_class_per_feature_enumeration():
    assert len(CLASSES) == 196
    for name in ("IEnumerationT_AcquisitionModeEnums", "IEnumerationT_PixelFormatEnums",
                 "IEnumerationT_StreamTypeEnum", "IEnumerationT_TLTypeEnum"):
        assert name in CLASSES


@pytest.mark.parametrize("name", CLASSES)
def test_flat_functions_and_bases(name):
    functions = sorted(f[len(name) + 1:] for f in dir(_Tervolo) if f.startswith(name + "_"))
    assert functions == ["GetCurrentEntry", "GetEntry", "GetValue", "SetValue", "__call__", "swigregister"]
    assert not hasattr(_Tervolo, "new_" + name) and not hasattr(_Tervolo, "delete_" + name)
    cls = getattr(Tervolo, name)
    assert issubclass(cls, Tervolo.IEnumeration) and issubclass(cls, Tervolo.IEnumReference)


def test_wrong_self_and_dispatch_messages():
    enum_type = "AcquisitionModeEnums"
    name = "IEnumerationT_" + enum_type
    for function, bad_self, error in (("___call__", Tervolo.NodeMap(), TypeError), ("___call__", 1, TypeError),
                                      ("___call__", None, ValueError)):
        with pytest.raises(error) as info:
            getattr(_Tervolo, name + function)(bad_self)
        prefix = "invalid null reference " if error is ValueError else ""
        assert str(info.value) == (f"{prefix}in method '{name}{function}', argument 1 of type "
                                   f"'Corvane::GenApi::IEnumerationT< {enum_type} > *'")
    with pytest.raises(NotImplementedError, match=f"Wrong number or type of arguments for overloaded function "
                                                  f"'{name}_SetValue'"):
        getattr(_Tervolo, name + "_SetValue")(None, 2, 0)
    with pytest.raises(NotImplementedError, match=f"'{name}_GetEntry'"):
        getattr(_Tervolo, name + "_GetEntry")(None, "x")
