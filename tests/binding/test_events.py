"""Handlers subclassed in Python: director errors, logging delivered on the SDK's thread."""
import threading

import _Tervolo
import pytest
import Tervolo


class ArrivalRaising(Tervolo.DeviceArrivalEventHandler):
    def __init__(self, error):
        super().__init__()
        self.error = error

    def OnDeviceArrival(self, serialNumber):
        raise self.error


@pytest.mark.parametrize("error, text", [
    (ValueError("word"), "SWIG director method error. In method 'OnDeviceArrival': ValueError: word"),
    (KeyError, "SWIG director method error. In method 'OnDeviceArrival': KeyError: "),
])
def test_override_raising_through_a_wrapper(error, text):
    handler = ArrivalRaising(error)
    with pytest.raises(RuntimeError) as info:
        _Tervolo.IDeviceArrivalEventHandler_OnDeviceArrival(handler, 2**40)
    assert str(info.value) == text


@pytest.mark.parametrize("entry, cls, name", [
    ("DeviceArrivalEventHandler_OnDeviceArrival", ArrivalRaising, "Corvane::DeviceArrivalEventHandler::OnDeviceArrival"),
])
def test_pure_virtual_called_on_a_bound_instance(entry, cls, name):
    with pytest.raises(RuntimeError) as info:
        getattr(_Tervolo, entry)(cls(ValueError()), 1)
    assert str(info.value) == f"SWIG director pure virtual method called {name}"


def test_system_handler_pure_virtual():
    class Handler(Tervolo.SystemEventHandler):
        pass

    with pytest.raises(RuntimeError, match="^SWIG director pure virtual method called "
                                          "Corvane::SystemEventHandler::OnInterfaceArrival$"):
        _Tervolo.SystemEventHandler_OnInterfaceArrival(Handler(), "GEV-0")


@pytest.mark.parametrize("cls", ["DeviceEventHandler", "LoggingEventHandler", "SystemEventHandler",
                                 "InterfaceEventHandler", "DeviceRemovalEventHandler"])
def test_abstract_handlers_cannot_be_made_directly(cls):
    with pytest.raises(RuntimeError, match="^accessing abstract class or protected constructor$"):
        getattr(_Tervolo, f"new_{cls}")(None)


def test_event_type_and_empty_payload():
    class Handler(Tervolo.DeviceEventHandler):
        def OnDeviceEvent(self, eventName):
            pass

    handler = Handler()
    assert handler.GetEventType() == Tervolo.CORVANE_EVENT_DEVICE
    payload = handler.GetEventPayloadData()
    assert payload.dtype.name == "uint8" and payload.shape == (0,) and payload.flags.writeable
    assert handler.GetDeviceEventName() == "" and handler.GetDeviceEventId() == 0
    handler.SetEventType(Tervolo.CORVANE_EVENT_UNKNOWN)
    assert handler.GetEventType() == Tervolo.CORVANE_EVENT_UNKNOWN


@pytest.mark.parametrize("override, error", [("text", TypeError), (-1, OverflowError)])
def test_director_result_type_mismatch(override, error):
    class Handler(Tervolo.DeviceEventHandler):
        def OnDeviceEvent(self, eventName):
            pass

        def GetDeviceEventId(self):
            return override

    with pytest.raises(error, match="^SWIG director type mismatch in output value of type 'uint64_t'$"):
        _Tervolo.IDeviceEventHandler_GetDeviceEventId(Handler())


def test_device_event_name_must_be_a_gcstring():
    class Handler(Tervolo.DeviceEventHandler):
        def OnDeviceEvent(self, eventName):
            pass

        def GetDeviceEventName(self):
            return "a str"

    with pytest.raises(TypeError, match="output value of type 'Corvane::GenICam::gcstring'"):
        _Tervolo.IDeviceEventHandler_GetDeviceEventName(Handler())


class Recorder(Tervolo.LoggingEventHandler):
    def __init__(self):
        super().__init__()
        self.records = []
        self.threads = set()

    def OnLogEvent(self, eventPtr):
        self.threads.add(threading.get_ident())
        self.records.append(eventPtr)


def test_logging_records_arrive_on_an_sdk_thread_and_stay_readable():
    system = Tervolo.System.GetInstance()
    recorder = Recorder()
    system.RegisterLoggingEventHandler(recorder)
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_INFO)
    cameras = system.GetCameras()
    camera = cameras[0]
    camera.Init()
    camera.DeInit()
    with pytest.raises(Tervolo.CorvaneException):
        camera.EndAcquisition()
    del camera
    cameras.Clear()
    system.ReleaseInstance()  # delivers what is queued before it returns
    messages = [(r.GetPriority(), r.GetPriorityName(), r.GetCategoryName(), r.GetLogMessage()) for r in recorder.records]
    assert (600, "INFO", "Camera", "Camera 21000001 initialized") in messages
    assert any(p == Tervolo.LOG_LEVEL_ERROR and "not streaming" in m for p, _, _, m in messages)
    assert threading.get_ident() not in recorder.threads
    record = recorder.records[0]
    assert record.GetTimestamp() and record.GetThreadName()
    assert isinstance(record.GetNDC(), str)


def test_threshold_filters_and_unregister_stops_delivery(system):
    recorder = Recorder()
    system.RegisterLoggingEventHandler(recorder)
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_ERROR)
    cameras = system.GetCameras()
    cameras[0].Init()  # INFO: filtered out
    cameras[0].DeInit()
    system.UnregisterLoggingEventHandler(recorder)
    with pytest.raises(Tervolo.CorvaneException):
        system.UnregisterLoggingEventHandler(recorder)
    with pytest.raises(Tervolo.CorvaneException):
        cameras[0].EndAcquisition()  # ERROR, but nobody is registered any more
    cameras.Clear()
    assert [r.GetPriority() for r in recorder.records if r.GetPriority() > Tervolo.LOG_LEVEL_ERROR] == []
    assert not any("not streaming" in r.GetLogMessage() for r in recorder.records)


def test_handler_error_on_sdk_thread_is_reported_not_lost(isolated):
    result = isolated("""
        import sys, Tervolo
        reported = []
        sys.unraisablehook = lambda info: reported.append(type(info.exc_value).__name__)
        class Failing(Tervolo.LoggingEventHandler):
            def OnLogEvent(self, eventPtr):
                raise ValueError("handler bug")
        system = Tervolo.System.GetInstance()
        handler = Failing()
        system.RegisterLoggingEventHandler(handler)
        system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_INFO)
        cameras = system.GetCameras()
        cameras[0].Init()
        cameras[0].DeInit()
        cameras.Clear()
        system.ReleaseInstance()
        print(reported)
    """)
    assert result.returncode == 0, result.stderr
    assert "ValueError" in result.stdout


def test_dropping_a_registered_handler_is_safe(isolated):
    result = isolated("""
        import gc, Tervolo
        class Quiet(Tervolo.LoggingEventHandler):
            def OnLogEvent(self, eventPtr):
                pass
        system = Tervolo.System.GetInstance()
        system.RegisterLoggingEventHandler(Quiet())  # the only reference is dropped at once
        gc.collect()
        system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_DEBUG)
        cameras = system.GetCameras()
        cameras[0].Init()
        cameras.Clear()
        system.ReleaseInstance()
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr
