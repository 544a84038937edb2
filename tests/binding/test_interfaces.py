"""Interfaces: listing, cameras per interface, transport-layer maps, plugging, action commands."""
import gc
import json

import _Tervolo
import pytest
import Tervolo

GEV, U3V = "GEV-VIRTUAL-0", "U3V-VIRTUAL-0"


def by_id(system, interface_id):
    for iface in system.GetInterfaces():
        if iface.TLInterface.InterfaceID.GetValue() == interface_id:
            return iface
    raise LookupError(interface_id)


def test_listing_indexing_and_iteration_end(system):
    interfaces = system.GetInterfaces()
    assert len(interfaces) == interfaces.GetSize() == 2
    assert [i.TLInterface.InterfaceID.GetValue() for i in interfaces] == [GEV, U3V]
    assert isinstance(interfaces[0], Tervolo.InterfacePtr) and isinstance(interfaces[0], Tervolo._SWIG_IFacePtr)
    assert interfaces[1] == interfaces.GetByIndex(1) == system.GetInterfaces(False)[1]
    assert isinstance(interfaces[0].get(), Tervolo.IInterface) and interfaces[0].get().IsValid()
    for index in (2, 2**32 - 1, 2**32):
        with pytest.raises(IndexError, match="^Index out of bounds$"):
            interfaces[index]
    with pytest.raises(Tervolo.CorvaneException):
        interfaces.GetByIndex(2)
    system.UpdateInterfaceList()
    copy = Tervolo.InterfaceList(interfaces)
    copy.Append(interfaces)
    assert len(copy) == 2  # an interface is listed once
    copy.Clear()
    assert len(copy) == 0 and len(interfaces) == 2


@pytest.mark.parametrize("interface_id, serial, kind", [
    (GEV, "21000001", Tervolo.InterfaceType_GigEVision),
    (U3V, "21000002", Tervolo.InterfaceType_USB3Vision),
])
def test_cameras_and_transport_layer_map_of_each_interface(system, interface_id, serial, kind):
    iface = by_id(system, interface_id)
    cameras = iface.GetCameras()
    assert len(cameras) == 1 and cameras.GetBySerial(serial) == system.GetCameras().GetBySerial(serial)
    assert len(iface.GetCameras(False)) == 1
    assert iface.UpdateCameras() is False
    tl = iface.TLInterface
    nodemap = iface.GetTLNodeMap()
    assert Tervolo.CStringPtr(nodemap.GetNode("InterfaceID")).GetValue() == interface_id
    assert tl.InterfaceDisplayName.GetValue().startswith("Virtual ")
    assert tl.InterfaceType.GetValue() == kind
    assert tl.DeviceCount.GetValue() == 1
    tl.DeviceSelector.SetValue(0)
    assert tl.DeviceSerialNumber.GetValue() == serial
    tl.DeviceSelector.SetValue(1)
    assert tl.DeviceSerialNumber.GetValue() == ""
    tl.DeviceSelector.SetValue(0)
    camera = cameras[0]
    cameras.Clear()
    assert iface.IsInUse() is True and system.IsInUse() is True
    del camera
    gc.collect()
    assert iface.IsInUse() is False


@pytest.mark.parametrize("serial, transport", [("21000001", "GigEVision"), ("21000002", "USB3Vision")])
def test_device_info_names_the_transport_its_interface_has(system, serial, transport):
    camera = system.GetCameras().GetBySerial(serial)
    assert camera.TLDevice.DeviceType.ToString() == transport
    assert camera.TLDevice.DeviceType.GetValue() == getattr(Tervolo, "DeviceType_" + transport)
    # A transport layer whose interfaces differ in transport is mixed.
    assert system.TLSystem.TLType.ToString() == "Mixed"


def test_clearing_interfaces_refused_while_a_camera_is_held(system):
    interfaces = system.GetInterfaces()
    cameras = interfaces[0].GetCameras()
    with pytest.raises(Tervolo.CorvaneException):
        interfaces.Clear()
    assert len(interfaces) == 2
    cameras.Clear()
    interfaces.Clear()
    assert len(interfaces) == 0


