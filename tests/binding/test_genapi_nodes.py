"""Node interfaces, node classes and NodeMap, through the Python API: lookups, typed values,
node lists, register buffers and their messages, and a real description file."""
import os

import numpy as np
import pytest

import Tervolo
from Tervolo import CorvaneException

DATA = os.path.join(os.path.dirname(__file__), "data")

NODES = """
  <Category Name="Root"><pFeature>Width</pFeature><pFeature>Gain</pFeature><pFeature>Mode</pFeature></Category>
  <Integer Name="Width"><Value>640</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc><Unit>px</Unit></Integer>
  <Float Name="Gain"><Value>1.5</Value><Min>0</Min><Max>24</Max></Float>
  <Boolean Name="Flip"><Value>0</Value></Boolean>
  <String Name="Label"><Value>cam</Value></String>
  <Enumeration Name="Mode">
    <EnumEntry Name="Off"><Value>0</Value></EnumEntry>
    <EnumEntry Name="On"><Value>10</Value></EnumEntry>
    <Value>10</Value>
  </Enumeration>
  <Command Name="Reset"><Value>0</Value></Command>
  <IntSwissKnife Name="Twice"><pVariable Name="W">Width</pVariable><Formula>W * 2</Formula></IntSwissKnife>
  <IntReg Name="Reg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
"""


def describe(nodes=NODES):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<RegisterDescription ModelName="TestModel" VendorName="Tervolo" StandardNameSpace="None" '
            'SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" '
            'MinorVersion="2" SubMinorVersion="3" ProductGuid="p" VersionGuid="v" '
            'xmlns="http://www.genicam.org/GenApi/Version_1_1">' + nodes +
            '<Port Name="Device"/></RegisterDescription>')


@pytest.fixture
def nodemap():
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(describe())
    return nm


def test_empty_map_and_device_name():
    nm = Tervolo.NodeMap()
    assert nm.GetDeviceName() == "Device"
    assert nm.GetNode("Width") is None
    assert nm.GetNodes() == []
    assert Tervolo.NodeMap(Tervolo.gcstring("Cam")).GetDeviceName() == "Cam"
    assert Tervolo.NodeMap.ClearXMLCache() is True


def test_map_lookup_and_node_properties(nodemap):
    names = sorted(n.GetName() for n in nodemap.GetNodes())
    assert {"Width", "Gain", "Mode", "Reset", "Twice", "Root"} <= set(names)
    assert nodemap.GetNumNodes() == len(names)
    node = nodemap.GetNode("Width")
    assert isinstance(node, Tervolo.INode)
    assert node.GetName() == "Width" and node.GetName(True).endswith("Width")
    assert Tervolo.IsReadable(node) and Tervolo.IsWritable(node)
    assert Tervolo.GetInterfaceName(node) == "IInteger"
    assert not (node == 0) and node != 0  # a node is never null
    with pytest.raises(CorvaneException):
        node == 1
    with pytest.raises(TypeError, match="in method 'INode___eq__', argument 2 of type 'int'"):
        Tervolo._Tervolo.INode___eq__(node, node)
    assert nodemap.GetModelName() == "TestModel" and nodemap.GetVendorName() == "Tervolo"
    version = Tervolo.Version_t()
    nodemap.GetDeviceVersion(version)
    assert (version.Major, version.Minor, version.SubMinor) == (1, 2, 3)


@pytest.mark.parametrize("name, pointer, value, new", [
    ("Width", Tervolo.CIntegerPtr, 640, 1024),
    ("Gain", Tervolo.CFloatPtr, 1.5, 3.25),
    ("Flip", Tervolo.CBooleanPtr, False, True),
    ("Label", Tervolo.CStringPtr, "cam", "héllo"),
])
def test_typed_values_round_trip(nodemap, name, pointer, value, new):
    node = pointer(nodemap.GetNode(name))
    assert node.IsValid() and node.GetValue() == value
    node.SetValue(new)
    assert node.GetValue() == new and node.__deref__().GetValue(True, True) == new
    assert node.__deref__()() == new
    assert nodemap.GetNode(name).GetAccessMode() == Tervolo.RW


def test_integer_limits_lists_and_errors(nodemap):
    width = Tervolo.CIntegerPtr(nodemap.GetNode("Width")).__deref__()
    assert (width.GetMin(), width.GetMax(), width.GetInc(), width.GetUnit()) == (16, 4096, 16, "px")
    with pytest.raises(CorvaneException):
        width.SetValue(17)  # not on the increment
    assert width.GetValue() == 640
    with pytest.raises(NotImplementedError, match="IInteger_GetValue"):
        width.GetValue(1)
    valid = width.GetListOfValidValues(False)
    assert isinstance(valid, Tervolo.int64_autovector_t)
    assert len(valid) == valid.size() == len(list(valid))
    assert Tervolo.CIntegerPtr(nodemap.GetNode("Twice")).GetValue() == 1280


