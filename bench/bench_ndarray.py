"""GetNDArray of a 20-megapixel Mono8 image next to numpy.copy of the same bytes.

Both make one fresh copy of 20 MB; the ratio (numpy.copy time / GetNDArray time) shows what the
binding adds around the copy. Goal: at least 0.8.
"""
import timeit

import numpy as np
import Tervolo

WIDTH, HEIGHT = 5472, 3648  # 19.96 megapixels
MONO8 = getattr(Tervolo, "PixelFormat_Mono8", 0)


def best_seconds(function, repeat=15, number=5):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def main():
    pixels = np.random.default_rng(1).integers(0, 256, (HEIGHT, WIDTH), dtype=np.uint8)
    image = Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, MONO8, pixels)
    assert np.array_equal(image.GetNDArray(), pixels)
    reference = best_seconds(lambda: np.copy(pixels))
    bridge = best_seconds(image.GetNDArray)
    megabytes = pixels.nbytes / 1e6
    print(f"numpy.copy      {reference * 1e3:8.2f} ms   ({megabytes / reference / 1e3:.1f} GB/s)")
    print(f"GetNDArray      {bridge * 1e3:8.2f} ms   ({megabytes / bridge / 1e3:.1f} GB/s)")
    print(f"ratio           {reference / bridge:8.2f}   (goal >= 0.8)")


if __name__ == "__main__":
    main()
