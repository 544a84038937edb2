"""The video writer: option records, calling convention, ordering rules, and the files it
writes, read back with an independent reader (PyAV, with its own FFmpeg)."""
import fractions
import gc
import os
import subprocess
import sys
import textwrap

import av
import cv2
import numpy as np
import pytest
import Tervolo
import _Tervolo

OPTIONS = [(Tervolo.AVIOption, 192), (Tervolo.MJPGOption, 192), (Tervolo.H264Option, 256)]


# ---------------------------------------------------------------------------------------------
# helpers

def scene(index, width, height, channels=1):
    """A smooth moving pattern (what a camera sees), different in every frame and channel."""
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    planes = [128 + 90 * np.sin(x / 11.0 + index / 3.0 + c) * np.cos(y / 13.0 - index / 5.0 + 2 * c)
              for c in range(channels)]
    array = np.stack(planes, axis=-1) if channels > 1 else planes[0]
    return np.clip(np.rint(array), 0, 255).astype(np.uint8)


def image_of(array, fmt):
    height, width = array.shape[:2]
    return Tervolo.Image.Create(width, height, 0, 0, fmt, np.ascontiguousarray(array).ravel())


def record(path, option, arrays, fmt, maximum=0):
    writer = Tervolo.CorvVideo()
    if maximum:
        writer.SetMaximumFileSize(maximum)
    writer.Open(str(path), option)
    for array in arrays:
        writer.Append(image_of(array, fmt))
    writer.Close()


def read_video(path, pixel_format):
    """Container, codec, size, rate, the decoded frames and whether each was a key frame."""
    with av.open(str(path)) as container:
        stream = container.streams.video[0]
        frames, keys = [], []
        for frame in container.decode(stream):
            if frame.format.name == "pal8" and pixel_format == "gray":
                # Palettised grey: the indices are the levels when the palette is the identity.
                indices, palette = frame.to_ndarray()
                assert (palette[:, 1:] == np.arange(256)[:, None]).all()  # alpha, then the three colours
                frames.append(indices)
            else:
                frames.append(frame.to_ndarray(format=pixel_format))
            keys.append(frame.key_frame)
        return dict(container=container.format.name, codec=stream.codec_context.name,
                    width=stream.codec_context.width, height=stream.codec_context.height,
                    rate=stream.average_rate or stream.guessed_rate, frames=frames, keys=keys)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def option(kind, **fields):
    result = kind()
    for name, value in fields.items():
        setattr(result, name, value)
    return result


# ---------------------------------------------------------------------------------------------
# option records and the calling convention

@pytest.mark.parametrize("kind, fields", [
    (Tervolo.AVIOption, dict(frameRate=15.0, width=0, height=0)),
    (Tervolo.MJPGOption, dict(frameRate=15.0, quality=75, width=0, height=0)),
    (Tervolo.H264Option, dict(frameRate=15.0, width=0, height=0, bitrate=1000000)),
])
def test_option_defaults_and_fields(kind, fields):
    record_ = kind()
    assert {name: getattr(record_, name) for name in fields} == fields
    record_.frameRate = 29.97
    assert record_.frameRate == pytest.approx(29.97, rel=1e-6)
    record_.width = 4294967295
    assert record_.width == 4294967295


@pytest.mark.parametrize("kind, size", OPTIONS)
def test_reserved_arrays(kind, size):
    name = kind.__name__
    source, target = kind(), kind()
    assert "Swig Object" in repr(source.reserved)
    getattr(_Tervolo, f"{name}_reserved_set")(target, getattr(_Tervolo, f"{name}_reserved_get")(source))
    with pytest.raises(ValueError, match=rf"invalid null reference in variable 'reserved' of type 'unsigned int \[{size}\]'"):
        getattr(_Tervolo, f"{name}_reserved_set")(target, None)


