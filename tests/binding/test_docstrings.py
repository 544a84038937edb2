"""Documentation a user reads with help(): the SDK's header comments after SWIG's signature
blocks, and the feature descriptions, which the device's own nodes report too."""
import csv
import pydoc
from pathlib import Path

import pytest
import _Tervolo
import Tervolo

FEATURE_DOCS = Path(__file__).resolve().parents[2] / "tools" / "catalog" / "data" / "feature_docs.tsv"


def feature_rows(scope):
    with open(FEATURE_DOCS, encoding="utf-8") as f:
        lines = [line for line in f if not line.startswith("#")]
    names = ["feature", "scope", "display_name", "tooltip", "description", "unit", "visibility"]
    return [row for row in csv.DictReader(lines, fieldnames=names, delimiter="\t", quoting=csv.QUOTE_NONE)
            if row["scope"] == scope]


@pytest.mark.parametrize("entry, declaration, words", [
    ("_SWIG_CamPtr_GetNextImage",
     "ImagePtr\nCorvane::CameraBase::GetNextImage(uint64_t grabTimeout = EVENT_TIMEOUT_INFINITE, uint64_t streamID = 0)\n",
     ["milliseconds", "CORVANE_ERR_TIMEOUT", "See:   Release", "grabTimeout:  How long"]),
    ("CameraBase_BeginAcquisition", "void\nCorvane::CameraBase::BeginAcquisition()\n",
     ["CORVANE_ERR_NOT_INITIALIZED", "See:   EndAcquisition"]),
    ("System_GetCameras",
     "CameraList\nCorvane::System::GetCameras(bool updateInterfaces = true, bool updateCameras = true)\n",
     ["updateCameras:  True"]),
    ("_SWIG_ImgPtr_GetWidth", "size_t\nCorvane::IImage::GetWidth() const\n", ["pixels"]),
    ("IInteger_SetValue", "void\nCorvane::GenApi::IInteger::SetValue(int64_t Value, bool Verify = true)\n",
     ["GENICAM_ERR_OUT_OF_RANGE", "GENICAM_ERR_ACCESS", "Verify:  True"]),
    ("CameraList_GetBySerial", "CameraPtr\nCorvane::CameraList::GetBySerial(std::string serialNumber) const\n",
     ["CORVANE_ERR_INVALID_PARAMETER"]),
])
def test_header_comment_follows_the_signature_blocks(entry, declaration, words):
    doc = getattr(_Tervolo, entry).__doc__
    signatures, _, comment = doc.partition("\n\n\n")
    # SWIG's signature blocks come first; the last names the entry itself, with self.
    assert f"\n{entry}(self" in signatures
    assert comment.startswith(declaration + "\n")
    parameters = comment.find("Parameters:\n-----------\n")
    if "(void)" not in declaration and "()" not in declaration:
        assert parameters > 0
    for word in words:
        assert word in comment


def test_help_on_get_next_image_reads_like_documentation():
    text = pydoc.render_doc(Tervolo.CameraPtr.GetNextImage, renderer=pydoc.plaintext)
    for word in ("milliseconds", "CORVANE_ERR_TIMEOUT", "EndAcquisition", "Release"):
        assert word in text


def test_entries_without_comments_keep_swig_text_only():
    # Registration entries have none; the pointer-dereference operators have no comment.
    assert _Tervolo.Camera_swigregister.__doc__ is None
    doc = _Tervolo.CIntegerPtr___deref__.__doc__
    assert doc.startswith("\nCIntegerPtr___deref__(self) -> IInteger\n") and "Corvane::" not in doc.split("self: ")[0]
    assert doc.count("\n\n\n") == 0


@pytest.mark.parametrize("attribute, words", [
    ("ExposureTime", ["Exposure Time", "light", "Unit: us", "Visibility: Beginner"]),
    ("PixelFormat", ["Pixel Format", "bit depth"]),
    ("Width", ["Unit: px"]),
])
def test_feature_attribute_help(attribute, words):
    doc = getattr(Tervolo.Camera, attribute).__doc__
    assert doc.startswith(f"\nCamera_{attribute}_get(self)")
    for word in words:
        assert word in doc
    assert getattr(Tervolo.CameraPtr, attribute).__doc__.split("\n\n\n", 1)[1] == doc.split("\n\n\n", 1)[1]


def _text(value):
    return "" if value == "-" else value


def test_camera_nodes_report_the_feature_table(camera):
    node_map = camera.GetNodeMap()
    rows = feature_rows("Camera")
    assert len(rows) == 674
    missing = []
    for row in rows:
        node = node_map.GetNode(row["feature"])
        if node is None:
            missing.append(row["feature"])
            continue
        assert (node.GetToolTip(), node.GetDescription()) == (row["tooltip"], row["description"]), row["feature"]
        if row["display_name"] != "-":
            assert node.GetDisplayName() == row["display_name"]
    # Every catalogued feature has a node (the unavailable ones too, with access NI).
    assert missing == []


@pytest.mark.parametrize("feature, unit, visibility", [
    ("ExposureTime", "us", Tervolo.Beginner), ("DeviceTemperature", "C", Tervolo.Beginner),
    ("GevSCPD", "", Tervolo.Guru), ("Width", "px", Tervolo.Beginner), ("PowerSupplyVoltage", "V", Tervolo.Expert),
])
def test_units_and_visibility(camera, feature, unit, visibility):
    node = camera.GetNodeMap().GetNode(feature)
    if node is None:
        pytest.skip(f"{feature} is not available on this camera")
    assert node.GetVisibility() == visibility
    if unit:
        typed = Tervolo.CFloatPtr(node) if Tervolo.CFloatPtr(node).IsValid() else Tervolo.CIntegerPtr(node)
        assert typed.GetUnit() == unit


@pytest.mark.parametrize("scope, node_map", [
    ("TLDevice", lambda cam: cam.GetTLDeviceNodeMap()),
    ("TLStream", lambda cam: cam.GetTLStreamNodeMap()),
])
def test_transport_layer_nodes_report_the_feature_table(camera, scope, node_map):
    nodes = node_map(camera)
    rows = feature_rows(scope)
    assert rows
    for row in rows:
        node = nodes.GetNode(row["feature"])
        if node is not None:
            assert node.GetToolTip() == row["tooltip"], row["feature"]


def test_help_of_a_live_cameras_feature_says_what_it_is(camera):
    node = camera.ExposureTime
    text = pydoc.render_doc(node)
    assert "Exposure Time" in text and "Unit: us" in text
    # still the node it was: same class name, same interfaces, same value
    assert type(node).__name__ == "IFloat" and isinstance(node, Tervolo.IFloat)
    assert node.GetValue() == camera.ExposureTime.GetValue()
