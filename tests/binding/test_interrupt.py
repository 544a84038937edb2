"""Ctrl-C during a blocking wait: KeyboardInterrupt comes promptly, the stream goes on."""
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

# The child says it is about to wait, waits (without a frame to come), then reports what
# happened after the interrupt; the parent sends SIGINT once the child waits.
CHILD = textwrap.dedent("""
    import sys, time
    import Tervolo
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    camera.Init()
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)   # no frame comes unless triggered
    camera.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
    camera.BeginAcquisition()
    try:
        print("waiting", flush=True)
        camera.GetNextImage({args})
        print("no interrupt")
    except KeyboardInterrupt:
        print("interrupted", Tervolo.CorvaneException.errorcode)
    print("streaming", camera.IsStreaming())
    camera.TriggerSoftware.Execute()
    image = camera.GetNextImage(2000)                      # the stream still delivers
    print("frame", image.GetWidth() > 0)
    image.Release()
    camera.EndAcquisition()
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
""")


@pytest.mark.parametrize("args", ["", "60000", "60000, 0"])
def test_ctrl_c_ends_get_next_image(args):
    child = subprocess.Popen([sys.executable, "-c", CHILD.format(args=args)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "waiting"
        time.sleep(0.3)  # into the wait (an earlier signal ends the same way; a lost one hangs)
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
    assert child.returncode == 0, err
    # No CorvaneException was translated for the interrupt: the class attributes are untouched.
    assert out.split("\n")[:3] == ["interrupted 0", "streaming True", "frame True"], out + err


def test_a_signal_handler_that_does_not_raise_lets_the_wait_go_on(isolated):
    result = isolated("""
        import os, signal, threading
        import Tervolo
        seen = []
        signal.signal(signal.SIGINT, lambda *a: seen.append(1))
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000001")
        camera.Init()
        camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)
        camera.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
        camera.BeginAcquisition()
        threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT)).start()
        try:
            camera.GetNextImage(600)
        except Tervolo.CorvaneException:
            print("timeout", Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_TIMEOUT, seen)
        camera.EndAcquisition()
        camera.DeInit()
        del camera
        cameras.Clear()
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "timeout True [1]"
