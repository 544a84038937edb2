"""gcstring, node and value lists, valid-value lists, Version_t, the enumeration text classes and
the GenICam utility functions."""
import os

import pytest

import Tervolo
from Tervolo import CorvaneException
import _Tervolo


def test_gcstring_forms():
    s = Tervolo.gcstring("abc")
    assert s.find("z") == Tervolo.gcstring._npos() and s.find("b") == 1 and s.find("c", 1) == 2
    assert s.find(Tervolo.gcstring("bc")) == 1 and s.find("abc", 1, 1) == Tervolo.gcstring._npos()
    assert s == "abc" and s != "abd" and s == Tervolo.gcstring("abc") and s != Tervolo.gcstring("x")
    assert s < Tervolo.gcstring("abd") and s > Tervolo.gcstring("abb")
    assert s.substr(1).c_str() == "bc" and s.substr(1, 1).c_str() == "b" and s.substr().c_str() == "abc"
    assert s.assign("xy").c_str() == "xy" and s.assign(3, "q").c_str() == "qqq"
    assert s.append(Tervolo.gcstring("r")).c_str() == "qqqr" and s.append(2, "s").c_str() == "qqqrss"
    assert s.find_first_of(Tervolo.gcstring("rs")) == 3 and s.find_first_not_of(Tervolo.gcstring("q")) == 3
    assert repr(Tervolo.gcstring("text")) == "text"
    with pytest.raises(NotImplementedError, match="new_gcstring"):
        Tervolo.gcstring(1.5)


@pytest.mark.parametrize("vector, element", [(Tervolo.node_vector, None), (Tervolo.value_vector, None)])
def test_pointer_vectors_check_every_index(vector, element):
    v = vector()
    assert v.size() == 0 and v.empty()
    for call in (lambda: v.at(0), v.front, v.back, v.pop_back, lambda: v.erase(0), lambda: v.insert(1, element),
                 lambda: v.reserve(2**62), lambda: v.erase(v.begin())):
        with pytest.raises(CorvaneException):
            call()
    v.insert(0, element)
    v.push_back(element)
    assert v.size() == 2 and v.at(1) is None and v.capacity() >= 2
    v.erase(v.begin())
    assert v.size() == 1
    with pytest.raises(CorvaneException):
        v.erase(v.end())
    copy = vector(v)
    v.clear()
    assert copy.size() == 1 and vector(3).size() == 3


@pytest.mark.parametrize("vector", [Tervolo.int64_autovector_t, Tervolo.double_autovector_t])
def test_autovectors(vector):
    empty = vector()
    assert len(empty) == 0 and list(empty) == []
    with pytest.raises(IndexError, match="Index out of bounds"):
        empty[0]
    assert list(vector(2)) == [0, 0] and len(vector(vector(3))) == 3
    with pytest.raises(TypeError, match="__getitem__', argument 2 of type 'size_t'"):
        empty["x"]


def test_version_fields():
    v = Tervolo.Version_t()
    assert (v.Major, v.Minor, v.SubMinor) == (0, 0, 0)
    v.Major = 65535
    assert v.Major == 65535
    with pytest.raises(OverflowError, match="uint16_t"):
        _Tervolo.Version_t_Major_set(v, 70000)


@pytest.mark.parametrize("cls, value, text", [
    (Tervolo.EAccessModeClass, Tervolo.RW, "RW"), (Tervolo.EVisibilityClass, Tervolo.Guru, "Guru"),
    (Tervolo.ECachingModeClass, Tervolo.NoCache, "NoCache"), (Tervolo.ERepresentationClass, Tervolo.HexNumber,
                                                              "HexNumber"),
])
def test_enumeration_texts(cls, value, text):
    assert cls.ToString(value) == text
    assert isinstance(cls(), cls)
    assert cls.FromString(text, None) is False  # nowhere to write the value


def test_utilities(tmp_path):
    assert Tervolo.Tokenize("a b  c") == ["a", "b", "c"]
    assert Tervolo.Tokenize("a,b;c", ",;") == ["a", "b", "c"]
    with pytest.raises(ValueError, match="Input not of type str."):
        Tervolo.Tokenize(42)
    assert Tervolo.UrlDecode(Tervolo.UrlEncode("a b/ü")) == "a b/ü"
    os.environ["TERVOLO_TEST_VAR"] = "value"
    assert Tervolo.DoesEnvironmentVariableExist("TERVOLO_TEST_VAR")
    assert Tervolo.GetValueOfEnvironmentVariable("TERVOLO_TEST_VAR") == "value"
    content = Tervolo.gcstring()
    assert Tervolo.GetValueOfEnvironmentVariable("TERVOLO_TEST_VAR", content) and content.c_str() == "value"
    buffer = Tervolo.gcstring("x $(TERVOLO_TEST_VAR) y")
    Tervolo.ReplaceEnvironmentVariables(buffer, True)
    assert buffer.c_str() == "x%20value%20y"
    (tmp_path / "one.xml").write_text("1")
    (tmp_path / "two.txt").write_text("2")
    assert [os.path.basename(f) for f in Tervolo.GetFiles(str(tmp_path / "*.xml"))] == ["one.xml"]
    Tervolo.SetGenICamCacheFolder(str(tmp_path))
    assert Tervolo.GetGenICamCacheFolder() == str(tmp_path)
    assert isinstance(Tervolo.GetModulePathFromFunction(None), str)
    # Without an address: the SDK library's own file.
    assert os.path.basename(Tervolo.GetModulePathFromFunction(None)).startswith("libCorvane")
    with pytest.raises(CorvaneException):
        Tervolo.ThrowBadAlloc()


# Classes without a destructor entry of their own: what their constructor makes is still freed
# with its pointer object (the float pointer through its template base), quietly.
@pytest.mark.parametrize("cls", ["Version_t", "EAccessModeClass", "EGenApiSchemaVersionClass", "CFloatPtr"])
def test_objects_without_a_destructor_entry_are_freed(isolated, cls):
    result = isolated(f"""
        import Tervolo

        def resident_pages():
            return int(open("/proc/self/statm").read().split()[1])

        for _ in range(20000):
            Tervolo.{cls}()
        before = resident_pages()
        for _ in range(300000):
            Tervolo.{cls}()
        print("growth", (resident_pages() - before) * 4096)
    """)
    assert result.returncode == 0, result.stderr
    assert "leak" not in result.stdout
    growth = int(result.stdout.split()[-1])
    assert growth < 3_000_000  # 300,000 lost objects would be about 10 MB


def test_record_release_refuses_a_live_record(isolated):
    result = isolated("""
        import Tervolo
        from _tervolo import _native
        version = Tervolo.Version_t()
        try:
            _native.release_record(version.this)
        except TypeError as e:
            print("refused:", e)
        version.Major = 7
        print(version.Major)
    """)
    assert result.returncode == 0, result.stderr
    assert "refused: release_record runs only as the destructor" in result.stdout
    assert result.stdout.split()[-1] == "7"
