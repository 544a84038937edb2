"""Colour conversion: demosaic the colour camera's Bayer frames with two algorithms and save them.

    python examples/colour_conversion.py [output folder]
"""
import pathlib
import sys

import Tervolo


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    with Tervolo.System.GetInstance() as system:
        cameras = system.GetCameras()
        with cameras.GetBySerial("21000002") as camera:   # the colour camera
            camera.Width, camera.Height = 640, 480
            camera.PixelFormat = "BayerRG8"
            processor = Tervolo.ImageProcessor()
            processor.SetColorProcessing(Tervolo.HQ_LINEAR)
            with camera.acquisition(), camera.GetNextImage(2000) as raw:
                print(raw)
                colour = processor.Convert(raw, Tervolo.PixelFormat_BGR8)    # a new image of its own
                fast = raw.Convert(Tervolo.PixelFormat_RGB8, Tervolo.NEAREST_NEIGHBOR)
            print(colour, colour.GetNDArray().shape)   # the converted images outlive the raw frame
            colour.Save(str(folder / "colour_hq.png"))
            fast.Save(str(folder / "colour_nearest.png"))
            grey = colour.Convert(Tervolo.PixelFormat_Mono8)
            print("mean grey level", grey.GetNDArray().mean())
            del camera
        cameras.Clear()


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "colour_output"))
