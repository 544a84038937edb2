"""Writes each named camera feature of a virtual camera and reports what changed.

    acting_probe.py SERIAL FEATURE...   -> one JSON object {feature: [effects]} on stdout
    acting_probe.py --record            -> rewrites tools/catalog/data/acting_observed.tsv

For each feature the camera is reset to its factory user set with a small frame, then observed
(one frame grabbed: size, format, mean; then every readable node's value), the feature is given
a value different from its current one (a command is executed), and the camera is observed
again. The effects are the observations that differ beyond what two observations of the
untouched camera differ by. Run in its own process by test_features_act.py.
"""
import json
import sys

import Tervolo

SMALL = {"Width": 64, "Height": 48}
# What a feature's effect needs first: the stage it tunes switched on, or a value that the
# switch then makes visible.
SETUP = {
    "Gamma": [("GammaEnable", True)], "GammaEnable": [("Gamma", 0.5)],
    "Sharpening": [("SharpeningEnable", True)], "SharpeningEnable": [("Sharpening", 2.0)],
    "SharpeningThreshold": [("SharpeningEnable", True), ("Sharpening", 2.0)],
    "LUTValue": [("LUTEnable", True)],
    "Saturation": [("SaturationEnable", True)], "SaturationEnable": [("Saturation", 0.2)],
    "ColorTransformationValue": [("ColorTransformationEnable", True)],
    "AcquisitionFrameRate": [("AcquisitionFrameRateEnable", True)],
    "ChunkEnable": [("ChunkModeActive", True)],
    # Streamed registers are valid until a streaming block begins.
    "DeviceRegistersStreamingEnd": [("DeviceRegistersStreamingStart", "execute")],
    "DeviceRegistersCheck": [("DeviceRegistersStreamingStart", "execute")],
    # A selector shows its effect once a selected feature differs between its entries.
    "TriggerSelector": [("TriggerMode", "On")],
    "LineSelector": [("LineInverter", True)],
    "CounterSelector": [("CounterEventSource", "MHzTick")],
    "TimerSelector": [("TimerDuration", 123.0)],
    "UserOutputSelector": [("UserOutputValue", True)],
    "ChunkSelector": [("ChunkModeActive", True), ("ChunkEnable", True)],
    "BalanceRatioSelector": [("BalanceRatio", 1.5)],
    "ColorTransformationValueSelector": [("ColorTransformationValue", 0.5)],
    # Frames wait for a software trigger, which the grab sends.
    "TriggerSource": [("TriggerMode", "On"), ("TriggerSource", "Software")],
    # The control loop moves the exposure on each frame.
    "AutoExposureTargetGreyValue": [("ExposureAuto", "Continuous")],
    "AutoExposureEVCompensation": [("ExposureAuto", "Continuous")],
    "AutoExposureExposureTimeLowerLimit": [("ExposureAuto", "Continuous")],
}
SOFTWARE_TRIGGER = {"TriggerSource"}


def reset(camera, node_map, feature):
    if camera.IsStreaming():
        camera.EndAcquisition()
    Tervolo.CEnumerationPtr(node_map.GetNode("UserSetSelector")).FromString("Default")
    Tervolo.CCommandPtr(node_map.GetNode("UserSetLoad")).Execute()
    for name, value in SMALL.items():
        Tervolo.CIntegerPtr(node_map.GetNode(name)).SetValue(value)
    if "RGB8" in [Tervolo.CEnumEntryPtr(e).GetSymbolic() for e in
                  Tervolo.CEnumerationPtr(node_map.GetNode("PixelFormat")).GetEntries()
                  if Tervolo.IsAvailable(e)]:
        Tervolo.CEnumerationPtr(node_map.GetNode("PixelFormat")).FromString("RGB8")  # the colour pipeline's output
    for name, value in SETUP.get(feature, []):
        write(node_map.GetNode(name), value)


