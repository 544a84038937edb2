"""Lossless compression on the camera, decompression on the host. Compressed payloads are also
built here, independently, with the codec's own Python binding (zstandard) following the
README's layout."""
import struct

import numpy as np
import PIL.Image
import pytest
import Tervolo
import zstandard

PF = Tervolo
BAND_BYTES = 1 << 20


def payload_of(pixels, width, height, pfnc, bands=None):
    """The README's layout: header, band sizes, one zstd frame per band."""
    raw = pixels.tobytes()
    bands = bands or max(1, min(64, -(-len(raw) // BAND_BYTES)))
    cuts = [len(raw) * k // bands for k in range(bands + 1)]
    compressor = zstandard.ZstdCompressor(level=1, write_checksum=True, write_content_size=True)
    frames = [compressor.compress(raw[a:b]) for a, b in zip(cuts, cuts[1:])]
    header = b"CVZS" + struct.pack("<HHIIIIQ", 1, 1, width, height, pfnc, bands, len(raw))
    return header + b"".join(struct.pack("<I", len(f)) for f in frames) + b"".join(frames)


def compressed_image(payload, width, height, fmt=PF.PixelFormat_Mono8, size=None):
    data = np.frombuffer(payload, np.uint8).copy()
    image = Tervolo.Image.Create(width, height, 0, 0, fmt, data, Tervolo.PAYLOAD_TYPE_LOSSLESS_COMPRESSED,
                                 len(payload) if size is None else size)
    image._keep = data  # the image uses the array in place
    return image


def error_code(call):
    with pytest.raises(Tervolo.CorvaneException):
        call()
    return Tervolo.CorvaneException.errorcode


def grab(cam, count, compression):
    """Frames 0..count-1 of a fresh acquisition, by frame ID."""
    cam.ImageCompressionMode.SetValue(compression)
    frames = {}
    cam.BeginAcquisition()
    try:
        for _ in range(count):
            with cam.GetNextImage(5000) as image:
                assert image.IsCompressed() == (compression == Tervolo.ImageCompressionMode_Lossless)
                frames[image.GetFrameID()] = (image.GetNDArray(), image.GetImageSize(), image.GetTLPayloadType())
    finally:
        cam.EndAcquisition()
        cam.ImageCompressionMode.SetValue(Tervolo.ImageCompressionMode_Off)
    return frames


@pytest.mark.parametrize("fixture, fmt", [
    ("camera", PF.PixelFormat_Mono8),
    ("camera", PF.PixelFormat_Mono12),
    ("camera", PF.PixelFormat_Mono16),
    ("color_camera", PF.PixelFormat_BayerRG8),
    ("color_camera", PF.PixelFormat_RGB8),
])
def test_compressed_frames_decompress_to_the_uncompressed_ones(request, fixture, fmt):
    cam = request.getfixturevalue(fixture)
    cam.PixelFormat.SetValue(fmt)
    try:
        plain = grab(cam, 3, Tervolo.ImageCompressionMode_Off)
        packed = grab(cam, 3, Tervolo.ImageCompressionMode_Lossless)
    finally:
        cam.PixelFormat.SetValue(PF.PixelFormat_Mono8)
    assert sorted(plain) == sorted(packed) == [0, 1, 2]
    for frame in plain:
        pixels, raw_size, raw_type = plain[frame]
        decoded, size, payload_type = packed[frame]
        assert raw_type == Tervolo.PAYLOAD_TYPE_IMAGE and payload_type == Tervolo.PAYLOAD_TYPE_LOSSLESS_COMPRESSED
        assert decoded.dtype == pixels.dtype and np.array_equal(decoded, pixels)
        assert size < raw_size  # the default scene compresses


def test_compression_features_payload_and_chunks(camera):
    cam = camera
    raw = 320 * 240
    assert cam.PayloadSize.GetValue() == raw
    cam.ImageCompressionMode.SetValue(Tervolo.ImageCompressionMode_Lossless)
    cam.ChunkModeActive.SetValue(True)
    cam.ChunkSelector.SetValue(Tervolo.ChunkSelector_CRC)
    cam.ChunkEnable.SetValue(True)
    try:
        assert cam.PayloadSize.GetValue() > raw  # the worst case, and the chunks
        cam.BeginAcquisition()
        try:
            assert not Tervolo.IsWritable(cam.ImageCompressionMode)
            with cam.GetNextImage(5000) as image:
                assert image.GetTLPayloadType() == Tervolo.PAYLOAD_TYPE_CHUNK_DATA_LOSSLESS_COMPRESSED
                chunks = image.GetChunkData()
                assert chunks.GetCompressionMode() == Tervolo.ImageCompressionMode_Lossless
                assert chunks.GetCompressionRatio() == pytest.approx(raw / image.GetImageSize())
                assert chunks.GetCompressionRatio() > 1.0
                assert image.GetNDArray().shape == (240, 320)
                assert image.HasCRC() and image.CheckCRC()  # over the compressed image block
                chunks.SetChunks(cam.GetNodeMap())
                assert cam.ChunkCompressionMode.GetValue() == Tervolo.ImageCompressionMode_Lossless
                assert cam.ChunkCompressionRatio.GetValue() == pytest.approx(chunks.GetCompressionRatio())
            assert cam.CompressionRatio.GetValue() > 1.0
        finally:
            cam.EndAcquisition()
    finally:
        cam.ChunkEnable.SetValue(False)
        cam.ChunkModeActive.SetValue(False)
        cam.ImageCompressionMode.SetValue(Tervolo.ImageCompressionMode_Off)
    assert cam.PayloadSize.GetValue() == raw
    for feature in ("ImageCompressionQuality", "ImageCompressionRateOption", "ImageCompressionJPEGFormatOption"):
        assert not Tervolo.IsAvailable(cam.GetNodeMap().GetNode(feature))


SHAPES = [(PF.PixelFormat_Mono8, 0x01080001, (300, 500), np.uint8),
          (PF.PixelFormat_Mono16, 0x01100007, (240, 333), np.uint16),
          (PF.PixelFormat_RGB8, 0x02180014, (200, 300, 3), np.uint8)]


@pytest.mark.parametrize("fmt, pfnc, shape, dtype", SHAPES)
def test_payloads_built_with_the_codecs_binding_are_read(tmp_path, fmt, pfnc, shape, dtype):
    rng = np.random.default_rng(3)
    pixels = (np.arange(np.prod(shape)).reshape(shape) % 251 + rng.integers(0, 4, shape)).astype(dtype)
    height, width = shape[:2]
    image = compressed_image(payload_of(pixels, width, height, pfnc), width, height, fmt)
    plain = Tervolo.Image.Create(width, height, 0, 0, fmt, pixels.copy())
    assert image.IsCompressed() and np.array_equal(image.GetNDArray(), pixels)
    assert np.array_equal(image.view(), pixels)
    target = PF.PixelFormat_Mono8 if fmt != PF.PixelFormat_RGB8 else PF.PixelFormat_BGR8
    assert np.array_equal(image.Convert(target).GetNDArray(), plain.Convert(target).GetNDArray())
    if fmt == PF.PixelFormat_RGB8:
        stats, values = image.CalculateChannelStatistics(Tervolo.RED), pixels[..., 0]
    else:
        stats, values = image.CalculateChannelStatistics(Tervolo.GREY), pixels
    assert stats.pixel_value_mean == pytest.approx(values.mean(), rel=1e-6)
    assert stats.pixel_value_max == values.max()
    image.Save(str(tmp_path / "frame.png"))
    assert np.array_equal(np.asarray(PIL.Image.open(tmp_path / "frame.png")), pixels)
    image.Save(str(tmp_path / "frame.raw"))  # the SDK's own file keeps the compressed payload
    loaded = Tervolo.Image.Load(str(tmp_path / "frame.raw"))
    assert loaded.IsCompressed() and loaded.GetImageSize() == image.GetImageSize()
    assert np.array_equal(loaded.GetNDArray(), pixels)


def test_payloads_the_sdk_does_not_decompress_have_no_view():
    data = np.zeros(8, np.uint8)
    jpeg = Tervolo.Image.Create(4, 2, 0, 0, PF.PixelFormat_Mono8, data, Tervolo.PAYLOAD_TYPE_JPEG, 8)
    with pytest.raises(ValueError, match="compressed"):
        jpeg.view()


def test_thread_counts_give_identical_pixels():
    rng = np.random.default_rng(5)
    pixels = rng.integers(0, 40, (1024, 1024), dtype=np.uint8)
    payload = payload_of(pixels, 1024, 1024, 0x01080001, bands=8)
    before = Tervolo.Image.GetNumDecompressionThreads()
    results = []
    try:
        for threads in (1, 4):
            Tervolo.Image.SetNumDecompressionThreads(threads)
            results.append(compressed_image(payload, 1024, 1024).GetNDArray())
            processor = Tervolo.ImageProcessor()
            processor.SetNumDecompressionThreads(threads)
            results.append(processor.Convert(compressed_image(payload, 1024, 1024), PF.PixelFormat_Mono8).GetNDArray())
    finally:
        Tervolo.Image.SetNumDecompressionThreads(before)
    for result in results:
        assert np.array_equal(result, pixels)


def damaged(payload):
    flipped = bytearray(payload)
    flipped[len(flipped) // 2] ^= 0x20
    wrong_size = bytearray(payload)
    wrong_size[24] ^= 1
    return [("truncated", payload, len(payload) - 7), ("header only", payload[:32], 32),
            ("flipped byte", bytes(flipped), None), ("wrong size", bytes(wrong_size), None),
            ("not ours", b"\0" * 64, 64)]


@pytest.mark.parametrize("case", range(5))
def test_damaged_payloads_raise_and_lose_nothing(isolated, case):
    result = isolated(f"""
        import numpy as np, Tervolo, tempfile, os, sys
        sys.path.insert(0, {str(__file__.rsplit('/', 1)[0])!r})
        from test_compression import damaged, payload_of, compressed_image
        pixels = (np.arange(200 * 300) % 97).astype(np.uint8).reshape(200, 300)
        name, payload, size = damaged(payload_of(pixels, 300, 200, 0x01080001))[{case}]
        image = compressed_image(payload, 300, 200, size=size)
        calls = [image.GetNDArray, lambda: image.Convert(Tervolo.PixelFormat_Mono16),
                 lambda: image.Save(os.path.join(tempfile.mkdtemp(), "x.png")),
                 lambda: image.CalculateChannelStatistics(Tervolo.GREY), image.view]
        for call in calls:
            try:
                call()
                print("accepted", name)
            except Tervolo.CorvaneException:
                assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_IM_DECOMPRESSION, name
        assert image.IsCompressed() and image.GetWidth() == 300
        print("ok")
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"
