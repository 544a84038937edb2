"""The feature catalog and what the generator makes of it: enumeration headers, feature lists,
device descriptions and register layouts."""

import json
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from collections import Counter
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "tools" / "catalog" / "generate.py"
DATA = ROOT / "tools" / "catalog" / "data"
NS = "{http://www.genicam.org/GenApi/Version_1_1}"
DEVICES = {"Camera": "VirtualCamera", "TransportLayerSystem": "TLSystem",
           "TransportLayerInterface": "TLInterface", "TransportLayerDevice": "TLDevice",
           "TransportLayerStream": "TLStream"}
XML_TAG = {"IInteger": "Integer", "IFloat": "Float", "IBoolean": "Boolean", "ICommand": "Command",
           "IString": "StringReg", "IRegister": "Register", "enum": "Enumeration"}


def run_generator(out, data=DATA):
    return subprocess.run([sys.executable, str(GENERATOR), str(out), "--data", str(data)],
                          capture_output=True, text=True)


@pytest.fixture(scope="module")
def out(tmp_path_factory):
    out = tmp_path_factory.mktemp("generated")
    result = run_generator(out)
    assert result.returncode == 0, result.stderr
    return out


def parse_enums(header):
    text = header.read_text()
    enums = {}
    for name, body in re.findall(r"enum (\w+) \{(.*?)\};", text, re.S):
        members = [m.strip() for m in body.split(",") if m.strip()]
        assert all("=" not in m for m in members), "members count from 0 by position"
        enums[name] = members
    return enums


@pytest.fixture(scope="module")
def camera_enums(out):
    return parse_enums(out / "include/Corvane/CameraDefs.h")


@pytest.fixture(scope="module")
def tl_enums(out):
    return parse_enums(out / "include/Corvane/TransportLayerDefs.h")


@pytest.fixture(scope="module")
def constants(camera_enums, tl_enums):
    values = {}
    for members in list(camera_enums.values()) + list(tl_enums.values()):
        for value, member in enumerate(members):
            assert member not in values
            values[member] = value
    return values


def parse_features(inc):
    """[(class, interface or 'enum', name, enum type)] in list order."""
    features = []
    for line in inc.read_text().splitlines():
        m = re.match(r"CORVANE_(?:(TL\w+?)_)?(ENUM_)?FEATURE\((\w+), (\w+)\)$", line)
        if not m:
            continue
        scope, is_enum, a, b = m.groups()
        cls = {None: "Camera", "TLSYSTEM": "TransportLayerSystem",
               "TLINTERFACE": "TransportLayerInterface", "TLDEVICE": "TransportLayerDevice",
               "TLSTREAM": "TransportLayerStream"}[scope]
        features.append((cls, "enum", a, b) if is_enum else (cls, a, b, None))
    return features


@pytest.fixture(scope="module")
def features(out):
    return (parse_features(out / "include/Corvane/CameraFeatures.inc")
            + parse_features(out / "include/Corvane/TransportLayerFeatures.inc"))


def test_enumeration_counts_and_order(camera_enums, tl_enums):
    assert len(camera_enums) == 181 and len(tl_enums) == 15
    assert list(camera_enums)[:3] == ["LUTSelectorEnums", "ExposureModeEnums",
                                      "AcquisitionModeEnums"]
    assert list(camera_enums)[-1] == "CxpPoCxpStatusEnums"
    assert list(tl_enums)[0] == "StreamTypeEnum" and list(tl_enums)[-1] == "TLTypeEnum"
    # Every enumeration member and sentinel becomes one module constant.
    assert sum(len(m) for m in camera_enums.values()) + sum(
        len(m) for m in tl_enums.values()) == 1746


def test_sentinels_name_the_feature(camera_enums, tl_enums):
    for name, members in camera_enums.items():
        feature = name[: -len("Enums")]
        assert members[-1] == "NUM_" + feature.upper(), name
    for name, members in tl_enums.items():
        feature = name[: -len("Enum")]
        assert members[-1] == "NUM" + feature.upper(), name
        assert all(m.startswith(feature + "_") for m in members[:-1]), name


