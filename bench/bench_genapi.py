"""GenApi through the binding: loading a large description, value round trips on a cached
integer node, and a virtual camera's feature writes and node look-ups, each printed beside a
reference measured in the same run."""
import functools
import time

import Tervolo

import measure
from measure import description

# Wall-clock time: these figures are read beside the empty call's, measured the same way.
best_of = functools.partial(measure.best_of, clock=time.perf_counter)

NODES = 10_000


class Empty:
    def method(self):
        pass


def main():
    xml = description(NODES)

    def load():
        Tervolo.NodeMap().LoadXMLFromString(xml)

    def parse_reference():
        # Reference: the interpreter's own XML parser over the same text.
        import xml.etree.ElementTree as ET
        ET.fromstring(xml)

    load_time = best_of(load, 3)
    parse_time = best_of(parse_reference, 3)
    print(f"load {NODES} nodes: {load_time * 1e3:.1f} ms "
          f"({load_time / parse_time:.2f}x ElementTree parsing the same text, {parse_time * 1e3:.1f} ms)")

    nm = Tervolo.NodeMap()
    nm.LoadXMLFromString(description(1))
    node = Tervolo.CIntegerPtr(nm.GetNode("N0")).__deref__()
    calls = 200_000
    empty = Empty()

    def empty_calls():
        m = empty.method
        for _ in range(calls):
            m()

    def gets():
        g = node.GetValue
        for _ in range(calls):
            g()

    def sets():
        s = node.SetValue
        for i in range(calls):
            s(i & 1023)

    reference = best_of(empty_calls)
    get_time = best_of(gets)
    set_time = best_of(sets)
    print(f"empty Python method call: {calls / reference / 1e6:.2f} M/s")
    print(f"IInteger.GetValue: {calls / get_time / 1e6:.2f} M/s ({get_time / reference:.1f}x an empty call)")
    print(f"IInteger.SetValue: {calls / set_time / 1e6:.2f} M/s ({set_time / reference:.1f}x an empty call)")
    camera_features(reference / calls)


def camera_features(empty_call):
    """Writes that the camera acts on (derived features, live settings) and look-ups by name."""
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    camera.Init()
    width, exposure, nodemap = camera.Width, camera.ExposureTime, camera.GetNodeMap()
    calls = 20_000

    def width_writes():
        for i in range(calls):
            width.SetValue(640 if i & 1 else 644)

    def exposure_writes():
        for i in range(calls):
            exposure.SetValue(1000.0 + (i & 1))

    def lookups():
        for _ in range(calls):
            Tervolo.CIntegerPtr(nodemap.GetNode("Width")).GetValue()

    for name, work in (("Width.SetValue", width_writes), ("ExposureTime.SetValue", exposure_writes),
                       ("CIntegerPtr(GetNode('Width')).GetValue()", lookups)):
        each = best_of(work) / calls
        print(f"camera {name}: {each * 1e6:.2f} us ({each / empty_call:.0f}x an empty call)")
    del width, exposure, nodemap
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
