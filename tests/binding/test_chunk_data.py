"""Chunk data, inference results and their records. Payloads are built here byte by byte with
struct and zlib; the disc's boxes are computed here from the scene's documented path."""
import json
import math
import struct
import zlib

import numpy as np
import pytest
import Tervolo
import _Tervolo

IMAGE, CRC, FRAME_ID, OFFSET_X, OFFSET_Y, WIDTH, HEIGHT, EXPOSURE, GAIN = range(0x43480001, 0x4348000A)


def block(chunk_id, data):
    return bytes(data) + struct.pack(">II", chunk_id, len(data))


def value(chunk_id, v):
    return block(chunk_id, struct.pack("<d" if isinstance(v, float) else "<q", v))


def image_from(payload, width=4, height=2):
    array = np.frombuffer(payload, dtype=np.uint8).copy()
    return Tervolo.Image.Create(width, height, 0, 0, Tervolo.PixelFormat_Mono8, array,
                                Tervolo.PAYLOAD_TYPE_EXTENDED_CHUNK, len(payload))


def error_code(call):
    with pytest.raises(Tervolo.CorvaneException):
        call()
    return Tervolo.CorvaneException.errorcode


PIXELS = bytes(range(10, 18))
GOOD = block(IMAGE, PIXELS) + value(FRAME_ID, 42) + value(EXPOSURE, 1234.5) + value(CRC, zlib.crc32(PIXELS))

# ---------------------------------------------------------------------------------------------
# Records


@pytest.mark.parametrize("record, field, fine, refused, declared", [
    ("InferenceBoxRect", "topLeftXCoord", -32768, 32768, "int16_t"),
    ("InferenceBoxCircle", "radius", 32767, -32769, "int16_t"),
    ("InferenceBoxRotatedRect", "rotationAngle", -180, 40000, "short"),
    ("InferenceBoundingBox", "classId", 7, 1 << 15, "int16_t"),
    ("InferenceBoundingBox", "confidence", 0.75, 1e39, "float32_t"),
    ("InferenceBoundingBox", "boxType", 2, 1 << 31, "Corvane::InferenceBoxType"),
    ("DeviceEventInferenceData", "result", 4294967295, 4294967296, "uint32_t"),
    ("DeviceEventInferenceData", "confidence", 0.5, -1e39, "float"),
    ("DeviceEventInferenceData", "frameID", 2**64 - 1, 2**64, "uint64_t"),
    ("DeviceEventExposureEndData", "frameID", 2**64 - 1, -1, "uint64_t"),
])
def test_record_fields_keep_their_ranges(record, field, fine, refused, declared):
    r = getattr(Tervolo, record)()
    assert getattr(_Tervolo, f"{record}_{field}_get")(r) == 0
    getattr(_Tervolo, f"{record}_{field}_set")(r, fine)
    assert getattr(_Tervolo, f"{record}_{field}_get")(r) == fine
    with pytest.raises(OverflowError, match=f"in method '{record}_{field}_set', argument 2 of type '{declared}'"):
        getattr(_Tervolo, f"{record}_{field}_set")(r, refused)
    with pytest.raises(TypeError):
        getattr(_Tervolo, f"{record}_{field}_set")(r, "1")
    assert getattr(_Tervolo, f"{record}_{field}_get")(r) == fine


def test_a_new_box_is_all_zero_and_its_shapes_refer_into_it():
    box = Tervolo.InferenceBoundingBox()
    assert (box.boxType, box.classId, box.confidence) == (Tervolo.INFERENCE_BOX_TYPE_RECTANGLE, 0, 0.0)
    shapes = {"rect": ["topLeftXCoord", "topLeftYCoord", "bottomRightXCoord", "bottomRightYCoord"],
              "circle": ["centerXCoord", "centerYCoord", "radius"],
              "rotatedRect": ["topLeftXCoord", "topLeftYCoord", "bottomRightXCoord", "bottomRightYCoord",
                              "rotationAngle"]}
    for shape, fields in shapes.items():
        assert [getattr(getattr(box, shape), f) for f in fields] == [0] * len(fields)
    rect = _Tervolo.InferenceBoundingBox_rect_get(box)
    rect.topLeftXCoord = 12
    assert box.rect.topLeftXCoord == 12
    del box  # the shape keeps its box alive
    assert rect.topLeftXCoord == 12


