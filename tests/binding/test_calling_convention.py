"""The wrapper frame: argument unpacking, self conversion, dispatch, SDK error translation."""
import _Tervolo
import pytest
import Tervolo

GETCAMERAS_PROTOTYPES = ("Wrong number or type of arguments for overloaded function '_SWIG_SysPtr_GetCameras'.\n"
                         "  Possible C/C++ prototypes are:\n"
                         "    Corvane::ISystem::GetCameras(bool,bool)\n"
                         "    Corvane::ISystem::GetCameras(bool)\n"
                         "    Corvane::ISystem::GetCameras()\n")


def test_wrong_argument_count_is_the_interpreters_type_error():
    with pytest.raises(TypeError, match="CameraBase_BeginAcquisition"):
        _Tervolo.CameraBase_BeginAcquisition()


@pytest.mark.parametrize("bad_self, error, message", [
    (1, TypeError, "in method 'CameraBase_BeginAcquisition', argument 1 of type 'Corvane::CameraBase *'"),
    ("x", TypeError, "in method 'CameraBase_BeginAcquisition', argument 1 of type 'Corvane::CameraBase *'"),
    (None, ValueError,
     "invalid null reference in method 'CameraBase_BeginAcquisition', argument 1 of type 'Corvane::CameraBase *'"),
])
def test_self_conversion(bad_self, error, message):
    with pytest.raises(error) as info:
        _Tervolo.CameraBase_BeginAcquisition(bad_self)
    assert str(info.value) == message


def test_none_self_is_refused_for_every_kind_of_member():
    with pytest.raises(ValueError, match="invalid null reference in method 'LibraryVersion_major_set'"):
        _Tervolo.LibraryVersion_major_set(None, 1)
    with pytest.raises(ValueError, match="invalid null reference in method 'LibraryVersion_major_get'"):
        _Tervolo.LibraryVersion_major_get(None)
    with pytest.raises(ValueError, match="invalid null reference in method 'ICameraList_GetSize'"):
        _Tervolo.ICameraList_GetSize(None)


def test_sdk_error_becomes_corvane_exception_with_class_attributes(system):
    cameras = system.GetCameras()
    camera = cameras[0]
    with pytest.raises(Tervolo.CorvaneException) as info:
        _Tervolo.CameraBase_BeginAcquisition(camera.get())
    exc = Tervolo.CorvaneException
    assert exc.errorcode == Tervolo.CORVANE_ERR_NOT_INITIALIZED
    assert "not initialized" in exc.message
    assert exc.fullmessage.startswith(str(info.value))
    assert str(info.value).startswith("Corvane: ") and exc.message in str(info.value)


def test_overload_dispatch_bool_is_strict(system):
    with pytest.raises(NotImplementedError) as info:
        _Tervolo._SWIG_SysPtr_GetCameras(system, 1)
    assert str(info.value) == GETCAMERAS_PROTOTYPES
    assert len(_Tervolo._SWIG_SysPtr_GetCameras(system, True, False)) == 2
    assert len(system.GetCameras()) == 2


def test_multi_form_comparison_falls_back_to_python(system):
    assert (system == "text") is False
    assert (system != "text") is True
    assert system == Tervolo.System.GetInstance()
    assert Tervolo.SystemPtr() == 0
    with pytest.raises(ValueError) as info:
        system == None  # noqa: E711
    assert str(info.value) == ("invalid null reference in method '_SWIG_SysPtr___eq__', argument 2 of type "
                               "'Corvane::BasePtr< Corvane::ISystem > const &'")


def test_index_errors_end_iteration_and_leave_exception_attributes(system):
    cameras = system.GetCameras()
    before = Tervolo.CorvaneException.errorcode, Tervolo.CorvaneException.message
    with pytest.raises(IndexError, match="^Index out of bounds$"):
        cameras[5]
    assert (Tervolo.CorvaneException.errorcode, Tervolo.CorvaneException.message) == before
    assert len([c for c in cameras]) == 2
    with pytest.raises(OverflowError):
        _Tervolo.ICameraList___getitem__(cameras, -1)  # the proxy counts -1 from the end


def prototypes(function, *lines):
    return (f"Wrong number or type of arguments for overloaded function '{function}'.\n"
            "  Possible C/C++ prototypes are:\n" + "".join(f"    {line}\n" for line in lines))


# Overloaded entries whose prototype lists are part of the contract: each called so that no
# form matches, the list must come back exactly, in this order.
@pytest.mark.parametrize("function, args, expected", [
    ("new_NodeMap", (1, 2), ["Corvane::GenApi::NodeMap::NodeMap(Corvane::GenICam::gcstring)",
                             "Corvane::GenApi::NodeMap::NodeMap()"]),
    ("IEnumerationT_AcquisitionModeEnums_SetValue", (None, "x"),
     ["Corvane::GenApi::IEnumerationT< AcquisitionModeEnums >::SetValue(Corvane::AcquisitionModeEnums,bool)",
      "Corvane::GenApi::IEnumerationT< AcquisitionModeEnums >::SetValue(Corvane::AcquisitionModeEnums)"]),
    ("IEnumerationT_StreamTypeEnum_SetValue", (None, 1, 0),
     ["Corvane::GenApi::IEnumerationT< StreamTypeEnum >::SetValue(Corvane::StreamTypeEnum,bool)",
      "Corvane::GenApi::IEnumerationT< StreamTypeEnum >::SetValue(Corvane::StreamTypeEnum)"]),
    ("CameraBase_GetNextImage", (None, "x"), ["Corvane::CameraBase::GetNextImage(uint64_t,uint64_t)",
                                              "Corvane::CameraBase::GetNextImage(uint64_t)",
                                              "Corvane::CameraBase::GetNextImage()"]),
    ("CameraBase_GetNextImageSync", (None, "x"), ["Corvane::CameraBase::GetNextImageSync(uint64_t)",
                                                  "Corvane::CameraBase::GetNextImageSync()"]),
    ("CameraBase_GetTLStreamNodeMap", (None, "x"), ["Corvane::CameraBase::GetTLStreamNodeMap(uint64_t) const",
                                                    "Corvane::CameraBase::GetTLStreamNodeMap() const"]),
    ("CameraBase_SetUserBuffers", (None,), ["Corvane::CameraBase::SetUserBuffers(void *const,uint64_t)",
                                            "Corvane::CameraBase::SetUserBuffers(void **const,uint64_t const,"
                                            "uint64_t const)"]),
    ("CameraBase_RegisterEventHandler", (None,),
     ["Corvane::CameraBase::RegisterEventHandler(Corvane::EventHandler &)",
      "Corvane::CameraBase::RegisterEventHandler(Corvane::DeviceEventHandler &,Corvane::GenICam::gcstring const &)",
      "Corvane::CameraBase::RegisterEventHandler(Corvane::ImageEventHandler &,uint64_t)"]),
    ("IInterface_GetCameras", (None, 1), ["Corvane::IInterface::GetCameras(bool) const",
                                          "Corvane::IInterface::GetCameras() const"]),
    ("new_InterfaceList", (None, 1, 2), ["Corvane::InterfaceList::InterfaceList()",
                                         "Corvane::InterfaceList::InterfaceList(PyObject *,"
                                         "Corvane::InterfaceList const &)"]),
])
def test_prototype_lists_in_contract_order(function, args, expected):
    with pytest.raises(NotImplementedError) as info:
        getattr(_Tervolo, function)(*args)
    assert str(info.value) == prototypes(function, *expected)
