"""Channel statistics and normalisation of a 20-megapixel Mono8 image, against OpenCV and NumPy.

    bench_statistics.py [--threads N]   (default: every core)

CalculateChannelStatistics(GREY) computes the histogram, min, max and mean. The reference is
OpenCV doing the same work (calcHist + minMaxLoc + meanStdDev, which also gives the standard
deviation) on the same number of threads (cv2.setNumThreads and Image.SetNumDecompressionThreads
take the same N). NumPy is a second row: histogram by bincount on the flat uint8 array in blocks
that stay in the cache (so the index widening bincount needs costs a block, not the whole image),
then min, max and mean; NumPy runs on one thread. CreateNormalized is compared with the NumPy
expression of the same linear map. Ratio = reference time / binding time (above 1: we are faster).
Times are the best of 7 runs of 3, wall clock; on a loaded machine compare the ratios.
"""
import argparse
import os
import timeit

import numpy as np
import Tervolo

WIDTH, HEIGHT = 5472, 3648  # 19.96 megapixels
BLOCK = 1 << 16  # samples per bincount block: its int64 copy (512 KiB) stays in the L2 cache


def best_seconds(function, repeat=7, number=3):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def opencv_statistics(cv2, pixels):
    histogram = cv2.calcHist([pixels], [0], None, [256], [0, 256])
    lo, hi, _, _ = cv2.minMaxLoc(pixels)
    mean, _ = cv2.meanStdDev(pixels)
    return histogram, lo, hi, mean


def numpy_statistics(pixels):
    flat = pixels.ravel()
    histogram = np.zeros(256, np.int64)
    for start in range(0, flat.size, BLOCK):
        histogram += np.bincount(flat[start:start + BLOCK], minlength=256)
    return histogram, flat.min(), flat.max(), flat.mean()


def numpy_normalised(pixels):
    lo, hi = pixels.min(), pixels.max()
    return np.floor((pixels - np.float32(lo)) * np.float32(255.0 / (hi - lo)) + np.float32(0.5)).astype(np.uint8)


def row(name, seconds):
    print(f"  {name:<44} {seconds * 1e3:8.2f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--threads", type=int, default=os.cpu_count(), help="threads for ours and OpenCV")
    threads = parser.parse_args().threads
    import cv2

    cv2.setNumThreads(threads)
    Tervolo.Image.SetNumDecompressionThreads(threads)
    pixels = np.random.default_rng(1).integers(10, 240, (HEIGHT, WIDTH), dtype=np.uint8)
    image = Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, Tervolo.PixelFormat_Mono8, pixels)
    stats = image.CalculateChannelStatistics(Tervolo.GREY)
    # All three compute the same figures before any is timed.
    cv_hist, cv_lo, cv_hi, cv_mean = opencv_statistics(cv2, pixels)
    np_hist, np_lo, np_hi, np_mean = numpy_statistics(pixels)
    assert np.array_equal(stats.histogram, np_hist) and np.array_equal(cv_hist.ravel(), np_hist)
    assert (stats.pixel_value_min, stats.pixel_value_max) == (np_lo, np_hi) == (cv_lo, cv_hi)
    assert stats.pixel_value_mean == np.float32(np_mean) and abs(cv_mean[0, 0] - np_mean) < 1e-6  # ours: float

    print(f"statistics of a {WIDTH} x {HEIGHT} Mono8 image, {threads} thread(s) for ours and OpenCV")
    opencv = best_seconds(lambda: opencv_statistics(cv2, pixels))
    numpy = best_seconds(lambda: numpy_statistics(pixels))
    ours = best_seconds(lambda: image.CalculateChannelStatistics(Tervolo.GREY))
    row("OpenCV calcHist + minMaxLoc + meanStdDev", opencv)
    row("NumPy blocked bincount + min + max + mean", numpy)
    row("CalculateChannelStatistics(GREY)", ours)
    print(f"  ratio against OpenCV {opencv / ours:6.2f}   against NumPy {numpy / ours:6.2f}")

    reference = best_seconds(lambda: numpy_normalised(pixels))
    ours = best_seconds(lambda: Tervolo.ImageUtility.CreateNormalized(image, Tervolo.PixelFormat_Mono8))
    print("normalisation to the full Mono8 range")
    row("NumPy expression of the same map", reference)
    row("CreateNormalized", ours)
    print(f"  ratio against NumPy  {reference / ours:6.2f}")


if __name__ == "__main__":
    main()
