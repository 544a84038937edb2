"""Value conversions between Python objects and native types."""
import _Tervolo
import pytest
import Tervolo

U32 = "unsigned int"


@pytest.mark.parametrize("value, error", [
    (-1, OverflowError), (4294967296, OverflowError), (1.0, TypeError), ("1", TypeError), (None, TypeError),
])
def test_unsigned_int_setter_refuses(value, error):
    version = Tervolo.LibraryVersion()
    with pytest.raises(error) as info:
        _Tervolo.LibraryVersion_major_set(version, value)
    assert str(info.value) == f"in method 'LibraryVersion_major_set', argument 2 of type '{U32}'"
    assert version.major == 0  # nothing half-changed


def test_unsigned_int_accepts_the_full_range_and_bool_as_int():
    version = Tervolo.LibraryVersion()
    assert (version.major, version.minor, version.type, version.build) == (0, 0, 0, 0)
    version.major = 4294967295
    assert version.major == 4294967295
    version.minor = True
    assert version.minor == 1


@pytest.mark.parametrize("value, error", [(2147483648, OverflowError), ("x", TypeError), (1.5, TypeError)])
def test_enumeration_parameter_is_a_32_bit_int(system, value, error):
    with pytest.raises(error) as info:
        _Tervolo.ISystem_SetLoggingEventPriorityLevel(system.get(), value)
    assert str(info.value) == ("in method 'ISystem_SetLoggingEventPriorityLevel', argument 2 of type "
                               "'Corvane::CorvaneLogLevel'")


def test_enumeration_values_cross_unchecked(system):
    system.SetLoggingEventPriorityLevel(Tervolo.LOG_LEVEL_DEBUG)
    assert system.GetLoggingEventPriorityLevel() == 700
    system.SetLoggingEventPriorityLevel(12345)
    assert system.GetLoggingEventPriorityLevel() == 12345


def test_size_t_and_char_conversions_on_gcstring():
    text = Tervolo.gcstring("abc")
    assert text.size() == 3
    assert text.find("z") == Tervolo.gcstring._npos() == _Tervolo.cvar.gcstring_npos
    assert text.find("b") == 1
    assert text == "abc"
    with pytest.raises(OverflowError):
        text.resize(-1)
    assert Tervolo.gcstring(3, "x").c_str() == "xxx"
    assert Tervolo.gcstring(2, 65).c_str() == "AA"
    with pytest.raises(NotImplementedError):
        Tervolo.gcstring(2, 300)
    assert repr(Tervolo.gcstring("hello")) == "hello"


def test_gcstring_class_takes_gcstring_objects_not_str():
    a = Tervolo.gcstring("ab")
    a.append(Tervolo.gcstring("cd"))
    assert a.c_str() == "abcd"
    with pytest.raises(TypeError):
        _Tervolo.gcstring_compare(a, "ef")
    with pytest.raises(ValueError, match="invalid null reference"):
        _Tervolo.gcstring_swap(a, None)


def test_char_const_pointer_argument_takes_str_not_bytes():
    assert Tervolo.gcstring("text", 2).c_str() == "te"
    with pytest.raises(NotImplementedError):
        Tervolo.gcstring(b"text")


def test_gcstring_result_is_text(system):
    cameras = system.GetCameras()
    unique = cameras[0].GetUniqueID()
    assert isinstance(unique, str) and unique


LONE_SURROGATE = "frame\udcff"  # what os.listdir gives under surrogateescape for an undecodable name


@pytest.mark.parametrize("call", [
    lambda: Tervolo.gcstring(LONE_SURROGATE),
    lambda: Tervolo.gcstring(LONE_SURROGATE, 2),
    lambda: Tervolo.Image.Load(LONE_SURROGATE),
    lambda: Tervolo.Image.Create(1, 1, 0, 0, Tervolo.PixelFormat_Mono8, __import__("numpy").zeros(1, "u1")).Save(LONE_SURROGATE),
    lambda: Tervolo.ImageList().Load(LONE_SURROGATE),
    lambda: Tervolo.System.GetInstance().GetCameras().GetBySerial(LONE_SURROGATE),
    lambda: Tervolo.NodeMap().GetNode(LONE_SURROGATE),
])
def test_text_that_cannot_be_encoded_is_refused_not_dereferenced(call):
    # char const * and gcstring arguments raise the encoding error itself; std::string ones the
    # argument's TypeError. Either way, a Python error rather than a crash.
    with pytest.raises((UnicodeEncodeError, TypeError, Tervolo.CorvaneException)) as info:
        call()
    assert isinstance(info.value, (UnicodeEncodeError, TypeError)), info.value


@pytest.mark.parametrize("claimed", [1, 2**20, 2**63])
def test_raw_memory_lengths_are_checked_against_what_the_argument_holds(claimed):
    nodemap = Tervolo.NodeMap()
    small = Tervolo.gcstring("x")       # a wrapped object of a few bytes
    with pytest.raises(Tervolo.CorvaneException, match="fewer than the") as info:
        nodemap.LoadXMLFromZIPData(small if claimed > 64 else None, claimed)
    assert Tervolo.CorvaneException.errorcode == Tervolo.CORVANE_ERR_BUFFER_TOO_SMALL
    with pytest.raises(Tervolo.CorvaneException, match="fewer than the"):
        nodemap.LoadXMLFromZIPData(bytes(16), 17)


def test_zip_data_from_a_bytes_object():
    import io
    import zipfile
    xml = open(__import__("pathlib").Path(__file__).parent / "data" / "aravis-genicam-test.xml", "rb").read()
    archive = io.BytesIO()
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("camera.xml", xml)
    data = archive.getvalue()
    nodemap = Tervolo.NodeMap()
    nodemap.LoadXMLFromZIPData(data, len(data))
    assert nodemap.GetNode("RWInteger") is not None
