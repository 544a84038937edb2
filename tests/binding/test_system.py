"""The system singleton and the smart-pointer proxy pattern."""
import gc

import _Tervolo
import pytest
import Tervolo


def test_get_instance_gives_distinct_valid_proxies_of_one_system(system):
    other = Tervolo.System.GetInstance()
    assert other is not system
    assert other.IsValid() and bool(other)
    assert other == system
    assert isinstance(other, Tervolo.SystemPtr) and isinstance(other, Tervolo._SWIG_SysPtr)
    assert isinstance(other.get(), Tervolo.ISystem)


def test_empty_pointers_are_false():
    for empty in (Tervolo._SWIG_SysPtr(), Tervolo.SystemPtr(), Tervolo.SystemPtr(0)):
        assert not empty
        assert not empty.IsValid()
        assert empty.get() is None


@pytest.mark.parametrize("args, error, message", [
    ((None,), ValueError, "invalid null reference in method 'new_SystemPtr', argument 1 of type 'std::nullptr_t const'"),
    (("x",), NotImplementedError, "Wrong number or type of arguments for overloaded function 'new_SystemPtr'."),
])
def test_system_pointer_constructor_errors(args, error, message):
    with pytest.raises(error) as info:
        Tervolo.SystemPtr(*args)
    assert str(info.value).startswith(message)


def test_null_forwarding_is_a_corvane_exception():
    with pytest.raises(Tervolo.CorvaneException):
        Tervolo.SystemPtr().GetCameras()
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_HANDLE


def test_library_version(system):
    v = system.GetLibraryVersion()
    assert (v.major, v.minor, v.type, v.build) == (2, 7, 0, 128)
    assert isinstance(_Tervolo._SWIG_SysPtr_GetLibraryVersion(system), Tervolo.LibraryVersion)


def test_release_refused_while_a_camera_is_held(isolated):
    result = isolated("""
        import gc, Tervolo
        system = Tervolo.System.GetInstance()
        cameras = system.GetCameras()
        camera = cameras[0]
        print(system.IsInUse())
        try:
            system.ReleaseInstance()
        except Tervolo.CorvaneException as e:
            print(Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_RESOURCE_IN_USE)
        cameras.Clear()
        del camera
        gc.collect()
        print(system.IsInUse())
        system.ReleaseInstance()
        try:
            system.GetCameras()
        except Tervolo.CorvaneException:
            print("stale", Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_HANDLE)
        print(len(Tervolo.System.GetInstance().GetCameras()))
    """)
    assert result.stdout.split() == ["True", "True", "False", "stale", "True", "2"], result.stderr


def test_logging_priority_level_round_trip(system):
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_WARN)
    assert system.GetLoggingEventPriorityLevel() == Tervolo.LOG_LEVEL_WARN
    assert _Tervolo.ISystem_GetLoggingEventPriorityLevel(system.get()) == Tervolo.LOG_LEVEL_WARN


def test_camera_acquisition_cycle(system):
    cameras = system.GetCameras()
    camera = cameras.GetBySerial("21000001")
    with pytest.raises(Tervolo.CorvaneException):
        camera.BeginAcquisition()
    camera.Init()
    camera.BeginAcquisition()
    assert camera.IsStreaming()
    camera.EndAcquisition()
    camera.DeInit()
    assert not camera.IsInitialized()
    del camera
    cameras.Clear()
    gc.collect()


def test_a_broken_camera_configuration_is_an_error_not_a_crash(isolated, tmp_path, monkeypatch):
    config = tmp_path / "cameras.json"
    config.write_text('{"cameras": [{"serial": "1", "lineTimeNs": 0}]}')
    monkeypatch.setenv("CORVANE_VIRTUAL_CAMERAS", str(config))
    result = isolated("""
        import Tervolo
        for attempt in range(2):
            try:
                Tervolo.System.GetInstance().GetCameras()
            except Tervolo.CorvaneException as error:
                print("refused", Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_INVALID_PARAMETER)
    """)
    assert result.stdout.split("\n")[:2] == ["refused True"] * 2, result.stdout + result.stderr
    assert result.returncode == 0 and "terminate" not in result.stderr, result.stderr
