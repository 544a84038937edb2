"""First grab: open the first camera, set a few features, take ten frames into NumPy and save one.

    python examples/first_grab.py [output folder]

Ctrl-C stops it at any time, even in the middle of a wait for a frame.
"""
import pathlib
import sys

import Tervolo


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    with Tervolo.System.GetInstance() as system:       # released at the end of the block
        cameras = system.GetCameras()
        print(cameras, cameras[0])
        with cameras[0] as camera:                      # Init() here, DeInit() at the end
            camera.Width = 640                          # plain values set the features
            camera.Height = 480
            camera.PixelFormat = "Mono8"
            camera.ExposureTime = 5000.0                # microseconds
            print(camera.Width, "x", camera.Height, camera.PixelFormat, f"{camera.ExposureTime.Value:.0f} us")
            with camera.acquisition():                  # BeginAcquisition() ... EndAcquisition()
                for index in range(10):
                    with camera.GetNextImage(1000) as image:   # released at the end of the block
                        pixels = image.GetNDArray()     # a private copy: it outlives the image
                        print(f"{image!r}: mean {pixels.mean():.1f}")
                        if index == 0:
                            image.Save(str(folder / "first.png"))
            del camera
        cameras.Clear()                                 # cameras go before the system


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "first_grab_output"))