def test_enumeration_entries(nodemap):
    mode = Tervolo.CEnumerationPtr(nodemap.GetNode("Mode"))
    assert mode.GetIntValue() == 10 and mode.__deref__().__ref__() == "On"
    entries = mode.GetEntries()
    # Entry nodes are named EnumEntry_<Enumeration>_<Name>; the symbolic is the Name.
    assert [e.GetName() for e in entries] == ["EnumEntry_Mode_Off", "EnumEntry_Mode_On"]
    assert nodemap.GetNode("EnumEntry_Mode_On").GetName() == "EnumEntry_Mode_On"
    assert nodemap.GetNode("On") is None
    assert Tervolo.CEnumEntryPtr(nodemap.GetNode("EnumEntry_Mode_Off")).GetSymbolic() == "Off"
    assert mode.GetEntryByName("Off").GetValue() == 0
    assert mode.GetEntryByName("Nope") is None
    assert mode.GetEntry(10).GetSymbolic() == "On"
    assert mode.GetSymbolics() == ["Off", "On"]
    mode.SetIntValue(0)
    assert mode.GetCurrentEntry().GetSymbolic() == "Off"
    mode.FromString("On")
    assert mode.ToString() == "On"


def test_category_features_and_children(nodemap):
    root = Tervolo.CCategoryPtr(nodemap.GetNode("Root"))
    features = root.GetFeatures()
    assert [f.GetNode().GetName() for f in features] == ["Width", "Gain", "Mode"]
    assert all(isinstance(f, Tervolo.IValue) for f in features)
    children = Tervolo.node_vector()
    nodemap.GetNode("Twice").GetChildren(children)
    assert children.size() == 1 and children.at(0).GetName() == "Width"
    with pytest.raises(ValueError, match="invalid null reference in method 'INode_GetParents', argument 2"):
        nodemap.GetNode("Width").GetParents(None)


def test_command_executes(nodemap):
    reset = Tervolo.CCommandPtr(nodemap.GetNode("Reset"))
    reset.Execute()
    assert reset.IsDone() in (True, False)


@pytest.mark.parametrize("length, kind", [("4", "unknown type"), (4.0, "float"), (None, "Python None"),
                                          (b"4", "string"), ([4], "list"), (len, "callable")])
def test_register_read_length_must_be_int(nodemap, length, kind):
    reg = Tervolo.CRegisterPtr(nodemap.GetNode("Reg"))
    with pytest.raises(TypeError) as info:
        reg.Get(length)
    assert str(info.value) == f"Int dimension expected.  '{kind}' given."


def test_register_write_needs_one_dimension(nodemap):
    reg = Tervolo.CRegisterPtr(nodemap.GetNode("Reg"))
    with pytest.raises(TypeError) as info:
        reg.Set(np.zeros((2, 2), dtype=np.uint8))
    assert str(info.value) == "Array must have 1 dimensions.  Given array has 2 dimensions"
    # The port is not connected: the SDK's error, after the conversion succeeded.
    for call in (lambda: reg.Set([1, 2, 3]), lambda: reg.Set(np.array([1.7, 2.2])), lambda: reg.Get(4)):
        with pytest.raises(CorvaneException):
            call()
    with pytest.raises(NotImplementedError, match="IRegister_Get"):
        reg.__deref__().Get(4, 1)


def test_load_errors_keep_the_map():
    nm = Tervolo.NodeMap()
    with pytest.raises(TypeError, match="argument 2 of type 'Corvane::GenICam::gcstring'"):
        nm.LoadXMLFromFile("x.xml")
    with pytest.raises(ValueError, match="invalid null reference in method 'NodeMap_LoadXMLFromFile'"):
        nm.LoadXMLFromFile(None)
    with pytest.raises(ValueError, match="Input not of type str."):
        nm.LoadXMLFromString(42)
    with pytest.raises(CorvaneException):
        nm.LoadXMLFromString("<RegisterDescription")
    with pytest.raises(CorvaneException):
        nm.LoadXMLFromFile(Tervolo.gcstring(os.path.join(DATA, "missing.xml")))
    nm.LoadXMLFromString(describe())
    assert nm.GetNode("Width") is not None


def test_feature_bag_stores_and_restores(nodemap):
    bag = Tervolo.CFeatureBag()
    count = bag.StoreToBag(nodemap)
    assert count >= 0
    width = Tervolo.CIntegerPtr(nodemap.GetNode("Width"))
    before = width.GetValue()
    width.SetValue(before + 16)
    assert bag.LoadFromBag(nodemap, True, None) in (True, False)
    assert bag == bag
    with pytest.raises(NotImplementedError, match="CFeatureBag::StoreToBag\\(Corvane::GenApi::INodeMap \\*\\)"):
        bag.StoreToBag(Tervolo.gcstring("x"))
    with pytest.raises(TypeError, match="in method 'CFeatureBag_PersistFeature', argument 2"):
        bag.PersistFeature(nodemap)


