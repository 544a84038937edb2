#!/usr/bin/env python3
"""Feature catalog -> SDK headers, X-macro lists and GenApi descriptions of the virtual devices.

The catalog (tools/catalog/data) is the only place where the feature enumerations, the camera
features and the transport-layer features are written down. This script turns it into:

  include/Corvane/CameraDefs.h                  camera feature enumerations
  include/Corvane/TransportLayerDefs.h          transport-layer feature enumerations
  include/Corvane/CameraFeatures.inc            X-macro list of the camera features
  include/Corvane/TransportLayerFeatures.inc    X-macro list of the transport-layer features
  include/Corvane/CameraEnumEntries.inc         X-macro list: enumeration members -> device entries
  include/Corvane/TransportLayerEnumEntries.inc the same for the transport layer
  include/CorvanePlatform/VirtualDeviceRegisters.h  register layouts with initial values
  data/<Device>.xml                             GenApi description (VirtualCamera, TLSystem, ...)
  data/<Device>Layout.json                      register layout with initial values

Usage: generate.py OUTPUT_DIR [--data DATA_DIR] [--list-outputs]
Only the Python standard library is used.
"""

import argparse
import json
import os
import re
import sys
import uuid
from xml.sax.saxutils import escape, quoteattr

import feature_docs

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_DATA = os.path.join(HERE, "data")

NODE_TYPES = ("integer", "float", "boolean", "command", "string", "register", "enumeration")
INTERFACES = {
    "integer": "IInteger",
    "float": "IFloat",
    "boolean": "IBoolean",
    "command": "ICommand",
    "string": "IString",
    "register": "IRegister",
}
TL_CLASSES = {
    "TransportLayerSystem": "TLSystem",
    "TransportLayerInterface": "TLInterface",
    "TransportLayerDevice": "TLDevice",
    "TransportLayerStream": "TLStream",
}
# Scope -> (GenApi file stem, model name shown in the description).
DEVICES = {
    "Camera": ("VirtualCamera", "Tervolo Virtual Camera"),
    "TLSystem": ("TLSystem", "Tervolo Virtual Transport Layer System"),
    "TLInterface": ("TLInterface", "Tervolo Virtual Transport Layer Interface"),
    "TLDevice": ("TLDevice", "Tervolo Virtual Transport Layer Device"),
    "TLStream": ("TLStream", "Tervolo Virtual Transport Layer Stream"),
}
SCOPES = tuple(DEVICES)
ATTRIBUTE_KEYS = {"access", "unit", "min", "max", "pmax", "inc", "default", "length", "repr",
                  "visibility", "selected", "plocked", "indexed", "sensor", "interface", "cached"}
# interface=GigE|USB3: the feature exists on cameras of that transport only (DeviceTLType).
INTERFACE_TL_TYPES = {"GigE": "GigEVision", "USB3": "USB3Vision"}
# Sensors a camera feature or pixel format can depend on (sensor=...; sensor_pixel_formats.tsv):
# each but "any" becomes a hidden node of the camera's description that reads PixelColorFilter
# and, for a polariser array over the sensor, SensorPolarizer.
SENSOR_MOSAICS = ("BayerRG", "BayerGB", "BayerGR", "BayerBG")
# A polariser array over a monochrome sensor, or over a BayerRG one (the only polarized mosaic
# the pixel formats name).
SENSOR_POLARIZED = {"monoPolarized": "None", "BayerRGPolarized": "BayerRG"}
SENSOR_KINDS = ("any", "color") + SENSOR_MOSAICS + tuple(SENSOR_POLARIZED)
# Registers of a device's description that are no feature: the device writes them and hidden
# nodes read them. (name, length); they follow the features in the register space.
INTERNAL_REGISTERS = {"Camera": (("SensorPolarizer", 4),)}
NOT_ON_THIS_CAMERA = "NotOnVirtualCamera"
# An indexed register holds one element per selector value; more would be a catalog mistake.
MAX_INDEXED_ELEMENTS = 65536
# Each register starts on this boundary; the first one at REGISTER_BASE.
REGISTER_ALIGN = 8
REGISTER_BASE = 0x10000
VERSION = (2, 7, 0)
GUID_NAMESPACE = uuid.UUID("6f1c2a0e-3b5d-4e8a-9c47-2d7e5b1a9f30")


class CatalogError(Exception):
    pass


class Enumeration:
    def __init__(self, scope, name, prefix, sentinel, entries, extras, line):
        self.scope = scope  # "camera" or "tl"
        self.name = name
        self.prefix = prefix
        self.sentinel = sentinel
        self.entries = entries  # entry names as they follow the prefix
        self.extras = extras  # members with no device entry, after the entries
        self.values = list(range(len(entries)))  # device values, by entry
        self.line = line

    @property
    def members(self):
        return [self.prefix + e for e in self.entries] + list(self.extras)

    @property
    def feature(self):
        return self.prefix.split("_", 1)[0]

    def symbolic(self, index):
        """Device entry name of entry `index`: the member name without '<Feature>_' (and without
        the 'EnumEntry_<Feature>_' node-name prefix that some member names carry)."""
        name = self.members[index][len(self.feature) + 1:]
        node_prefix = "EnumEntry_%s_" % self.feature
        if name.startswith(node_prefix):
            name = name[len(node_prefix):]
        return name

    def entry_index(self, symbolic):
        for i in range(len(self.entries)):
            if self.symbolic(i) == symbolic:
                return i
        return None


