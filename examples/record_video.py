"""Record the colour virtual camera into the three kinds of video file the SDK writes:
uncompressed AVI, Motion JPEG AVI and H.264 MP4, 60 frames each at 30 frames/s.

Run with .venv/bin/python examples/record_video.py [folder]; the files go to video_output/ by
default. The Bayer frames are demosaiced to colour by the writer itself.
"""
import pathlib
import sys

import Tervolo

FRAMES = 60


def record(camera, path, option):
    writer = Tervolo.CorvVideo()
    writer.SetMaximumFileSize(0)   # one file; a size in bytes would split into path-0000.avi, ...
    writer.Open(str(path), option)
    camera.BeginAcquisition()
    try:
        for _ in range(FRAMES):
            image = camera.GetNextImage(2000)
            writer.Append(image)   # the writer keeps its own copy: the buffer can go back at once
            image.Release()
    finally:
        camera.EndAcquisition()
        writer.Close()             # waits until every queued frame is in the file
    print(f"{path}: {path.stat().st_size / 1e6:.2f} MB")


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "video_output")
    folder.mkdir(exist_ok=True)
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000002")   # the colour camera
    camera.Init()
    camera.Width.SetValue(640)
    camera.Height.SetValue(480)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_BayerRG8)
    camera.AcquisitionFrameRateEnable.SetValue(True)
    camera.AcquisitionFrameRate.SetValue(30.0)

    uncompressed = Tervolo.AVIOption()
    uncompressed.frameRate = 30.0
    record(camera, folder / "camera_raw.avi", uncompressed)

    mjpg = Tervolo.MJPGOption()
    mjpg.frameRate = 30.0
    mjpg.quality = 90
    record(camera, folder / "camera_mjpg.avi", mjpg)

    h264 = Tervolo.H264Option()
    h264.frameRate = 30.0
    h264.bitrate = 2_000_000
    record(camera, folder / "camera_h264.mp4", h264)

    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()


if __name__ == "__main__":
    main()
