"""Lossless compression, each against a reference of the same run.

1. Camera frame rate of a free-running 2048 x 1536 Mono8 virtual camera (fast sensor, so the
   camera's own work limits it), ImageCompressionMode Off against Lossless.
   Compression ratios of the default scene per setting: factory exposure and gain, and the
   1 ms / 20 dB of the frame-rate run, each in Mono8 and Mono16 (the ratio depends on both:
   the noise the gain amplifies and the empty high bits of 16-bit samples).
2. Host decompression of one such frame (GetNDArray of a fresh compressed image: decompression
   plus the copy into NumPy) in MB/s of pixels, on 1 and 2 threads, against the codec's own
   Python binding (zstandard) decompressing the same bands, GetNDArray of the frame
   uncompressed, and numpy.copy of the frame.
"""
import json
import os
import struct
import tempfile
import time

CONFIG = {"cameras": [{"serial": "90000002", "model": "Benchmark Camera", "width": 2048, "height": 1536,
                       "lineTimeNs": 500}]}
SECONDS = 3.0


def frame_rate(camera, mode, Tervolo):
    camera.ImageCompressionMode.SetValue(mode)
    camera.BeginAcquisition()
    frames, sizes, start = 0, 0, time.perf_counter()
    last = None
    while time.perf_counter() - start < SECONDS:
        image = camera.GetNextImage(1000)
        sizes += image.GetImageSize()
        if last is None and mode == Tervolo.ImageCompressionMode_Lossless:
            last = image.GetNDArray()
        image.Release()
        frames += 1
    wall = time.perf_counter() - start
    camera.EndAcquisition()
    return frames / wall, sizes / frames, last


def ratio_of(camera, Tervolo, sample_bytes, frames=10):
    """Uncompressed bytes over compressed bytes, summed over a few frames."""
    camera.ImageCompressionMode.SetValue(Tervolo.ImageCompressionMode_Lossless)
    camera.BeginAcquisition()
    raw = packed = 0
    for _ in range(frames):
        image = camera.GetNextImage(1000)
        raw += image.GetWidth() * image.GetHeight() * sample_bytes
        packed += image.GetImageSize()
        image.Release()
    camera.EndAcquisition()
    camera.ImageCompressionMode.SetValue(Tervolo.ImageCompressionMode_Off)
    return raw / packed


def print_ratios(camera, Tervolo):
    factory = camera.ExposureTime.GetValue(), camera.Gain.GetValue()
    print("compression ratio of the default scene, 2048 x 1536 (uncompressed / compressed bytes, 10 frames)")
    for exposure, gain in (factory, (1000.0, 20.0)):
        camera.ExposureTime.SetValue(exposure)
        camera.Gain.SetValue(gain)
        for name, sample_bytes in (("Mono8", 1), ("Mono16", 2)):
            camera.PixelFormat.SetValue(getattr(Tervolo, "PixelFormat_" + name))
            label = f"{exposure / 1000:g} ms, {gain:g} dB{' (factory)' if (exposure, gain) == factory else ''}, {name}"
            print(f"  {label:<32} {ratio_of(camera, Tervolo, sample_bytes):6.1f}:1")
    camera.ExposureTime.SetValue(factory[0])
    camera.Gain.SetValue(factory[1])


def per_second(call, minimum=1.0):
    count, start = 0, time.perf_counter()
    while True:
        call()
        count += 1
        elapsed = time.perf_counter() - start
        if elapsed >= minimum:
            return count / elapsed


def main():
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as config:
        json.dump(CONFIG, config)
    os.environ["CORVANE_VIRTUAL_CAMERAS"] = config.name
    import numpy as np
    import Tervolo
    import zstandard

    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.Width.SetValue(2048)
    camera.Height.SetValue(1536)
    print_ratios(camera, Tervolo)
    camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
    # 1 ms and 20 dB: the default scene's brightness (10 ms at 0 dB) at up to 1000 frames/s.
    camera.ExposureTime.SetValue(1000.0)
    camera.Gain.SetValue(20.0)
    camera.AcquisitionFrameRateEnable.SetValue(False)
    frame_bytes = 2048 * 1536

    off_rate, off_size, _ = frame_rate(camera, Tervolo.ImageCompressionMode_Off, Tervolo)
    on_rate, on_size, pixels = frame_rate(camera, Tervolo.ImageCompressionMode_Lossless, Tervolo)
    print(f"camera, compression off      {off_rate:8.0f} frames/s  ({off_size / 1e6:.2f} MB a frame)")
    print(f"camera, compression lossless {on_rate:8.0f} frames/s  ({on_size / 1e6:.2f} MB a frame, "
          f"ratio {frame_bytes / on_size:.2f}); {on_rate / off_rate:.2f}x the uncompressed rate")

    # The same frame, compressed here the way the camera does it, for the codec's binding to read.
    bands = max(1, min(64, -(-frame_bytes // (1 << 20))))
    raw = pixels.tobytes()
    cuts = [frame_bytes * k // bands for k in range(bands + 1)]
    compressor = zstandard.ZstdCompressor(level=1, write_checksum=True, write_content_size=True)
    frames = [compressor.compress(raw[a:b]) for a, b in zip(cuts, cuts[1:])]
    payload = (b"CVZS" + struct.pack("<HHIIIIQ", 1, 1, 2048, 1536, 0x01080001, bands, frame_bytes)
               + b"".join(struct.pack("<I", len(f)) for f in frames) + b"".join(frames))
    array = np.frombuffer(payload, np.uint8).copy()

    decompressor = zstandard.ZstdDecompressor()
    reference = per_second(lambda: [decompressor.decompress(f) for f in frames]) * frame_bytes / 1e6
    copy = per_second(lambda: np.copy(pixels)) * frame_bytes / 1e6

    def ours():
        image = Tervolo.Image.Create(2048, 1536, 0, 0, Tervolo.PixelFormat_Mono8, array,
                                     Tervolo.PAYLOAD_TYPE_LOSSLESS_COMPRESSED, len(payload))
        return image.GetNDArray()

    assert np.array_equal(ours(), pixels)
    plain = Tervolo.Image.Create(2048, 1536, 0, 0, Tervolo.PixelFormat_Mono8, pixels.copy())
    ndarray = per_second(plain.GetNDArray) * frame_bytes / 1e6
    print(f"numpy.copy of a frame         {copy:8.0f} MB/s (reference)")
    print(f"GetNDArray, uncompressed      {ndarray:8.0f} MB/s (reference: the copy alone)")
    print(f"zstandard, the same bands     {reference:8.0f} MB/s (reference, one thread)")
    before = Tervolo.Image.GetNumDecompressionThreads()
    for threads in (1, 2):
        Tervolo.Image.SetNumDecompressionThreads(threads)
        rate = per_second(ours) * frame_bytes / 1e6
        print(f"GetNDArray, {threads} thread(s)        {rate:8.0f} MB/s  ({rate / reference:.2f}x zstandard, "
              f"{rate / copy:.2f}x numpy.copy)")
    Tervolo.Image.SetNumDecompressionThreads(before)

    camera.DeInit()
    del camera
    cameras.Clear()
    system.ReleaseInstance()
    os.unlink(config.name)


if __name__ == "__main__":
    main()