def test_system_transport_layer_member(system):
    assert system.TLSystem.TLVendorName.GetValue() == "Tervolo"
    assert isinstance(_Tervolo.ISystem_TLSystem_get(system.get()), Tervolo.TransportLayerSystem)
    assert not hasattr(_Tervolo, "ISystem_TLSystem_set") and not hasattr(_Tervolo, "IInterface_TLInterface_set")


@pytest.mark.parametrize("call, error, message", [
    (lambda i: i.GetCameras(1), NotImplementedError,
     "Wrong number or type of arguments for overloaded function '_SWIG_IFacePtr_GetCameras'."),
    (lambda i: i.RegisterEventHandler(None), ValueError,
     "invalid null reference in method '_SWIG_IFacePtr_RegisterEventHandler', argument 2 of type "
     "'Corvane::EventHandler &'"),
    (lambda i: Tervolo.InterfacePtr(None), ValueError,
     "invalid null reference in method 'new_InterfacePtr', argument 1 of type 'std::nullptr_t const'"),
    (lambda i: Tervolo.InterfacePtr().GetCameras(), Tervolo.CorvaneException, ""),
])
def test_argument_and_null_errors(system, call, error, message):
    iface = system.GetInterfaces()[0]
    with pytest.raises(error) as info:
        call(iface)
    assert str(info.value).startswith(message)


def test_interface_refuses_handlers_of_other_events(system):
    class Device(Tervolo.DeviceEventHandler):
        def OnDeviceEvent(self, eventName):
            pass

    with pytest.raises(Tervolo.CorvaneException):
        system.GetInterfaces()[0].RegisterEventHandler(Device())


def test_plug_control_and_arrival_removal_handlers(isolated):
    result = isolated("""
        import gc, Tervolo

        class Recorder(Tervolo.InterfaceEventHandler):
            def __init__(self, name):
                super().__init__()
                self.name, self.seen = name, []
            def OnDeviceArrival(self, serialNumber):
                self.seen.append(("arrival", serialNumber, type(serialNumber).__name__))
            def OnDeviceRemoval(self, serialNumber):
                self.seen.append(("removal", serialNumber, type(serialNumber).__name__))

        system = Tervolo.System.GetInstance()
        gev, u3v = system.GetInterfaces()
        on_system, on_gev, on_u3v = Recorder("system"), Recorder("gev"), Recorder("u3v")
        system.RegisterEventHandler(on_system)
        gev.RegisterEventHandler(on_gev)
        u3v.RegisterEventHandler(on_u3v)
        camera = gev.GetCameras()[0]
        nodemap = u3v.GetTLNodeMap()  # either interface's control reaches every camera
        serial = Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial"))
        plug = Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug"))
        unplug = Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug"))

        serial.SetValue("99999999")
        try:
            unplug.Execute()
        except Tervolo.CorvaneException:
            print("unknown", Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_PARAMETER)
        serial.SetValue("21000001")
        unplug.Execute()
        print("done", unplug.IsDone())
        print("count", gev.TLInterface.DeviceCount.GetValue(), u3v.TLInterface.DeviceCount.GetValue())
        print("listed", len(system.GetCameras()), len(gev.GetCameras(False)), len(gev.GetCameras()))
        try:
            camera.Init()
        except Tervolo.CorvaneException:
            print("unplugged camera refused")
        print("changed", gev.UpdateCameras(), gev.UpdateCameras())
        plug.Execute()
        print("count", gev.TLInterface.DeviceCount.GetValue())
        camera.Init()
        print("initialised", camera.IsInitialized())
        camera.DeInit()
        system.UnregisterEventHandler(on_system)
        gev.UnregisterEventHandler(on_gev)
        unplug.Execute()
        plug.Execute()
        for recorder in (on_system, on_gev, on_u3v):
            print(recorder.name, recorder.seen)
        u3v.UnregisterEventHandler(on_u3v)
        del camera, gev, u3v, nodemap, serial, plug, unplug
        gc.collect()
        system.ReleaseInstance()
        print("released")
    """)
    expected = """unknown True
done True
count 0 1
listed 1 0 0
unplugged camera refused
changed False False
count 1
initialised True
system [('removal', 21000001, 'int'), ('arrival', 21000001, 'int')]
gev [('removal', 21000001, 'int'), ('arrival', 21000001, 'int')]
u3v []
released"""
    assert result.stdout.strip() == expected, result.stdout + result.stderr
    assert result.returncode == 0, result.stderr


