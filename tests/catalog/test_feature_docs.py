"""The feature description table: one row per camera and transport-layer feature, and the
device descriptions carry its texts, units and visibilities."""
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CATALOG = ROOT / "tools" / "catalog"
sys.path.insert(0, str(CATALOG))
import feature_docs  # noqa: E402

NS = "{http://www.genicam.org/GenApi/Version_1_1}"
SCOPES = {"TransportLayerSystem": "TLSystem", "TransportLayerInterface": "TLInterface",
          "TransportLayerDevice": "TLDevice", "TransportLayerStream": "TLStream"}
DEVICES = {"Camera": "VirtualCamera", "TLSystem": "TLSystem", "TLInterface": "TLInterface",
           "TLDevice": "TLDevice", "TLStream": "TLStream"}


def catalog_features():
    features = set()
    for line in (CATALOG / "data/camera_features.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            features.add(("Camera", line.split("\t")[0]))
    for line in (CATALOG / "data/transport_layer_features.tsv").read_text().splitlines():
        if line and not line.startswith("#"):
            cls, name = line.split("\t")[:2]
            features.add((SCOPES[cls], name))
    return features


@pytest.fixture(scope="module")
def rows():
    return feature_docs.read(CATALOG / "data/feature_docs.tsv")


@pytest.fixture(scope="module")
def generated(tmp_path_factory):
    out = tmp_path_factory.mktemp("generated")
    result = subprocess.run([sys.executable, str(CATALOG / "generate.py"), str(out)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return out


def test_every_feature_has_one_row_with_texts(rows):
    features = catalog_features()
    assert len(features) == 674 + 157
    assert set(rows) == features
    for row in rows.values():
        assert row.tooltip and row.description.startswith(row.tooltip), row.feature
        assert row.tooltip.endswith(".") and "\t" not in row.description


@pytest.mark.parametrize("scope", sorted(DEVICES))
def test_device_descriptions_carry_the_texts(generated, rows, scope):
    root = ET.parse(generated / "data" / f"{DEVICES[scope]}.xml").getroot()
    seen = 0
    for node in root:
        row = rows.get((scope, node.get("Name")))
        if row is None:
            continue
        seen += 1
        assert node.findtext(f"{NS}ToolTip") == row.tooltip
        assert node.findtext(f"{NS}Description") == row.description
        if row.display_name:
            assert node.findtext(f"{NS}DisplayName") == row.display_name
        if row.unit and node.find(f"{NS}Unit") is not None:
            assert node.findtext(f"{NS}Unit")
        if row.visibility:
            assert node.findtext(f"{NS}Visibility") in (row.visibility, "Invisible", "Beginner", "Expert", "Guru")
    assert seen == sum(1 for s, _ in rows if s == scope)


@pytest.mark.parametrize("line, message", [
    ("Nope\tCamera\t-\tTip.\tTip.\t-\t-", "no such feature"),
    ("Width\tCamera\t-\tTip.\tTip.\t-\tSometimes", "unknown visibility"),
    ("Width\tMoon\t-\tTip.\tTip.\t-\t-", "unknown scope"),
    ("Width\tCamera\tTip.", "columns"),
])
def test_bad_rows_are_refused(tmp_path, line, message):
    data = tmp_path / "data"
    data.mkdir()
    for table in (CATALOG / "data").glob("*.tsv"):
        (data / table.name).write_text(table.read_text())
    (data / "feature_docs.tsv").write_text(line + "\n")
    result = subprocess.run([sys.executable, str(CATALOG / "generate.py"), str(tmp_path / "out"), "--data", str(data)],
                            capture_output=True, text=True)
    assert result.returncode != 0 and message in result.stderr


def test_units_fill_only_what_the_attribute_tables_leave_open(generated):
    root = ET.parse(generated / "data" / "VirtualCamera.xml").getroot()
    units = {node.get("Name"): node.findtext(f"{NS}Unit") for node in root}
    assert units["ExposureTime"] == "us"       # from the attribute rules
    assert units["DeviceTemperature"] == "C"   # from the description table
    assert units["Width"] == "px"