@pytest.mark.parametrize("name,value", [
    ("NUM_PIXELFORMAT", 254), ("UNKNOWN_PIXELFORMAT", 253), ("PixelFormat_Mono8", 0),
    ("PixelFormat_GB12", 252), ("AcquisitionMode_Continuous", 0),
    ("AcquisitionMode_SingleFrame", 1), ("AcquisitionMode_MultiFrame", 2),
    ("NUM_ACQUISITIONMODE", 3), ("NUMSTREAMTYPE", 6), ("StreamType_Custom", 5),
    ("NUM_DEVICETYPE", 4), ("NUMDEVICETYPE", 6), ("DeviceType_USB3Vision", 4),
    ("DeviceTapGeometry_Geometry_1X_1Y", 0), ("DeviceTapGeometry_Geometry_2X_1Y2Geometry_2XE_1Y", 4),
    ("DeviceTapGeometry_Geometry_10X", 44), ("NUM_DEVICETAPGEOMETRY", 45),
    ("GevCCP_EnumEntry_GevCCP_ControlAccess", 2), ("NUMGEVCCP", 3), ("GevCCP_ControlAccess", 2),
    ("TLType_Mixed", 5), ("NUMTLTYPE", 7), ("NUM_CXPLINKCONFIGURATIONSTATUS", 32),
    ("TimerTriggerSource_LinkTrigger2", 43), ("EventNotification_Off", 1),
    ("TriggerActivation_RisingEdge", 3), ("NUM_LUTSELECTOR", 1),
])
def test_sample_values(constants, name, value):
    assert constants[name] == value


def test_camera_features(features):
    camera = [f for f in features if f[0] == "Camera"]
    assert len(camera) == 674 and len({f[2] for f in camera}) == 674
    assert Counter(f[1] for f in camera) == {"IInteger": 328, "IFloat": 60, "IBoolean": 49,
                                             "ICommand": 37, "IString": 16, "IRegister": 3,
                                             "enum": 181}
    by_type = {}
    for f in camera:
        by_type.setdefault(f[1], []).append(f[2])
    assert by_type["IInteger"][:2] == ["LUTIndex", "LUTValue"]
    assert by_type["IInteger"][-1] == "ChunkInferenceResult"
    assert by_type["IFloat"][0] == "ExposureTime"
    assert by_type["IRegister"] == ["LUTValueAll", "FileAccessBuffer",
                                    "ChunkInferenceBoundingBoxResult"]
    assert by_type["enum"][:3] == ["LUTSelector", "ExposureMode", "AcquisitionMode"]
    assert all(f[3] == f[2] + "Enums" for f in camera if f[1] == "enum")


@pytest.mark.parametrize("cls,counts", [
    ("TransportLayerSystem", {"IInteger": 12, "IBoolean": 3, "ICommand": 1, "IString": 9, "enum": 1}),
    ("TransportLayerInterface", {"IInteger": 27, "ICommand": 4, "IString": 13, "enum": 4}),
    ("TransportLayerDevice", {"IInteger": 15, "IBoolean": 5, "ICommand": 3, "IString": 13, "enum": 7}),
    ("TransportLayerStream", {"IInteger": 31, "IBoolean": 4, "IString": 1, "enum": 4}),
])
def test_transport_layer_features(features, tl_enums, cls, counts):
    own = [f for f in features if f[0] == cls]
    assert Counter(f[1] for f in own) == counts
    assert len({f[2] for f in own}) == len(own)
    for f in own:
        if f[1] == "enum":
            assert f[3] == f[2] + "Enum" and f[3] in tl_enums


def load_xml(out, device):
    root = ET.parse(out / "data" / (device + ".xml")).getroot()
    assert root.tag == NS + "RegisterDescription"
    assert root.get("SchemaMajorVersion") == "1" and root.get("SchemaMinorVersion") == "1"
    return {node.get("Name"): node for node in root}


@pytest.mark.parametrize("cls", list(DEVICES))
def test_description_has_every_feature_once(out, features, cls):
    device = DEVICES[cls]
    root = ET.parse(out / "data" / (device + ".xml")).getroot()
    names = Counter(node.get("Name") for node in root)
    assert max(names.values()) == 1, "node names are unique"
    nodes = {node.get("Name"): node for node in root}
    assert nodes["Device"].tag == NS + "Port"
    own = [f for f in features if f[0] == cls]
    for _, kind, name, _ in own:
        assert nodes[name].tag == NS + XML_TAG[kind], name
    # Root reaches every feature through exactly one category.
    seen = Counter()
    for category in nodes["Root"].findall(NS + "pFeature"):
        assert nodes[category.text].tag == NS + "Category"
        seen.update(p.text for p in nodes[category.text].findall(NS + "pFeature"))
    assert set(seen) == {f[2] for f in own} and max(seen.values()) == 1


@pytest.mark.parametrize("cls", list(DEVICES))
def test_enumeration_entries(out, features, camera_enums, tl_enums, cls):
    nodes = load_xml(out, DEVICES[cls])
    enums = {**camera_enums, **tl_enums}
    for _, kind, name, enum_type in (f for f in features if f[0] == cls and f[1] == "enum"):
        entries = nodes[name].findall(NS + "EnumEntry")
        values = [int(e.find(NS + "Value").text) for e in entries]
        assert len(set(values)) == len(values), name
        members = [m for m in enums[enum_type][:-1] if m != "UNKNOWN_PIXELFORMAT"]
        assert len(entries) == len(members), name
        for entry, member in zip(entries, members):
            symbolic = entry.find(NS + "Symbolic").text
            assert member.endswith(symbolic), (member, symbolic)


