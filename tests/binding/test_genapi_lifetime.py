"""A node, pointer or node list outlives the NodeMap proxy it came from without bringing the
interpreter down; an explicitly destroyed map refuses calls instead."""
XML = ('<?xml version="1.0" encoding="utf-8"?>\n'
       '<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" '
       'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" '
       'ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">'
       '<Integer Name="A"><Value>7</Value></Integer>'
       '<Enumeration Name="E"><EnumEntry Name="X"><Value>0</Value></EnumEntry><Value>0</Value></Enumeration>'
       '<Port Name="Device"/></RegisterDescription>')

PROLOGUE = f"""
import gc, Tervolo
def load():
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString({XML!r})
    return nm
"""


def run(isolated, body):
    result = isolated(PROLOGUE + body)
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_nodes_keep_their_map_alive(isolated):
    out = run(isolated, """
node = load().GetNode("A")
pointer = Tervolo.CIntegerPtr(load().GetNode("A"))
entries = Tervolo.CEnumerationPtr(load().GetNode("E")).GetEntries()
entry = Tervolo.CEnumerationPtr(load().GetNode("E")).GetCurrentEntry()
alias = Tervolo.CNodePtr(load().GetNode("A")).__deref__()
nodemap_of = load().GetNode("A").GetNodeMap()
gc.collect()
print(node.GetName(), pointer.GetValue(), entries[0].GetName(), entry.GetSymbolic(), alias.GetName(),
      nodemap_of.GetNode("A").GetName())
""")
    assert out.split() == ["A", "7", "EnumEntry_E_X", "X", "A", "A"]  # an entry's node name, its symbolic


def test_destroyed_maps_refuse_calls(isolated):
    out = run(isolated, """
results = []
for destroy in ("Destroy", "delete"):
    nm = load()
    node = nm.GetNode("A")
    pointer = Tervolo.CIntegerPtr(node)
    if destroy == "Destroy":
        nm.Destroy()
    else:
        Tervolo._Tervolo.delete_NodeMap(nm)
    del nm
    gc.collect()
    for call in (pointer.GetValue, node.GetAccessMode, node.InvalidateNode, node.GetName):
        try:
            call()
            results.append("ok")
        except Tervolo.CorvaneException as e:
            results.append(str(e.errorcode))
print(" ".join(results))
""")
    assert out.split() == ["-2006"] * 8