def test_a_shape_is_copied_whole_and_never_from_none():
    box = Tervolo.InferenceBoundingBox()
    circle = Tervolo.InferenceBoxCircle()
    circle.centerXCoord, circle.radius = 5, 9
    box.circle = circle
    circle.radius = 1
    assert (box.circle.centerXCoord, box.circle.radius) == (5, 9)
    with pytest.raises(ValueError, match="invalid null reference in method 'InferenceBoundingBox_circle_set'"):
        _Tervolo.InferenceBoundingBox_circle_set(box, None)

# ---------------------------------------------------------------------------------------------
# Inference results


def boxes_bytes(boxes, box_size=20, version=1, count=None):
    out = struct.pack("<bbh", version, box_size, len(boxes) if count is None else count)
    for box_type, class_id, confidence, shape in boxes:
        out += struct.pack("<hhf5h2x", box_type, class_id, confidence, *shape) + bytes(box_size - 20)
    return out


def test_an_inference_result_parses_its_bytes():
    data = boxes_bytes([(Tervolo.INFERENCE_BOX_TYPE_CIRCLE, 3, 0.5, (10, -20, 7, 0, 0)),
                        (Tervolo.INFERENCE_BOX_TYPE_ROTATED_RECTANGLE, 4, 0.25, (1, 2, 30, 40, -45))], box_size=24)
    for given in (data, bytearray(data), np.frombuffer(data, np.uint8)):
        result = Tervolo.InferenceBoundingBoxResult(given, len(data))
        assert (result.GetVersion(), result.GetBoxSize(), result.GetBoxCount()) == (1, 24, 2)
        circle = result.GetBoxAt(0)
        assert (circle.boxType, circle.classId, circle.confidence) == (Tervolo.INFERENCE_BOX_TYPE_CIRCLE, 3, 0.5)
        assert (circle.circle.centerXCoord, circle.circle.centerYCoord, circle.circle.radius) == (10, -20, 7)
        assert result.GetBoxAt(1).rotatedRect.rotationAngle == -45
    copy = Tervolo.InferenceBoundingBoxResult(result)
    assert copy.GetBoxCount() == 2
    assert Tervolo.InferenceBoundingBoxResult().GetBoxCount() == 0


@pytest.mark.parametrize("data, length, code", [
    (boxes_bytes([]), 5, "CORVANE_ERR_BUFFER_TOO_SMALL"),          # more than the buffer holds
    (boxes_bytes([]), -1, "CORVANE_ERR_INVALID_PARAMETER"),
    (boxes_bytes([], count=1), 4, "CORVANE_ERR_PARSING_CHUNK_DATA"),  # one box claimed, none there
    (boxes_bytes([], version=2), 4, "CORVANE_ERR_PARSING_CHUNK_DATA"),
    (boxes_bytes([], box_size=12), 4, "CORVANE_ERR_PARSING_CHUNK_DATA"),
    (b"\x01\x14", 2, "CORVANE_ERR_PARSING_CHUNK_DATA"),
])
def test_an_inference_result_refuses_bad_bytes(data, length, code):
    assert error_code(lambda: Tervolo.InferenceBoundingBoxResult(data, length)) == getattr(Tervolo, code)


def test_a_pointer_of_unknown_extent_holds_nothing():
    pointer = _Tervolo.InferenceBoundingBox_rect_get(Tervolo.InferenceBoundingBox())
    code = error_code(lambda: Tervolo.InferenceBoundingBoxResult(pointer, 4))
    assert code == Tervolo.CORVANE_ERR_BUFFER_TOO_SMALL


def test_box_index_is_a_uint16_checked_before_the_sdk():
    result = Tervolo.InferenceBoundingBoxResult(boxes_bytes([]), 4)
    with pytest.raises(OverflowError, match="in method 'InferenceBoundingBoxResult_GetBoxAt', argument 2 of type 'uint16_t'"):
        result.GetBoxAt(70000)
    assert error_code(lambda: result.GetBoxAt(0)) == Tervolo.CORVANE_ERR_INVALID_INDEX

# ---------------------------------------------------------------------------------------------
# Chunk data of images