@pytest.mark.parametrize("call, error, text", [
    (lambda: _Tervolo.MJPGOption_quality_set(Tervolo.MJPGOption(), -1), OverflowError,
     "in method 'MJPGOption_quality_set', argument 2 of type 'unsigned int'"),
    (lambda: _Tervolo.AVIOption_frameRate_set(Tervolo.AVIOption(), 1e39), OverflowError,
     "in method 'AVIOption_frameRate_set', argument 2 of type 'float'"),
    (lambda: _Tervolo.CorvVideo_SetMaximumFileSize(Tervolo.CorvVideo(), -1), OverflowError,
     "in method 'CorvVideo_SetMaximumFileSize', argument 2 of type 'unsigned int'"),
    (lambda: _Tervolo.CorvVideo_Open(Tervolo.CorvVideo(), 5, Tervolo.AVIOption()), NotImplementedError,
     "Wrong number or type of arguments for overloaded function 'CorvVideo_Open'"),
    (lambda: _Tervolo.CorvVideo_Append(Tervolo.CorvVideo(), None), ValueError,
     "invalid null reference in method 'CorvVideo_Append', argument 2 of type 'Corvane::ImagePtr'"),
])
def test_argument_errors(call, error, text):
    with pytest.raises(error) as raised:
        call()
    assert text in str(raised.value)


def test_open_overloads_are_listed_avi_first():
    with pytest.raises(NotImplementedError) as raised:
        _Tervolo.CorvVideo_Open(Tervolo.CorvVideo(), "x.avi", 3)
    text = str(raised.value)
    forms = [f"Corvane::Video::CorvVideo::Open(char const *,Corvane::Video::{kind.__name__} &)" for kind, _ in OPTIONS]
    assert all(form in text for form in forms)
    assert [text.index(form) for form in forms] == sorted(text.index(form) for form in forms)


@pytest.mark.parametrize("kind", [kind for kind, _ in OPTIONS])
def test_open_chooses_the_overload_of_the_option(tmp_path, kind):
    path = tmp_path / "chosen.bin"
    record(path, kind(), [scene(0, 64, 48)], Tervolo.PixelFormat_Mono8)
    expected = {"AVIOption": "rawvideo", "MJPGOption": "mjpeg", "H264Option": "h264"}[kind.__name__]
    assert read_video(path, "gray")["codec"] == expected


# ---------------------------------------------------------------------------------------------
# ordering rules and bad input

def corvane_error(call):
    with pytest.raises(Tervolo.CorvaneException) as raised:
        call()
    return raised.value


def test_ordering_rules(tmp_path):
    writer = Tervolo.CorvVideo()
    image = image_of(scene(0, 32, 32), Tervolo.PixelFormat_Mono8)
    assert "call Open first" in str(corvane_error(lambda: writer.Append(image)))
    assert "call Open first" in str(corvane_error(writer.Close))
    writer.Open(str(tmp_path / "a.avi"), Tervolo.AVIOption())
    assert "already open" in str(corvane_error(lambda: writer.Open(str(tmp_path / "b.avi"), Tervolo.AVIOption())))
    writer.Append(image)
    writer.Close()
    assert "call Open first" in str(corvane_error(writer.Close))
    assert len(read_video(tmp_path / "a.avi", "gray")["frames"]) == 1
    # The writer can record again after Close.
    writer.Open(str(tmp_path / "c.avi"), Tervolo.AVIOption())
    writer.Append(image)
    writer.Close()
    assert len(read_video(tmp_path / "c.avi", "gray")["frames"]) == 1


def test_a_writer_dropped_while_open_finishes_its_file(tmp_path):
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "dropped.avi"), Tervolo.AVIOption())
    arrays = [scene(i, 64, 48) for i in range(5)]
    for array in arrays:
        writer.Append(image_of(array, Tervolo.PixelFormat_Mono8))
    del writer
    gc.collect()
    video = read_video(tmp_path / "dropped.avi", "gray")
    assert len(video["frames"]) == 5 and np.array_equal(video["frames"][-1], arrays[-1])


def test_a_recording_without_frames_leaves_no_file(tmp_path):
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "empty.avi"), Tervolo.AVIOption())
    writer.Close()
    assert not (tmp_path / "empty.avi").exists()


