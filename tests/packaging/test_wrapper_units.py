"""The wrapper compiled as several units keeps SWIG's method table: the module's functions,
in the module dictionary's order (the table's), are exactly the entries of SWIG's own file."""
import pathlib
import re

import _Tervolo
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
GENERATED = ROOT / "build" / "py" / "binding" / "swig" / "Tervolo_wrap.cxx"
ENTRY = re.compile(r'^\t \{ \(char \*\)"(\w+)", ', re.M)


def table_of_generated_wrapper():
    text = GENERATED.read_text()
    start = text.index("static PyMethodDef SwigMethods[] = {")
    end = text.index("\n};", start)
    return ENTRY.findall(text, start, end)


@pytest.mark.skipif(not GENERATED.exists(), reason="no build tree (./run build makes build/py)")
def test_method_table_is_swigs_in_its_order():
    expected = table_of_generated_wrapper()
    assert len(expected) > 5000 and expected[0] == "SWIG_PyInstanceMethod_New"
    functions = [name for name, value in vars(_Tervolo).items() if type(value).__name__ == "builtin_function_or_method"]
    assert functions == expected
