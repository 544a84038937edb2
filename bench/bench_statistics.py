"""Channel statistics and normalisation of a 20-megapixel Mono8 image next to NumPy.

CalculateChannelStatistics(GREY) against numpy.bincount + min + max + mean of the same array
(goal: within 1.5x, i.e. ratio >= 0.67); CreateNormalized against the NumPy expression of the
same linear map (goal: ratio >= 1.0). Ratio = NumPy time / binding time.
"""
import timeit

import numpy as np
import Tervolo

WIDTH, HEIGHT = 5472, 3648  # 19.96 megapixels


def best_seconds(function, repeat=7, number=3):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def numpy_statistics(pixels):
    flat = pixels.ravel()
    return np.bincount(flat, minlength=256), flat.min(), flat.max(), flat.mean()


def numpy_normalised(pixels):
    lo, hi = pixels.min(), pixels.max()
    return np.floor((pixels - np.float32(lo)) * np.float32(255.0 / (hi - lo)) + np.float32(0.5)).astype(np.uint8)


def main():
    pixels = np.random.default_rng(1).integers(10, 240, (HEIGHT, WIDTH), dtype=np.uint8)
    image = Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, Tervolo.PixelFormat_Mono8, pixels)
    stats = image.CalculateChannelStatistics(Tervolo.GREY)
    assert np.array_equal(stats.histogram, numpy_statistics(pixels)[0])

    reference = best_seconds(lambda: numpy_statistics(pixels))
    ours = best_seconds(lambda: image.CalculateChannelStatistics(Tervolo.GREY))
    print(f"numpy bincount+min+max+mean {reference * 1e3:8.2f} ms")
    print(f"CalculateChannelStatistics  {ours * 1e3:8.2f} ms")
    print(f"ratio                       {reference / ours:8.2f}   (goal >= 0.67: within 1.5x)")

    reference = best_seconds(lambda: numpy_normalised(pixels))
    ours = best_seconds(lambda: Tervolo.ImageUtility.CreateNormalized(image, Tervolo.PixelFormat_Mono8))
    print(f"numpy normalisation         {reference * 1e3:8.2f} ms")
    print(f"CreateNormalized            {ours * 1e3:8.2f} ms")
    print(f"ratio                       {reference / ours:8.2f}   (goal >= 1.0)")


if __name__ == "__main__":
    main()