@pytest.mark.parametrize("kind, fields, text", [
    (Tervolo.AVIOption, dict(frameRate=0.0), "frame rate"),
    (Tervolo.AVIOption, dict(frameRate=float("nan")), "frame rate"),
    (Tervolo.AVIOption, dict(frameRate=1e-30), "from 0.0001 to 1000000 frames per second"),
    (Tervolo.MJPGOption, dict(frameRate=0.00009), "from 0.0001 to 1000000 frames per second"),
    (Tervolo.H264Option, dict(frameRate=1e-30), "from 0.0001 to 1000000 frames per second"),
    (Tervolo.AVIOption, dict(frameRate=2e6), "from 0.0001 to 1000000 frames per second"),
    (Tervolo.AVIOption, dict(width=640), "both width and height"),
    (Tervolo.AVIOption, dict(width=100000, height=100000), "too large"),
    (Tervolo.MJPGOption, dict(quality=101), "quality"),
    (Tervolo.H264Option, dict(bitrate=0), "bit rate"),
    (Tervolo.H264Option, dict(width=641, height=480), "even"),
])
def test_bad_options_are_refused_at_open(tmp_path, kind, fields, text):
    error = corvane_error(lambda: Tervolo.CorvVideo().Open(str(tmp_path / "bad.avi"), option(kind, **fields)))
    assert text in str(error) and error.errorcode == Tervolo.CORVANE_ERR_INVALID_PARAMETER
    assert not (tmp_path / "bad.avi").exists()


def test_unwritable_file_name(tmp_path):
    error = corvane_error(lambda: Tervolo.CorvVideo().Open(str(tmp_path / "missing" / "x.avi"), Tervolo.AVIOption()))
    assert error.errorcode == Tervolo.CORVANE_ERR_IO and "missing" in str(error)


def test_bad_images_are_refused_and_lose_nothing(tmp_path):
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "h.mp4"), Tervolo.H264Option())
    odd = image_of(scene(0, 65, 48), Tervolo.PixelFormat_Mono8)
    assert "even" in str(corvane_error(lambda: writer.Append(odd)))
    assert corvane_error(lambda: writer.Append(Tervolo.Image.Create())).errorcode == Tervolo.CORVANE_ERR_INVALID_PARAMETER
    good = scene(1, 64, 48)
    writer.Append(image_of(good, Tervolo.PixelFormat_Mono8))
    writer.Close()
    assert len(read_video(tmp_path / "h.mp4", "gray")["frames"]) == 1


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="needs /dev/full")
def test_a_full_disk_is_reported_and_the_name_left_alone():
    writer = Tervolo.CorvVideo()
    writer.Open("/dev/full", Tervolo.AVIOption())
    image = image_of(scene(0, 64, 48), Tervolo.PixelFormat_Mono8)
    errors = []
    for _ in range(50):
        try:
            writer.Append(image)
        except Tervolo.CorvaneException as error:
            errors.append(error)
            break
    try:
        writer.Close()
    except Tervolo.CorvaneException as error:
        errors.append(error)
    assert errors and all(e.errorcode == Tervolo.CORVANE_ERR_IO and "No space" in str(e) for e in errors)
    # A recording without frames removes only an empty regular file it made.
    writer.Open("/dev/full", Tervolo.AVIOption())
    writer.Close()
    assert os.path.exists("/dev/full")


# ---------------------------------------------------------------------------------------------
# what the files hold

@pytest.mark.parametrize("fmt, channels, reader_format, to_reader", [
    (Tervolo.PixelFormat_Mono8, 1, "gray", lambda a: a),
    (Tervolo.PixelFormat_BGR8, 3, "bgr24", lambda a: a),
    (Tervolo.PixelFormat_RGB8, 3, "rgb24", lambda a: a),
])
def test_uncompressed_avi_is_bit_exact(tmp_path, fmt, channels, reader_format, to_reader):
    # An odd width: AVI rows are padded to four bytes.
    arrays = [scene(i, 157, 63, channels) for i in range(12)]
    path = tmp_path / "raw.avi"
    record(path, option(Tervolo.AVIOption, frameRate=30.0), arrays, fmt)
    video = read_video(path, reader_format)
    assert (video["container"], video["codec"]) == ("avi", "rawvideo")
    assert (video["width"], video["height"], video["rate"]) == (157, 63, 30)
    assert len(video["frames"]) == 12
    assert np.array_equal(video["frames"][0], to_reader(arrays[0]))
    assert np.array_equal(video["frames"][-1], to_reader(arrays[-1]))


