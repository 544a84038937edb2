"""Named feature members of cameras and of the transport-layer classes."""
import _Tervolo
import pytest
import Tervolo

NODE_TYPES = {"IInteger": 328, "IFloat": 60, "IBoolean": 49, "ICommand": 37, "IString": 16, "IRegister": 3}


def feature_names(prefix):
    # `<prefix>get` itself is the pointer's get(), not a member.
    return sorted(name[len(prefix):-4] for name in dir(_Tervolo)
                  if name.startswith(prefix) and name.endswith("_get") and name != f"{prefix}get")


def test_camera_and_pointer_offer_the_same_674_features():
    camera = feature_names("Camera_")
    pointer = feature_names("_SWIG_CamPtr_")
    assert len(camera) == 674
    assert sorted(set(pointer) - set(camera)) == ["TLDevice", "TLStream"]
    assert not [name for name in camera if not hasattr(_Tervolo, f"Camera_{name}_set")]


@pytest.mark.parametrize("cls, count", [("TransportLayerSystem", 26), ("TransportLayerInterface", 48),
                                        ("TransportLayerDevice", 43), ("TransportLayerStream", 40)])
def test_transport_layer_feature_counts(cls, count):
    assert len(feature_names(f"{cls}_")) == count


def test_feature_types_and_typed_enumerations(camera):
    counts = {}
    for name in feature_names("Camera_"):
        node = getattr(camera, name)
        kind = type(node).__name__
        counts[kind if not kind.startswith("IEnumerationT_") else "enum"] = counts.get(
            kind if not kind.startswith("IEnumerationT_") else "enum", 0) + 1
        if kind.startswith("IEnumerationT_"):
            assert kind == f"IEnumerationT_{name}Enums"
    assert counts == {**NODE_TYPES, "enum": 181}


@pytest.mark.parametrize("feature, value", [
    ("DeviceSerialNumber", "21000001"), ("DeviceVendorName", "Tervolo"), ("SensorWidth", 1440),
    ("SensorHeight", 1080), ("Width", 320), ("PixelFormat", Tervolo.PixelFormat_Mono8),
    ("AcquisitionMode", Tervolo.AcquisitionMode_Continuous), ("PayloadSize", 320 * 240),
    ("ExposureTime", 1000.0), ("TriggerMode", Tervolo.TriggerMode_Off),
])
def test_sample_values(camera, feature, value):
    assert getattr(camera, feature).GetValue() == value


@pytest.mark.parametrize("feature, member, entry_value", [
    ("PixelFormat", "PixelFormat_Mono8", 0x01080001),
    ("PixelFormat", "PixelFormat_Mono12p", 0x010C0047),
    ("PixelFormat", "PixelFormat_Mono16", 0x01100007),
    ("AcquisitionMode", "AcquisitionMode_SingleFrame", None),
])
def test_members_map_to_entries_by_name(camera, feature, member, entry_value):
    node = getattr(camera, feature)
    node.SetValue(getattr(Tervolo, member))
    assert node.GetValue() == getattr(Tervolo, member)
    symbolic = member.split("_", 1)[1]
    assert node.GetCurrentEntry().GetSymbolic() == symbolic
    if entry_value is not None:
        assert node.GetIntValue() == entry_value


def test_every_readable_feature_reads(camera):
    unreadable = []
    for name in feature_names("Camera_"):
        node = getattr(camera, name)
        if not Tervolo.IsReadable(node.GetAccessMode()):
            continue
        try:
            if isinstance(node, Tervolo.IRegister):
                node.Get(node.GetLength())
            elif isinstance(node, Tervolo.ICommand):
                node.IsDone()
            elif isinstance(node, Tervolo.IEnumeration):
                node.GetIntValue()
            else:
                node.GetValue()
        except Exception as error:  # noqa: BLE001 - collect every failure
            unreadable.append((name, str(error)))
    assert unreadable == []


def test_members_before_init_and_after_deinit_are_placeholders():
    system = Tervolo.System.GetInstance()
    cameras = system.GetCameras()
    cam = cameras[0]
    try:
        assert cam.Width.GetAccessMode() == Tervolo.NI
        with pytest.raises(Tervolo.CorvaneException):
            cam.Width.GetValue()
        cam.Init()
        assert cam.Width.GetAccessMode() == Tervolo.RW
        cam.DeInit()
        assert cam.Width.GetAccessMode() == Tervolo.NI
        with pytest.raises(Tervolo.CorvaneException):
            cam.ExposureTime.SetValue(100.0)
    finally:
        del cam
        cameras.Clear()
        system.ReleaseInstance()


