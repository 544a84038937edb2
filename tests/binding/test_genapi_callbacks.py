"""Node callbacks: registration stack, errors raised by the Python side, and that a callback
object that is gone is never called."""
import pytest

import Tervolo
from Tervolo import CorvaneException

XML = ('<?xml version="1.0" encoding="utf-8"?>\n'
       '<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" '
       'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" '
       'ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">'
       '<Integer Name="A"><Value>1</Value></Integer><Integer Name="B"><Value>2</Value></Integer>'
       '<Port Name="Device"/></RegisterDescription>')


class Recorder(Tervolo.NodeCallback):
    def __init__(self):
        super().__init__()
        self.seen = []

    def CallbackFunction(self, node):
        self.seen.append(node.GetName())


@pytest.fixture
def nodemap():
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(XML)
    return nm


def set_value(nodemap, name, value):
    Tervolo.CIntegerPtr(nodemap.GetNode(name)).SetValue(value)


def test_last_in_first_out(nodemap):
    cb = Recorder()
    Tervolo.RegisterNodeCallback(nodemap.GetNode("A"), cb)
    Tervolo.RegisterNodeCallback(nodemap.GetNode("B"), cb)
    set_value(nodemap, "A", 5)
    set_value(nodemap, "B", 6)
    assert cb.seen == ["A", "B"]
    Tervolo.DeregisterNodeCallback(cb)  # B's registration
    set_value(nodemap, "A", 7)
    set_value(nodemap, "B", 8)
    assert cb.seen == ["A", "B", "A"]
    Tervolo.DeregisterNodeCallback(cb)  # A's registration
    set_value(nodemap, "A", 9)
    assert cb.seen == ["A", "B", "A"]
    with pytest.raises(CorvaneException, match="Callback function already deregistered.") as info:
        Tervolo.DeregisterNodeCallback(cb)
    assert info.value.errorcode == -1002


def test_twice_on_one_node_calls_twice(nodemap):
    cb = Recorder()
    node = nodemap.GetNode("A")
    Tervolo.RegisterNodeCallback(node, cb)
    Tervolo.RegisterNodeCallback(node, cb)
    set_value(nodemap, "A", 3)
    assert cb.seen == ["A", "A"]
    Tervolo.DeregisterNodeCallback(cb)
    Tervolo.DeregisterNodeCallback(cb)


def test_argument_errors():
    with pytest.raises(RuntimeError, match="accessing abstract class or protected constructor"):
        Tervolo.NodeCallback()
    with pytest.raises(ValueError, match="invalid null reference in method 'RegisterNodeCallback', argument 2"):
        Tervolo.RegisterNodeCallback(None, None)
    with pytest.raises(ValueError, match="invalid null reference in method 'DeregisterNodeCallback', argument 1"):
        Tervolo.DeregisterNodeCallback(None)


def test_callback_error_reaches_the_caller(nodemap):
    class Failing(Tervolo.NodeCallback):
        def CallbackFunction(self, node):
            raise ValueError("x")

    cb = Failing()
    Tervolo.RegisterNodeCallback(nodemap.GetNode("A"), cb)
    with pytest.raises(Exception, match="In method 'CallbackFunction': ValueError: x"):
        set_value(nodemap, "A", 4)
    Tervolo.DeregisterNodeCallback(cb)


def test_collected_callback_is_never_called(isolated):
    result = isolated(f"""
        import gc, Tervolo
        nm = Tervolo.NodeMap()
        nm.LoadXMLFromString({XML!r})
        calls = []
        class C(Tervolo.NodeCallback):
            def CallbackFunction(self, node):
                calls.append(node.GetName())
        cb = C()
        Tervolo.RegisterNodeCallback(nm.GetNode("A"), cb)
        Tervolo.RegisterNodeCallback(nm.GetNode("B"), cb)
        del cb
        gc.collect()
        for name in ("A", "B"):
            Tervolo.CIntegerPtr(nm.GetNode(name)).SetValue(11)
        print("calls", calls)
    """)
    assert result.returncode == 0, result.stderr
    assert "calls []" in result.stdout


def test_deregistration_error_reports_the_binding_as_its_origin():
    with pytest.raises(CorvaneException, match="Callback function already deregistered."):
        Tervolo.DeregisterNodeCallback(Recorder())
    assert ("(Tervolo_wrap, line 5454, NodeCallback::GetCallbackAddr, built Jul  7 2022 09:11:27)"
            in CorvaneException.fullmessage)