def test_other_formats_and_sizes_are_converted(tmp_path):
    """A grey recording takes Mono16 frames as Mono8 (the SDK's conversion); frames of another
    size are scaled to the recording's."""
    first = scene(0, 96, 64)
    wide = scene(1, 96, 64).astype(np.uint16) * 257
    small = scene(2, 48, 32)
    path = tmp_path / "mixed.avi"
    writer = Tervolo.CorvVideo()
    writer.Open(str(path), Tervolo.AVIOption())
    writer.Append(image_of(first, Tervolo.PixelFormat_Mono8))
    writer.Append(image_of(wide, Tervolo.PixelFormat_Mono16))
    writer.Append(image_of(small, Tervolo.PixelFormat_Mono8))
    writer.Close()
    video = read_video(path, "gray")
    assert (video["width"], video["height"], len(video["frames"])) == (96, 64, 3)
    assert np.array_equal(video["frames"][1], scene(1, 96, 64))
    expected = cv2.resize(small, (96, 64), interpolation=cv2.INTER_CUBIC)
    assert psnr(video["frames"][2], expected) > 30


def test_bayer_frames_record_in_colour(tmp_path):
    rgb = scene(0, 64, 48, 3)
    mosaic = np.zeros((48, 64), np.uint8)  # RGGB
    mosaic[0::2, 0::2], mosaic[0::2, 1::2] = rgb[0::2, 0::2, 0], rgb[0::2, 1::2, 1]
    mosaic[1::2, 0::2], mosaic[1::2, 1::2] = rgb[1::2, 0::2, 1], rgb[1::2, 1::2, 2]
    path = tmp_path / "bayer.avi"
    record(path, Tervolo.AVIOption(), [mosaic], Tervolo.PixelFormat_BayerRG8)
    frame = read_video(path, "rgb24")["frames"][0]
    assert frame.shape == (48, 64, 3) and psnr(frame[4:-4, 4:-4], rgb[4:-4, 4:-4]) > 25


@pytest.mark.parametrize("channels, fmt, reader_format", [
    (1, Tervolo.PixelFormat_Mono8, "gray"),
    (3, Tervolo.PixelFormat_RGB8, "rgb24"),
])
def test_mjpg(tmp_path, channels, fmt, reader_format):
    arrays = [scene(i, 320, 240, channels) for i in range(6)]
    path = tmp_path / "m.avi"
    record(path, option(Tervolo.MJPGOption, frameRate=25.0), arrays, fmt)
    video = read_video(path, reader_format)
    assert (video["container"], video["codec"], video["rate"]) == ("avi", "mjpeg", 25)
    assert (video["width"], video["height"], len(video["frames"])) == (320, 240, 6)
    assert psnr(video["frames"][0], arrays[0]) > 33 and psnr(video["frames"][-1], arrays[-1]) > 33


@pytest.mark.parametrize("quality", [30, 50, 75])
def test_mjpg_quality_means_what_it_means_for_still_jpeg(tmp_path, quality):
    """Within 1 dB of a still JPEG of the same quality (OpenCV's libjpeg), in grey where no
    colour conversion of the reader blurs the comparison."""
    array = scene(0, 320, 240)
    path = tmp_path / "q.avi"
    record(path, option(Tervolo.MJPGOption, quality=quality), [array], Tervolo.PixelFormat_Mono8)
    still = cv2.imdecode(cv2.imencode(".jpg", array, [cv2.IMWRITE_JPEG_QUALITY, quality])[1], cv2.IMREAD_UNCHANGED)
    assert abs(psnr(read_video(path, "gray")["frames"][0], array) - psnr(still, array)) < 1.0


def test_mjpg_quality_orders_size_and_fidelity(tmp_path):
    arrays = [scene(i, 160, 120) for i in range(3)]
    results = {}
    for quality in (20, 95):
        path = tmp_path / f"q{quality}.avi"
        record(path, option(Tervolo.MJPGOption, quality=quality), arrays, Tervolo.PixelFormat_Mono8)
        results[quality] = (path.stat().st_size, psnr(read_video(path, "gray")["frames"][0], arrays[0]))
    assert results[20][0] < results[95][0] and results[20][1] < results[95][1]