def test_assigning_a_feature_changes_nothing(camera):
    camera.Width = camera.Height
    assert camera.Width.GetValue() == 320
    with pytest.raises(TypeError) as info:
        camera.PixelFormat = camera.Width
    assert str(info.value) == ("in method '_SWIG_CamPtr_PixelFormat_set', argument 2 of type "
                               "'Corvane::GenApi::IEnumerationT< Corvane::PixelFormatEnums > &'")
    with pytest.raises(ValueError, match="invalid null reference in method '_SWIG_CamPtr_Width_set'"):
        camera.Width = None


def test_pointer_and_camera_reach_the_same_node(camera):
    camera.Gain.SetValue(3.0)
    assert camera.get().Gain.GetValue() == 3.0
    assert camera.Gain.GetName() == camera.get().Gain.GetName() == "Gain"


def test_transport_layer_classes_over_any_node_map(camera):
    device = Tervolo.TransportLayerDevice(camera.GetTLDeviceNodeMap())
    assert device.DeviceSerialNumber.GetValue() == "21000001"
    assert camera.TLDevice.DeviceSerialNumber.GetValue() == "21000001"
    # The camera's own map has some of these features and lacks others.
    over_camera_map = Tervolo.TransportLayerDevice(camera.GetNodeMap())
    assert over_camera_map.DeviceSerialNumber.GetValue() == "21000001"
    assert over_camera_map.GevDeviceForceIP.GetAccessMode() == Tervolo.NI
    with pytest.raises(TypeError, match="in method 'new_TransportLayerDevice', argument 1 of type "
                                        "'Corvane::GenApi::INodeMap \\*'"):
        Tervolo.TransportLayerDevice("map")


def test_raw_port_access_reaches_the_register_space(camera):
    address = Tervolo.CRegisterPtr(camera.GetNodeMap().GetNode("WidthReg")).GetAddress()
    camera.WritePort(address, 256)
    assert camera.Width.GetValue() == 256  # the node map sees what the port wrote
    assert camera.ReadPort(address) == 256
    assert camera.get().ReadPort(address) == 256
    for bad in (-1, 2**32):
        with pytest.raises(OverflowError, match="in method '_SWIG_CamPtr_WritePort', argument 3 of type 'uint32_t'"):
            camera.WritePort(address, bad)
    with pytest.raises(Tervolo.CorvaneException):
        camera.ReadPort(0x10)  # outside the register space


def test_user_sets_save_and_load(camera):
    camera.Width.SetValue(800)
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_UserSet1)
    camera.UserSetSave.Execute()
    camera.Width.SetValue(640)
    camera.UserSetLoad.Execute()
    assert camera.Width.GetValue() == 800
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_UserSet0)
    with pytest.raises(Tervolo.CorvaneException, match="never saved"):
        camera.UserSetLoad.Execute()
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_Default)
    camera.UserSetLoad.Execute()
    assert camera.Width.GetValue() == 1440  # factory settings: the whole sensor


def test_device_temperature_is_live(camera):
    first = camera.DeviceTemperature.GetValue()
    camera.BeginAcquisition()
    warm = camera.DeviceTemperature.GetValue()
    camera.EndAcquisition()
    assert 20.0 < first < warm < 60.0


def test_payload_settings_are_locked_while_streaming(camera):
    locked = [camera.Width, camera.Height, camera.PixelFormat, camera.BinningHorizontal, camera.DecimationVertical]
    live = [camera.ExposureTime, camera.Gain, camera.OffsetX]
    assert all(Tervolo.IsWritable(node) for node in locked + live)
    camera.BeginAcquisition()
    try:
        assert camera.TLParamsLocked.GetValue() == 1
        for node in locked:
            assert node.GetAccessMode() == Tervolo.RO and not Tervolo.IsWritable(node)
        with pytest.raises(Tervolo.CorvaneException):
            camera.Width.SetValue(640)
        assert Tervolo.CorvaneException.errorcode == Tervolo.GENICAM_ERR_ACCESS
        camera.ExposureTime.SetValue(2000.0)   # what does not change the payload stays writable
        image = camera.GetNextImage(2000)
        assert (image.GetWidth(), image.GetHeight()) == (camera.Width.GetValue(), camera.Height.GetValue()) == (320, 240)
        image.Release()
    finally:
        camera.EndAcquisition()
    assert camera.TLParamsLocked.GetValue() == 0
    camera.Width.SetValue(640)
    assert Tervolo.IsWritable(camera.Width)


