"""How argument errors spell the smart pointers when they are the receiver: the SDK's template
arguments without their namespace (and without a defaulted base), with the receiver's constness;
reference parameters keep the full spelling."""
import _Tervolo
import pytest
import Tervolo

CAMERA = "Corvane::BasePtr< Camera,ICameraBase >"
RECEIVERS = [
    ("_SWIG_CamPtr_ExposureTime_get", f"{CAMERA} *"),
    ("_SWIG_CamPtr_Init", f"{CAMERA} *"),
    ("_SWIG_CamPtr_IsValid", f"{CAMERA} const *"),
    ("delete__SWIG_CamPtr", f"{CAMERA} *"),
    ("_SWIG_SysPtr_ReleaseInstance", "Corvane::BasePtr< ISystem > *"),
    ("_SWIG_SysPtr_GetTLNodeMap", "Corvane::BasePtr< ISystem > const *"),
    ("_SWIG_IFacePtr_TLInterface_get", "Corvane::BasePtr< IInterface > *"),
    ("_SWIG_IFacePtr_IsValid", "Corvane::BasePtr< IInterface > const *"),
    ("_SWIG_ImgPtr_Release", "Corvane::BasePtr< IImage > *"),
    ("_SWIG_ImgPtr_GetWidth", "Corvane::BasePtr< IImage > const *"),
    ("_SWIG_LogPtr_GetLogMessage", "Corvane::BasePtr< LoggingEventData > *"),
    ("_SWIG_LogPtr_get", "Corvane::BasePtr< LoggingEventData > const *"),
    ("CIntegerPtr_IsValid", "Corvane::GenApi::CPointer< IInteger,IBase > const *"),
    ("_SWIG_CFltPtr___deref__", "Corvane::GenApi::CPointer< IFloat,IBase > const *"),
    ("CNodeMapPtr_IsValid", "Corvane::GenApi::CPointer< INodeMap,INodeMap > const *"),
    ("CDeviceInfoPtr___deref__", "Corvane::GenApi::CPointer< IDeviceInfo,INodeMap > const *"),
]


@pytest.mark.parametrize("function, spelling", RECEIVERS)
def test_receiver_type_in_argument_errors(function, spelling):
    with pytest.raises(TypeError) as info:
        getattr(_Tervolo, function)(42)
    assert str(info.value) == f"in method '{function}', argument 1 of type '{spelling}'"


@pytest.mark.parametrize("function, spelling", [
    ("_SWIG_CamPtr_ExposureTime_get", f"{CAMERA} *"),
    ("_SWIG_ImgPtr_GetWidth", "Corvane::BasePtr< IImage > const *"),
    ("_SWIG_SysPtr_ReleaseInstance", "Corvane::BasePtr< ISystem > *"),
])
def test_null_receiver_is_refused_with_the_same_spelling(function, spelling):
    with pytest.raises(ValueError) as info:
        getattr(_Tervolo, function)(None)
    assert str(info.value) == f"invalid null reference in method '{function}', argument 1 of type '{spelling}'"


@pytest.mark.parametrize("pointer, function, spelling", [
    (Tervolo.CameraPtr, "_SWIG_CamPtr___eq__", "Corvane::BasePtr< Corvane::Camera,Corvane::ICameraBase > const &"),
    (Tervolo.ImagePtr, "_SWIG_ImgPtr___eq__", "Corvane::BasePtr< Corvane::IImage > const &"),
])
def test_reference_parameters_keep_the_full_spelling(pointer, function, spelling):
    with pytest.raises(ValueError) as info:
        getattr(_Tervolo, function)(pointer(), None)
    assert str(info.value) == f"invalid null reference in method '{function}', argument 2 of type '{spelling}'"
