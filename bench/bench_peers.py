"""The control path and the consumer frame path side by side with a peer camera library:
Tervolo's virtual camera against Aravis's fake camera (in process, its fake interface only),
and the EMVA reference GenApi (PyPI `genicam`, bench-only) for loading a description and reading
its nodes by name, the same operations in one run, printed as one table of ratios with this process's references
(an empty Python call, numpy.copy of one frame), all as CPU time of the calling thread except frames/s.

The peer runs in a subprocess (peer_aravis.py) with an interpreter that can import its GObject
bindings (Debian gir1.2-aravis-0.8 and python3-gi; bench-only). Without them the table shows
Tervolo's figures alone.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from measure import best_of, description

HERE = os.path.dirname(os.path.abspath(__file__))
NODES = 10_000
CALLS = 20_000
WIDTH, HEIGHT = 2048, 1536
# A fast sensor (0.1 us per row: at most 6,500 frames/s at this size), so that the renderer,
# not the sensor's readout, limits the rate.
CONFIG = {"cameras": [{"serial": "90000001", "model": "Benchmark Camera", "width": WIDTH, "height": HEIGHT,
                       "lineTimeNs": 100}]}


class Empty:
    def method(self):
        pass


def references():
    import numpy as np
    empty = Empty()

    def empty_calls():
        m = empty.method
        for _ in range(CALLS):
            m()

    frame = np.random.default_rng(1).integers(0, 256, WIDTH * HEIGHT, dtype=np.uint8)

    def frame_copies():
        for _ in range(20):
            np.copy(frame)  # each copy let go at once, as a consumer's frame array is

    return {"empty_call": best_of(empty_calls) / CALLS, "frame_copy": best_of(frame_copies) / 20}


def tervolo_operations(xml, names):
    import Tervolo
    out = {}

    def load():
        Tervolo.NodeMap().LoadXMLFromString(xml)

    out["xml_load"] = best_of(load, 3)
    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(xml)

    def read_all():
        get, integer = nm.GetNode, Tervolo.CIntegerPtr
        for name in names:
            integer(get(name)).GetValue()

    out["read_all"] = best_of(read_all, 3)
    first = names[0]

    def map_lookups():
        get, integer = nm.GetNode, Tervolo.CIntegerPtr
        for _ in range(CALLS):
            integer(get(first)).GetValue()

    out["lookup_read_map"] = best_of(map_lookups) / CALLS
    del nm

    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("90000001")
    camera.Init()
    width, exposure, nodemap = camera.Width, camera.ExposureTime, camera.GetNodeMap()

    def width_writes():
        for i in range(CALLS):
            width.SetValue(640 if i & 1 else 644)

    def exposure_writes():
        for i in range(CALLS):
            exposure.SetValue(1000.0 + (i & 1))

    def lookups():
        get, integer = nodemap.GetNode, Tervolo.CIntegerPtr
        for _ in range(CALLS):
            integer(get("Width")).GetValue()

    out["width_write"] = best_of(width_writes) / CALLS
    out["exposure_write"] = best_of(exposure_writes) / CALLS
    out["lookup_read"] = best_of(lookups) / CALLS
    out.update(tervolo_frames(Tervolo, camera))
    del width, exposure, nodemap
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    return out


def tervolo_frames(Tervolo, camera, seconds=3.0):
    camera.Width.SetValue(WIDTH)
    camera.Height.SetValue(HEIGHT)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    camera.ExposureTime.SetValue(50.0)
    camera.AcquisitionFrameRateEnable.SetValue(False)
    import numpy as np
    # The reference copy is timed in the same loop: while the camera renders on the other
    # core, every copy of this size is slower than on an idle machine.
    reference = np.random.default_rng(2).integers(0, 256, WIDTH * HEIGHT, dtype=np.uint8)
    camera.BeginAcquisition()
    count, wall, cpu, copy_cpu = 0, time.perf_counter(), 0.0, 0.0
    while time.perf_counter() - wall < seconds:
        start = time.thread_time()
        image = camera.GetNextImage(1000)
        image.GetNDArray()
        image.Release()
        middle = time.thread_time()
        np.copy(reference)
        cpu, copy_cpu = cpu + middle - start, copy_cpu + time.thread_time() - middle
        count += 1
    wall = time.perf_counter() - wall
    camera.EndAcquisition()
    return {"fps": received_rate(Tervolo, camera, copy=False), "fps_copy": received_rate(Tervolo, camera, copy=True),
            "consumer_cpu": cpu / max(count, 1),
            "streaming_copy": copy_cpu / max(count, 1)}


BUFFERS = 8  # queued buffers on both sides


def received_rate(Tervolo, camera, copy, seconds=3.0):
    """Frames a consumer received per second from the free-running camera, taking each with
    GetNextImage and giving it back, with or without copying its pixels out. The stream keeps
    what is queued and drops a new frame when every buffer is full (OldestFirst), as the peer's
    stream drops a frame when no buffer is pushed: only frames the consumer got are counted."""
    import numpy as np
    stream = camera.GetTLStreamNodeMap()
    Tervolo.CEnumerationPtr(stream.GetNode("StreamBufferHandlingMode")).FromString("OldestFirst")
    Tervolo.CIntegerPtr(stream.GetNode("StreamBufferCountManual")).SetValue(BUFFERS)
    camera.BeginAcquisition()
    count, wall = 0, time.perf_counter()
    while time.perf_counter() - wall < seconds:
        image = camera.GetNextImage(1000)
        if copy:
            np.copy(image.GetNDArray())
        image.Release()
        count += 1
    wall = time.perf_counter() - wall
    camera.EndAcquisition()
    return count / wall


def peer_interpreter():
    """An interpreter that imports the peer's bindings: this one, else the system's."""
    candidates = [sys.executable] + [p for p in (shutil.which("python3", path="/usr/bin"),) if p]
    check = "import gi; gi.require_version('Aravis', '0.8'); from gi.repository import Aravis"
    for python in candidates:
        if subprocess.run([python, "-c", check], capture_output=True).returncode == 0:
            return python
    return None


def reference_genapi_operations(xml, names):
    """The EMVA reference GenApi (PyPI `genicam`, bench-only) in a subprocess of this venv."""
    request = json.dumps({"calls": CALLS, "xml": xml, "names": names})
    result = subprocess.run([sys.executable, os.path.join(HERE, "peer_genapi.py")], input=request,
                            capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        lines = result.stderr.strip().splitlines() or ["no output"]
        print("(the reference GenApi failed: " + lines[-1] + "; pip install -r bench/requirements-bench.txt)")
        return {}
    return json.loads(result.stdout)


def peer_operations(xml, names):
    python = peer_interpreter()
    if python is None:
        print("(Aravis's GObject bindings not found: install gir1.2-aravis-0.8 and python3-gi for the peer column)")
        return {}
    request = json.dumps({"calls": CALLS, "xml": xml, "names": names})
    result = subprocess.run([python, os.path.join(HERE, "peer_aravis.py")], input=request, capture_output=True,
                            text=True, timeout=600)
    if result.returncode != 0:
        print("(the peer failed: " + result.stderr.strip().splitlines()[-1] + ")")
        return {}
    return json.loads(result.stdout)


ROWS = [  # key, label, unit scale, unit
    ("width_write", "Feature write Width.SetValue", 1e6, "us"),
    ("exposure_write", "Feature write ExposureTime.SetValue", 1e6, "us"),
    ("lookup_read", "Camera node lookup by name + read (Width)", 1e6, "us"),
    ("lookup_read_map", f"Node lookup by name + read ({NODES:,}-node map)", 1e6, "us"),
    ("xml_load", f"Load a {NODES:,}-node description", 1e3, "ms"),
    ("read_all", f"Read all {NODES:,} nodes by name", 1e3, "ms"),
    ("consumer_cpu", f"Consumer CPU per {WIDTH}x{HEIGHT} frame", 1e6, "us"),
    ("fps", f"Free-running {WIDTH}x{HEIGHT} Mono8, frames received, no copy ({BUFFERS} buffers, "
            "new frame dropped when full)", 1, "fps"),
    ("fps_copy", f"Free-running {WIDTH}x{HEIGHT} Mono8, frames received and copied out", 1, "fps"),
]


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as config:
        json.dump(CONFIG, config)
    os.environ["CORVANE_VIRTUAL_CAMERAS"] = config.name
    try:
        xml = description(NODES)
        names = [f"N{i}" for i in range(NODES)]
        ref = references()
        ours = tervolo_operations(xml, names)
        peer = peer_operations(xml, names)
        reference = reference_genapi_operations(xml, names)
    finally:
        os.unlink(config.name)

    print("| Operation | Tervolo | Aravis (fake camera) | Tervolo / Aravis | EMVA reference GenApi | Tervolo / reference |")
    print("|---|---|---|---|---|---|")
    for key, label, scale, unit in ROWS:
        cells = [label, f"{ours[key] * scale:,.2f} {unit}"]
        for other in (peer, reference):
            theirs = other.get(key)
            if theirs:
                ratio = theirs / ours[key] if key.startswith("fps") else ours[key] / theirs
                cells += [f"{theirs * scale:,.2f} {unit}", f"{ratio:.2f}x"]
            else:
                cells += ["-", "-"]
        print("| " + " | ".join(cells) + " |")
    print(f"\nReferences in this process: empty Python call {ref['empty_call'] * 1e9:.0f} ns; "
          f"numpy.copy of one frame {ref['frame_copy'] * 1e6:.0f} us idle, "
          f"{ours['streaming_copy'] * 1e6:.0f} us while the camera streams")
    for label, copy in (("idle", ref["frame_copy"]), ("while streaming", ours["streaming_copy"])):
        goal = copy * 1.1 + 20e-6
        print(f"Consumer CPU per frame: {ours['consumer_cpu'] * 1e6:.0f} us = {ours['consumer_cpu'] / goal:.2f}x the "
              f"goal with numpy.copy {label} (1.1 x copy + 20 us = {goal * 1e6:.0f} us)")
    print("(a ratio below 1 means Tervolo is faster; for frames/s the ratio is the peer's / Tervolo's)")
    if peer.get("fps_bound"):
        print(f"Aravis's fake camera is a test fixture, not a throughput peer: it draws each frame in software "
              f"on its own timer (frame-rate bound {peer['fps_bound']:.0f}/s, {peer['fps']:.0f} frames/s received here), "
              "so its frames/s rows show the fixture's pace, not a streaming library's limit.")


if __name__ == "__main__":
    main()
