"""Image file saving next to the independent encoders, in the same run, on the same frames.

2048 x 1536 Mono8 and RGB8 frames (a smooth scene with sensor noise) are saved as PNG at zlib
level 6 (the default), JPEG at quality 90, TIFF with LZW and uncompressed. Each ratio is the
reference's time over ours (above 1: we are faster). Goals: PNG >= 1.0 against Pillow and
OpenCV at the same level; JPEG >= 1.0 against Pillow; TIFF >= 1.0 against tifffile.
"""
import os
import tempfile
import timeit

import cv2
import numpy as np
import tifffile
import Tervolo
from PIL import Image as PILImage

WIDTH, HEIGHT = 2048, 1536


def frame(channels):
    rng = np.random.default_rng(5)
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    planes = [(np.sin(x / (40 + 9 * c)) * np.cos(y / (55 + 7 * c)) + 1) * 110 + 10 for c in range(channels)]
    array = np.stack(planes, axis=-1) + rng.normal(0, 2.0, (HEIGHT, WIDTH, channels))
    array = np.clip(array, 0, 255).astype(np.uint8)
    return array[..., 0] if channels == 1 else array


def best_pair(ours, reference, repeat=9):
    """Best time of each, taken in alternation so that load from other processes hits both alike."""
    ours(), reference()  # warm the caches and the file system
    mine, theirs = [], []
    for _ in range(repeat):
        mine.append(min(timeit.repeat(ours, repeat=1, number=1)))
        theirs.append(min(timeit.repeat(reference, repeat=1, number=1)))
    return min(mine), min(theirs)


def main():
    folder = tempfile.mkdtemp(prefix="bench_image_files_")
    path = lambda name: os.path.join(folder, name)  # noqa: E731
    print(f"{'case':34s} {'ours':>9s} {'reference':>10s} {'ratio':>7s}")
    for channels, name in ((1, "Mono8"), (3, "RGB8")):
        array = frame(channels)
        image = Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, getattr(Tervolo, "PixelFormat_" + name), array.ravel().copy())
        pil = PILImage.fromarray(array)
        bgr = array if channels == 1 else np.ascontiguousarray(array[..., ::-1])

        png = Tervolo.PNGOption()  # level 6
        jpeg = Tervolo.JPEGOption()
        jpeg.quality = 90
        lzw, plain = Tervolo.TIFFOption(), Tervolo.TIFFOption()
        lzw.compression = Tervolo.TIFFOption.LZW
        plain.compression = Tervolo.TIFFOption.NONE
        cases = [
            ("PNG level 6 vs Pillow", lambda: image.Save(path("a.png"), png),
             lambda: pil.save(path("b.png"), compress_level=6)),
            ("PNG level 6 vs OpenCV", lambda: image.Save(path("a.png"), png),
             lambda: cv2.imwrite(path("c.png"), bgr, [cv2.IMWRITE_PNG_COMPRESSION, 6])),
            ("JPEG quality 90 vs Pillow", lambda: image.Save(path("a.jpg"), jpeg),
             lambda: pil.save(path("b.jpg"), quality=90)),
            ("TIFF LZW vs tifffile", lambda: image.Save(path("a.tif"), lzw),
             lambda: tifffile.imwrite(path("b.tif"), array, compression="lzw")),
            ("TIFF uncompressed vs tifffile", lambda: image.Save(path("a.tif"), plain),
             lambda: tifffile.imwrite(path("b.tif"), array)),
        ]
        for label, ours, reference in cases:
            mine, theirs = best_pair(ours, reference)
            print(f"{name + ' ' + label:34s} {mine * 1e3:7.1f}ms {theirs * 1e3:8.1f}ms {theirs / mine:7.2f}")
        sizes = {n: os.path.getsize(path(n)) for n in ("a.png", "b.png", "c.png")}
        print(f"{name} PNG sizes: ours {sizes['a.png']}, Pillow {sizes['b.png']}, OpenCV {sizes['c.png']} bytes")
    for name in os.listdir(folder):
        os.remove(path(name))
    os.rmdir(folder)


if __name__ == "__main__":
    main()