INT_GETTERS = ["GetCRC", "GetCompressionMode", "GetCounterValue", "GetEncoderValue", "GetExposureEndLineStatusAll",
               "GetFrameID", "GetHeight", "GetImage", "GetInferenceFrameId", "GetInferenceResult", "GetLinePitch",
               "GetLineStatusAll", "GetOffsetX", "GetOffsetY", "GetPartSelector", "GetPixelDynamicRangeMax",
               "GetPixelDynamicRangeMin", "GetScanLineSelector", "GetSequencerSetActive", "GetSerialDataLength",
               "GetStreamChannelID", "GetTimestamp", "GetTimestampLatchValue", "GetTransferBlockID",
               "GetTransferQueueCurrentBlockCount", "GetWidth"]
FLOAT_GETTERS = ["GetBlackLevel", "GetCompressionRatio", "GetExposureTime", "GetGain", "GetInferenceConfidence",
                 "GetScan3dAxisMax", "GetScan3dAxisMin", "GetScan3dCoordinateOffset",
                 "GetScan3dCoordinateReferenceValue", "GetScan3dCoordinateScale", "GetScan3dInvalidDataValue",
                 "GetScan3dTransformValue", "GetTimerValue"]


@pytest.mark.parametrize("getter", INT_GETTERS + FLOAT_GETTERS + ["GetInferenceBoundingBoxResult"])
def test_every_getter_of_empty_chunk_data_is_not_available(getter):
    chunks = Tervolo.ChunkData()
    assert error_code(getattr(chunks, getter)) == Tervolo.CORVANE_ERR_NOT_AVAILABLE
    assert error_code(lambda: getattr(_Tervolo, "IChunkData_" + getter)(chunks)) == Tervolo.CORVANE_ERR_NOT_AVAILABLE


def test_null_references_are_refused():
    with pytest.raises(ValueError, match=r"invalid null reference in method 'new_ChunkData', argument 1 of type 'Corvane::ChunkData const &'"):
        _Tervolo.new_ChunkData(None)
    with pytest.raises(ValueError, match=r"invalid null reference in method 'ChunkData_SetChunks', argument 2 of type 'Corvane::GenApi::INodeMap &'"):
        _Tervolo.ChunkData_SetChunks(Tervolo.ChunkData(), None)


def test_an_image_hands_out_the_chunks_of_its_payload():
    image = image_from(GOOD)
    chunks = image.GetChunkData()
    assert isinstance(chunks, Tervolo.ChunkData)
    assert (chunks.GetFrameID(), chunks.GetExposureTime(), chunks.GetImage()) == (42, 1234.5, len(PIXELS))
    assert chunks.GetCRC() == zlib.crc32(PIXELS)
    assert image.HasCRC() and image.CheckCRC()
    assert error_code(chunks.GetGain) == Tervolo.CORVANE_ERR_NOT_AVAILABLE
    for family in ("IImage_GetChunkData", "_SWIG_ImgPtr_GetChunkData"):
        assert getattr(_Tervolo, family)(image.get() if family.startswith("I") else image).GetFrameID() == 42
    copy = Tervolo.ChunkData(chunks)
    del image  # the chunk data keeps its image alive
    assert chunks.GetFrameID() == 42 and copy.GetExposureTime() == 1234.5


@pytest.mark.parametrize("payload, crc_checks", [
    (block(IMAGE, PIXELS) + value(CRC, zlib.crc32(PIXELS) ^ 1) + value(FRAME_ID, 1), False),   # wrong CRC
    (GOOD[:-1] + b"\xff", None),                                                             # overlong last block
    (GOOD[:-3], None),                                                                       # cut in a trailer
    (b"\x00" * 3 + GOOD, None),                                                              # stray bytes first
    (block(IMAGE, PIXELS) + block(FRAME_ID, b"\x01\x02\x03\x04"), None),                     # value of 4 bytes
])
def test_refused_chunk_data_raises_and_reads_nothing(payload, crc_checks):
    image = image_from(payload)
    if crc_checks is not None:
        assert image.CheckCRC() is crc_checks
    chunks = image.GetChunkData()
    for getter in ("GetFrameID", "GetExposureTime", "GetImage"):
        assert error_code(getattr(chunks, getter)) == Tervolo.CORVANE_ERR_PARSING_CHUNK_DATA