def test_update_cameras_detects_a_change(isolated):
    result = isolated("""
        import Tervolo
        system = Tervolo.System.GetInstance()
        gev = system.GetInterfaces()[0]
        nodemap = gev.GetTLNodeMap()
        Tervolo.CStringPtr(nodemap.GetNode("VirtualDeviceSerial")).SetValue("21000001")
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDeviceUnplug")).Execute()
        print(gev.UpdateCameras(), gev.UpdateCameras(), len(gev.GetCameras(False)))
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualDevicePlug")).Execute()
        print(len(gev.GetCameras(False)), gev.UpdateCameras(), len(gev.GetCameras(False)))
    """)
    assert result.stdout.split() == ["True", "False", "0", "0", "True", "1"], result.stdout + result.stderr


ACTION_CAMERAS = {"cameras": [
    {"serial": "30000001", "interface": "GigE", "width": 64, "height": 64,
     "deviceKey": 7, "groupKey": 1, "groupMask": 1},
    {"serial": "30000002", "interface": "GigE", "width": 64, "height": 64,
     "deviceKey": 7, "groupKey": 2, "groupMask": 1},
    {"serial": "30000003", "interface": "USB3", "width": 64, "height": 64},
]}


def test_action_commands_trigger_matching_cameras(isolated, tmp_path, monkeypatch):
    config = tmp_path / "cameras.json"
    config.write_text(json.dumps(ACTION_CAMERAS))
    monkeypatch.setenv("CORVANE_VIRTUAL_CAMERAS", str(config))
    result = isolated("""
        import gc, Tervolo
        system = Tervolo.System.GetInstance()
        gev, u3v = system.GetInterfaces()
        cameras = system.GetCameras()
        first, second = cameras.GetBySerial("30000001"), cameras.GetBySerial("30000002")
        for camera in (first, second):
            camera.Init()
            camera.PixelFormat.SetValue(Tervolo.PixelFormat_Mono8)
            camera.TriggerMode.SetValue(Tervolo.TriggerMode_On)
            camera.TriggerSource.SetValue(Tervolo.TriggerSource_Action0)
            camera.BeginAcquisition()

        def frame(camera, timeout):
            try:
                image = camera.GetNextImage(timeout)
            except Tervolo.CorvaneException:
                return "none"
            image.Release()
            return "frame"

        print(system.SendActionCommand(7, 1, 1))
        print(frame(first, 10000), frame(second, 50))
        print(gev.SendActionCommand(7, 2, 1, 0, None, None))
        print(frame(second, 10000), frame(first, 50))
        gev.SendActionCommand(7, 1, 0, 0, None, Tervolo.ActionCommandResult())  # no group bit
        gev.SendActionCommand(8, 1, 1, 5)  # another device key
        print(frame(first, 50), frame(second, 50))
        second.ActionSelector.SetValue(1)  # a second action of the camera's, set by the program
        second.ActionGroupKey.SetValue(5)
        second.ActionGroupMask.SetValue(2)
        print(system.SendActionCommand(7, 5, 2))
        print(frame(second, 10000), frame(first, 50))
        try:
            u3v.SendActionCommand(7, 1, 1)
        except Tervolo.CorvaneException:
            print("usb refused", Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_NOT_AVAILABLE)
        for camera in (first, second):
            camera.EndAcquisition()
            camera.DeInit()
        del camera, first, second
        cameras.Clear()
        gc.collect()
        system.ReleaseInstance()
    """)
    assert result.stdout.split("\n")[:7] == ["None", "frame none", "None", "frame none", "none none",
                                             "None", "frame none"], \
        result.stdout + result.stderr
    assert "usb refused True" in result.stdout, result.stdout + result.stderr
    assert result.returncode == 0, result.stderr


PROTOTYPES = {
    "_SWIG_IFacePtr_SendActionCommand": "Corvane::IInterface::SendActionCommand(unsigned int,unsigned int,"
                                        "unsigned int,unsigned long long,unsigned int *,"
                                        "Corvane::ActionCommandResult []) const",
    "_SWIG_SysPtr_SendActionCommand": "Corvane::ISystem::SendActionCommand(unsigned int,unsigned int,"
                                      "unsigned int,unsigned long long,unsigned int *,"
                                      "Corvane::ActionCommandResult [])",
}


