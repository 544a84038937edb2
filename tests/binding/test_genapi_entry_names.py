"""Enumeration entry nodes read beside the reference GenApi on the same descriptions: entry node
names, symbolics, GetEntryByName and GetNode of entry names. The reference runs in its own
interpreter and reports JSON; our engine loads the same file here."""
import json
import subprocess
import sys
import textwrap
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

import Tervolo

ROOT = Path(__file__).resolve().parents[2]

HEADER = ('<?xml version="1.0" encoding="utf-8"?>\n'
          '<RegisterDescription ModelName="EntryNames" VendorName="Tervolo" StandardNameSpace="None" '
          'SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" '
          'MinorVersion="0" SubMinorVersion="0" ProductGuid="11111111-2222-3333-4444-555555555555" '
          'VersionGuid="11111111-2222-3333-4444-555555555556" '
          'xmlns="http://www.genicam.org/GenApi/Version_1_1">\n%s\n</RegisterDescription>\n')

SMALL = {
    # A selector entry named like the command it selects, as real cameras describe it.
    "entry_named_like_a_command": """
      <Category Name="Root"><pFeature>TriggerSelector</pFeature><pFeature>AcquisitionStart</pFeature></Category>
      <Enumeration Name="TriggerSelector">
        <EnumEntry Name="AcquisitionStart"><Value>0</Value></EnumEntry>
        <EnumEntry Name="FrameStart"><Value>1</Value></EnumEntry>
        <Value>1</Value>
      </Enumeration>
      <Command Name="AcquisitionStart"><pValue>Start</pValue><CommandValue>1</CommandValue></Command>
      <Integer Name="Start"><Value>0</Value></Integer>""",
    # Names that already carry a node-name prefix (their own enumeration's, or another's), a
    # <Symbolic> that differs from the Name, and two enumerations with an entry named alike.
    "prefixed_names_and_symbolics": """
      <Enumeration Name="Mode">
        <EnumEntry Name="EnumEntry_Mode_Off"><Value>0</Value></EnumEntry>
        <EnumEntry Name="EnumEntry_Other_On"><Value>1</Value></EnumEntry>
        <EnumEntry Name="Fast"><Value>2</Value><Symbolic>Quick</Symbolic></EnumEntry>
        <EnumEntry Name="Mode"><Value>3</Value></EnumEntry>
        <Value>0</Value>
      </Enumeration>
      <Enumeration Name="Other">
        <EnumEntry Name="Fast" NameSpace="Standard"><Value>7</Value></EnumEntry>
        <pValue>OtherValue</pValue>
      </Enumeration>
      <Integer Name="OtherValue"><Value>7</Value></Integer>""",
    # Two entries with one symbolic: the lookup finds one of them, the same one as the reference.
    "shared_symbolic": """
      <Enumeration Name="Gain">
        <EnumEntry Name="Low"><Value>0</Value></EnumEntry>
        <EnumEntry Name="Lower"><Value>1</Value><Symbolic>Low</Symbolic></EnumEntry>
        <Value>1</Value>
      </Enumeration>""",
}


def reference_report(path, queries):
    """What the reference GenApi makes of the file: every node name, each enumeration's entries
    (node name and symbolic), and the answers to the lookups."""
    code = """
        import json, sys
        from genicam.genapi import NodeMap, EInterfaceType
        path, queries = sys.argv[1], json.load(sys.stdin)
        nm = NodeMap()
        nm.load_xml_from_file(path)
        def node(name):
            try:
                return nm.get_node(name)
            except Exception:
                return None
        out = {"nodes": sorted(n.node.name for n in nm.nodes), "entries": {}, "by_name": {}}
        for n in nm.nodes:
            if n.node.principal_interface_type == EInterfaceType.intfIEnumeration:
                out["entries"][n.node.name] = [[e.node.name, e.symbolic] for e in n.entries]
        for enum, keys in queries["by_name"].items():
            found = {}
            for key in keys:
                entry = nm.get_node(enum).get_entry_by_name(key)
                found[key] = entry.node.name if entry is not None else None
            out["by_name"][enum] = found
        out["get_node"] = {k: (node(k).node.name if node(k) is not None else None) for k in queries["get_node"]}
        print(json.dumps(out))
    """
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(code), str(path)], input=json.dumps(queries),
                            capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


def our_report(path, queries):
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromFile(Tervolo.gcstring(str(path)))
    out = {"nodes": sorted(n.GetName() for n in nm.GetNodes()), "entries": {}, "by_name": {}}
    for n in nm.GetNodes():
        enum = Tervolo.CEnumerationPtr(n)
        if enum.IsValid():
            out["entries"][n.GetName()] = [[e.GetName(), Tervolo.CEnumEntryPtr(e).GetSymbolic()] for e in enum.GetEntries()]
    for name, keys in queries["by_name"].items():
        enum = Tervolo.CEnumerationPtr(nm.GetNode(name))
        out["by_name"][name] = {k: (e.GetName() if (e := enum.GetEntryByName(k)) is not None else None)
                                for k in keys}
    out["get_node"] = {k: (n.GetName() if (n := nm.GetNode(k)) is not None else None)
                       for k in queries["get_node"]}
    return out