CONVERSIONS = {
    "new image": lambda image, fmt: image.Convert(fmt),
    "into an image": lambda image, fmt: (lambda d: (image.Convert(d, fmt), d)[1])(Tervolo.Image.Create()),
    "processor": lambda image, fmt: Tervolo.ImageProcessor().Convert(image, fmt),
}


@pytest.mark.parametrize("convert", list(CONVERSIONS.values()), ids=list(CONVERSIONS))
@pytest.mark.parametrize("fmt", [Tervolo.PixelFormat_Mono8, Tervolo.PixelFormat_Mono16, Tervolo.PixelFormat_RGB8])
def test_a_converted_frame_is_pixels_only(convert, fmt):
    # The converted buffer holds pixels alone: reading it as chunks would show pixels as values.
    pixels = bytes([0x34, 0x12, 0, 0, 0, 0, 0, 0]) * 4  # a Mono16 copy reads as FrameID 4660
    image = image_from(block(IMAGE, pixels) + value(FRAME_ID, 42) + value(CRC, zlib.crc32(pixels)), 8, 4)
    converted = convert(image, fmt)
    assert converted.GetTLPayloadType() == Tervolo.PAYLOAD_TYPE_IMAGE
    assert (converted.GetChunkLayoutId(), converted.HasCRC()) == (0, False)
    assert error_code(converted.GetChunkData().GetFrameID) == Tervolo.CORVANE_ERR_NOT_AVAILABLE
    mono = np.frombuffer(pixels, np.uint8).reshape(4, 8)
    expected = {Tervolo.PixelFormat_Mono8: mono, Tervolo.PixelFormat_Mono16: mono.astype(np.uint16) * 257,
                Tervolo.PixelFormat_RGB8: np.dstack([mono] * 3)}[fmt]
    assert np.array_equal(converted.GetNDArray(), expected)
    assert image.GetChunkData().GetFrameID() == 42  # the source keeps its chunks


# ---------------------------------------------------------------------------------------------
# The camera's chunks


def enable_chunks(cam, *selectors):
    cam.ChunkModeActive.SetValue(True)
    for selector in selectors:
        cam.ChunkSelector.SetValue(selector)
        cam.ChunkEnable.SetValue(True)


SELECTORS = [Tervolo.ChunkSelector_CRC, Tervolo.ChunkSelector_FrameID, Tervolo.ChunkSelector_OffsetX,
             Tervolo.ChunkSelector_OffsetY, Tervolo.ChunkSelector_Width, Tervolo.ChunkSelector_Height,
             Tervolo.ChunkSelector_ExposureTime, Tervolo.ChunkSelector_Gain, Tervolo.ChunkSelector_BlackLevel,
             Tervolo.ChunkSelector_PixelFormat, Tervolo.ChunkSelector_Timestamp]


@pytest.fixture
def chunk_camera(camera):
    yield camera
    camera.ChunkModeActive.SetValue(False)
    for selector in SELECTORS:
        camera.ChunkSelector.SetValue(selector)
        camera.ChunkEnable.SetValue(False)


def test_payload_size_grows_by_the_enabled_chunks(chunk_camera):
    cam = chunk_camera
    pixels = 320 * 240
    assert cam.PayloadSize.GetValue() == pixels
    cam.ChunkModeActive.SetValue(True)
    assert cam.PayloadSize.GetValue() == pixels + 8  # the image block's trailer
    enable_chunks(cam, Tervolo.ChunkSelector_FrameID, Tervolo.ChunkSelector_Gain)
    assert cam.PayloadSize.GetValue() == pixels + 8 + 2 * 16
    cam.ChunkSelector.SetValue(Tervolo.ChunkSelector_Width)
    assert cam.ChunkEnable.GetValue() is False  # one value per selector entry
    cam.ChunkSelector.SetValue(Tervolo.ChunkSelector_FrameID)
    assert cam.ChunkEnable.GetValue() is True


