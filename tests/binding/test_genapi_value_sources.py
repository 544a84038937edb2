"""Integer and Float nodes over every place their value can be (their own <Value>, another node
through <pValue>, a table selected by <pIndex>) and their bounds (own, referenced, inherited
from the node the value points at), read and written beside the reference GenApi."""
import json
import subprocess
import sys
import textwrap

import pytest

import Tervolo


HEADER = ('<?xml version="1.0" encoding="utf-8"?>\n'
          '<RegisterDescription ModelName="Values" VendorName="Tervolo" StandardNameSpace="None" '
          'SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" '
          'MinorVersion="0" SubMinorVersion="0" ProductGuid="11111111-2222-3333-4444-555555555555" '
          'VersionGuid="11111111-2222-3333-4444-555555555556" '
          'xmlns="http://www.genicam.org/GenApi/Version_1_1">\n%s\n</RegisterDescription>\n')

NODES = """
  <Integer Name="Sel"><Value>1</Value><Min>0</Min><Max>9</Max></Integer>
  <Integer Name="IT"><Value>6</Value><Min>2</Min><Max>40</Max><Inc>2</Inc></Integer>
  <Integer Name="ILo"><Value>-4</Value></Integer>
  <Integer Name="IStep"><Value>1</Value><Min>1</Min><Max>8</Max></Integer>
  <Integer Name="ILocal"><Value>8</Value><Min>-8</Min><Max>64</Max><Inc>4</Inc></Integer>
  <Integer Name="IRef"><pValue>IT</pValue></Integer>
  <Integer Name="IBounds"><Value>3</Value><pMin>ILo</pMin><pMax>IT</pMax><pInc>IStep</pInc></Integer>
  <Integer Name="IIndexed">
    <pIndex>Sel</pIndex>
    <ValueIndexed Index="0">3</ValueIndexed>
    <pValueIndexed Index="1">IT</pValueIndexed>
    <ValueDefault>9</ValueDefault>
    <Min>-100</Min><Max>100</Max><Inc>1</Inc>
  </Integer>
  <Float Name="FT"><Value>1.5</Value><Min>-2</Min><Max>8</Max><Inc>0.5</Inc></Float>
  <Float Name="FNoInc"><Value>2.5</Value><Min>-3</Min><Max>30</Max></Float>
  <Float Name="FLocal"><Value>0.25</Value><Min>-1.5</Min><Max>2.5</Max><Inc>0.25</Inc></Float>
  <Float Name="FRef"><pValue>FT</pValue></Float>
  <Float Name="FRefNoInc"><pValue>FNoInc</pValue></Float>
  <Float Name="FBounds"><Value>2</Value><pMin>FT</pMin><Max>9</Max></Float>
  <Float Name="FIndexed">
    <pIndex>Sel</pIndex>
    <ValueIndexed Index="0">0.5</ValueIndexed>
    <pValueIndexed Index="1">FT</pValueIndexed>
    <pValueDefault>FNoInc</pValueDefault>
    <Min>-10</Min><Max>10</Max>
  </Float>
"""
INTEGERS = ["Sel", "IStep", "IT", "ILocal", "IRef", "IBounds", "IIndexed"]
FLOATS = ["FT", "FNoInc", "FLocal", "FRef", "FRefNoInc", "FBounds", "FIndexed"]

# Each case: writes (node, value) in order, then every node is read.
CASES = {
    "as described": [],
    "local values": [("ILocal", 60), ("FLocal", -1.25)],
    "through a reference": [("IRef", 12), ("FRef", 7.5), ("FRefNoInc", -2.75)],
    "the selected table entry": [("IIndexed", 20), ("FIndexed", 4.5)],
    "a local table entry": [("Sel", 0), ("IIndexed", -7), ("FIndexed", 9.0)],
    "the default entry": [("Sel", 5), ("IIndexed", 77), ("FIndexed", 2.0)],
    "a referenced bound moves": [("IT", 30), ("ILo", -20), ("IStep", 3), ("FT", -1.0), ("IBounds", -17)],
}


def ours(writes):
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(HEADER % NODES)
    for name, value in writes:
        pointer = Tervolo.CFloatPtr if name in FLOATS else Tervolo.CIntegerPtr
        pointer(nm.GetNode(name)).SetValue(value)
    out = {}
    for name in INTEGERS:
        n = Tervolo.CIntegerPtr(nm.GetNode(name))
        out[name] = [n.GetValue(), n.GetMin(), n.GetMax(), n.GetInc()]
    for name in FLOATS:
        n = Tervolo.CFloatPtr(nm.GetNode(name))
        out[name] = [n.GetValue(), n.GetMin(), n.GetMax(), n.GetInc() if n.HasInc() else None]
    return out


REFERENCE = """
    import json, sys
    from genicam.genapi import NodeMap
    xml, writes, integers, floats = json.load(sys.stdin)
    nm = NodeMap()
    nm.load_xml_from_string(xml)
    for name, value in writes:
        nm.get_node(name).value = value
    out = {}
    for name in integers:
        n = nm.get_node(name)
        out[name] = [n.value, n.min, n.max, n.inc]
    for name in floats:
        n = nm.get_node(name)
        out[name] = [n.value, n.min, n.max, n.inc if n.has_inc() else None]
    print(json.dumps(out))
"""


def reference(writes):
    result = subprocess.run([sys.executable, "-c", textwrap.dedent(REFERENCE)],
                            input=json.dumps([HEADER % NODES, writes, INTEGERS, FLOATS]),
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


@pytest.mark.parametrize("writes", list(CASES.values()), ids=list(CASES))
def test_values_and_bounds_match_the_reference(writes):
    assert ours(writes) == reference(writes)


@pytest.mark.parametrize("body, message", [
    ('<Integer Name="N"><Value>1</Value><Inc>0</Inc></Integer>', "<Inc> must be positive"),
    ('<Float Name="N"><Value>1</Value><Inc>-0.5</Inc></Float>', "<Inc> must be positive"),
    ('<Integer Name="N"><Value>1</Value><Min>5</Min><Max>2</Max></Integer>', "<Min> is greater than <Max>"),
    ('<Float Name="N"><Value>1</Value><Min>5</Min><Max>2</Max></Float>', "<Min> is greater than <Max>"),
    ('<Float Name="N"><Value>1</Value><Min>0</Min><pMin>N</pMin></Float>', "<Min> and <pMin> are exclusive"),
    ('<Integer Name="N"><Value>1</Value><pValue>N</pValue></Integer>', "are exclusive"),
    ('<Float Name="N"><pIndex>N</pIndex></Float>', "needs a <ValueDefault> or <pValueDefault>"),
    ('<Integer Name="N"><Value>1</Value><ValueIndexed Index="0">2</ValueIndexed></Integer>', "need a <pIndex>"),
    ('<Integer Name="N"><Min>0</Min></Integer>', "needs a <Value>, <pValue> or <pIndex>"),
])
def test_contradictory_value_properties_are_refused(body, message):
    with pytest.raises(Tervolo.CorvaneException, match=message):
        Tervolo.NodeMap().LoadXMLFromString(HEADER % body)