def lookups(path):
    """Keys to look up, read from the XML itself: each entry's Name and <Symbolic>, the names a
    prefix would make of them (once and twice), and the enumeration's own name."""
    local = lambda tag: tag.rsplit("}", 1)[-1]  # noqa: E731
    by_name, get_node = {}, set()
    for element in ET.parse(path).getroot().iter():
        if local(element.tag) != "Enumeration":
            continue
        enum = element.get("Name")
        keys = {enum}
        for entry in element:
            if local(entry.tag) != "EnumEntry":
                continue
            name = entry.get("Name")
            keys |= {name, "EnumEntry_%s_%s" % (enum, name)}
            keys |= {c.text.strip() for c in entry if local(c.tag) == "Symbolic"}
            get_node |= {name, "EnumEntry_%s_%s" % (enum, name),
                         "EnumEntry_%s_EnumEntry_%s_%s" % (enum, enum, name)}
        by_name[enum] = sorted(keys)
    return {"by_name": by_name, "get_node": sorted(get_node)}


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    """The virtual devices' descriptions, as the build generates them."""
    out = tmp_path_factory.mktemp("generated")
    result = subprocess.run([sys.executable, str(ROOT / "tools" / "catalog" / "generate.py"), str(out)],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return out / "data"


@pytest.fixture
def camera_description(generated):
    return generated / "VirtualCamera.xml"


@pytest.fixture(params=["VirtualCamera.xml", "TLDevice.xml"] + sorted(SMALL))
def description(request, tmp_path):
    if request.param in SMALL:
        path = tmp_path / (request.param + ".xml")
        path.write_text(HEADER % SMALL[request.param])
        return path
    return request.getfixturevalue("generated") / request.param


def test_entry_nodes_match_the_reference(description):
    queries = lookups(description)
    assert queries["by_name"], "the description has enumerations"
    assert our_report(description, queries) == reference_report(description, queries)


def test_camera_symbolics_are_the_entry_names(camera_description):
    """The camera's entries keep their symbolics and their EnumEntry_<Feature>_<Symbolic> node
    names (as today), so user code written against either still finds them."""
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromFile(Tervolo.gcstring(str(camera_description)))
    pixel_format = Tervolo.CEnumerationPtr(nm.GetNode("PixelFormat"))
    mono8 = pixel_format.GetEntryByName("Mono8")
    assert mono8.GetName() == "EnumEntry_PixelFormat_Mono8" and mono8.GetValue() == 0x01080001
    trigger = Tervolo.CEnumerationPtr(nm.GetNode("TriggerSelector"))
    assert trigger.GetEntryByName("AcquisitionStart").GetName() == "EnumEntry_TriggerSelector_AcquisitionStart"
    assert nm.GetNode("AcquisitionStart").GetPrincipalInterfaceType() == Tervolo.intfICommand


@pytest.mark.parametrize("nodes, message", [
    # An entry's node name taken by another node, by a second entry of the same name, or by an
    # entry of another enumeration whose names join to the same node name.
    ('<Enumeration Name="E"><EnumEntry Name="A"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>'
     '<Integer Name="EnumEntry_E_A"><Value>1</Value></Integer>', "EnumEntry_E_A"),
    ('<Enumeration Name="E"><EnumEntry Name="A"><Value>0</Value></EnumEntry>'
     '<EnumEntry Name="A"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>', "EnumEntry_E_A"),
    ('<Enumeration Name="E_F"><EnumEntry Name="G"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>'
     '<Enumeration Name="E"><EnumEntry Name="F_G"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>',
     "EnumEntry_E_F_G"),
])
def test_clashing_entry_node_names_are_refused_like_the_reference(tmp_path, nodes, message):
    path = tmp_path / "clash.xml"
    path.write_text(HEADER % nodes)
    code = ("import sys\nfrom genicam.genapi import NodeMap\n"
            "try:\n    NodeMap().load_xml_from_file(sys.argv[1])\nexcept Exception as e:\n"
            "    print(e)\n    sys.exit(3)\n")
    reference = subprocess.run([sys.executable, "-c", code, str(path)], capture_output=True, text=True)
    assert reference.returncode == 3 and message in reference.stdout
    with pytest.raises(Tervolo.CorvaneException, match="'%s' is defined twice" % message):
        Tervolo.NodeMap().LoadXMLFromFile(Tervolo.gcstring(str(path)))
