"""Video recording, against references of the same run.

1. Motion JPEG at quality 75, 1280 x 1024 RGB8: frames appended per second, from Open to the end
   of Close (every frame encoded and written), next to cv2.VideoWriter with 'MJPG' writing the
   same frames (goal: at least 1.0x).
2. H.264 at the default bit rate, 1280 x 1024: frames per second sustained, Open to Close
   (goal: at least 60 frames/s on two cores).
3. A 500 frames/s Mono8 640 x 480 acquisition recorded to uncompressed AVI: no frame dropped
   (frame ids without gaps, the stream's lost and dropped counters at 0, every frame in the file).
"""
import json
import os
import tempfile
import time

FRAMES = 150
WIDTH, HEIGHT = 1280, 1024
# A fast sensor (0.5 us per row), so that 500 frames/s at 480 rows is within reach.
CONFIG = {"cameras": [{"serial": "90000002", "model": "Benchmark Camera", "width": 1280, "height": 1024,
                       "lineTimeNs": 500}]}


def test_frames(np, count):
    """Camera-like colour frames: a moving smooth scene with a little sensor noise."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float32)
    rng = np.random.default_rng(1)
    frames = []
    for i in range(count):
        planes = [128 + 90 * np.sin(x / 37.0 + i / 4.0 + c) * np.cos(y / 29.0 - i / 6.0 + 2 * c) for c in range(3)]
        frame = np.stack(planes, axis=-1) + rng.normal(0, 3, (HEIGHT, WIDTH, 3))
        frames.append(np.clip(frame, 0, 255).astype(np.uint8))
    return frames


def timed_recording(Tervolo, path, option, images):
    """Frames per second and CPU milliseconds (all threads) per frame."""
    writer = Tervolo.CorvVideo()
    start, cpu = time.perf_counter(), time.process_time()
    writer.Open(path, option)
    for i in range(FRAMES):
        writer.Append(images[i % len(images)])
    writer.Close()
    return FRAMES / (time.perf_counter() - start), (time.process_time() - cpu) / FRAMES * 1e3


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as config:
        json.dump(CONFIG, config)
    os.environ["CORVANE_VIRTUAL_CAMERAS"] = config.name
    import cv2
    import numpy as np
    import Tervolo

    folder = tempfile.mkdtemp()
    rgb = test_frames(np, 16)
    bgr = [np.ascontiguousarray(frame[:, :, ::-1]) for frame in rgb]
    images = [Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, Tervolo.PixelFormat_RGB8, frame.ravel()) for frame in rgb]

    # 1. Motion JPEG against OpenCV's writer.
    reference_path = os.path.join(folder, "opencv.avi")
    start, cpu = time.perf_counter(), time.process_time()
    writer = cv2.VideoWriter(reference_path, cv2.VideoWriter_fourcc(*"MJPG"), 15.0, (WIDTH, HEIGHT))
    writer.set(cv2.VIDEOWRITER_PROP_QUALITY, 75)
    for i in range(FRAMES):
        writer.write(bgr[i % len(bgr)])
    writer.release()
    opencv_fps = FRAMES / (time.perf_counter() - start)
    opencv_cpu = (time.process_time() - cpu) / FRAMES * 1e3
    ours_fps, ours_cpu = timed_recording(Tervolo, os.path.join(folder, "ours.avi"), Tervolo.MJPGOption(), images)
    print(f"MJPG q75 {WIDTH}x{HEIGHT} RGB8   cv2.VideoWriter {opencv_fps:6.1f} frames/s (reference, "
          f"{os.path.getsize(reference_path) / FRAMES / 1e3:.0f} kB a frame, CPU {opencv_cpu:.1f} ms a frame)")
    print(f"                              CorvVideo       {ours_fps:6.1f} frames/s  ({ours_fps / opencv_fps:.2f}x, "
          f"{os.path.getsize(os.path.join(folder, 'ours.avi')) / FRAMES / 1e3:.0f} kB a frame, CPU {ours_cpu:.1f} ms a frame; "
          f"goal >= 1.0x)")

    # 2. H.264 at the default bit rate.
    h264_fps, h264_cpu = timed_recording(Tervolo, os.path.join(folder, "ours.mp4"), Tervolo.H264Option(), images)
    print(f"H.264 1 Mbit/s {WIDTH}x{HEIGHT} RGB8 CorvVideo       {h264_fps:6.1f} frames/s (libx264 preset "
          f"ultrafast, tune zerolatency; CPU {h264_cpu:.1f} ms a frame; goal >= 60)")

    # 3. 500 frames/s from a camera into uncompressed AVI.
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.Width.SetValue(640)
    camera.Height.SetValue(480)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    # Free-running a little above 500 frames/s: 1.6 ms exposure + 480 rows of 0.5 us readout.
    camera.AcquisitionFrameRateEnable.SetValue(False)
    camera.ExposureTime.SetValue(1600.0)
    # 200 ms of buffers: a busy machine may keep the consumer from running for a few frames.
    camera.TLStream.StreamBufferHandlingMode.SetValue(Tervolo.StreamBufferHandlingMode_OldestFirst)
    camera.TLStream.StreamBufferCountManual.SetValue(100)
    path = os.path.join(folder, "fast.avi")
    writer = Tervolo.CorvVideo()
    option = Tervolo.AVIOption()
    option.frameRate = 500.0
    writer.Open(path, option)
    camera.BeginAcquisition()
    ids = []
    start = time.perf_counter()
    while len(ids) < 2000:
        image = camera.GetNextImage(1000)
        ids.append(image.GetFrameID())
        writer.Append(image)
        image.Release()
    elapsed = time.perf_counter() - start
    lost = camera.TLStream.StreamLostFrameCount.GetValue()
    dropped = camera.TLStream.StreamDroppedFrameCount.GetValue()
    camera.EndAcquisition()
    writer.Close()
    gaps = sum(1 for a, b in zip(ids, ids[1:]) if b != a + 1)
    import av
    with av.open(path) as container:
        in_file = sum(1 for _ in container.decode(video=0))
    print(f"Mono8 640x480 at 500 frames/s to AVI: {len(ids)} frames in {elapsed:.2f} s "
          f"({len(ids) / elapsed:.0f} frames/s), id gaps {gaps}, lost {lost}, dropped {dropped}, "
          f"{in_file} frames in the file (goal: none dropped)")
    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    os.unlink(config.name)


if __name__ == "__main__":
    main()
