"""Node pointers: typed views, emptiness, comparison, forwarded methods, and the access-mode
tests."""
import pytest

import Tervolo
from Tervolo import CorvaneException

XML = ('<?xml version="1.0" encoding="utf-8"?>\n'
       '<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" '
       'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" '
       'ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">'
       '<Integer Name="Width"><Value>640</Value></Integer>'
       '<Float Name="Gain"><Value>1.5</Value></Float>'
       '<Enumeration Name="Mode"><EnumEntry Name="A"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>'
       '<Port Name="Device"/></RegisterDescription>')

POINTERS = [Tervolo.CBasePtr, Tervolo.CNodePtr, Tervolo.CValuePtr, Tervolo.CCategoryPtr, Tervolo.CBooleanPtr,
            Tervolo.CIntegerPtr, Tervolo.CStringPtr, Tervolo.CRegisterPtr, Tervolo.CEnumerationPtr,
            Tervolo.CEnumEntryPtr, Tervolo.CCommandPtr, Tervolo.CSelectorPtr, Tervolo.CFloatPtr]


@pytest.fixture
def nodemap():
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(XML)
    return nm


@pytest.mark.parametrize("pointer", POINTERS + [Tervolo.CNodeMapPtr, Tervolo.CNodeMapDynPtr,
                                                Tervolo.CDeviceInfoPtr])
def test_empty_pointer_rules(pointer):
    for p in (pointer(), pointer(None)):
        assert not p.IsValid() and not p
        assert p == None and p == 0  # noqa: E711
        assert not (p != 0)
        with pytest.raises(CorvaneException) as info:
            p == 1
        assert info.value.errorcode == -2005
        with pytest.raises(ValueError, match="invalid null reference"):
            p != None  # noqa: E711
        with pytest.raises(CorvaneException) as info:
            p.__deref__()
        assert info.value.errorcode == -2005 and "NULL pointer dereferenced" in str(info.value)
        if pointer in POINTERS:
            assert not Tervolo.IsReadable(p) and not Tervolo.IsAvailable(p)


def test_typed_view_of_another_type_is_empty(nodemap):
    mode = nodemap.GetNode("Mode")
    p = Tervolo.CIntegerPtr(mode)
    assert not p.IsValid() and not Tervolo.IsReadable(p)
    with pytest.raises(CorvaneException) as info:
        p.GetValue()
    assert info.value.errorcode == -2005
    assert "CPointer<struct Corvane::GenApi::IInteger,struct Corvane::GenApi::IBase>::operator ->" \
        in info.value.fullmessage or "operator ->" in str(info.value)
    assert Tervolo.CEnumerationPtr(mode).IsValid() and Tervolo.CNodePtr(mode).IsValid()


def test_comparisons(nodemap):
    a = Tervolo.CIntegerPtr(nodemap.GetNode("Width"))
    b = Tervolo.CIntegerPtr(nodemap.GetNode("Width"))
    assert a == b and not (a != b) and a != 0 and a == a.__deref__()
    assert (a == Tervolo.CFloatPtr(nodemap.GetNode("Gain"))) is False
    assert (a == "text") is False
    assert a != Tervolo.CIntegerPtr()


def test_forwarded_methods_and_float_aliases(nodemap):
    gain = Tervolo.CFloatPtr(nodemap.GetNode("Gain"))
    assert isinstance(gain, Tervolo._SWIG_CFltPtr)
    assert gain.GetName() == "Gain" and gain.GetValue() == 1.5
    assert isinstance(gain(), Tervolo.IFloat) and isinstance(gain.__ref__(), Tervolo.IFloat)
    assert gain.GetIntAlias() is None and gain.GetEnumAlias() is None
    with pytest.raises(CorvaneException):
        Tervolo.CFloatPtr().GetIntAlias()
    with pytest.raises(TypeError, match="in method 'new_CIntegerPtr', argument 1 of type 'Corvane::GenApi::IBase \\*'"):
        Tervolo.CIntegerPtr(42)
    with pytest.raises(NotImplementedError):
        Tervolo.CIntegerPtr(None, None)
    mp = Tervolo.CNodeMapPtr(nodemap)
    assert mp.GetNode("Width").GetName() == "Width"
    assert Tervolo.CDeviceInfoPtr(nodemap).GetModelName() == "M"


@pytest.mark.parametrize("function, mode, expected", [
    (Tervolo.IsAvailable, 3, True), (Tervolo.IsWritable, 3, False), (Tervolo.IsImplemented, 5, True),
    (Tervolo.IsReadable, 4, True), (Tervolo.IsAvailable, 1, False), (Tervolo.IsImplemented, 0, False),
    (Tervolo.IsAvailable, None, False), (Tervolo.IsReadable, None, False),
])
def test_access_mode_tests(function, mode, expected):
    assert function(mode) is expected


