"""The zero-copy view (image.view()) of a 20-megapixel Mono8 image next to GetNDArray and
numpy.copy of the same bytes.

GetNDArray and numpy.copy each make a fresh 20 MB copy; the view makes none, so its cost is a
constant (a lease and an array header). The ratios (copy time / view time) show the saving.
"""
import timeit

import numpy as np
import Tervolo

WIDTH, HEIGHT = 5472, 3648  # 19.96 megapixels


def best_seconds(function, repeat=15, number=5):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def main():
    pixels = np.random.default_rng(1).integers(0, 256, (HEIGHT, WIDTH), dtype=np.uint8)
    image = Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, Tervolo.PixelFormat_Mono8, pixels)
    assert np.array_equal(image.view(), pixels)
    view = best_seconds(image.view)
    copy = best_seconds(lambda: np.copy(pixels))
    bridge = best_seconds(image.GetNDArray)
    print(f"view()          {view * 1e6:8.2f} us")
    print(f"numpy.copy      {copy * 1e6:8.2f} us   ratio copy/view {copy / view:8.1f}")
    print(f"GetNDArray      {bridge * 1e6:8.2f} us   ratio GetNDArray/view {bridge / view:8.1f}")


if __name__ == "__main__":
    main()
