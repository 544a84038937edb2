"""A tour of the SDK: find the cameras, configure one, stream 100 frames into NumPy, save a few,
then take a frame from the colour camera and convert its Bayer mosaic to RGB.

Run with ./run demo. Images are written to demo_output/ as PNG files.
"""
import pathlib
import time

import numpy as np
import Tervolo


def main():
    system = Tervolo.System.GetInstance()
    version = system.GetLibraryVersion()
    print(f"Corvane SDK library version {version.major}.{version.minor}.{version.type}.{version.build}")

    cameras = system.GetCameras()
    print(f"{len(cameras)} camera(s) found")
    for index in range(len(cameras)):
        camera = cameras[index]
        print(f"  [{index}] {camera.TLDevice.DeviceModelName.GetValue()} "
              f"serial {camera.TLDevice.DeviceSerialNumber.GetValue()} ({camera.GetUniqueID()})")
        del camera

    camera = cameras[0]
    camera.Init()
    camera.Width.SetValue(1024)
    camera.Height.SetValue(768)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    camera.ExposureTime.SetValue(10000.0)  # microseconds: the scene's reference exposure
    camera.AcquisitionFrameRateEnable.SetValue(True)
    camera.AcquisitionFrameRate.SetValue(60.0)
    print(f"configured {camera.Width.GetValue()} x {camera.Height.GetValue()} "
          f"{camera.PixelFormat.GetCurrentEntry().GetSymbolic()}, payload {camera.PayloadSize.GetValue()} bytes")

    output = pathlib.Path("demo_output")
    output.mkdir(exist_ok=True)
    camera.BeginAcquisition()
    start = time.perf_counter()
    frame_ids, means = [], []
    for index in range(100):
        image = camera.GetNextImage(1000)
        if index % 10 == 0:
            pixels = image.GetNDArray()
            means.append(float(np.mean(pixels)))
        if index % 25 == 0:
            image.Save(str(output / f"frame_{image.GetFrameID():03d}.png"))
        frame_ids.append(image.GetFrameID())
        image.Release()
    elapsed = time.perf_counter() - start
    camera.EndAcquisition()

    print(f"acquired {len(frame_ids)} frames in {elapsed:.2f} s: {len(frame_ids) / elapsed:.1f} frames/s")
    print(f"frame IDs {frame_ids[0]} .. {frame_ids[-1]}, mean intensities {', '.join(f'{m:.1f}' for m in means)}")
    print(f"saved {len(list(output.glob('*.png')))} frames to {output}/")

    camera.DeInit()
    del camera

    save_colour_frame(cameras, output)
    cameras.Clear()  # cameras must be let go before the system is released
    system.ReleaseInstance()


def save_colour_frame(cameras, output):
    """One frame of the colour camera as it leaves the sensor (a Bayer mosaic), converted to RGB."""
    colour = next((cameras[i] for i in range(len(cameras))
                   if cameras[i].TLDevice.DeviceSerialNumber.GetValue() == "21000002"), None)
    if colour is None:
        return
    colour.Init()
    colour.Width.SetValue(colour.WidthMax.GetValue())  # the whole scene: ramp, colour chart, disc
    colour.Height.SetValue(colour.HeightMax.GetValue())
    colour.PixelFormat.SetValue(Tervolo.PixelFormat_BayerRG8)
    colour.BeginAcquisition()
    raw = colour.GetNextImage(1000)
    rgb = raw.Convert(Tervolo.PixelFormat_RGB8, Tervolo.HQ_LINEAR)  # a new image; the raw buffer can go back
    mosaic = raw.GetPixelFormatName()
    raw.Release()
    colour.EndAcquisition()
    pixels = rgb.GetNDArray()
    path = output / f"colour_{rgb.GetFrameID():03d}.png"
    rgb.Save(str(path))
    print(f"colour frame {rgb.GetWidth()} x {rgb.GetHeight()} {mosaic} -> "
          f"{rgb.GetPixelFormatName()}, mean R/G/B {', '.join(f'{m:.1f}' for m in pixels.mean(axis=(0, 1)))}, "
          f"saved to {path}")
    colour.DeInit()
    del colour


if __name__ == "__main__":
    main()