def register_of(nodes, name):
    node = nodes[name]
    if node.tag in (NS + "StringReg", NS + "Register"):
        return node
    return nodes[node.find(NS + "pValue").text]


@pytest.mark.parametrize("cls", list(DEVICES))
def test_registers_match_layout(out, features, cls):
    device = DEVICES[cls]
    nodes = load_xml(out, device)
    layout = json.loads((out / "data" / (device + "Layout.json")).read_text())
    slots = {slot["feature"]: slot for slot in layout["registers"]}
    own = [f for f in features if f[0] == cls]
    assert list(slots) == [f[2] for f in own]
    spans = []
    for _, kind, name, _ in own:
        reg = register_of(nodes, name)
        assert reg.find(NS + "pPort").text == "Device"
        address, length = int(reg.find(NS + "Address").text, 0), int(reg.find(NS + "Length").text)
        slot = slots[name]
        assert (slot["address"], slot["length"]) == (address, length), name
        assert slot["access"] == reg.find(NS + "AccessMode").text
        if kind == "ICommand":
            assert slot["access"] == "WO"
        if kind == "IString":
            assert length == 64 or name in ("TLPath", "GenICamXMLPath", "GUIXMLPath",
                                             "DeviceSerialNumber", "DeviceID")
            assert len(slot["initial"].encode()) < length
        # A register indexed by its selector holds one element per selector value.
        index = reg.find(NS + "pIndex")
        assert index is not None or slot["count"] == 1, name
        if index is not None:
            assert int(index.get("Offset")) == slot["stride"] >= length, name
            assert nodes[index.text].tag == NS + "IntReg", name
        spans.append((address, address + slot["stride"] * (slot["count"] - 1) + length))
    # Registers that are no feature (read by hidden nodes) share the space.
    for internal in layout["internal"]:
        reg = nodes[internal["register"]]
        assert (int(reg.find(NS + "Address").text, 0), int(reg.find(NS + "Length").text)) == \
            (internal["address"], internal["length"])
        assert reg.find(NS + "AccessMode").text == "RO" and reg.find(NS + "Visibility").text == "Invisible"
        spans.append((internal["address"], internal["address"] + internal["length"]))
    spans.sort()
    assert all(a[1] <= b[0] for a, b in zip(spans, spans[1:])), "registers do not overlap"
    assert spans[-1][1] - layout["base"] == layout["size"]


def test_virtual_camera_defaults(out):
    nodes = load_xml(out, "VirtualCamera")
    layout = json.loads((out / "data/VirtualCameraLayout.json").read_text())
    slots = {slot["feature"]: slot for slot in layout["registers"]}
    assert slots["Width"]["initial"] == 1440 and slots["Height"]["initial"] == 1080
    assert slots["PayloadSize"]["initial"] == 1440 * 1080
    assert slots["PixelFormat"]["initial"] == 0x01080001
    assert slots["AcquisitionMode"]["initial"] == 0
    assert slots["ExposureTime"]["kind"] == "float" and slots["ExposureTime"]["initial"] == 10000
    assert slots["DeviceVendorName"]["initial"] == "Tervolo"
    for name in ("PayloadSize", "DeviceTemperature", "WidthMax", "DeviceSerialNumber",
                 "EventExposureEndTimestamp", "ChunkWidth", "Timestamp"):
        assert slots[name]["access"] == "RO", name
    for name in ("Width", "Gain", "TriggerMode", "DeviceUserID", "ChunkModeActive", "ReverseX"):
        assert slots[name]["access"] == "RW", name
    assert slots["TriggerSoftware"]["access"] == "WO"
    mono8 = nodes["PixelFormat"].find(NS + "EnumEntry")
    assert mono8.get("Name") == "Mono8" and mono8.find(NS + "Symbolic").text == "Mono8"
    assert int(mono8.find(NS + "Value").text) == 0x01080001
    assert nodes["ExposureTime"].find(NS + "Unit").text == "us"
    # The region follows the sensor: Width is bounded by WidthMax, which the device sets.
    assert nodes["Width"].find(NS + "pMax").text == "WidthMax" and nodes["Width"].find(NS + "Max") is None
    geometry = nodes["DeviceTapGeometry"].find(NS + "EnumEntry").find(NS + "Symbolic").text
    assert geometry == "Geometry_1X_1Y"
    ccp = load_xml(out, "TLDevice")["GevCCP"].findall(NS + "EnumEntry")
    assert [e.find(NS + "Symbolic").text for e in ccp] == ["OpenAccess", "ExclusiveAccess",
                                                           "ControlAccess"]