def test_chunk_values_reflect_the_frame(chunk_camera):
    cam = chunk_camera
    cam.OffsetX.SetValue(16)
    cam.OffsetY.SetValue(8)
    cam.Gain.SetValue(6.0)
    cam.BlackLevel.SetValue(2.0)
    enable_chunks(cam, *SELECTORS)
    cam.BeginAcquisition()
    try:
        for _ in range(2):
            image = cam.GetNextImage(5000)
            chunks = image.GetChunkData()
            assert chunks.GetFrameID() == image.GetFrameID()
            assert chunks.GetTimestamp() == image.GetTimeStamp()
            assert (chunks.GetWidth(), chunks.GetHeight(), chunks.GetOffsetX(), chunks.GetOffsetY()) == (320, 240, 16, 8)
            assert chunks.GetExposureTime() == pytest.approx(1000.0)
            assert (chunks.GetGain(), chunks.GetBlackLevel()) == (pytest.approx(6.0), pytest.approx(2.0))
            assert chunks.GetCRC() == zlib.crc32(image.GetNDArray().tobytes())
            assert image.HasCRC() and image.CheckCRC()
            assert image.GetTLPayloadType() == Tervolo.PAYLOAD_TYPE_EXTENDED_CHUNK
            assert image.GetChunkLayoutId() != 0
            assert error_code(chunks.GetSequencerSetActive) == Tervolo.CORVANE_ERR_NOT_AVAILABLE
            chunks.SetChunks(cam.GetNodeMap())
            assert cam.ChunkFrameID.GetValue() == image.GetFrameID()
            assert cam.ChunkExposureTime.GetValue() == pytest.approx(1000.0)
            copy = Tervolo.Image.Create(image)  # a deep copy takes the chunks along
            image.Release()
            assert error_code(chunks.GetFrameID) == Tervolo.CORVANE_ERR_INVALID_BUFFER
            assert copy.GetChunkData().GetFrameID() == copy.GetFrameID() and copy.CheckCRC()
    finally:
        cam.EndAcquisition()
        cam.OffsetX.SetValue(0)
        cam.OffsetY.SetValue(0)
        cam.Gain.SetValue(0.0)
        cam.BlackLevel.SetValue(0.0)


def test_without_chunk_mode_an_image_has_no_chunks(camera):
    camera.BeginAcquisition()
    try:
        image = camera.GetNextImage(5000)
        assert error_code(image.GetChunkData().GetFrameID) == Tervolo.CORVANE_ERR_NOT_AVAILABLE
        assert not image.HasCRC()
        image.Release()
    finally:
        camera.EndAcquisition()

# ---------------------------------------------------------------------------------------------
# The on-camera detector


def expected_boxes(frame, sensor, roi):
    """The disc of the scene (centre on two sines, radius a sixth of the height), in the
    delivered image's pixels, computed from the documented path."""
    sw, sh = sensor
    t = frame % 3600
    cx = round(sw / 2 + 0.35 * sw * math.sin(2 * math.pi * t / 120))
    cy = round(sh / 2 + 0.30 * sh * math.sin(2 * math.pi * t / 90))
    r = max(1, round(sh / 6))
    sx, sy = roi["binning"] * roi["decimation"], roi["binning"] * roi["decimation"]

    def ix(x):
        v = x / sx - roi["ox"]
        return roi["w"] - 1 - v if roi["rx"] else v

    def iy(y):
        v = y / sy - roi["oy"]
        return roi["h"] - 1 - v if roi["ry"] else v

    xs, ys = sorted([ix(cx - r), ix(cx + r)]), sorted([iy(cy - r), iy(cy + r)])
    vx = 0.35 * sw * 2 * math.pi / 120 * math.cos(2 * math.pi * t / 120) / sx * (-1 if roi["rx"] else 1)
    vy = 0.30 * sh * 2 * math.pi / 90 * math.cos(2 * math.pi * t / 90) / sy * (-1 if roi["ry"] else 1)
    return {"circle": (ix(cx), iy(cy), r / sx), "rect": (xs[0], ys[0], xs[1], ys[1]),
            "angle": math.degrees(math.atan2(vy, vx)), "centre": (ix(cx), iy(cy)), "half": (r / sx, r / sy)}


ROIS = [
    {"w": 640, "h": 480, "ox": 0, "oy": 0, "binning": 1, "decimation": 1, "rx": False, "ry": False},
    {"w": 320, "h": 240, "ox": 0, "oy": 0, "binning": 2, "decimation": 1, "rx": True, "ry": False},
    {"w": 160, "h": 120, "ox": 0, "oy": 0, "binning": 1, "decimation": 4, "rx": False, "ry": True},
]