@pytest.mark.parametrize("entry", sorted(PROTOTYPES))
@pytest.mark.parametrize("args", [
    (-1, 1, 1), (1, 2**32, 1), (1, 1, 1.5), (1, 1, 1, -1), (1, 1, 1, 2**64), (1, 1, 1, 0, 5),
    (1, 1, 1, 0, None, []), (1, 1), (1, 1, 1, 0, None, None, None), ("1", 1, 1),
])
def test_action_command_dispatch_errors(system, entry, args):
    target = system if entry.startswith("_SWIG_Sys") else system.GetInterfaces()[0]
    with pytest.raises(NotImplementedError) as info:
        getattr(_Tervolo, entry)(target, *args)
    text = str(info.value)
    assert text.startswith(f"Wrong number or type of arguments for overloaded function '{entry}'.\n"
                           "  Possible C/C++ prototypes are:\n")
    assert "    " + PROTOTYPES[entry] + "\n" in text


@pytest.mark.parametrize("args", [(0, 0, 0), (2**32 - 1, 2**32 - 1, 2**32 - 1, 2**64 - 1),
                                  (1, 1, 1, 0, None), (1, 1, 1, 0, None, None)])
def test_action_command_accepted_forms_return_none(system, args):
    assert system.GetInterfaces()[0].SendActionCommand(*args) is None
    assert _Tervolo.IInterface_SendActionCommand(system.GetInterfaces()[0].get(), *args) is None
    assert _Tervolo.ISystem_SendActionCommand(system.get(), *args) is None


def test_action_command_result_record():
    record = Tervolo.ActionCommandResult()
    assert (record.DeviceAddress, record.Status) == (0, 0)
    record.DeviceAddress = 2**32 - 1
    record.Status = Tervolo.ACTION_COMMAND_STATUS_ACTION_LATE
    assert (record.DeviceAddress, record.Status) == (2**32 - 1, 0x8016)
    for value, error in ((2**32, OverflowError), (-1, OverflowError), ("x", TypeError)):
        with pytest.raises(error, match="ActionCommandResult_DeviceAddress_set"):
            record.DeviceAddress = value
    with pytest.raises(TypeError, match="argument 2 of type 'Corvane::ActionCommandStatus'"):
        record.Status = "late"
    assert (Tervolo.ACTION_COMMAND_STATUS_OK, Tervolo.ACTION_COMMAND_STATUS_NO_REF_TIME,
            Tervolo.ACTION_COMMAND_STATUS_ERROR) == (0, 0x8013, 0x8FFF)


@pytest.mark.parametrize("method, value, message", [
    ("GetSize", "x", "SWIG director type mismatch in output value of type 'unsigned int'"),
    ("GetSize", -1, "SWIG director type mismatch in output value of type 'unsigned int'"),
    ("GetByIndex", 5, "SWIG director type mismatch in output value of type 'Corvane::InterfacePtr'"),
    ("GetByIndex", None, "SWIG director type mismatch in output value of type 'Corvane::InterfacePtr'"),
])
def test_director_result_must_convert(method, value, message):
    class Wrong(Tervolo.InterfaceList):
        def GetSize(self):
            return value

        def GetByIndex(self, index):
            return value

    with pytest.raises((TypeError, OverflowError, ValueError), match=f"^{message}$"):
        getattr(_Tervolo, f"IInterfaceList_{method}")(Wrong(), *(() if method == "GetSize" else (0,)))


def test_director_overrides_reach_native_callers(system):
    real = system.GetInterfaces()

    class Single(Tervolo.InterfaceList):
        def GetSize(self):
            return 1

        def GetByIndex(self, index):
            return real[1]

        def Clear(self):
            raise ValueError("kept")

    lst = Single()
    assert _Tervolo.IInterfaceList_GetSize(lst) == 1 and _Tervolo.InterfaceList_GetSize(lst) == 0
    assert lst[0] == real[1]  # operator[] reaches the Python GetByIndex
    assert lst[5].TLInterface.InterfaceID.GetValue() == U3V
    with pytest.raises(RuntimeError, match="^SWIG director method error. In method 'Clear': ValueError: kept$"):
        _Tervolo.IInterfaceList_Clear(lst)