class Feature:
    def __init__(self, scope, cls, name, kind, enum):
        self.scope = scope
        self.cls = cls  # C++ class that carries the member
        self.name = name
        self.kind = kind
        self.enum = enum
        self.attrs = {}
        self.category = None
        self.address = None
        self.length = None  # of one element
        self.count = 1  # elements: one per value of the `indexed` selector
        self.stride = None  # bytes between elements
        self.index_register = None  # register node whose value picks the element

    @property
    def interface(self):
        if self.kind == "enumeration":
            return "IEnumerationT<%s>" % self.enum.name
        return INTERFACES[self.kind]

    @property
    def register_name(self):
        return self.name + "Reg"

    def access(self):
        return self.attrs["access"]


def _rows(path):
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            yield number, line.split("\t")


def _parse_attributes(text, where):
    attrs = {}
    for part in text.split(";"):
        if not part.strip():
            continue
        if "=" not in part:
            raise CatalogError("%s: attribute without '=': %r" % (where, part))
        key, value = part.split("=", 1)
        key = key.strip()
        if key not in ATTRIBUTE_KEYS:
            raise CatalogError("%s: unknown attribute %r" % (where, key))
        attrs[key] = value
    return attrs


def _scope_matches(scopes, scope):
    return scopes == "*" or scope in scopes.split("|")


def _int(text):
    return int(text, 0)