def test_h264_in_mp4(tmp_path):
    arrays = [scene(i, 320, 240, 3) for i in range(20)]
    path = tmp_path / "h.mp4"
    record(path, option(Tervolo.H264Option, frameRate=30.0, bitrate=4000000), arrays, Tervolo.PixelFormat_BGR8)
    video = read_video(path, "bgr24")
    assert video["container"].startswith("mov,mp4") and video["codec"] == "h264"
    assert (video["width"], video["height"], video["rate"], len(video["frames"])) == (320, 240, 30, 20)
    assert video["keys"][0]
    assert psnr(video["frames"][0], arrays[0]) > 30 and psnr(video["frames"][-1], arrays[-1]) > 30
    # The movie header comes before the media: players start without reading to the end.
    head = path.read_bytes()[:64]
    assert head[4:8] == b"ftyp" and b"moov" in path.read_bytes()[:4096]


def bt601_video_range(bgr):
    """Y, U and V of BGR colours as BT.601 defines them for 8-bit video-range samples, unrounded."""
    b, g, r = (bgr[..., i].astype(np.float64) for i in range(3))
    luma = 0.299 * r + 0.587 * g + 0.114 * b
    return (16 + 219 / 255 * luma, 128 + 224 / 255 * (b - luma) / 1.772, 128 + 224 / 255 * (r - luma) / 1.402)


def colour_chart(seed=5):
    """Patches of 16 x 16 pixels: greys, primaries and secondaries, then random colours (BGR)."""
    fixed = [(100, 100, 100), (128, 128, 128), (200, 200, 200), (16, 16, 16), (235, 235, 235), (0, 0, 255),
             (0, 255, 0), (255, 0, 0), (255, 255, 0), (255, 0, 255), (0, 255, 255), (100, 128, 200)]
    colours = np.array(fixed + list(np.random.default_rng(seed).integers(0, 256, (48 - len(fixed), 3))), np.uint8)
    return np.kron(colours.reshape(6, 8, 3), np.ones((16, 16, 1), np.uint8)).astype(np.uint8), colours.reshape(6, 8, 3)