@pytest.mark.parametrize("selector,feature,values", [
    ("BalanceRatioSelector", "BalanceRatio", {"Red": 2.5, "Blue": 0.75}),
    ("LineSelector", "LineInverter", {"Line0": True, "Line1": False, "Line3": True}),
    ("TriggerSelector", "TriggerDelay", {"AcquisitionStart": 5.0, "FrameStart": 120.0, "FrameBurstStart": 0.0}),
    ("LUTIndex", "LUTValue", {0: 17, 1: 4000, 4095: 3}),
])
def test_selected_features_keep_one_value_per_selector_value(color_camera, selector, feature, values):
    camera = color_camera
    select, node = getattr(camera, selector), getattr(camera, feature)

    def choose(key):
        if isinstance(key, int):
            select.SetValue(key)
        else:
            select.SetIntValue(select.GetEntryByName(key).GetValue())

    for key, value in values.items():
        choose(key)
        node.SetValue(value)
    for key, value in reversed(list(values.items())):
        choose(key)
        assert node.GetValue() == value, key
    # a user set keeps every selector value's setting
    camera.UserSetSelector.SetValue(Tervolo.UserSetSelector_UserSet1)
    camera.UserSetSave.Execute()
    for key in values:
        choose(key)
        node.SetValue(type(values[key])(0) if not isinstance(values[key], float) else 1.0)
    camera.UserSetLoad.Execute()
    for key, value in values.items():
        choose(key)
        assert node.GetValue() == value, key


MONO_ONLY, COLOR_ONLY = ["Mono8", "Mono12p", "Mono16"], ["BayerRG8", "BayerRG12p", "RGB8", "BGRa8", "YCbCr8"]


@pytest.mark.parametrize("fixture, offered, absent", [
    ("camera", MONO_ONLY, COLOR_ONLY + ["BayerGB8"]),
    # a colour camera: its own mosaic and what it makes of it, luma included; never other mosaics
    ("color_camera", MONO_ONLY + COLOR_ONLY, ["BayerGB8", "BayerBG16", "BayerGR10p"]),
])
def test_pixel_formats_follow_the_sensor(request, fixture, offered, absent):
    camera = request.getfixturevalue(fixture)
    node = camera.PixelFormat
    symbolics = set(node.GetSymbolics())
    assert set(offered) <= symbolics and not symbolics & set(absent)
    # formats no virtual sensor delivers are not offered either
    assert not symbolics & {"Coord3D_ABC32f", "Mono1p", "RGB16", "Confidence8"}
    for name in absent:
        assert not Tervolo.IsAvailable(node.GetEntryByName(name))
        with pytest.raises(Tervolo.CorvaneException):
            node.SetValue(getattr(Tervolo, f"PixelFormat_{name}"))
        assert node.GetValue() == Tervolo.PixelFormat_Mono8  # unchanged


COLOR_FEATURES = ["BalanceRatio", "BalanceRatioSelector", "BalanceWhiteAuto", "Saturation",
                  "ColorTransformationValue", "ColorTransformationEnable"]


@pytest.mark.parametrize("fixture, available", [("camera", False), ("color_camera", True)])
def test_colour_features_exist_on_colour_sensors_only(request, fixture, available):
    camera = request.getfixturevalue(fixture)
    assert camera.PixelColorFilter.GetValue() == (
        Tervolo.PixelColorFilter_BayerRG if available else Tervolo.PixelColorFilter_None)
    for name in COLOR_FEATURES:
        node = getattr(camera, name)
        assert Tervolo.IsAvailable(node) == available, name
        assert (node.GetAccessMode() == Tervolo.NA) != available, name
    assert Tervolo.IsAvailable(camera.Gain) and Tervolo.IsAvailable(camera.ExposureTime)


def test_region_moves_while_streaming(camera):
    """Offsets and mirroring keep the payload, so they stay writable and the next frames follow."""
    camera.BeginAcquisition()
    try:
        camera.OffsetX.SetValue(64)
        camera.ReverseX.SetValue(True)
        assert camera.OffsetX.GetValue() == 64 and camera.ReverseX.GetValue()
        for _ in range(20):  # frames rendered before the change may still be queued
            image = camera.GetNextImage(2000)
            moved = image.GetXOffset() == 64
            image.Release()
            if moved:
                break
        assert moved
    finally:
        camera.EndAcquisition()


@pytest.mark.parametrize("fixture, tl_type, gige", [
    ("camera", Tervolo.DeviceTLType_GigEVision, True), ("color_camera", Tervolo.DeviceTLType_USB3Vision, False),
])
def test_transport_features_follow_the_interface(request, fixture, tl_type, gige):
    camera = request.getfixturevalue(fixture)
    assert camera.DeviceTLType.GetValue() == tl_type
    for name in ["GevSCPSPacketSize", "GevCurrentIPAddress", "GevTimestampTickFrequency"]:
        assert Tervolo.IsAvailable(getattr(camera, name)) == gige, name


@pytest.mark.parametrize("name", ["CxpLinkConfiguration", "Scan3dCoordinateScale", "SerialPortBaudRate",
                                  "LogicBlockSelector", "TransferStart", "GevIEEE1588"])
def test_what_the_simulator_cannot_do_is_not_implemented(camera, name):
    node = getattr(camera, name)
    assert node.GetAccessMode() == Tervolo.NI and not Tervolo.IsImplemented(node)
    with pytest.raises(Tervolo.CorvaneException):
        node.GetValue() if not hasattr(node, "Execute") else node.Execute()
