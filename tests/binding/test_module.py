"""Import of _Tervolo: cvar, CorvaneException and the constants the frame adds."""
import _Tervolo
import pytest
import Tervolo


def test_cvar_variables_are_read_only_with_their_values():
    cvar = _Tervolo.cvar
    assert cvar.EVENT_TIMEOUT_NONE == 0
    assert cvar.EVENT_TIMEOUT_INFINITE == 18446744073709551615
    assert cvar.gcstring_npos == 2**64 - 1
    assert repr(cvar) == "<Swig global variables>"
    assert str(cvar) == "(gcstring_npos, EVENT_TIMEOUT_INFINITE, EVENT_TIMEOUT_NONE)"
    for name in ("EVENT_TIMEOUT_NONE", "EVENT_TIMEOUT_INFINITE", "gcstring_npos"):
        with pytest.raises(AttributeError, match=f"^Variable {name} is read-only.$"):
            setattr(cvar, name, 1)
    with pytest.raises(AttributeError, match="^Unknown C global variable 'nothing'$"):
        cvar.nothing


def test_corvane_exception_class():
    exc = _Tervolo.CorvaneException
    assert exc.__name__ == "CorvaneException"
    assert exc.__module__ == "_Tervolo"
    assert issubclass(exc, Exception)
    assert exc.__doc__ == ("Exception class for the Tervolo module. This class has these attributes: "
                           "message, errorcode, fullmessage")
    assert Tervolo.CorvaneException is exc


def test_exception_attributes_start_empty(isolated):
    result = isolated("""
        import _Tervolo
        e = _Tervolo.CorvaneException
        print(e.errorcode, repr(e.message), repr(e.fullmessage))
    """)
    assert result.stdout.strip() == "0 '' ''", result.stderr


@pytest.mark.parametrize("name, value", [
    ("CORVANE_ERR_SUCCESS", 0), ("CORVANE_ERR_TIMEOUT", -1011), ("CORVANE_ERR_RESOURCE_IN_USE", -1004),
    ("GENICAM_ERR_BAD_ALLOCATION", -2010), ("CORVANE_ERR_CUSTOM_ID", -10000),
    ("CORVANE_EVENT_UNKNOWN", 7), ("IMAGE_UNKNOWN_ERROR", -1), ("IMAGE_FILE_FORMAT_FORCE_32BITS", 2147483647),
    ("TIFFOption_NONE", 1), ("LOG_LEVEL_OFF", -1), ("LOG_LEVEL_ERROR", 300), ("LOG_LEVEL_NOTSET", 800),
    ("ACTION_COMMAND_STATUS_ERROR", 0x8FFF), ("CCM_APPLICATION_MICROSCOPY", 1),
    ("RW", 4), ("NI", 0), ("xvAll", -1), ("_Undefined", -1), ("Yes", 1), ("No", 0), ("_UndefinedVisibility", 99),
    ("_UndefinedEXMLValidation", 0x08000000), ("intfIPort", 11), ("v1_1", 2),
])
def test_constant_values(name, value):
    assert getattr(_Tervolo, name) == value
    assert type(getattr(_Tervolo, name)) is int


def test_numpy_import_failure_is_an_import_error(isolated, tmp_path):
    # A NumPy that cannot be imported makes the module's import fail cleanly.
    (tmp_path / "numpy").mkdir()
    (tmp_path / "numpy" / "__init__.py").write_text("raise ImportError('no numpy here')\n")
    result = isolated(f"""
        import sys
        sys.path.insert(0, {str(tmp_path)!r})
        try:
            import _Tervolo
        except ImportError as e:
            print("ImportError:", e)
    """)
    assert "ImportError: numpy.core.multiarray failed to import" in result.stdout, result.stderr


def test_method_table_shape():
    entries = [n for n in dir(_Tervolo) if callable(getattr(_Tervolo, n)) and not isinstance(getattr(_Tervolo, n), type)]
    assert "SWIG_PyInstanceMethod_New" in entries
    assert not [n for n in entries if n.endswith("_swiginit")]
    assert _Tervolo.System_GetInstance.__doc__ == "System_GetInstance() -> SystemPtr"
    assert _Tervolo.System_swigregister.__doc__ is None
    doc = _Tervolo.System_GetCameras.__doc__
    assert "GetCameras(updateInterfaces=True, updateCameras=True) -> CameraList" in doc
    assert "Parameters\n----------\n" in doc


def test_initialisation_order_of_the_module_dictionary():
    names = list(vars(_Tervolo))
    position = {name: i for i, name in enumerate(names)}
    # cvar first, then the core constants, the exception class, and the GenApi enumerations.
    assert position["cvar"] < position["CORVANE_ERR_SUCCESS"] < position["CCM_APPLICATION_MICROSCOPY"]
    assert position["CCM_APPLICATION_MICROSCOPY"] < position["CorvaneException"] < position["Signed"]
    assert position["Signed"] < position["_Undefined"]


STRING_CONSTANTS = {
    "__LINE_STR__": "242",
    "__LOCATION__": "..\\..\\include\\CorvGenApi\\GCUtilities(243)",
    "__WARN__": "..\\..\\include\\CorvGenApi\\GCUtilities(247) : WARNING : ",
    "__ERR__": "..\\..\\include\\CorvGenApi\\GCUtilities(248) : ERROR : ",
    "__TODO__": "..\\..\\include\\CorvGenApi\\GCUtilities(249) : TBD : ",
}


def test_exactly_the_module_constants():
    integers = [name for name, value in vars(_Tervolo).items() if type(value) is int]
    strings = {name: value for name, value in vars(_Tervolo).items()
               if type(value) is str and name not in ("__name__", "__doc__", "__package__", "__file__")}
    assert len(integers) == 2026
    assert strings == STRING_CONSTANTS


@pytest.mark.parametrize("name, value", [
    ("NUM_PIXELFORMAT", 254), ("UNKNOWN_PIXELFORMAT", 253), ("PixelFormat_Mono8", 0),
    ("AcquisitionMode_Continuous", 0), ("NUM_ACQUISITIONMODE", 3), ("NUMSTREAMTYPE", 6), ("NUMTLTYPE", 7),
    ("StreamBufferHandlingMode_NewestOnly", 2), ("USE_TEMP_CACHE_FILE", 1), ("ORBEX_CORVANE_VERSION_MAJOR", 2),
    ("ORBEX_CORVANE_VERSION_BUILD", 128), ("INFERENCE_BOX_TYPE_ROTATED_RECTANGLE", 2),
    ("ImageUtilityHeatmap_HEATMAP_BLACK", 1), ("ImageUtilityPolarization_QUADRANT_I135", 3),
])
def test_feature_and_late_constants(name, value):
    assert getattr(_Tervolo, name) == value


def test_constant_groups_follow_the_initialisation_order():
    position = {name: i for i, name in enumerate(vars(_Tervolo))}
    order = ["CCM_APPLICATION_MICROSCOPY", "CorvaneException", "LUTSelector_LUT1", "NUM_CXPPOCXPSTATUS", "Signed",
             "_Undefined", "USE_TEMP_CACHE_FILE", "__TODO__", "StreamType_GigEVision", "NUMTLTYPE",
             "INFERENCE_BOX_TYPE_RECTANGLE", "ORBEX_CORVANE_VERSION_MAJOR", "ORBEX_CORVANE_VERSION_BUILD",
             "ImageUtility_NEAREST_NEIGHBOR", "ImageUtilityPolarization_QUADRANT_I135"]
    assert [position[name] for name in order] == sorted(position[name] for name in order)