@pytest.mark.parametrize("picture", ["grey 100", "grey 128", "grey 200", "mono 100", "chart"])
def test_h264_colours_match_bt601(tmp_path, picture):
    if picture == "chart":
        array, patches = colour_chart()
        fmt = Tervolo.PixelFormat_BGR8
    else:
        level = int(picture.split()[1])
        patches = np.full((6, 8, 3), level, np.uint8)
        array = np.kron(patches, np.ones((16, 16, 1), np.uint8))
        fmt = Tervolo.PixelFormat_BGR8
        if picture.startswith("mono"):
            array, fmt = array[..., 0].copy(), Tervolo.PixelFormat_Mono8
    path = tmp_path / "colours.mp4"
    record(path, option(Tervolo.H264Option, frameRate=10.0, bitrate=20000000), [array] * 3, fmt)
    # PyAV decodes the file with its own FFmpeg; the planes are compared before any conversion.
    with av.open(str(path)) as container:
        frame = next(container.decode(video=0))
        assert frame.format.name == "yuv420p" and frame.color_range in (0, 1)  # unspecified or video range
        planes = frame.to_ndarray()
    height, width = 96, 128
    y = planes[:height]
    u = planes[height:height + height // 4].reshape(height // 2, width // 2)
    v = planes[height + height // 4:].reshape(height // 2, width // 2)
    # The middle of each patch: away from the edges the encoder blurs.
    got = np.stack([y.reshape(6, 16, 8, 16)[:, 4:12, :, 4:12].mean(axis=(1, 3)),
                    u.reshape(6, 8, 8, 8)[:, 2:6, :, 2:6].mean(axis=(1, 3)),
                    v.reshape(6, 8, 8, 8)[:, 2:6, :, 2:6].mean(axis=(1, 3))])
    expected = np.stack(bt601_video_range(patches))
    assert np.abs(got - expected).max() < 0.6, np.round(got - expected, 2)


@pytest.mark.parametrize("rate, fraction", [(29.97, fractions.Fraction(30000, 1001)),
                                            (0.0001, fractions.Fraction(1, 10000))])
def test_frame_rate_is_kept_as_a_fraction(tmp_path, rate, fraction):
    path = tmp_path / "rate.avi"
    record(path, option(Tervolo.AVIOption, frameRate=rate), [scene(0, 32, 32)] * 2, Tervolo.PixelFormat_Mono8)
    assert read_video(path, "gray")["rate"] == fraction


def test_the_record_command_refuses_a_tiny_frame_rate_clearly(tmp_path):
    command = [sys.executable, "-m", "_tervolo.cli", "-q", "record", "-c", "0", "-n", "2", "--raw",
               "--frame-rate", "1e-30", "-o", str(tmp_path / "tiny.avi")]
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    # Refused as a bad option value (a usage error), before any camera or file is touched.
    assert result.returncode == 2 and result.stderr.startswith("tervolo: ")
    assert "1e-30 frames/s is out of range (0.0001 to 1000000)" in result.stderr
    assert len(result.stderr.splitlines()) == 1 and not (tmp_path / "tiny.avi").exists()


def test_file_names_are_utf8(tmp_path):
    path = tmp_path / "vidéo-測試.avi"
    record(path, Tervolo.AVIOption(), [scene(0, 32, 32)], Tervolo.PixelFormat_Mono8)
    assert len(read_video(path, "gray")["frames"]) == 1


# ---------------------------------------------------------------------------------------------
# splitting at the maximum file size

@pytest.mark.parametrize("kind, reader_format", [
    (Tervolo.AVIOption, "gray"), (Tervolo.MJPGOption, "gray"), (Tervolo.H264Option, "gray")])
def test_split_recording_holds_every_frame_once(tmp_path, kind, reader_format):
    count = 40
    # Each frame's level says which it is; a little texture gives the encoders work.
    arrays = [np.clip(scene(i, 64, 48) // 8 + 6 * i, 0, 255).astype(np.uint8) for i in range(count)]
    limit = {"AVIOption": 20000, "MJPGOption": 12000, "H264Option": 6000}[kind.__name__]
    record(tmp_path / "part.bin", option(kind, frameRate=10.0, bitrate=200000) if kind is Tervolo.H264Option
           else kind(), arrays, Tervolo.PixelFormat_Mono8, maximum=limit)
    parts = sorted(tmp_path.iterdir())
    assert [p.name for p in parts] == [f"part-{i:04d}.bin" for i in range(len(parts))] and len(parts) >= 3
    frames = []
    for part in parts:
        assert part.stat().st_size <= limit
        video = read_video(part, reader_format)
        assert video["keys"][0]
        frames += video["frames"]
    assert len(frames) == count
    if kind is Tervolo.AVIOption:
        assert all(np.array_equal(a, b) for a, b in zip(frames, arrays))
    else:
        # Each decoded frame's mean level is closest to that of the frame appended at its place.
        levels = np.array([a.mean() for a in arrays])
        assert [int(np.argmin(abs(levels - frame.mean()))) for frame in frames] == list(range(count))


def test_a_limit_set_while_recording_numbers_the_later_files(tmp_path):
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "late.avi"), Tervolo.AVIOption())
    writer.SetMaximumFileSize(10000)
    for i in range(6):
        writer.Append(image_of(scene(i, 64, 48), Tervolo.PixelFormat_Mono8))
    writer.Close()
    names = sorted(p.name for p in tmp_path.iterdir())
    assert names[-1] == "late.avi" and names[0] == "late-0001.avi"
    assert sum(len(read_video(tmp_path / n, "gray")["frames"]) for n in names) == 6


@pytest.mark.parametrize("kind, reader_format", [
    (Tervolo.AVIOption, "gray"), (Tervolo.MJPGOption, "gray"), (Tervolo.H264Option, "gray")])
def test_a_limit_set_mid_recording_applies_to_later_frames_only(tmp_path, kind, reader_format):
    arrays = [np.full((48, 64), 20 + 20 * i, np.uint8) for i in range(10)]
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "mid.avi"), kind())
    for array in arrays[:5]:
        writer.Append(image_of(array, Tervolo.PixelFormat_Mono8))
    writer.SetMaximumFileSize(100)  # smaller than any frame: each later frame gets a file of its own
    for array in arrays[5:]:
        writer.Append(image_of(array, Tervolo.PixelFormat_Mono8))
    writer.Close()
    names = ["mid.avi"] + [f"mid-{i:04d}.avi" for i in range(1, 6)]
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(names)
    videos = [read_video(tmp_path / name, reader_format)["frames"] for name in names]
    assert [len(frames) for frames in videos] == [5, 1, 1, 1, 1, 1]
    levels = [int(np.rint(frame.mean())) for frames in videos for frame in frames]
    assert np.allclose(levels, [a[0, 0] for a in arrays], atol=3)


