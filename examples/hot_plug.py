"""Hot-plug: hear of cameras arriving and leaving. The virtual interface's VirtualDeviceControl
features pull and plug a camera's cable, as a user would by hand.

    python examples/hot_plug.py
"""
import time

import Tervolo


class Watcher(Tervolo.InterfaceEventHandler):
    def __init__(self):
        super().__init__()
        self.seen = []

    def OnDeviceArrival(self, serialNumber):
        self.seen.append(f"arrived {serialNumber}")

    def OnDeviceRemoval(self, serialNumber):
        self.seen.append(f"removed {serialNumber}")


def main():
    with Tervolo.System.GetInstance() as system:
        watcher = Watcher()
        system.RegisterEventHandler(watcher)           # every interface, present and future
        interfaces = system.GetInterfaces()
        control = interfaces[0].GetTLNodeMap()
        Tervolo.CStringPtr(control.GetNode("VirtualDeviceSerial")).Value = "21000001"
        Tervolo.CCommandPtr(control.GetNode("VirtualDeviceUnplug")).Execute()
        print("after unplug:", len(system.GetCameras()), "camera(s)")
        Tervolo.CCommandPtr(control.GetNode("VirtualDevicePlug")).Execute()
        cameras = system.GetCameras()
        print("after plug:", len(cameras), "camera(s)")
        deadline = time.monotonic() + 10
        while len(watcher.seen) < 2 and time.monotonic() < deadline:
            time.sleep(0.01)                            # handlers run on an SDK thread
        system.UnregisterEventHandler(watcher)
        print(*watcher.seen, sep="\n")
        cameras.Clear()
        interfaces.Clear()


if __name__ == "__main__":
    main()
