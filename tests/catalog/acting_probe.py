"""Writes each named camera feature of a virtual camera and reports what changed.

    acting_probe.py SERIAL FEATURE...   -> one JSON object {feature: [effects]} on stdout
    acting_probe.py --record            -> rewrites tools/catalog/data/acting_observed.tsv

For each feature the camera is reset to its factory user set with a small frame, then observed
(a few frames grabbed: how many come, size, format, means and a digest of the pixels; then every
readable node's value), the feature is given a value different from its current one (a command
is executed), and the camera is observed again. The effects are the observations that differ
beyond what two observations of the untouched camera differ by. Some features act only while
frames stream (a command during acquisition), or show only through a follow-up step (a latch, a
load, a file read): the tables below name those per behaviour group. Run in its own process by
test_features_act.py.
"""
import hashlib
import json
import sys

import Tervolo

SMALL = {"Width": 64, "Height": 48}
# Pixel stages need a frame with detail in it: the small crop of the scene is flat.
WHOLE = [("Width", 1440), ("Height", 1080)]
# What a feature's effect needs first: the stage it tunes switched on, or a value that the
# switch then makes visible.
SETUP = {
    "Gamma": [("GammaEnable", True)], "GammaEnable": [("Gamma", 0.5)],
    "LUTValue": [("LUTEnable", True)],
    "Saturation": [("SaturationEnable", True)] + WHOLE, "SaturationEnable": [("Saturation", 0.2)] + WHOLE,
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
# Image pipeline stages that move pixels without moving the mean (mirrors, unsharp mask, hot
# pixel repair, per-channel colour changes) show in the frame digest. Hot pixels need the whole
# sensor in view.
SETUP.update({
    "LUTEnable": WHOLE + [("LUTIndex", 1600), ("LUTValue", 0), ("LUTIndex", 1700), ("LUTValue", 4095)],
    "LUTValue": WHOLE + [("LUTEnable", True), ("LUTIndex", 1600)],
    "DefectCorrectStaticEnable": WHOLE,
    "ReverseX": WHOLE, "ReverseY": WHOLE,
    "SharpeningEnable": WHOLE + [("Sharpening", 1.0)], "Sharpening": WHOLE + [("SharpeningEnable", True)],
    "SharpeningThreshold": WHOLE + [("SharpeningEnable", True), ("Sharpening", 1.0)],
    "DefectCorrectionMode": WHOLE + [("DefectCorrectStaticEnable", True)],
    "ColorTransformationEnable": [("ColorTransformationValueSelector", "Gain01"), ("ColorTransformationValue", 0.5)],
    "ColorTransformationSelector": [("ColorTransformationEnable", True), ("ColorTransformationValueSelector", "Gain01"),
                                    ("ColorTransformationValue", 0.5)],
    "BalanceWhiteAuto": [("BalanceRatio", 1.5)],
})
# Frame counting: how many frames come (up to FRAMES) depends on the acquisition mode and the
# trigger's details; triggered frames are started by the software trigger the grab sends.
SOFTWARE = [("TriggerMode", "On"), ("TriggerSource", "Software")]
SETUP.update({
    "AcquisitionFrameCount": [("AcquisitionMode", "MultiFrame"), ("AcquisitionFrameCount", 2)],
    "TriggerMultiplier": SOFTWARE,
    "TriggerDivider": SOFTWARE,
    "TriggerDelay": SOFTWARE,
    "AcquisitionBurstFrameCount": [("TriggerSelector", "FrameBurstStart")] + SOFTWARE,
    "TriggerSoftware": SOFTWARE,
})
SOFTWARE_TRIGGER = {"TriggerSource", "TriggerMultiplier", "TriggerDivider", "TriggerDelay",
                    "AcquisitionBurstFrameCount"}
# Commands that act on a running acquisition: executed once the first frame came, and the
# frames after them are counted. (name, value) steps first bring the stream into the state the
# command changes.
DURING = {"TriggerSoftware": [], "AcquisitionStop": [], "AcquisitionAbort": [],
          "AcquisitionStart": [("AcquisitionStop", "execute")], "CounterReset": []}
# Features seen through a follow-up step made after the write: a latch of the clock, a load of
# the saved set, a file read of the written window.
AFTER = {
    "TimestampReset": [("TimestampLatch", "execute")],
    "UserSetSave": [("Gain", 0.0), ("UserSetLoad", "execute")],
}
SETUP["UserSetSave"] = [("UserSetSelector", "UserSet1"), ("Gain", 0.0), ("UserSetSave", "execute"), ("Gain", 6.0)]
FRAMES = 3
# Counters and timers: the status, value and value-at-reset nodes show what a setting changes.
# Counter 0 counts the microsecond tick (or exposure starts); timer 0 is started by a software
# signal and lasts 1 s unless its setting is what the probe writes.
TICK = [("CounterEventSource", "MHzTick")]
EXPOSURES = [("CounterEventSource", "ExposureStart"), ("CounterEventActivation", "RisingEdge")]
LONG_TIMER = [("TimerDuration", 1e6), ("TimerTriggerSource", "SoftwareSignal0")]
SETUP.update({
    "CounterEventActivation": [("CounterEventSource", "ExposureStart")],
    "CounterTriggerSource": TICK,
    "CounterResetSource": EXPOSURES + [("CounterResetActivation", "RisingEdge")],
    "CounterResetActivation": EXPOSURES + [("CounterResetSource", "ExposureEnd")],
    "CounterDuration": EXPOSURES,
    "CounterReset": EXPOSURES,
    "TimerDuration": [("TimerTriggerSource", "SoftwareSignal0"), ("SoftwareSignalPulse", "execute")],
    "TimerDelay": LONG_TIMER,
    "TimerReset": LONG_TIMER + [("SoftwareSignalPulse", "execute")],
    "SoftwareSignalPulse": LONG_TIMER,
    "SoftwareSignalSelector": LONG_TIMER,
})
AFTER.update({
    "CounterValue": [("CounterReset", "execute")],
    "TimerDuration": [("SoftwareSignalPulse", "execute")],
    "TimerDelay": [("SoftwareSignalPulse", "execute")],
    "SoftwareSignalSelector": [("SoftwareSignalPulse", "execute")],
})
# Lines and user outputs: line 1 as an output following user output 0, which is high.
HIGH = [("UserOutputSelector", "UserOutput0"), ("UserOutputValue", True), ("LineSelector", "Line1")]
SETUP.update({
    "LineMode": HIGH + [("LineSource", "UserOutput0")],
    "LineSource": HIGH + [("LineMode", "Output")],
})
AFTER["UserOutputValueAllMask"] = [("UserOutputValueAll", 0xF)]
# The automatic exposure and gain limits bind once set past what the control loop settles on.
SETUP.update({
    "AutoExposureExposureTimeUpperLimit": [("ExposureAuto", "Continuous")],
    "AutoExposureControlLoopDamping": [("ExposureAuto", "Continuous")],
    "AutoExposureGainLowerLimit": [("GainAuto", "Continuous")],
    "AutoExposureGainUpperLimit": [("GainAuto", "Continuous")],
})
# Action commands: the grab sends one with the keys below; a camera whose keys differ ignores it.
ACTION = (0x1234, 1, 1)
BY_ACTION = [("ActionSelector", 0), ("ActionDeviceKey", ACTION[0]), ("ActionGroupKey", ACTION[1]),
             ("ActionGroupMask", ACTION[2]), ("TriggerMode", "On"), ("TriggerSource", "Action0")]
for name in ("ActionDeviceKey", "ActionGroupKey", "ActionGroupMask", "ActionSelector"):
    SETUP[name] = BY_ACTION
ACTION_TRIGGER = {"ActionDeviceKey", "ActionGroupKey", "ActionGroupMask", "ActionSelector"}
# Sequencer: set 1 exposes twice as long as set 0; which set the first frame uses shows in its mean.
SET1 = [("SequencerConfigurationMode", "On"), ("SequencerSetSelector", 0), ("SequencerSetSave", "execute"),
        ("SequencerSetSelector", 1), ("ExposureTime", 20000.0), ("SequencerSetSave", "execute")]
RUN = [("SequencerConfigurationMode", "Off"), ("SequencerMode", "On")]
SETUP.update({
    "SequencerMode": SET1 + [("SequencerSetStart", 1), ("ExposureTime", 10000.0),
                             ("SequencerConfigurationMode", "Off")],
    "SequencerSetStart": SET1,
    "SequencerSetSave": [("SequencerConfigurationMode", "On"), ("SequencerSetSelector", 1),
                         ("SequencerSetSave", "execute"), ("ExposureTime", 20000.0)],
    "SequencerSetLoad": SET1 + [("ExposureTime", 10000.0)],
    "SequencerSetSelector": SET1 + [("SequencerSetSelector", 0)],
})
# Paths: set 0 moves on to set 1 at a frame start once its path names set 1 and a source; the
# active set shows it.
PATH = SET1 + [("SequencerSetSelector", 0), ("SequencerPathSelector", 0)]
SAVE_RUN = [("SequencerSetSave", "execute"), ("SequencerSetStart", 0)] + RUN
SETUP.update({
    "SequencerSetNext": PATH + [("SequencerTriggerSource", "FrameStart")],
    "SequencerTriggerSource": PATH + [("SequencerSetNext", 1)],
    "SequencerPathSelector": PATH + [("SequencerSetNext", 1), ("SequencerTriggerSource", "FrameStart")],
})
AFTER.update({
    "SequencerSetNext": SAVE_RUN, "SequencerTriggerSource": SAVE_RUN,
    "SequencerSetStart": RUN,
    "SequencerSetSave": [("SequencerSetStart", 1)] + RUN,
    "SequencerSetSelector": [("SequencerSetLoad", "execute")],
})
# Files: the factory user set's file is read (it cannot be written); how much and from where
# shows in the result and the data window. A file an earlier probe left open is closed first (a
# failed close only sets the status).
CLOSE = [("FileSelector", "UserSetDefault"), ("FileOperationSelector", "Close"), ("FileOperationExecute", "execute")]
OPENED = CLOSE + [("FileOperationSelector", "Open"), ("FileOpenMode", "Read"), ("FileOperationExecute", "execute")]
OPEN = OPENED + [("FileOperationSelector", "Read"), ("FileAccessLength", 8)]
SETUP.update({
    "FileAccessLength": OPEN,
    "FileAccessOffset": OPEN,
    "FileOpenMode": CLOSE + [("FileOperationSelector", "Open")],
    "FileOperationSelector": [("FileSelector", "UserSet0")] + CLOSE[1:],
    # The factory user set's file takes its size once opened; the other files may be empty.
    "FileSelector": OPENED + CLOSE[1:],
    "FileOperationExecute": OPEN,
})
for name in ("FileAccessLength", "FileAccessOffset", "FileOpenMode", "FileOperationSelector"):
    AFTER[name] = [("FileOperationExecute", "execute")]
# Other selectors: the selected feature is made to differ between entries first.
SETUP.update({
    # Error events do not occur, so no event data outlast this probe.
    "EventSelector": [("EventSelector", "Error"), ("EventNotification", "On"), ("EventSelector", "ExposureEnd")],
    "UserSetSelector": [("UserSetSelector", "UserSet0"), ("Gain", 3.0), ("UserSetSave", "execute"),
                        ("UserSetSelector", "Default"), ("Gain", 0.0)],
    "ChunkEnable": [("ChunkModeActive", True), ("ChunkSelector", "ExposureTime")],
})
AFTER["UserSetSelector"] = [("UserSetLoad", "execute")]
# Values worth trying first where the generic guesses do not reach the effect.
VALUES = {"AutoExposureExposureTimeUpperLimit": [100.0], "AutoExposureGainUpperLimit": [0.0],
          "AutoExposureControlLoopDamping": [0.99], "AutoExposureGainLowerLimit": [24.0],
          "LineSource": ["UserOutput0"], "UserSetSelector": ["UserSet0"], "TriggerDelay": [1e6],
          "CounterResetSource": ["ExposureEnd"], "SequencerSetStart": [1], "SequencerSetSelector": [1],
          "SequencerSetNext": [1], "SequencerTriggerSource": ["FrameStart"]}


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


def describe(image):
    pixels = image.GetNDArray()
    seen = {"frame": "%dx%d %s" % (image.GetWidth(), image.GetHeight(), image.GetPixelFormatName()),
            "mean": float(pixels.mean()) if pixels.size else 0.0,
            # Pixels that move without moving a mean (a mirror, a sharpened edge, a repaired
            # hot pixel) change the digest.
            "digest": hashlib.sha1(pixels.tobytes()).hexdigest()[:16]}
    if pixels.size:  # halves, so that a shift shows
        seen["mean left"] = float(pixels[:, : pixels.shape[1] // 2].mean())
        seen["mean top"] = float(pixels[: pixels.shape[0] // 2].mean())
    return seen


def grab(camera, trigger=False, during=None, action=False):
    """The first frame (size, format, means, digest) or why there is none, and how many of
    FRAMES come; `during` steps run after the first frame (or its absence)."""
    try:
        camera.BeginAcquisition()
    except Tervolo.CorvaneException as error:
        return {"frame": "not started: %s" % error.errorcode}
    node_map = camera.GetNodeMap()
    try:
        if trigger:
            try:
                Tervolo.CCommandPtr(node_map.GetNode("TriggerSoftware")).Execute()
            except Tervolo.CorvaneException:
                pass
        if action:
            Tervolo.System.GetInstance().SendActionCommand(*ACTION)
        seen, count = {"frame": "none within 400 ms"}, 0
        for index in range(FRAMES):
            if index == 1 and during is not None:
                for name, value in during:
                    write(node_map.GetNode(name), value)
            try:
                image = camera.GetNextImage(400)
            except Tervolo.CorvaneException:
                if index == 0 and during is not None:
                    continue
                break
            try:
                if index == 0:
                    seen = describe(image)
                count += 1
            finally:
                image.Release()
        seen["frames"] = count
        return seen
    finally:
        camera.EndAcquisition()


DEVICE_NODES = []


def values(node_map, skip):
    out = {}
    nodes = [("node ", n) for n in node_map.GetNodes()]
    nodes += [("device ", n) for n in DEVICE_NODES]  # the transport layer's view of the camera
    for prefix, node in nodes:
        name = node.GetName()
        # A feature's own register (…Reg) only mirrors what was written; event data outlast a
        # user-set load, so only the event features themselves are judged by them.
        stray_event = name.startswith("Event") and not skip.startswith(("Event", "TestEvent"))
        # The sensor warms with time spent streaming, whatever was written.
        if name == "DeviceTemperature":
            continue
        if (name == skip and prefix == "node ") or name.endswith("Reg") or stray_event or not Tervolo.IsReadable(node):
            continue
        try:
            out[prefix + name] = Tervolo.CValuePtr(node).ToString()
        except Exception:  # noqa: BLE001 - a node without a value form is not an observation
            continue
    return out


def observe(camera, node_map, skip, during=None):
    for name, value in AFTER.get(skip, []):
        write(node_map.GetNode(name), value)
    seen = grab(camera, skip in SOFTWARE_TRIGGER, during, skip in ACTION_TRIGGER)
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


def number(value):
    try:
        return float(value)
    except (TypeError, ValueError):
        return None


def differences(before, after, noisy, spread):
    """What differs: a number that moved between the baselines by d must move by more than 3 d
    (the means by more than their spread), anything else that moved between them is ignored."""
    changed = []
    for key in sorted(set(before) | set(after)):
        a, b = before.get(key), after.get(key)
        if key.startswith("mean") and a is not None and b is not None:
            if abs(a - b) > spread:
                changed.append("mean %.2f -> %.2f" % (a, b))
        elif key in noisy:
            if noisy[key] is not None and number(a) is not None and number(b) is not None \
                    and abs(number(a) - number(b)) > noisy[key]:
                changed.append("%s: %.40s -> %.40s" % (key, a, b))
        elif a != b:
            changed.append("%s: %.40s -> %.40s" % (key, a, b))
    return changed


def probe(camera, node_map, feature):
    node = node_map.GetNode(feature)
    if node is None:
        return ["error: no such node"]
    during = DURING.get(feature)
    reset(camera, node_map, feature)
    first = observe(camera, node_map, feature, during or [])
    reset(camera, node_map, feature)
    second = observe(camera, node_map, feature, during or [])
    noisy = {}
    for k in set(first) | set(second):
        a, b = first.get(k), second.get(k)
        if not k.startswith("mean") and a != b:
            both = number(a) is not None and number(b) is not None
            noisy[k] = 3 * abs(number(a) - number(b)) if both else None
    spread = 3 * max(abs(first.get(k, 0) - second.get(k, 0)) for k in ("mean", "mean left", "mean top")) + 0.05
    tries = VALUES.get(feature, []) + candidates(node)[:4]
    for value in tries:
        reset(camera, node_map, feature)
        if during is not None:
            after = observe(camera, node_map, feature, during + [(feature, value)])
        else:
            try:
                write(node, value)
            except Tervolo.CorvaneException:
                continue
            after = observe(camera, node_map, feature)
        changed = differences(second, after, noisy, spread)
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
    # In name order, as the test probes them: settings left behind by one probe (a saved user
    # set, an open file) are then the same here and there.
    acting = sorted(name for name, _, status, _ in rows if status == "acts" and name != "DeviceReset")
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
    DEVICE_NODES[:] = camera.GetTLDeviceNodeMap().GetNodes()
    result = {}
    for feature in features:
        try:
            result[feature] = probe(camera, node_map, feature)
        except Tervolo.CorvaneException as error:
            result[feature] = ["error: %s" % error]
    reset(camera, node_map, None)
    DEVICE_NODES.clear()
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