def test_director_without_init_is_refused():
    class Forgetful(Tervolo.InterfaceList):
        def __init__(self):
            pass

    with pytest.raises(TypeError, match="IInterfaceList_GetSize"):
        _Tervolo.IInterfaceList_GetSize(Forgetful())


@pytest.mark.parametrize("cls, pointer", [("InterfaceList", "Corvane::InterfacePtr"),
                                          ("CameraList", "Corvane::CameraPtr")])
def test_list_overrides_returning_none_or_raising_never_crash(isolated, cls, pointer):
    result = isolated(f"""
        import _Tervolo, Tervolo

        class NoneList(Tervolo.{cls}):
            def GetByIndex(self, index):
                return None

        class Raising(Tervolo.{cls}):
            def GetByIndex(self, index):
                raise IndexError("past the end")

        for lst in (NoneList(), Raising()):
            for call in (lambda: lst[0], lambda: _Tervolo.I{cls}_GetByIndex(lst, 0)):
                try:
                    call()
                except Exception as e:
                    print(type(e).__name__, "|", e)
    """)
    assert result.stdout.splitlines() == [
        f"TypeError | SWIG director type mismatch in output value of type '{pointer}'",
        f"TypeError | SWIG director type mismatch in output value of type '{pointer}'",
        "RuntimeError | SWIG director method error. In method 'GetByIndex': IndexError: past the end",
        "RuntimeError | SWIG director method error. In method 'GetByIndex': IndexError: past the end",
    ], result.stdout + result.stderr


@pytest.mark.parametrize("entry, null", [
    ("_SWIG_SysPtr_TLSystem_get", Tervolo.SystemPtr),
    ("_SWIG_IFacePtr_TLInterface_get", Tervolo.InterfacePtr),
    ("_SWIG_CamPtr_Width_get", Tervolo.CameraPtr),
])
def test_members_through_a_null_pointer_raise(isolated, entry, null):
    result = isolated(f"""
        import _Tervolo, Tervolo
        try:
            _Tervolo.{entry}(Tervolo.{null.__name__}())
        except Tervolo.CorvaneException:
            print(Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_HANDLE)
    """)
    assert result.stdout.split() == ["True"], result.stdout + result.stderr


def test_unplugging_an_interface_takes_its_cameras_and_is_announced(isolated):
    result = isolated("""
        import gc, Tervolo
        system = Tervolo.System.GetInstance()

        class Watcher(Tervolo.SystemEventHandler):
            def __init__(self):
                super().__init__()
                self.seen = []
            def OnInterfaceArrival(self, interfaceID):
                self.seen.append(("arrival", interfaceID))
            def OnInterfaceRemoval(self, interfaceID):
                self.seen.append(("removal", interfaceID))

        class Devices(Tervolo.DeviceArrivalEventHandler):
            def __init__(self):
                super().__init__()
                self.arrived = []
            def OnDeviceArrival(self, serialNumber):
                self.arrived.append(serialNumber)

        watcher, devices = Watcher(), Devices()
        system.RegisterEventHandler(watcher)
        system.RegisterEventHandler(devices)
        interfaces = system.GetInterfaces()
        gige = interfaces[0]
        gige_id = gige.TLInterface.InterfaceID.GetValue()
        nodemap = gige.GetTLNodeMap()
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualInterfaceUnplug")).Execute()
        after_unplug = (len(system.GetInterfaces()), len(system.GetCameras()), gige.get().IsValid())
        Tervolo.CCommandPtr(nodemap.GetNode("VirtualInterfacePlug")).Execute()
        after_plug = (len(system.GetInterfaces()), len(system.GetCameras()), gige.get().IsValid())
        system.UnregisterEventHandler(watcher)
        system.UnregisterEventHandler(devices)
        print(watcher.seen == [("removal", gige_id), ("arrival", gige_id)], after_unplug, after_plug, devices.arrived)
        del gige
        interfaces.Clear()
        gc.collect()
        system.ReleaseInstance()
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "(1,", "1,", "False)", "(2,", "2,", "True)", "[21000001]"], result.stdout