# ---------------------------------------------------------------------------------------------
# a writer that dies mid-recording

CRASH = r"""
import os, sys
import numpy as np
import Tervolo
path, kind = sys.argv[1], getattr(Tervolo, sys.argv[2])
writer = Tervolo.CorvVideo()
writer.Open(path, kind())
for i in range(100):
    level = np.full((48, 64), i * 2, np.uint8)
    writer.Append(Tervolo.Image.Create(64, 48, 0, 0, Tervolo.PixelFormat_Mono8, level.ravel()))
os._exit(0)   # no Close, no destructor: as if the program died
"""


@pytest.mark.parametrize("kind, name", [("AVIOption", "crash.avi"), ("MJPGOption", "crash.avi"),
                                        ("H264Option", "crash.mp4")])
def test_a_crashed_recording_stays_playable_up_to_its_last_frame(tmp_path, kind, name):
    path = tmp_path / name
    subprocess.run([sys.executable, "-c", CRASH, str(path), kind], check=True, timeout=120)
    frames = read_video(path, "gray")["frames"]
    # Append waits while 32 frames are queued or being encoded (two at most inside the Motion
    # JPEG encoder's threads): at least the rest was written.
    assert 100 - 32 - 2 <= len(frames) <= 100
    levels = [int(np.rint(frame.mean())) for frame in frames]
    # Every complete frame is there, in order; the one being written when the process died may
    # be cut short (a reader shows what reached the disk).
    assert all(abs(level - 2 * i) <= 2 for i, level in enumerate(levels[:-1]))


# ---------------------------------------------------------------------------------------------
# from a live camera

def test_recording_a_live_camera(camera, tmp_path):
    path = tmp_path / "live.avi"
    writer = Tervolo.CorvVideo()
    writer.Open(str(path), option(Tervolo.AVIOption, frameRate=50.0))
    camera.BeginAcquisition()
    first = None
    for _ in range(20):
        image = camera.GetNextImage(2000)
        if first is None:
            first = image.GetNDArray()
        writer.Append(image)
        image.Release()
    camera.EndAcquisition()
    writer.Close()
    video = read_video(path, "gray")
    assert (video["width"], video["height"], len(video["frames"])) == (320, 240, 20)
    assert np.array_equal(video["frames"][0], first)


def test_a_released_image_is_refused(camera, tmp_path):
    writer = Tervolo.CorvVideo()
    writer.Open(str(tmp_path / "released.avi"), Tervolo.AVIOption())
    camera.BeginAcquisition()
    image = camera.GetNextImage(2000)
    image.Release()
    error = corvane_error(lambda: writer.Append(image))
    camera.EndAcquisition()
    writer.Close()
    assert error.errorcode == Tervolo.CORVANE_ERR_INVALID_BUFFER


def test_the_recording_example(tmp_path):
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "record_video.py")
    subprocess.run([sys.executable, example, str(tmp_path)], check=True, timeout=300, capture_output=True)
    for name, codec in [("camera_raw.avi", "rawvideo"), ("camera_mjpg.avi", "mjpeg"), ("camera_h264.mp4", "h264")]:
        video = read_video(tmp_path / name, "rgb24")
        assert (video["codec"], video["width"], video["height"], len(video["frames"])) == (codec, 640, 480, 60)
