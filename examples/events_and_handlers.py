"""Events and handlers: frames pushed to an image handler, device events (exposure end) to a
device-event handler, and the SDK's log records in Python's logging. Handlers run on SDK threads.

    python examples/events_and_handlers.py
"""
import logging
import threading

import Tervolo


class Frames(Tervolo.ImageEventHandler):
    def __init__(self, wanted):
        super().__init__()
        self.ids, self.done, self.wanted = [], threading.Event(), wanted

    def OnImageEvent(self, image):       # the image is released when this returns
        if len(self.ids) < self.wanted:  # frames may still come until the handler is unregistered
            self.ids.append(image.GetFrameID())
        if len(self.ids) >= self.wanted:
            self.done.set()


class ExposureEnds(Tervolo.DeviceEventHandler):
    def __init__(self):
        super().__init__()
        self.count = 0

    def OnDeviceEvent(self, eventName):
        self.count += 1


def main():
    logging.basicConfig(level=logging.INFO, format="%(name)s %(levelname)s [%(threadName)s] %(message)s")
    with Tervolo.System.GetInstance() as system:
        bridge = Tervolo.log_to_logging(level=logging.INFO)     # SDK records -> logger "tervolo"
        cameras = system.GetCameras()
        with cameras[0] as camera:
            camera.EventSelector = "ExposureEnd"
            camera.EventNotification = "On"
            frames, events = Frames(wanted=20), ExposureEnds()
            camera.RegisterEventHandler(frames)
            camera.RegisterEventHandler(events)
            with camera.acquisition():
                if not frames.done.wait(timeout=30):
                    raise RuntimeError("the frames did not come")
                camera.UnregisterEventHandler(frames)          # before the stream stops
                camera.UnregisterEventHandler(events)
            print(f"{len(frames.ids)} frames by handler, {events.count} exposure-end events")
            camera.EventNotification = "Off"
            del camera
        cameras.Clear()
        bridge.close()


if __name__ == "__main__":
    main()