@pytest.mark.parametrize("roi", ROIS)
def test_the_detector_reports_the_disc_the_scene_draws(isolated, tmp_path, monkeypatch, roi):
    config = tmp_path / "cameras.json"
    config.write_text(json.dumps({"cameras": [{"serial": "31000001", "width": 640, "height": 480,
                                               "inference": True}]}))
    monkeypatch.setenv("CORVANE_VIRTUAL_CAMERAS", str(config))
    result = isolated(f"""
        import gc, json, struct, Tervolo
        roi = {roi!r}
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        cam = cameras.GetBySerial("31000001")
        cam.Init()
        events = []
        class Handler(Tervolo.DeviceEventHandler):
            def OnDeviceEvent(self, name):
                events.append(bytes(self.GetEventPayloadData()))
        handler = Handler()
        cam.RegisterEventHandler(handler, "EventInference")
        cam.BinningHorizontal.SetValue(roi["binning"]); cam.BinningVertical.SetValue(roi["binning"])
        cam.DecimationHorizontal.SetValue(roi["decimation"]); cam.DecimationVertical.SetValue(roi["decimation"])
        cam.Width.SetValue(roi["w"]); cam.Height.SetValue(roi["h"])
        cam.ReverseX.SetValue(roi["rx"]); cam.ReverseY.SetValue(roi["ry"])
        cam.ChunkModeActive.SetValue(True)
        cam.BeginAcquisition()
        out = []
        for _ in range(4):
            image = cam.GetNextImage(5000)
            chunks = image.GetChunkData()
            result = chunks.GetInferenceBoundingBoxResult()
            boxes = [result.GetBoxAt(i) for i in range(result.GetBoxCount())]
            shapes = {{}}
            for b in boxes:
                if b.boxType == Tervolo.INFERENCE_BOX_TYPE_CIRCLE:
                    shapes["circle"] = (b.circle.centerXCoord, b.circle.centerYCoord, b.circle.radius)
                elif b.boxType == Tervolo.INFERENCE_BOX_TYPE_RECTANGLE:
                    shapes["rect"] = (b.rect.topLeftXCoord, b.rect.topLeftYCoord, b.rect.bottomRightXCoord, b.rect.bottomRightYCoord)
                else:
                    r = b.rotatedRect
                    shapes["rotated"] = (r.topLeftXCoord, r.topLeftYCoord, r.bottomRightXCoord, r.bottomRightYCoord, r.rotationAngle)
                shapes["class"] = b.classId
            out.append({{"frame": image.GetFrameID(), "boxes": shapes, "result": chunks.GetInferenceResult(),
                         "confidence": chunks.GetInferenceConfidence(), "inferenceFrame": chunks.GetInferenceFrameId()}})
            image.Release()
        cam.EndAcquisition()
        cam.UnregisterEventHandler(handler)
        print(json.dumps({{"frames": out, "events": [list(struct.unpack("<IfQ", e)) for e in events]}}))
        cam.DeInit(); del cam; cameras.Clear(); gc.collect(); system.ReleaseInstance()
    """)
    assert result.returncode == 0, result.stderr
    report = json.loads(result.stdout.strip().splitlines()[-1])
    for f in report["frames"]:
        want = expected_boxes(f["frame"], (640, 480), roi)
        got = f["boxes"]
        assert f["inferenceFrame"] == f["frame"] and f["result"] == 1 and got["class"] == 1
        assert got["circle"] == pytest.approx(want["circle"], abs=1)
        assert got["rect"] == pytest.approx(want["rect"], abs=1)
        (cx, cy), (hx, hy) = want["centre"], want["half"]
        assert got["rotated"][:4] == pytest.approx((cx - hx, cy - hy, cx + hx, cy + hy), abs=1)
        assert (got["rotated"][4] - want["angle"] + 180) % 360 - 180 == pytest.approx(0, abs=1)
        x0, y0, x1, y1 = want["rect"]
        visible = (min(x1, roi["w"]) - max(x0, 0)) * (min(y1, roi["h"]) - max(y0, 0)) / ((x1 - x0) * (y1 - y0))
        assert f["confidence"] == pytest.approx(visible, abs=0.02)
    frames = {f["frame"] for f in report["frames"]}
    events = {e[2]: e for e in report["events"]}
    assert frames <= set(events)
    for f in report["frames"]:
        assert events[f["frame"]][0] == 1 and events[f["frame"]][1] == pytest.approx(f["confidence"], abs=1e-6)
