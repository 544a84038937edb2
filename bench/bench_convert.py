"""Pixel conversion next to OpenCV (and a copy) measured in the same run, 2048 x 1536.

Each conversion writes into a reused destination image (the per-frame path). Ours and the
reference are timed in turn and the best of each kept, so both see the same machine load.
Ratios are reference time / our time: above 1 we are faster.
  BayerRG8 -> RGB8, BILINEAR        vs cv2 COLOR_BayerBG2RGB (GenICam RG = OpenCV BG), goal >= 1.0,
                                    one thread and all threads
  BayerRG8 -> RGB8, HQ_LINEAR       vs the same OpenCV bilinear, goal >= 0.5 (within 2x)
  Mono12p -> Mono16, one thread     GB/s of output, goal >= 4; numpy.copy of the output for scale
  YUV422_8 -> RGB8                  vs cv2 COLOR_YUV2RGB_YUY2, goal >= 1.0
"""
import os
import timeit

import cv2
import numpy as np
import Tervolo

WIDTH, HEIGHT = 2048, 1536


def best_seconds(function, repeat=15, number=5):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def best_pair(ours, reference, repeat=21, number=5):
    """Best times of two functions measured in turn, so that both see the same load."""
    times = ([], [])
    for _ in range(repeat):
        for function, record in ((ours, times[0]), (reference, times[1])):
            record.append(timeit.timeit(function, number=number) / number)
    return min(times[0]), min(times[1])


def image_of(data, name):
    return Tervolo.Image.Create(WIDTH, HEIGHT, 0, 0, getattr(Tervolo, "PixelFormat_" + name), data.ravel())


def converter(source, name, algorithm=Tervolo.DEFAULT):
    destination = Tervolo.Image.Create()
    target = getattr(Tervolo, "PixelFormat_" + name)
    source.Convert(destination, target, algorithm)
    return lambda: source.Convert(destination, target, algorithm)


def report(label, ours, reference, goal):
    ours, reference = best_pair(ours, reference)
    print(f"{label:44s} {ours * 1e3:7.2f} ms   reference {reference * 1e3:7.2f} ms   "
          f"ratio {reference / ours:5.2f}  (goal >= {goal})")


def main():
    rng = np.random.default_rng(5)
    all_threads = os.cpu_count() or 1
    cv2.setNumThreads(1)
    print(f"{WIDTH} x {HEIGHT}; OpenCV on one thread for the one-thread rows, all {all_threads} otherwise")

    raw = rng.integers(0, 256, (HEIGHT, WIDTH), dtype=np.uint8)
    bayer = image_of(raw, "BayerRG8")
    opencv_one = lambda: cv2.cvtColor(raw, cv2.COLOR_BayerBG2RGB)
    Tervolo.Image.SetNumDecompressionThreads(1)
    report("BayerRG8 -> RGB8 BILINEAR, 1 thread", converter(bayer, "RGB8", Tervolo.BILINEAR), opencv_one, 1.0)
    report("BayerRG8 -> RGB8 HQ_LINEAR, 1 thread", converter(bayer, "RGB8", Tervolo.HQ_LINEAR), opencv_one, 0.5)

    packed = rng.integers(0, 256, (HEIGHT, WIDTH * 3 // 2), dtype=np.uint8)
    unpack = best_seconds(converter(image_of(packed, "Mono12p"), "Mono16"))
    output = np.empty((HEIGHT, WIDTH), np.uint16)
    source = np.ones_like(output)
    copy = best_seconds(lambda: np.copyto(output, source))
    gigabytes = output.nbytes / 1e9
    print(f"{'Mono12p -> Mono16, 1 thread':44s} {unpack * 1e3:7.2f} ms   {gigabytes / unpack:5.2f} GB/s of output "
          f"(goal >= 4; numpy copy of the output {gigabytes / copy:5.2f} GB/s)")

    yuyv = rng.integers(0, 256, (HEIGHT, WIDTH * 2), dtype=np.uint8)
    opencv_yuv_one = lambda: cv2.cvtColor(yuyv.reshape(HEIGHT, WIDTH, 2), cv2.COLOR_YUV2RGB_YUY2)
    report("YUV422_8 -> RGB8, 1 thread", converter(image_of(yuyv, "YUV422_8"), "RGB8"), opencv_yuv_one, 1.0)

    cv2.setNumThreads(all_threads)
    Tervolo.Image.SetNumDecompressionThreads(all_threads)
    opencv_all = lambda: cv2.cvtColor(raw, cv2.COLOR_BayerBG2RGB)
    report(f"BayerRG8 -> RGB8 BILINEAR, {all_threads} threads", converter(bayer, "RGB8", Tervolo.BILINEAR),
           opencv_all, 1.0)
    report(f"BayerRG8 -> RGB8 HQ_LINEAR, {all_threads} threads", converter(bayer, "RGB8", Tervolo.HQ_LINEAR),
           opencv_all, 0.5)
    opencv_yuv_all = lambda: cv2.cvtColor(yuyv.reshape(HEIGHT, WIDTH, 2), cv2.COLOR_YUV2RGB_YUY2)
    report(f"YUV422_8 -> RGB8, {all_threads} threads", converter(image_of(yuyv, "YUV422_8"), "RGB8"),
           opencv_yuv_all, 1.0)


if __name__ == "__main__":
    main()