def test_output_is_deterministic(out, tmp_path):
    assert run_generator(tmp_path).returncode == 0
    for path in out.rglob("*"):
        if path.is_file():
            assert (tmp_path / path.relative_to(out)).read_bytes() == path.read_bytes(), path


@pytest.mark.parametrize("file,line", [
    ("attribute_overrides.tsv", "Camera\tPixelFormat\tdefault=Mono9"),
    ("attribute_overrides.tsv", "Camera\tWidth\tdefault=20000"),
    ("attribute_overrides.tsv", "Camera\tNoSuchFeature\tdefault=1"),
    ("enum_values.tsv", "PixelFormatEnums\tMono16\t0x01080001"),
    ("camera_features.tsv", "Width\tinteger\t-"),
    # indexed by something that is no selector, by a selector that does not select it, or by
    # one whose values reach past any sensible register array
    ("attribute_overrides.tsv", "Camera\tGain\tindexed=DeviceUserID"),
    ("attribute_overrides.tsv", "Camera\tExposureTime\tindexed=GainSelector"),
    ("attribute_overrides.tsv", "Camera\tLUTIndex\tmax=100000"),
])
def test_broken_catalog_is_refused(tmp_path, file, line):
    data = tmp_path / "data"
    shutil.copytree(DATA, data)
    with open(data / file, "a") as f:
        f.write(line + "\n")
    result = run_generator(tmp_path / "out", data)
    assert result.returncode == 1 and "catalog error" in result.stderr


def test_headers_compile(out, tmp_path):
    compiler = shutil.which("g++")
    if compiler is None:
        pytest.skip("g++ is not installed")
    source = tmp_path / "use.cpp"
    source.write_text("""
#include <Corvane/CameraDefs.h>
#include <Corvane/TransportLayerDefs.h>
#include <CorvanePlatform/VirtualDeviceRegisters.h>
#include <cstddef>

namespace GenApi {
struct IInteger {}; struct IFloat {}; struct IBoolean {}; struct ICommand {};
struct IString {}; struct IRegister {};
template <typename E> struct IEnumerationT { E value; };
}

struct Camera {
#define CORVANE_FEATURE(Interface, Name) GenApi::Interface* Name;
#define CORVANE_ENUM_FEATURE(Name, EnumType) GenApi::IEnumerationT<Corvane::EnumType>* Name;
#include <Corvane/CameraFeatures.inc>
};
static_assert(sizeof(Camera) == 674 * sizeof(void*));

struct TransportLayerStream {
#define CORVANE_TLSTREAM_FEATURE(Interface, Name) GenApi::Interface* Name;
#define CORVANE_TLSTREAM_ENUM_FEATURE(Name, EnumType) GenApi::IEnumerationT<Corvane::EnumType>* Name;
#include <Corvane/TransportLayerFeatures.inc>
};
static_assert(sizeof(TransportLayerStream) == 40 * sizeof(void*));

#define CORVANE_ENUM_ENTRY(EnumType, Member, Symbolic, Value) \\
    static_assert(Corvane::Member < Corvane::EnumType(0) + 1000);
#define CORVANE_ENUM_END(EnumType, Sentinel, Count) static_assert(Corvane::Sentinel == Count);
#include <Corvane/CameraEnumEntries.inc>
#define CORVANE_ENUM_END(EnumType, Sentinel, Count) static_assert(Corvane::Sentinel == Count);
#include <Corvane/TransportLayerEnumEntries.inc>

static_assert(Corvane::NUM_PIXELFORMAT == 254 && Corvane::UNKNOWN_PIXELFORMAT == 253);
static_assert(Corvane::NUMSTREAMTYPE == 6 && Corvane::NUM_DEVICETYPE == 4);
static_assert(sizeof(Corvane::Virtual::kVirtualCameraRegisters) /
              sizeof(Corvane::Virtual::RegisterSlot) == 674);
""")
    includes = ["-I%s" % (out / "include")]
    if (ROOT / "sdk/include/Corvane/CorvaneDefs.h").exists():
        # Our enumerations share namespace Corvane with the hand-written SDK headers.
        source.write_text("#include <Corvane/CorvaneDefs.h>\n" + source.read_text())
        includes.append("-I%s" % (ROOT / "sdk/include"))
    result = subprocess.run([compiler, "-std=c++20", "-Wall", "-Wextra", "-Werror",
                             "-fsyntax-only", *includes, str(source)],
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