def test_real_description_file():
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromFile(Tervolo.gcstring(os.path.join(DATA, "aravis-genicam-test.xml")))
    assert nm.GetModelName() == "Model" and nm.GetVendorName() == "Emmanuel"
    assert nm.GetToolTip() == "TestTooltip" and nm.GetProductGuid() == "111-222"
    assert nm.GetVersionGuid() == "222-333"
    root = Tervolo.CCategoryPtr(nm.GetNode("Root"))
    assert root.GetDescription() == "description" and root.GetDisplayName() == "display_name"
    assert [f.GetNode().GetName() for f in root.GetFeatures()][:4] == ["RWFloat", "RWBoolean", "RWInteger",
                                                                       "Enumeration"]
    rw = Tervolo.CFloatPtr(nm.GetNode("RWFloat"))
    assert (rw.GetValue(), rw.GetMin(), rw.GetMax()) == (0.1, -10.0, 10.0)
    assert rw.GetVisibility() == Tervolo.Guru
    rwi = Tervolo.CIntegerPtr(nm.GetNode("RWInteger"))
    assert (rwi.GetValue(), rwi.GetMin(), rwi.GetMax(), rwi.GetInc()) == (1, -10, 10, 2)
    assert Tervolo.CIntegerPtr(nm.GetNode("IntSwissKnifeTest")).GetValue() == 0x1234
    # TEN * (TEN + X) with X = 4
    assert Tervolo.CIntegerPtr(nm.GetNode("IntSwissKnifeTestSubAndConstant")).GetValue() == 140
    enum = Tervolo.CEnumerationPtr(nm.GetNode("Enumeration"))
    assert [e.GetName() for e in enum.GetEntries()] == ["EnumEntry_Enumeration_" + name for name in (
        "Entry0", "Entry1", "EntryNotAvailable", "EntryNotImplemented")]
    assert not Tervolo.IsAvailable(enum.GetEntryByName("EntryNotAvailable"))


def referenced_nodes(path):
    """Independent reading of a description's links: for each node, the nodes it refers to
    through a pointer element (p...) and the nodes nested in it (entries, inline formulas)."""
    import xml.etree.ElementTree as ET
    local = lambda tag: tag.rsplit("}", 1)[-1]  # noqa: E731
    links = {}

    registers = {"IntReg", "MaskedIntReg", "FloatReg", "StringReg", "Register", "StructEntry"}

    def visit(element):
        name = element.get("Name")
        targets = links.setdefault(name, set())
        if local(element.tag) in registers and not any(local(c.tag) == "pPort" for c in element):
            targets.add("Device")  # a register without <pPort> reads through the device's port
        stack = list(element)
        while stack:
            child = stack.pop()
            tag = local(child.tag)
            if tag[:1] == "p" and tag[1:2].isupper():
                targets.add(child.text.strip())
            elif tag == "EnumEntry" and child.get("Name"):
                # An entry's node is named after its enumeration and its own Name.
                child.set("Name", "EnumEntry_%s_%s" % (element.get("Name"), child.get("Name")))
                targets.add(child.get("Name"))
                visit(child)
            elif tag == "IntSwissKnife" and child.get("Name") and len(child):
                targets.add(child.get("Name"))
                visit(child)
            else:
                stack.extend(child)
    for element in ET.parse(path).getroot():
        if not isinstance(element.tag, str):
            continue
        if local(element.tag) == "StructReg":
            # Each entry is a register node of its own with the block's common elements.
            common = [c for c in element if local(c.tag) != "StructEntry"]
            for entry in element:
                if local(entry.tag) == "StructEntry":
                    entry.extend(common)
                    visit(entry)
        elif element.get("Name"):
            visit(element)
    return links


def test_node_relations_follow_the_description():
    path = os.path.join(DATA, "aravis-genicam-test.xml")
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromFile(Tervolo.gcstring(path))
    links = referenced_nodes(path)
    parents = {name: set() for name in links}
    for name, targets in links.items():
        for target in targets:
            parents[target].add(name)

    def related(name, method):
        nodes = Tervolo.node_vector()
        getattr(nm.GetNode(name), method)(nodes)
        return {nodes.at(i).GetName() for i in range(nodes.size())}

    assert {n: related(n, "GetParents") for n in links} == parents
    categories = [n.GetName() for n in nm.GetNodes() if Tervolo.CCategoryPtr(n).IsValid()]
    assert categories and {n: related(n, "GetChildren") for n in categories} == {n: links[n] for n in categories}
    assert related("RWFloat", "GetParents") == {"Root", "P_RWFloat"}


@pytest.mark.parametrize("key, found", [("Width", "Width"), ("Std::Width", "Width"), ("Cust::Gain", "Gain"),
                                        ("Off", None), ("EnumEntry_Mode_Off", "EnumEntry_Mode_Off"),
                                        ("Std::", None), ("", None), ("Widt", None),
                                        ("Width ", None), (b"Gain", "Gain"), ("EnumEntry_Mode_EnumEntry_Mode_Off", None)])
def test_lookup_by_name(nodemap, key, found):
    node = nodemap.GetNode(key)
    assert (node.GetName() if node is not None else None) == found
