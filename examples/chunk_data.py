"""Chunk data: the camera appends each frame's own metadata (frame ID, timestamp, exposure,
a CRC of the pixels) to the image, and the program reads it back with the image.

    python examples/chunk_data.py
"""
import zlib

import Tervolo

CHUNKS = ["FrameID", "Timestamp", "ExposureTime", "Gain", "CRC"]


def main():
    with Tervolo.System.GetInstance() as system:
        cameras = system.GetCameras()
        with cameras[0] as camera:
            camera.Width = 320
            camera.Height = 240
            camera.PixelFormat = "Mono8"
            camera.ChunkModeActive = True               # chunks are appended from now on
            for name in CHUNKS:                         # ChunkEnable keeps one value per entry
                camera.ChunkSelector = name
                camera.ChunkEnable = True
            print(f"payload {camera.PayloadSize.Value} bytes for {320 * 240} pixels")
            with camera.acquisition():
                for _ in range(5):
                    with camera.GetNextImage(2000) as image:
                        chunks = image.GetChunkData()   # valid until the image is released
                        pixels = image.GetNDArray()
                        crc_ok = chunks.GetCRC() == zlib.crc32(pixels.tobytes())
                        print(f"frame {chunks.GetFrameID()}: timestamp {chunks.GetTimestamp()} ns, "
                              f"exposure {chunks.GetExposureTime():.0f} us, gain {chunks.GetGain():.1f} dB, "
                              f"CRC {'matches' if crc_ok else 'differs'}")
            camera.ChunkModeActive = False
            del camera
        cameras.Clear()


if __name__ == "__main__":
    main()