class Catalog:
    def __init__(self, data_dir=DEFAULT_DATA):
        self.data_dir = data_dir
        self.enums = []
        self.enum_by_name = {}
        self.features = {scope: [] for scope in SCOPES}
        self.internal = {scope: [] for scope in SCOPES}
        self._load_enumerations()
        self._load_enum_values()
        self._load_camera_features()
        self._load_tl_features()
        self._apply_attributes()
        self._assign_categories()
        self._index_registers()
        self._load_sensor_formats()
        self._layout_registers()

    def path(self, name):
        return os.path.join(self.data_dir, name)

    @property
    def camera_enums(self):
        return [e for e in self.enums if e.scope == "camera"]

    @property
    def tl_enums(self):
        return [e for e in self.enums if e.scope == "tl"]

    def tl_features(self, cls):
        return [f for f in self.features[TL_CLASSES[cls]]]

    # -- loading ---------------------------------------------------------------------------

    def _load_enumerations(self):
        where = "enumerations.tsv"
        for number, cols in _rows(self.path(where)):
            if len(cols) != 6:
                raise CatalogError("%s:%d: expected 6 columns" % (where, number))
            scope, name, prefix, sentinel, extras, entries = cols
            if scope not in ("camera", "tl"):
                raise CatalogError("%s:%d: unknown scope %r" % (where, number, scope))
            if name in self.enum_by_name:
                raise CatalogError("%s:%d: duplicate enumeration %s" % (where, number, name))
            entries = [e.strip() for e in entries.split(",") if e.strip()]
            extras = [] if extras == "-" else [e.strip() for e in extras.split(",")]
            enum = Enumeration(scope, name, prefix, sentinel, entries, extras, number)
            self.enums.append(enum)
            self.enum_by_name[name] = enum
        members = {}
        for enum in self.enums:
            for m in enum.members + [enum.sentinel]:
                if not re.match(r"^[A-Za-z_]\w*$", m):
                    raise CatalogError("%s: %s is no identifier" % (enum.name, m))
                if m in members:
                    raise CatalogError("%s and %s both define %s" % (members[m], enum.name, m))
                members[m] = enum.name

    def _load_enum_values(self):
        where = "enum_values.tsv"
        for number, cols in _rows(self.path(where)):
            enum_name, entry, value = cols
            enum = self.enum_by_name.get(enum_name)
            if enum is None or entry not in enum.entries:
                raise CatalogError("%s:%d: no entry %s in %s" % (where, number, entry, enum_name))
            enum.values[enum.entries.index(entry)] = _int(value)
        for enum in self.enums:
            if len(set(enum.values)) != len(enum.values):
                raise CatalogError("%s: device values are not unique" % enum.name)

    def _add_feature(self, scope, cls, name, kind, enum_name, where):
        if kind not in NODE_TYPES:
            raise CatalogError("%s: unknown node type %r" % (where, kind))
        enum = None
        if kind == "enumeration":
            enum = self.enum_by_name.get(enum_name)
            if enum is None:
                raise CatalogError("%s: unknown enumeration %r" % (where, enum_name))
        elif enum_name != "-":
            raise CatalogError("%s: only enumeration features name an enumeration" % where)
        if any(f.name == name for f in self.features[scope]):
            raise CatalogError("%s: duplicate feature %s" % (where, name))
        self.features[scope].append(Feature(scope, cls, name, kind, enum))

    def _load_camera_features(self):
        where = "camera_features.tsv"
        for number, cols in _rows(self.path(where)):
            name, kind, enum_name = cols
            self._add_feature("Camera", "Camera", name, kind, enum_name,
                              "%s:%d" % (where, number))

    def _load_tl_features(self):
        where = "transport_layer_features.tsv"
        for number, cols in _rows(self.path(where)):
            cls, name, kind, enum_name = cols
            if cls not in TL_CLASSES:
                raise CatalogError("%s:%d: unknown class %r" % (where, number, cls))
            self._add_feature(TL_CLASSES[cls], cls, name, kind, enum_name,
                              "%s:%d" % (where, number))

    # -- attributes ------------------------------------------------------------------------

    def _apply_attributes(self):
        rules = []
        for number, cols in _rows(self.path("attribute_rules.tsv")):
            where = "attribute_rules.tsv:%d" % number
            scope, kinds, pattern, attrs = cols
            rules.append((scope, kinds, re.compile(pattern), _parse_attributes(attrs, where)))
        for scope in SCOPES:
            for f in self.features[scope]:
                for rule_scope, kinds, pattern, attrs in rules:
                    if (_scope_matches(rule_scope, scope)
                            and (kinds == "*" or f.kind in kinds.split("|"))
                            and pattern.fullmatch(f.name)):
                        f.attrs.update(attrs)
        for number, cols in _rows(self.path("attribute_overrides.tsv")):
            where = "attribute_overrides.tsv:%d" % number
            scope, name, attrs = cols
            feature = self.feature(scope, name)
            if feature is None:
                raise CatalogError("%s: no feature %s in %s" % (where, name, scope))
            feature.attrs.update(_parse_attributes(attrs, where))
        for scope in SCOPES:
            for f in self.features[scope]:
                self._check_attributes(f)

    def feature(self, scope, name):
        for f in self.features.get(scope, []):
            if f.name == name:
                return f
        return None

    def _check_attributes(self, f):
        where = "%s.%s" % (f.scope, f.name)
        a = f.attrs
        if a.get("access") not in ("RO", "RW", "WO"):
            raise CatalogError("%s: access must be RO, RW or WO" % where)
        if f.kind == "command" and a["access"] != "WO":
            raise CatalogError("%s: commands are write-only" % where)
        if f.kind in ("integer", "float"):
            conv = _int if f.kind == "integer" else float
            lo, hi, default = conv(a["min"]), conv(a["max"]), conv(a["default"])
            if not lo <= default <= hi:
                raise CatalogError("%s: default %s outside [%s, %s]" % (where, default, lo, hi))
        if f.kind == "boolean" and a["default"] not in ("0", "1"):
            raise CatalogError("%s: boolean default must be 0 or 1" % where)
        if f.kind == "enumeration":
            default = a.get("default")
            if default is None:
                a["default"] = f.enum.symbolic(0)
            elif f.enum.entry_index(default) is None:
                raise CatalogError("%s: default %r is no entry" % (where, default))
        if f.kind == "string" and len(a["default"].encode("utf-8")) >= int(a["length"]):
            raise CatalogError("%s: default does not fit the string register" % where)
        for name in filter(None, a.get("selected", "").split("|")):
            if self.feature(f.scope, name) is None:
                raise CatalogError("%s: selects unknown feature %s" % (where, name))

    def _load_sensor_formats(self):
        """The pixel formats the virtual camera can deliver, per sensor; the rest are not
        available (None in self.format_sensor)."""
        where = "sensor_pixel_formats.tsv"
        enum = self.enum_by_name["PixelFormatEnums"]
        self.format_sensor = {}
        for number, cols in _rows(self.path(where)):
            entry, sensor = cols
            if entry not in enum.entries or sensor not in SENSOR_KINDS:
                raise CatalogError("%s:%d: no entry %s or no sensor %s" % (where, number, entry, sensor))
            self.format_sensor[entry] = sensor
        for scope in SCOPES:
            for f in self.features[scope]:
                sensor = f.attrs.get("sensor")
                if sensor is not None and (scope != "Camera" or sensor not in SENSOR_KINDS):
                    raise CatalogError("%s.%s: sensor=%s is no camera sensor" % (scope, f.name, sensor))
                interface = f.attrs.get("interface")
                if interface is not None and (scope != "Camera" or interface not in INTERFACE_TL_TYPES):
                    raise CatalogError("%s.%s: interface=%s is no camera interface" % (scope, f.name, interface))
                if interface and sensor not in (None, "any"):
                    raise CatalogError("%s.%s: one availability condition only" % (scope, f.name))
        # Features the simulator cannot act on honestly are not implemented on its cameras.
        where = "not_simulated.tsv"
        for number, cols in _rows(self.path(where)):
            scope, pattern, reason = cols
            matched = [f for f in self.features.get(scope, []) if re.fullmatch(pattern, f.name)]
            if not matched:
                raise CatalogError("%s:%d: %s matches no %s feature" % (where, number, pattern, scope))
            for f in matched:
                f.attrs["implemented"] = "no"
                f.attrs["reason"] = reason

    def _index_registers(self):
        """indexed=<Selector>: the feature keeps one value per selector value, as a real device
        does (GainSelector -> Gain, LUTIndex -> LUTValue); the register is an array addressed
        through <pIndex> by the selector's own register."""
        for scope in SCOPES:
            for f in self.features[scope]:
                name = f.attrs.get("indexed")
                if not name:
                    continue
                where = "%s.%s" % (scope, f.name)
                selector = self.feature(scope, name)
                if selector is None or selector.kind not in ("enumeration", "integer"):
                    raise CatalogError("%s: indexed by %s, which is no enumeration or integer"
                                       % (where, name))
                if selector.attrs.get("indexed"):
                    raise CatalogError("%s: its selector %s is indexed itself" % (where, name))
                if f.name not in selector.attrs.get("selected", "").split("|"):
                    raise CatalogError("%s: %s does not select it" % (where, name))
                if selector.kind == "enumeration":
                    values = selector.enum.values[:len(selector.enum.entries)]
                    lowest, count = min(values), max(values) + 1
                else:
                    lowest, count = _int(selector.attrs["min"]), _int(selector.attrs["max"]) + 1
                if lowest < 0 or count > MAX_INDEXED_ELEMENTS:
                    raise CatalogError("%s: selector %s spans values outside 0..%d"
                                       % (where, name, MAX_INDEXED_ELEMENTS - 1))
                f.count = count
                f.index_register = selector.register_name

    def _assign_categories(self):
        rules = []
        for number, cols in _rows(self.path("categories.tsv")):
            scope, category, pattern = cols
            rules.append((scope, category, re.compile(pattern)))
        self.categories = {}
        for scope in SCOPES:
            for f in self.features[scope]:
                for rule_scope, category, pattern in rules:
                    if _scope_matches(rule_scope, scope) and pattern.fullmatch(f.name):
                        f.category = category
                        break
                else:
                    raise CatalogError("%s.%s: no category" % (scope, f.name))
            used = {f.category for f in self.features[scope]}
            ordered = []
            for rule_scope, category, _ in rules:
                if category in used and category not in ordered and _scope_matches(rule_scope, scope):
                    ordered.append(category)
            self.categories[scope] = ordered

    # -- register layout -------------------------------------------------------------------

    def _layout_registers(self):
        for scope in SCOPES:
            address = REGISTER_BASE
            for f in self.features[scope]:
                if f.kind in ("integer", "float"):
                    length = 8
                elif f.kind in ("boolean", "command", "enumeration"):
                    length = 4
                else:
                    length = int(f.attrs["length"])
                f.address = address
                f.length = length
                f.stride = -(-length // REGISTER_ALIGN) * REGISTER_ALIGN
                address += f.stride * f.count
            self.internal[scope] = []
            for name, length in INTERNAL_REGISTERS.get(scope, ()):
                self.internal[scope].append((name, address, length))
                address += -(-length // REGISTER_ALIGN) * REGISTER_ALIGN

    def register_space_size(self, scope):
        if self.internal[scope]:
            _, address, length = self.internal[scope][-1]
            return address + length - REGISTER_BASE
        last = self.features[scope][-1]
        return last.address + last.stride * (last.count - 1) + last.length - REGISTER_BASE

    def initial_value(self, f):
        """Value the device's register holds at power-up (int, float, str or None for bytes)."""
        a = f.attrs
        if f.kind == "integer":
            return _int(a["default"])
        if f.kind == "float":
            return float(a["default"])
        if f.kind == "boolean":
            return int(a["default"])
        if f.kind == "command":
            return 0
        if f.kind == "enumeration":
            return f.enum.values[f.enum.entry_index(a["default"])]
        if f.kind == "string":
            return a["default"]
        return None


# -- writers -----------------------------------------------------------------------------------

GENERATED_NOTE = "Generated by tools/catalog/generate.py from tools/catalog/data; do not edit."


def cpp_enum_block(enum):
    lines = ["enum %s {" % enum.name]
    for member in enum.members:
        lines.append("    %s," % member)
    lines.append("    %s" % enum.sentinel)
    lines.append("};")
    return "\n".join(lines)


def write_defs_header(enums, purpose):
    out = ["// %s" % GENERATED_NOTE,
           "// %s" % purpose,
           "// Members count from 0 in device-independent order; the last one of each",
           "// enumeration is the number of members. The device's own entry values are in",
           "// the matching *EnumEntries.inc list.",
           "#pragma once",
           "",
           "namespace Corvane {",
           ""]
    for enum in enums:
        out.append(cpp_enum_block(enum))
        out.append("")
    out.append("}  // namespace Corvane")
    return "\n".join(out) + "\n"


def _default_macro(name, params):
    return ["#ifndef %s" % name, "#define %s(%s)" % (name, ", ".join(params)), "#endif"]


def write_camera_features_inc(catalog):
    out = ["// %s" % GENERATED_NOTE,
           "// The features of Corvane::Camera, grouped by node type, each group in method-table",
           "// order. Define before including (an undefined macro expands to nothing):",
           "//   CORVANE_FEATURE(Interface, Name)       Interface: IInteger, IFloat, IBoolean,",
           "//                                          ICommand, IString or IRegister",
           "//   CORVANE_ENUM_FEATURE(Name, EnumType)   node type GenApi::IEnumerationT<EnumType>",
           "// Both macros are undefined again at the end, so the list can be included repeatedly.",
           "// No include guard on purpose."]
    out += _default_macro("CORVANE_FEATURE", ["Interface", "Name"])
    out += _default_macro("CORVANE_ENUM_FEATURE", ["Name", "EnumType"])
    out.append("")
    for f in catalog.features["Camera"]:
        if f.kind == "enumeration":
            out.append("CORVANE_ENUM_FEATURE(%s, %s)" % (f.name, f.enum.name))
        else:
            out.append("CORVANE_FEATURE(%s, %s)" % (INTERFACES[f.kind], f.name))
    out += ["", "#undef CORVANE_FEATURE", "#undef CORVANE_ENUM_FEATURE"]
    return "\n".join(out) + "\n"


def write_tl_features_inc(catalog):
    out = ["// %s" % GENERATED_NOTE,
           "// The features of the four transport-layer classes, grouped by class and node type,",
           "// each group in method-table order. Either define the per-class macros",
           "//   CORVANE_TLSYSTEM_FEATURE(Interface, Name)    CORVANE_TLSYSTEM_ENUM_FEATURE(Name, EnumType)",
           "//   CORVANE_TLINTERFACE_FEATURE / _ENUM_FEATURE, CORVANE_TLDEVICE_..., CORVANE_TLSTREAM_...",
           "// or the generic ones, which the per-class macros default to:",
           "//   CORVANE_TL_FEATURE(Class, Interface, Name)   CORVANE_TL_ENUM_FEATURE(Class, Name, EnumType)",
           "// Class is TransportLayerSystem, TransportLayerInterface, TransportLayerDevice or",
           "// TransportLayerStream. Undefined macros expand to nothing; all of them are undefined",
           "// again at the end. No include guard on purpose."]
    out += _default_macro("CORVANE_TL_FEATURE", ["Class", "Interface", "Name"])
    out += _default_macro("CORVANE_TL_ENUM_FEATURE", ["Class", "Name", "EnumType"])
    for cls, scope in TL_CLASSES.items():
        tag = scope.upper()
        out += ["#ifndef CORVANE_%s_FEATURE" % tag,
                "#define CORVANE_%s_FEATURE(Interface, Name) CORVANE_TL_FEATURE(%s, Interface, Name)"
                % (tag, cls),
                "#endif",
                "#ifndef CORVANE_%s_ENUM_FEATURE" % tag,
                "#define CORVANE_%s_ENUM_FEATURE(Name, EnumType) "
                "CORVANE_TL_ENUM_FEATURE(%s, Name, EnumType)" % (tag, cls),
                "#endif"]
    for cls, scope in TL_CLASSES.items():
        tag = scope.upper()
        out += ["", "// %s" % cls]
        for f in catalog.features[scope]:
            if f.kind == "enumeration":
                out.append("CORVANE_%s_ENUM_FEATURE(%s, %s)" % (tag, f.name, f.enum.name))
            else:
                out.append("CORVANE_%s_FEATURE(%s, %s)" % (tag, INTERFACES[f.kind], f.name))
    out.append("")
    for scope in TL_CLASSES.values():
        out += ["#undef CORVANE_%s_FEATURE" % scope.upper(),
                "#undef CORVANE_%s_ENUM_FEATURE" % scope.upper()]
    out += ["#undef CORVANE_TL_FEATURE", "#undef CORVANE_TL_ENUM_FEATURE"]
    return "\n".join(out) + "\n"


def write_enum_entries_inc(enums, feature_of):
    out = ["// %s" % GENERATED_NOTE,
           "// Members of each feature enumeration with the device entry they stand for, in member",
           "// order. Define before including (undefined macros expand to nothing):",
           "//   CORVANE_ENUM_BEGIN(EnumType, Feature)",
           "//   CORVANE_ENUM_ENTRY(EnumType, Member, \"Symbolic\", DeviceValue)",
           "//       Symbolic: the device's entry name; DeviceValue: the entry's integer value",
           "//   CORVANE_ENUM_MEMBER(EnumType, Member)          a member with no device entry",
           "//   CORVANE_ENUM_END(EnumType, Sentinel, Count)",
           "// All four are undefined again at the end. No include guard on purpose."]
    params = {"CORVANE_ENUM_BEGIN": ["EnumType", "Feature"],
              "CORVANE_ENUM_ENTRY": ["EnumType", "Member", "Symbolic", "DeviceValue"],
              "CORVANE_ENUM_MEMBER": ["EnumType", "Member"],
              "CORVANE_ENUM_END": ["EnumType", "Sentinel", "Count"]}
    for name, p in params.items():
        out += _default_macro(name, p)
    for enum in enums:
        out.append("")
        out.append("CORVANE_ENUM_BEGIN(%s, %s)" % (enum.name, feature_of(enum)))
        for i, member in enumerate(enum.members):
            if i < len(enum.entries):
                out.append("CORVANE_ENUM_ENTRY(%s, %s, \"%s\", %dLL)"
                           % (enum.name, member, enum.symbolic(i), enum.values[i]))
            else:
                out.append("CORVANE_ENUM_MEMBER(%s, %s)" % (enum.name, member))
        out.append("CORVANE_ENUM_END(%s, %s, %d)" % (enum.name, enum.sentinel, len(enum.members)))
    out.append("")
    out += ["#undef %s" % name for name in params]
    return "\n".join(out) + "\n"


def display_name(name):
    return re.sub(r"(?<=[a-z0-9])(?=[A-Z])|(?<=[A-Z])(?=[A-Z][a-z])", " ", name)


def _fmt_number(kind, text):
    if kind == "integer":
        return str(_int(text))
    return repr(float(text))


class XmlWriter:
    def __init__(self):
        self.lines = []

    def open(self, tag, depth, **attrs):
        text = "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in attrs.items())
        self.lines.append("%s<%s%s>" % ("  " * depth, tag, text))

    def close(self, tag, depth):
        self.lines.append("%s</%s>" % ("  " * depth, tag))

    def leaf(self, tag, value, depth):
        self.lines.append("%s<%s>%s</%s>" % ("  " * depth, tag, escape(str(value)), tag))


def _node_header(x, f, depth):
    feature_docs.write_leaves(x, f, depth, display_name(f.name))
    if "visibility" in f.attrs:
        x.leaf("Visibility", f.attrs["visibility"], depth)
    # Not simulated: the virtual cameras do not have it at all.
    if f.attrs.get("implemented") == "no":
        x.leaf("pIsImplemented", NOT_ON_THIS_CAMERA, depth)
    # sensor: only there on that kind of sensor (colour processing on a Bayer sensor).
    if f.attrs.get("sensor", "any") != "any":
        x.leaf("pIsAvailable", _sensor_node(f.attrs["sensor"]), depth)
    # interface: only there on cameras of that transport (GigE Vision's Gev* features).
    if f.attrs.get("interface"):
        x.leaf("pIsAvailable", "DeviceIs" + INTERFACE_TL_TYPES[f.attrs["interface"]], depth)
    # plocked: read-only while that feature is non-zero (settings the stream depends on).
    if f.attrs.get("plocked"):
        x.leaf("pIsLocked", f.attrs["plocked"], depth)


def _register_body(x, f, depth, sign=None):
    x.leaf("Address", "0x%08X" % f.address, depth)
    if f.index_register:
        x.lines.append('%s<pIndex Offset="%d">%s</pIndex>' % ("  " * depth, f.stride, f.index_register))
    x.leaf("Length", f.length, depth)
    x.leaf("AccessMode", f.access(), depth)
    x.leaf("pPort", "Device", depth)
    # The device changes read-only registers by itself (counters, status), so they are not
    # cached, except those marked cached=1: values the device rewrites at once whenever their
    # inputs change (derived sizes, the stream lock), which every connected map hears of.
    cached = f.access() == "RW" or f.attrs.get("cached") == "1"
    x.leaf("Cachable", "WriteThrough" if cached else "NoCache", depth)
    if sign:
        x.leaf("Sign", sign, depth)
    if f.kind not in ("string", "register"):
        x.leaf("Endianess", "LittleEndian", depth)


def _sensor_node(sensor):
    return "SensorIs" + sensor[0].upper() + sensor[1:]


def write_sensor_nodes(x, catalog):
    """Hidden nodes that tell which sensor the camera has, from its PixelColorFilter (None on a
    monochrome sensor, the mosaic on a colour one)."""
    enum = catalog.enum_by_name["PixelColorFilterEnums"]
    filters = {name: enum.values[i] for i, name in enumerate(enum.entries)}
    conditions = [("color", "F <> %d" % filters["None"])]
    conditions += [(mosaic, "F = %d" % filters[mosaic]) for mosaic in SENSOR_MOSAICS]
    conditions += [(sensor, "F = %d && P <> 0" % filters[mosaic]) for sensor, mosaic in SENSOR_POLARIZED.items()]
    # The tool tips say what an entry that depends on the node needs (error messages quote them).
    tips = {"color": "it needs a colour sensor, and this camera's sensor is monochrome (PixelColorFilter None)"}
    tips.update((mosaic, "it needs a colour sensor with the %s filter mosaic; this camera's sensor has "
                         "another mosaic, or none: a monochrome sensor (PixelColorFilter tells which)" % mosaic)
                for mosaic in SENSOR_MOSAICS)
    tips.update((sensor, "it needs a %s sensor under a polariser array; this camera's sensor is another "
                         "kind (PixelColorFilter and the polariser tell which)"
                         % ("monochrome" if mosaic == "None" else "colour " + mosaic))
                for sensor, mosaic in SENSOR_POLARIZED.items())
    for sensor, formula in conditions:
        x.open("IntSwissKnife", 1, Name=_sensor_node(sensor))
        x.leaf("ToolTip", tips[sensor], 2)
        x.leaf("Visibility", "Invisible", 2)
        x.open("pVariable", 2, Name="F")
        x.lines[-1] += "PixelColorFilterReg</pVariable>"
        if "P" in formula:
            x.open("pVariable", 2, Name="P")
            x.lines[-1] += "SensorPolarizerReg</pVariable>"
        x.leaf("Formula", formula, 2)
        x.close("IntSwissKnife", 1)
    tl_type = catalog.enum_by_name["DeviceTLTypeEnums"]
    for tl in INTERFACE_TL_TYPES.values():
        x.open("IntSwissKnife", 1, Name="DeviceIs" + tl)
        x.leaf("Visibility", "Invisible", 2)
        x.open("pVariable", 2, Name="T")
        x.lines[-1] += "DeviceTLTypeReg</pVariable>"
        x.leaf("Formula", "T = %d" % tl_type.values[tl_type.entries.index(tl)], 2)
        x.close("IntSwissKnife", 1)
    # Whether a polariser array covers the sensor (0 or 1), written by the device.
    for name, address, length in catalog.internal["Camera"]:
        x.open("IntReg", 1, Name=name + "Reg")
        x.leaf("Visibility", "Invisible", 2)
        x.leaf("Address", "0x%08X" % address, 2)
        x.leaf("Length", length, 2)
        x.leaf("AccessMode", "RO", 2)
        x.leaf("pPort", "Device", 2)
        x.leaf("Cachable", "NoCache", 2)
        x.leaf("Sign", "Unsigned", 2)
        x.leaf("Endianess", "LittleEndian", 2)
        x.close("IntReg", 1)
    x.open("Integer", 1, Name=NOT_ON_THIS_CAMERA)
    x.leaf("ToolTip", "this camera model does not offer it", 2)
    x.leaf("Visibility", "Invisible", 2)
    x.leaf("Value", 0, 2)
    x.close("Integer", 1)


def _selected(x, f, depth):
    for name in filter(None, f.attrs.get("selected", "").split("|")):
        x.leaf("pSelected", name, depth)


def write_device_xml(catalog, scope):
    stem, model = DEVICES[scope]
    features = catalog.features[scope]
    x = XmlWriter()
    x.lines.append('<?xml version="1.0" encoding="utf-8"?>')
    x.lines.append("<!-- %s -->" % GENERATED_NOTE)
    x.open("RegisterDescription", 0,
           ModelName=stem, VendorName="Tervolo", ToolTip=model,
           StandardNameSpace="None",
           SchemaMajorVersion=1, SchemaMinorVersion=1, SchemaSubMinorVersion=0,
           MajorVersion=VERSION[0], MinorVersion=VERSION[1], SubMinorVersion=VERSION[2],
           ProductGuid=uuid.uuid5(GUID_NAMESPACE, stem),
           VersionGuid=uuid.uuid5(GUID_NAMESPACE, "%s-%d.%d.%d" % ((stem,) + VERSION)),
           xmlns="http://www.genicam.org/GenApi/Version_1_1")
    # Categories
    x.open("Category", 1, Name="Root", NameSpace="Standard")
    for category in catalog.categories[scope]:
        x.leaf("pFeature", category, 2)
    x.close("Category", 1)
    for category in catalog.categories[scope]:
        x.open("Category", 1, Name=category, NameSpace="Standard")
        x.leaf("DisplayName", display_name(category), 2)
        for f in features:
            if f.category == category:
                x.leaf("pFeature", f.name, 2)
        x.close("Category", 1)
    # Features, each followed by the register it lives in
    for f in features:
        a = f.attrs
        streamable = a["access"] == "RW"
        if f.kind == "integer":
            x.open("Integer", 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            if streamable:
                x.leaf("Streamable", "Yes", 2)
            x.leaf("pValue", f.register_name, 2)
            x.leaf("Min", _fmt_number("integer", a["min"]), 2)
            # pmax: the maximum follows another feature (a region limited by the sensor).
            if a.get("pmax"):
                x.leaf("pMax", a["pmax"], 2)
            else:
                x.leaf("Max", _fmt_number("integer", a["max"]), 2)
            x.leaf("Inc", _fmt_number("integer", a["inc"]), 2)
            if a.get("unit"):
                x.leaf("Unit", a["unit"], 2)
            x.leaf("Representation", a["repr"], 2)
            _selected(x, f, 2)
            x.close("Integer", 1)
            x.open("IntReg", 1, Name=f.register_name)
            _register_body(x, f, 2, sign="Signed")
            x.close("IntReg", 1)
        elif f.kind == "float":
            x.open("Float", 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            if streamable:
                x.leaf("Streamable", "Yes", 2)
            x.leaf("pValue", f.register_name, 2)
            x.leaf("Min", _fmt_number("float", a["min"]), 2)
            x.leaf("Max", _fmt_number("float", a["max"]), 2)
            if a.get("inc"):
                x.leaf("Inc", _fmt_number("float", a["inc"]), 2)
            if a.get("unit"):
                x.leaf("Unit", a["unit"], 2)
            x.leaf("Representation", a["repr"], 2)
            _selected(x, f, 2)
            x.close("Float", 1)
            x.open("FloatReg", 1, Name=f.register_name)
            _register_body(x, f, 2)
            x.close("FloatReg", 1)
        elif f.kind == "boolean":
            x.open("Boolean", 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            if streamable:
                x.leaf("Streamable", "Yes", 2)
            x.leaf("pValue", f.register_name, 2)
            x.leaf("OnValue", 1, 2)
            x.leaf("OffValue", 0, 2)
            _selected(x, f, 2)
            x.close("Boolean", 1)
            x.open("IntReg", 1, Name=f.register_name)
            _register_body(x, f, 2, sign="Unsigned")
            x.close("IntReg", 1)
        elif f.kind == "command":
            x.open("Command", 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            x.leaf("pValue", f.register_name, 2)
            x.leaf("CommandValue", 1, 2)
            x.close("Command", 1)
            x.open("IntReg", 1, Name=f.register_name)
            _register_body(x, f, 2, sign="Unsigned")
            x.close("IntReg", 1)
        elif f.kind == "enumeration":
            x.open("Enumeration", 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            if streamable:
                x.leaf("Streamable", "Yes", 2)
            for i in range(len(f.enum.entries)):
                symbolic = f.enum.symbolic(i)
                # The engine names the entry node EnumEntry_<Feature>_<Name> itself.
                x.open("EnumEntry", 2, Name=symbolic, NameSpace="Standard")
                x.leaf("DisplayName", symbolic, 3)
                if f.name == "PixelFormat" and scope == "Camera":
                    sensor = catalog.format_sensor.get(f.enum.entries[i])
                    if sensor != "any":
                        x.leaf("pIsAvailable", _sensor_node(sensor) if sensor else NOT_ON_THIS_CAMERA, 3)
                x.leaf("Value", f.enum.values[i], 3)
                x.leaf("Symbolic", symbolic, 3)
                x.close("EnumEntry", 2)
            x.leaf("pValue", f.register_name, 2)
            _selected(x, f, 2)
            x.close("Enumeration", 1)
            x.open("IntReg", 1, Name=f.register_name)
            _register_body(x, f, 2, sign="Unsigned")
            x.close("IntReg", 1)
        else:  # string and register nodes are registers themselves
            tag = "StringReg" if f.kind == "string" else "Register"
            x.open(tag, 1, Name=f.name, NameSpace="Standard")
            _node_header(x, f, 2)
            if streamable:
                x.leaf("Streamable", "Yes", 2)
            _register_body(x, f, 2)
            x.close(tag, 1)
    if scope == "Camera":
        write_sensor_nodes(x, catalog)
    x.open("Port", 1, Name="Device", NameSpace="Standard")
    x.leaf("DisplayName", "Device", 2)
    x.close("Port", 1)
    x.close("RegisterDescription", 0)
    return "\n".join(x.lines) + "\n"


def _slot_kind(f):
    if f.kind == "float":
        return "float"
    if f.kind == "string":
        return "string"
    if f.kind == "register":
        return "bytes"
    return "int"


def layout_dict(catalog, scope):
    stem, model = DEVICES[scope]
    registers = []
    for f in catalog.features[scope]:
        registers.append({
            "feature": f.name,
            "nodeType": f.kind,
            "register": f.register_name if f.kind not in ("string", "register") else f.name,
            "address": f.address,
            "length": f.length,
            "count": f.count,
            "stride": f.stride,
            "kind": _slot_kind(f),
            "access": f.access(),
            "initial": catalog.initial_value(f),
        })
    return {
        "device": stem,
        "description": "%s.xml" % stem,
        "port": "Device",
        "endianness": "little",
        "base": REGISTER_BASE,
        "size": catalog.register_space_size(scope),
        "registers": registers,
        "internal": [{"register": name + "Reg", "address": address, "length": length}
                     for name, address, length in catalog.internal[scope]],
    }


def _cpp_string(text):
    return json.dumps(text, ensure_ascii=True)


def write_registers_header(catalog):
    out = ["// %s" % GENERATED_NOTE,
           "// Register space of each virtual device: where every feature lives and what it holds",
           "// at power-up. Integers and floats are 8 bytes, booleans, commands and enumerations",
           "// 4 bytes (unsigned), strings and raw registers their length; all little-endian.",
           "#pragma once",
           "",
           "#include <cstddef>",
           "#include <cstdint>",
           "",
           "namespace Corvane::Virtual {",
           "",
           "enum class SlotKind { Int, Float, String, Bytes };",
           "enum class SlotAccess { RO, RW, WO };",
           "",
           "struct RegisterSlot {",
           "    const char* feature;",
           "    std::uint64_t address;",
           "    std::uint32_t length;",
           "    SlotKind kind;",
           "    SlotAccess access;",
           "    std::int64_t initialInt;     // Int slots (enumerations: the entry's device value)",
           "    double initialFloat;         // Float slots",
           "    const char* initialText;     // String slots",
           "    std::uint32_t count;         // elements: one per selector value when indexed",
           "    std::uint32_t stride;        // bytes from one element to the next",
           "};",
           "",
           "inline constexpr std::uint64_t kRegisterBase = 0x%X;" % REGISTER_BASE,
           ""]
    for scope in SCOPES:
        stem = DEVICES[scope][0]
        out.append("inline constexpr std::uint64_t k%sRegisterSpaceSize = %d;"
                   % (stem, catalog.register_space_size(scope)))
        for name, address, length in catalog.internal[scope]:
            out.append("inline constexpr std::uint64_t k%s%sAddress = 0x%X;  // %d bytes, no feature"
                       % (stem, name, address, length))
        out.append("inline constexpr RegisterSlot k%sRegisters[] = {" % stem)
        for f in catalog.features[scope]:
            kind = _slot_kind(f)
            value = catalog.initial_value(f)
            i_val = value if kind == "int" else 0
            f_val = repr(float(value)) if kind == "float" else "0.0"
            t_val = _cpp_string(value) if kind == "string" else "nullptr"
            out.append("    {%s, 0x%X, %d, SlotKind::%s, SlotAccess::%s, %dLL, %s, %s, %d, %d},"
                       % (_cpp_string(f.name), f.address, f.length, kind.capitalize(),
                          f.access(), i_val, f_val, t_val, f.count, f.stride))
        out.append("};")
        out.append("")
    out.append("}  // namespace Corvane::Virtual")
    return "\n".join(out) + "\n"


def outputs(catalog=None):
    """Relative paths of every file the generator writes."""
    files = ["include/Corvane/CameraDefs.h",
             "include/Corvane/TransportLayerDefs.h",
             "include/Corvane/CameraFeatures.inc",
             "include/Corvane/TransportLayerFeatures.inc",
             "include/Corvane/CameraEnumEntries.inc",
             "include/Corvane/TransportLayerEnumEntries.inc",
             "include/CorvanePlatform/VirtualDeviceRegisters.h"]
    for scope in SCOPES:
        stem = DEVICES[scope][0]
        files += ["data/%s.xml" % stem, "data/%sLayout.json" % stem]
    return files


def generate(out_dir, data_dir=DEFAULT_DATA):
    catalog = Catalog(data_dir)
    feature_docs.apply(catalog, os.path.join(data_dir, "feature_docs.tsv"))

    def feature_of(enum):
        return enum.feature

    texts = {
        "include/Corvane/CameraDefs.h": write_defs_header(
            catalog.camera_enums, "Typed enumerations of the camera's features (Corvane::Camera)."),
        "include/Corvane/TransportLayerDefs.h": write_defs_header(
            catalog.tl_enums,
            "Typed enumerations of the transport-layer system, interface, device and stream."),
        "include/Corvane/CameraFeatures.inc": write_camera_features_inc(catalog),
        "include/Corvane/TransportLayerFeatures.inc": write_tl_features_inc(catalog),
        "include/Corvane/CameraEnumEntries.inc": write_enum_entries_inc(
            catalog.camera_enums, feature_of),
        "include/Corvane/TransportLayerEnumEntries.inc": write_enum_entries_inc(
            catalog.tl_enums, feature_of),
        "include/CorvanePlatform/VirtualDeviceRegisters.h": write_registers_header(catalog),
    }
    for scope in SCOPES:
        stem = DEVICES[scope][0]
        texts["data/%s.xml" % stem] = write_device_xml(catalog, scope)
        texts["data/%sLayout.json" % stem] = json.dumps(layout_dict(catalog, scope), indent=1) + "\n"
    assert sorted(texts) == sorted(outputs())
    for rel, text in texts.items():
        path = os.path.join(out_dir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # Leave unchanged headers alone so that their includers are not rebuilt for nothing;
        # data files are always written since the build treats them as outputs.
        if rel.startswith("include/"):
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() == text:
                        continue
            except FileNotFoundError:
                pass
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return catalog


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("output", nargs="?", help="output folder (include/ and data/ go below it)")
    parser.add_argument("--data", default=DEFAULT_DATA, help="catalog folder")
    parser.add_argument("--list-outputs", action="store_true",
                        help="print the files that would be written, one a line, and exit")
    parser.add_argument("--stamp", help="file to touch after a successful run")
    args = parser.parse_args(argv)
    if args.list_outputs:
        print("\n".join(outputs()))
        return 0
    if not args.output:
        parser.error("the output folder is required")
    try:
        generate(args.output, args.data)
    except CatalogError as error:
        print("generate.py: catalog error: %s" % error, file=sys.stderr)
        return 1
    if args.stamp:
        os.makedirs(os.path.dirname(os.path.abspath(args.stamp)), exist_ok=True)
        with open(args.stamp, "w") as f:
            f.write("ok\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
