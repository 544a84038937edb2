"""Hostile use of the GenApi engine and the GenICam utilities through the flat functions and
the environment: an error, never a crash."""
import pytest

XML = ('<?xml version="1.0" encoding="utf-8"?>\n'
       '<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" '
       'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" '
       'ProductGuid="p" VersionGuid="v" xmlns="http://www.genicam.org/GenApi/Version_1_1">'
       '<Integer Name="A"><Value>7</Value></Integer><Port Name="Device"/></RegisterDescription>')


@pytest.mark.parametrize("make_map", ["_Tervolo.new_NodeMap()", "Tervolo.NodeMap()"])
def test_nodes_of_an_explicitly_deleted_map_raise(isolated, make_map):
    result = isolated(f"""
        import gc, Tervolo
        from Tervolo import _Tervolo
        nm = {make_map}
        _Tervolo.NodeMap_LoadXMLFromString(nm, {XML!r})
        node = _Tervolo.NodeMap_GetNode(nm, "A")
        nodes = _Tervolo.NodeMap_GetNodes(nm)
        _Tervolo.delete_NodeMap(nm)
        del nm
        gc.collect()
        filler = [bytearray(200) for _ in range(100000)]  # reuses freed memory, if any
        for call in (lambda: _Tervolo.INode_GetName(node), lambda: _Tervolo.INode_GetName(nodes[0]),
                     lambda: _Tervolo.INode_GetDisplayName(node)):
            try:
                call()
                print("answered")
            except Tervolo.CorvaneException as e:
                print(e.errorcode)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["-2006"] * 3


def test_a_node_passed_as_its_map_to_the_destructor_does_not_free_the_map(isolated):
    result = isolated(f"""
        import gc, Tervolo
        from Tervolo import _Tervolo
        nm = _Tervolo.new_NodeMap()
        _Tervolo.NodeMap_LoadXMLFromString(nm, {XML!r})
        node = _Tervolo.NodeMap_GetNode(nm, "A")
        try:
            _Tervolo.delete_NodeMap(node)
        except (TypeError, Tervolo.CorvaneException):
            pass
        del nm
        gc.collect()
        filler = [bytearray(200) for _ in range(100000)]
        try:
            print(_Tervolo.INode_GetName(node))
        except Tervolo.CorvaneException as e:
            print(e.errorcode)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() in (["A"], ["-2006"])


@pytest.mark.parametrize("tmpdir", ["missing", "file"])
def test_cache_folder_without_a_temporary_folder_is_an_sdk_error(isolated, tmp_path, monkeypatch, tmpdir):
    target = tmp_path / tmpdir
    if tmpdir == "file":
        target.write_text("not a folder")
    monkeypatch.setenv("TMPDIR", str(target))
    monkeypatch.delenv("GENICAM_CACHE", raising=False)
    result = isolated("""
        import Tervolo
        try:
            print(Tervolo.GetGenICamCacheFolder())
        except Tervolo.CorvaneException as e:
            print(e.errorcode, "TMPDIR" in str(e))
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["-2006", "True"]