@pytest.mark.parametrize("a, b, expected", [(3, 2, 1), (4, 3, 3), (0, 4, 0), (2, 4, 2), (4, 4, 4), (5, 4, 4),
                                            (1, 4, 1)])
def test_combine(a, b, expected):
    assert Tervolo.Combine(a, b) == expected


def test_visibility_caching_and_interface_names(nodemap):
    assert Tervolo.IsVisible(2, 1) is False and Tervolo.IsVisible(1, 2) is True
    assert Tervolo.IsCacheable(0) is False and Tervolo.IsCacheable(1) is True
    assert Tervolo.GetInterfaceName(nodemap.GetNode("Gain")) == "IFloat"
    assert Tervolo.GetInterfaceName(nodemap.GetNode("Mode")) == "IEnumeration"
    with pytest.raises(CorvaneException) as info:
        Tervolo.GetInterfaceName(None)
    assert info.value.errorcode == -2005
    with pytest.raises(NotImplementedError):
        Tervolo.IsReadable("RW")


# A wrong receiver is named with the template arguments as the SDK spells them; the reference
# operand of __ne__ keeps the fully qualified spelling.
@pytest.mark.parametrize("function, args, error, expected", [
    ("CIntegerPtr_GetMin", (1,), TypeError, "argument 1 of type 'Corvane::GenApi::CPointer< IInteger,IBase > *'"),
    ("CIntegerPtr_GetMin", (None,), ValueError,
     "argument 1 of type 'Corvane::GenApi::CPointer< IInteger,IBase > *'"),
    ("CIntegerPtr_IsValid", (1,), TypeError, "argument 1 of type 'Corvane::GenApi::CPointer< IInteger,IBase > const *'"),
    ("CBasePtr_GetAccessMode", (1,), TypeError, "argument 1 of type 'Corvane::GenApi::CPointer< IBase,IBase > const *'"),
    ("_SWIG_CFltPtr_GetMax", (1,), TypeError, "argument 1 of type 'Corvane::GenApi::CPointer< IFloat,IBase > *'"),
    ("CEnumerationPtr_GetEntries", (1,), TypeError,
     "argument 1 of type 'Corvane::GenApi::CPointer< IEnumeration,IBase > *'"),
    ("CNodeMapPtr_GetNode", (1, "Width"), TypeError,
     "argument 1 of type 'Corvane::GenApi::CPointer< INodeMap,INodeMap > const *'"),
    ("CDeviceInfoPtr_GetModelName", (1,), TypeError,
     "argument 1 of type 'Corvane::GenApi::CPointer< IDeviceInfo,INodeMap > *'"),
    ("CIntegerPtr___ne__", (Tervolo.CIntegerPtr(), None), ValueError,
     "argument 2 of type 'Corvane::GenApi::CPointer< Corvane::GenApi::IInteger,Corvane::GenApi::IBase > const &'"),
])
def test_pointer_type_names_in_messages(function, args, error, expected):
    import _Tervolo
    with pytest.raises(error) as info:
        getattr(_Tervolo, function)(*args)
    prefix = "invalid null reference " if error is ValueError else ""
    assert str(info.value) == f"{prefix}in method '{function}', {expected}"


@pytest.mark.parametrize("test", ["IsReadable", "IsWritable", "IsImplemented", "IsAvailable"])
def test_access_mode_test_prototypes(test):
    with pytest.raises(NotImplementedError) as info:
        getattr(Tervolo, test)("RW")
    lines = str(info.value).splitlines()[2:]
    interfaces = ["IBase", "INode", "IValue", "ICategory", "IBoolean", "IInteger", "IString", "IRegister",
                  "IEnumeration", "IEnumEntry", "ISelector", "ICommand", "IFloat"]
    expected = ([f"Corvane::GenApi::{test}(Corvane::GenApi::IBase const *)",
                 f"Corvane::GenApi::{test}(Corvane::GenApi::IBase const &)"]
                + [f"Corvane::GenApi::{test}< Corvane::GenApi::{t},Corvane::GenApi::IBase >"
                   f"(Corvane::GenApi::CPointer< Corvane::GenApi::{t},Corvane::GenApi::IBase > const &)"
                   for t in interfaces]
                + [f"Corvane::GenApi::{test}(Corvane::GenApi::EAccessMode)"])
    assert [line.strip() for line in lines] == expected
