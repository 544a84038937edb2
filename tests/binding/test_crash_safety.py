"""Every entry of the module's method table, called with wrong arguments, must end in a Python
exception: never a crash. It walks whatever entries the module has, so it grows with it."""
import json

HARNESS = r"""
import gc, json, sys
import _Tervolo, Tervolo

# Entries that change the module itself rather than call the SDK.
SKIP_SUFFIXES = ("_swigregister",)
SKIP_PREFIXES = ("disown_",)
# These install any integer as the address of native code the updater calls later: by contract the
# caller vouches for it, as with ctypes.
SKIP_NAMES = ("CorvUpdate_SetMsgCallback", "CorvUpdate_SetProgCallback")

def fresh_objects():
    # New objects for every call: a destructor given one of them must not leave a dangling proxy
    # that a later call would use.
    return [Tervolo.LibraryVersion(), Tervolo.gcstring("x"), Tervolo.CameraList(), Tervolo.SystemPtr()]

# Lone surrogates (text that cannot be encoded), huge and negative lengths, and plain values.
SCALARS = [None, 0, -1, 2**70, 2**63 - 1, 2**64 - 1, -2**63, 1.5, float("nan"), "", "text", "\udcff",
           b"bytes", True, object()]

def argument_sets():
    yield ()
    for value in SCALARS:
        yield (value,)
        yield (value, value)
        yield (value, value, value)
    for index in range(len(fresh_objects())):
        yield (fresh_objects()[index],)
        yield (fresh_objects()[index], 1)
        yield (fresh_objects()[index], None, None)
        # A wrapped pointer, or a small buffer, with a length far beyond what it holds.
        yield (fresh_objects()[index], fresh_objects()[index], 2**40)
        yield (fresh_objects()[index], bytearray(8), 2**40)
        yield (fresh_objects()[index], "\udcff")
    yield tuple(range(12))

entries = sorted(n for n in dir(_Tervolo)
                 if callable(getattr(_Tervolo, n)) and not isinstance(getattr(_Tervolo, n), type)
                 and not n.endswith(SKIP_SUFFIXES) and not n.startswith(SKIP_PREFIXES) and n not in SKIP_NAMES)
calls = 0
for name in entries:
    function = getattr(_Tervolo, name)
    for args in argument_sets():
        sys.stderr.write(f"{name}{tuple(type(a).__name__ for a in args)}\n")
        sys.stderr.flush()
        try:
            function(*args)
        except Exception:
            pass
        calls += 1
    gc.collect()
print(json.dumps({"entries": len(entries), "calls": calls}))
"""


def test_wrong_arguments_never_crash(isolated):
    result = isolated(HARNESS, timeout=600)
    last_call = result.stderr.strip().splitlines()[-1:] if result.stderr else []
    assert result.returncode == 0, f"crashed (code {result.returncode}) at {last_call}:\n{result.stderr[-3000:]}"
    summary = json.loads(result.stdout.strip().splitlines()[-1])
    assert summary["entries"] > 100 and summary["calls"] > summary["entries"]


# The image statistics and utilities with real images of every kind they meet: numbers out of
# range, images of the wrong format, empty images, destinations that are the source itself.
IMAGE_HARNESS = r"""
import gc, itertools, json, sys
import numpy as np
import _Tervolo, Tervolo

def images():
    made = []
    for fmt, dtype, shape in [(Tervolo.PixelFormat_Mono8, np.uint8, (4, 6)),
                              (Tervolo.PixelFormat_Polarized8, np.uint8, (4, 6)),
                              (Tervolo.PixelFormat_BayerRGPolarized16, np.uint16, (8, 8)),
                              (Tervolo.PixelFormat_RGB8, np.uint8, (3, 5, 3)),
                              (Tervolo.PixelFormat_Mono12p, np.uint8, (3, 6)),
                              (Tervolo.PixelFormat_Mono32f, np.float32, (2, 3))]:
        width = shape[1] * 2 // 3 if fmt == Tervolo.PixelFormat_Mono12p else shape[1]
        made.append(Tervolo.Image.Create(width, shape[0], 0, 0, fmt,
                                         np.arange(np.prod(shape)).astype(dtype).reshape(shape)))
    made += [Tervolo.Image.Create(), Tervolo.ImagePtr(), made[0].CalculateChannelStatistics(Tervolo.GREY)]
    return made

settings = Tervolo.CCMSettings()
bad_settings = Tervolo.CCMSettings()
bad_settings.CustomCCMCode = "1 2 3 x"
VALUES = [None, 0, 1, 3, 7, -1, 2**31, 0.5, 100.0, 1e300, float("nan"), float("inf"), settings, bad_settings]
# (Destructors are the first harness's: they need a fresh object for every call.)
PREFIXES = ("ImageUtility", "CCMSettings", "ChannelStatistics", "new_ChannelStatistics",
            "IImage_CalculateStatistics", "IImage_CalculateChannelStatistics", "_SWIG_ImgPtr_CalculateStatistics",
            "_SWIG_ImgPtr_CalculateChannelStatistics")
entries = sorted(n for n in dir(_Tervolo) if n.startswith(PREFIXES) and not n.endswith("_swigregister"))
calls = 0
for name in entries:
    function = getattr(_Tervolo, name)
    pool = images()
    sets = [(image,) for image in pool]
    sets += [(image, value) for image in pool for value in VALUES]
    sets += [(image, other, value) for image in pool for other in pool for value in VALUES[:8]]
    sets += [(image, a, b) for image in pool for a, b in itertools.product(VALUES, repeat=2)]
    sets += [(image, a, b, c) for image in pool[:4] for a, b, c in itertools.product(VALUES[:7], repeat=3)]
    sets += [(image, other, a, b, c) for image in pool[:4] for other in pool[:3] for a, b, c in
             itertools.product([0, 1, 2.0, -1.0, 300.0], repeat=3)]
    for args in sets:
        sys.stderr.write(f"{name}{tuple(type(a).__name__ for a in args)}\n")
        try:
            function(*args)
        except Exception:
            pass
        calls += 1
    gc.collect()
print(json.dumps({"entries": len(entries), "calls": calls}))
"""


def test_image_statistics_and_utilities_never_crash(isolated):
    result = isolated(IMAGE_HARNESS, timeout=900)
    last_call = result.stderr.strip().splitlines()[-1:] if result.stderr else []
    assert result.returncode == 0, f"crashed (code {result.returncode}) at {last_call}:\n{result.stderr[-3000:]}"
    summary = json.loads(result.stdout.strip().splitlines()[-1])
    assert summary["entries"] >= 30 and summary["calls"] > 500 * summary["entries"]