def grab(camera, trigger=False):
    """Size, format and mean of one frame, or why there is none."""
    try:
        camera.BeginAcquisition()
    except Tervolo.CorvaneException as error:
        return {"frame": "not started: %s" % error.errorcode}
    try:
        if trigger:
            try:
                Tervolo.CCommandPtr(camera.GetNodeMap().GetNode("TriggerSoftware")).Execute()
            except Tervolo.CorvaneException:
                pass
        image = camera.GetNextImage(400)
        try:
            pixels = image.GetNDArray()
            seen = {"frame": "%dx%d %s" % (image.GetWidth(), image.GetHeight(), image.GetPixelFormatName()),
                    "mean": float(pixels.mean()) if pixels.size else 0.0}
            if pixels.size:  # halves, so that a mirror or a shift shows
                seen["mean left"] = float(pixels[:, : pixels.shape[1] // 2].mean())
                seen["mean top"] = float(pixels[: pixels.shape[0] // 2].mean())
            return seen
        finally:
            image.Release()
    except Tervolo.CorvaneException:
        return {"frame": "none within 400 ms"}
    finally:
        camera.EndAcquisition()


def values(node_map, skip):
    out = {}
    for node in node_map.GetNodes():
        name = node.GetName()
        # A feature's own register (…Reg) only mirrors what was written; event data outlast a
        # user-set load, so only the event features themselves are judged by them.
        stray_event = name.startswith("Event") and not skip.startswith(("Event", "TestEvent"))
        if name == skip or name.endswith("Reg") or stray_event or not Tervolo.IsReadable(node):
            continue
        try:
            out["node " + name] = Tervolo.CValuePtr(node).ToString()
        except Exception:  # noqa: BLE001 - a node without a value form is not an observation
            continue
    return out


def observe(camera, node_map, skip):
    seen = grab(camera, skip in SOFTWARE_TRIGGER)
    seen.update(values(node_map, skip))
    return seen


def candidates(node):
    """Values different from the node's current one, best guesses first."""
    kind = node.GetPrincipalInterfaceType()
    if kind == Tervolo.intfICommand:
        return ["execute"]
    if kind == Tervolo.intfIBoolean:
        return [not Tervolo.CBooleanPtr(node).GetValue()]
    if kind == Tervolo.intfIEnumeration:
        enum = Tervolo.CEnumerationPtr(node)
        current = enum.ToString()
        entries = [Tervolo.CEnumEntryPtr(e) for e in enum.GetEntries()]
        return [e.GetSymbolic() for e in entries if Tervolo.IsAvailable(e) and e.GetSymbolic() != current]
    if kind == Tervolo.intfIInteger:
        value = Tervolo.CIntegerPtr(node)
        v, lo, hi, inc = value.GetValue(), value.GetMin(), value.GetMax(), max(1, value.GetInc())
        return [x for x in (v + inc, v - inc, hi, lo, (lo + hi) // 2 // inc * inc) if lo <= x <= hi and x != v]
    if kind == Tervolo.intfIFloat:
        value = Tervolo.CFloatPtr(node)
        v, lo, hi = value.GetValue(), value.GetMin(), value.GetMax()
        return [x for x in (v * 2 if v > 0 else 1.0, v / 2, (lo + hi) / 2, hi, lo) if lo <= x <= hi and x != v]
    if kind == Tervolo.intfIString:
        return ["probe"]
    return []


def write(node, value):
    kind = node.GetPrincipalInterfaceType()
    if value == "execute" and kind == Tervolo.intfICommand:
        Tervolo.CCommandPtr(node).Execute()
    elif kind == Tervolo.intfIBoolean:
        Tervolo.CBooleanPtr(node).SetValue(value)
    elif kind == Tervolo.intfIEnumeration:
        Tervolo.CEnumerationPtr(node).FromString(value)
    elif kind == Tervolo.intfIInteger:
        Tervolo.CIntegerPtr(node).SetValue(value)
    elif kind == Tervolo.intfIFloat:
        Tervolo.CFloatPtr(node).SetValue(value)
    else:
        Tervolo.CStringPtr(node).SetValue(value)


def differences(before, after, noisy, spread):
    changed = []
    for key in sorted(set(before) | set(after)):
        if key in noisy:
            continue
        a, b = before.get(key), after.get(key)
        if key.startswith("mean") and a is not None and b is not None:
            if abs(a - b) > spread:
                changed.append("mean %.2f -> %.2f" % (a, b))
        elif a != b:
            changed.append("%s: %s -> %s" % (key, a, b))
    return changed


def probe(camera, node_map, feature):
    reset(camera, node_map, feature)
    first = observe(camera, node_map, feature)
    reset(camera, node_map, feature)
    second = observe(camera, node_map, feature)
    noisy = {k for k in set(first) | set(second) if not k.startswith("mean") and first.get(k) != second.get(k)}
    spread = 3 * max(abs(first.get(k, 0) - second.get(k, 0)) for k in ("mean", "mean left", "mean top")) + 0.05
    node = node_map.GetNode(feature)
    if node is None:
        return ["error: no such node"]
    for value in candidates(node)[:4]:
        reset(camera, node_map, feature)
        try:
            write(node, value)
        except Tervolo.CorvaneException:
            continue
        changed = differences(second, observe(camera, node_map, feature), noisy, spread)
        if changed:
            return ["%s=%s: %s" % (feature, value, c) for c in changed[:3]]
    return []


def record():
    """Probes every feature the coverage report calls acting (DeviceReset, which takes the camera
    away, is left out) and rewrites acting_observed.tsv with those that showed an effect."""
    import os
    import subprocess
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
    sys.path.insert(0, tools)
    import feature_coverage
    catalog = feature_coverage.generate.Catalog()
    rows = feature_coverage.classify(catalog, feature_coverage.behaviour_tables(), feature_coverage.inert_reasons())
    colour = {f.name for f in catalog.features["Camera"] if f.attrs.get("sensor", "any") != "any"}
    acting = [name for name, _, status, _ in rows if status == "acts" and name != "DeviceReset"]
    found = {}
    for serial, names in (("21000001", [n for n in acting if n not in colour]),
                          ("21000002", [n for n in acting if n in colour])):
        out = subprocess.run([sys.executable, os.path.abspath(__file__), serial, *names], capture_output=True,
                             text=True, check=True).stdout
        found.update(json.loads(out))
    path = os.path.join(feature_coverage.generate.DEFAULT_DATA, "acting_observed.tsv")
    with open(path, encoding="utf-8") as f:
        head = [line for line in f if line.startswith("#")]
    body = ["%s\t%s\n" % (k, v[0].replace("\t", " ")) for k, v in found.items() if v and not v[0].startswith("error")]
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(head + body)
    print("%d of %d acting features show an effect" % (len(body), len(acting)))


def main():
    if sys.argv[1:] == ["--record"]:
        return record()
    serial, features = sys.argv[1], sys.argv[2:]
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial(serial)
    camera.Init()
    node_map = camera.GetNodeMap()
    result = {}
    for feature in features:
        try:
            result[feature] = probe(camera, node_map, feature)
        except Tervolo.CorvaneException as error:
            result[feature] = ["error: %s" % error]
    reset(camera, node_map, None)
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
