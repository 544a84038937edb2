"""How soon Ctrl-C ends a GetNextImage wait: a child process waits for a frame that never comes
(software trigger, none sent); a timer thread in it sends SIGINT to itself and notes the time; the
child reports the delay until KeyboardInterrupt reached Python. Reference: a time.sleep of the
same process interrupted the same way (the interpreter's own reaction). Goal: under 100 ms.
"""
import subprocess
import sys
import textwrap

CHILD = textwrap.dedent("""
    import os, signal, threading, time
    import Tervolo
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    camera.Init()
    camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)
    camera.TriggerSource.SetValue(Tervolo.TriggerSource_Software)
    camera.BeginAcquisition()
    sent = []

    def interrupt():
        sent.append(time.perf_counter())
        os.kill(os.getpid(), signal.SIGINT)

    def delay(wait):
        sent.clear()
        threading.Timer(0.3, interrupt).start()
        try:
            wait()
        except KeyboardInterrupt:
            return time.perf_counter() - sent[0]

    waits = [delay(lambda: camera.GetNextImage()) for _ in range(10)]
    sleeps = [delay(lambda: time.sleep(60)) for _ in range(10)]
    print(max(waits), sum(waits) / len(waits), sum(sleeps) / len(sleeps))
    camera.EndAcquisition()
    camera.DeInit()
    del camera
    cameras.Clear()
""")


def main():
    out = subprocess.run([sys.executable, "-c", CHILD], capture_output=True, text=True, check=True).stdout
    worst, mean, reference = map(float, out.split())
    print(f"GetNextImage interrupted after {mean * 1e3:6.2f} ms on average, {worst * 1e3:6.2f} ms at worst "
          f"(goal < 100 ms: worst is {worst / 0.1:.2f} of it)")
    print(f"time.sleep interrupted after    {reference * 1e3:6.2f} ms (ratio wait/sleep {mean / reference:.1f})")


if __name__ == "__main__":
    main()
