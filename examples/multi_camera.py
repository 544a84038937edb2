"""Several cameras at once: both stream, frames are taken in turn, each camera keeps its own pace.

    python examples/multi_camera.py
"""
import contextlib

import Tervolo


def main():
    with Tervolo.System.GetInstance() as system:
        cameras = system.GetCameras()
        with contextlib.ExitStack() as stack:
            streaming = []
            for camera in cameras:                      # iteration ends at the list's end
                stack.enter_context(camera)             # Init ... DeInit
                camera.Width, camera.Height = 320, 240
                camera.AcquisitionFrameRateEnable = True
                camera.AcquisitionFrameRate = 30.0
                stack.enter_context(camera.acquisition())
                streaming.append(camera)
            for _ in range(5):
                for camera in streaming:
                    with camera.GetNextImage(2000) as image:
                        print(camera.TLDevice.DeviceSerialNumber, image)
                    del camera                          # no camera object may outlive the list
        del streaming
        cameras.Clear()


if __name__ == "__main__":
    main()
