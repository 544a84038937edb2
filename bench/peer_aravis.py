"""The peer side of bench_peers.py: the same operations on Aravis's fake camera (its in-process
fake interface only: no network) through its GObject bindings. Prints one JSON object of
seconds per operation. Run by bench_peers.py with an interpreter that can import gi."""
import json
import os
import sys
import tempfile
import time

import gi

gi.require_version("Aravis", "0.8")
from gi.repository import Aravis  # noqa: E402

from measure import best_of  # noqa: E402


def camera_operations(calls):
    Aravis.enable_interface("Fake")
    camera = Aravis.Camera.new("Fake_1")
    device = camera.get_device()
    out = {}

    def width_writes():
        for i in range(calls):
            device.set_integer_feature_value("Width", 640 if i & 1 else 644)

    def exposure_writes():
        for i in range(calls):
            camera.set_exposure_time(1000.0 + (i & 1))

    def lookups():
        for _ in range(calls):
            device.get_integer_feature_value("Width")

    out["width_write"] = best_of(width_writes) / calls
    out["exposure_write"] = best_of(exposure_writes) / calls
    out["lookup_read"] = best_of(lookups) / calls
    out.update(frames(camera))
    return out


def frames(camera, seconds=3.0):
    """Free-running 2048 x 1536 Mono8 at the fake camera's highest rate, 8 buffers pushed (a
    frame without a buffer is dropped): frames the consumer popped per second, without and with
    copying the pixels out, and the consumer thread's CPU per frame for pop + get_data + push.
    The fake camera is a test fixture whose rate is capped (fps_bound), not a throughput peer."""
    camera.set_region(0, 0, 2048, 1536)
    camera.set_pixel_format(Aravis.PIXEL_FORMAT_MONO_8)
    bound = camera.get_frame_rate_bounds()[1]
    camera.set_frame_rate(bound)
    out = {"fps_bound": bound}
    for key, copy in (("fps", False), ("fps_copy", True)):
        stream = camera.create_stream(None, None)
        for _ in range(8):
            stream.push_buffer(Aravis.Buffer.new_allocate(camera.get_payload()))
        camera.start_acquisition()
        count, wall, cpu = 0, time.perf_counter(), time.thread_time()
        while time.perf_counter() - wall < seconds:
            buffer = stream.timeout_pop_buffer(1_000_000)
            if buffer is None:
                continue
            data = buffer.get_data()
            if copy:
                bytes(data)
            stream.push_buffer(buffer)
            count += 1
        wall, cpu = time.perf_counter() - wall, time.thread_time() - cpu
        camera.stop_acquisition()
        del stream
        out[key] = count / wall
        if not copy:
            out["consumer_cpu"] = cpu / max(count, 1)
    return out


def description_operations(xml, names):
    """Loading a large description (the fake device parses the file it is given) and reading
    every node by name."""
    with tempfile.NamedTemporaryFile("w", suffix=".xml", delete=False) as f:
        f.write(xml)
    try:
        Aravis.set_fake_camera_genicam_filename(f.name)
        holder = {}

        def load():
            holder["device"] = Aravis.FakeDevice.new("PEER0")

        load_time = best_of(load, 3)
        device = holder["device"]

        def read_all():
            for name in names:
                device.get_integer_feature_value(name)

        return {"xml_load": load_time, "read_all": best_of(read_all, 3)}
    finally:
        os.unlink(f.name)


def main():
    request = json.load(sys.stdin)
    result = camera_operations(request["calls"])
    result.update(description_operations(request["xml"], request["names"]))
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
