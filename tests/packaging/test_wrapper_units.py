"""The wrapper compiled as several units keeps SWIG's method table: the module's functions,
in the module dictionary's order (the table's), are exactly the entries of SWIG's own file."""
import pathlib
import re
import subprocess
import sys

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


# Type converters as SWIG writes them, up hierarchies with and without virtual bases; the split
# rewrites each one a cast a statement. Both forms, compiled, must give the same pointers.
HIERARCHY = """
#include <cstdio>
struct Base { virtual ~Base() {} long b = 1; };
struct Select { virtual ~Select() {} long s = 2; };
struct Node : virtual Base, virtual Select { long n = 3; };
struct Value : virtual Node { long v = 4; };
struct Leaf : Value { long l = 5; };
struct Plain { long p = 6; };
struct Mixed : Plain, Value { long m = 7; };
"""
CONVERTERS = [
    ("LeafTo_p_Base", "(Base *) (Select *)(Node *)(Value *) ((Leaf *) x)", "Leaf"),
    ("LeafTo_p_Node", "(Node *) (Value *) ((Leaf *) x)", "Leaf"),
    ("ValueTo_p_Select", "(Select *) (Node *) ((Value *) x)", "Value"),
    ("MixedTo_p_Plain", "(Plain *)  ((Mixed *) x)", "Mixed"),
    ("MixedTo_p_Base", "(Base *) (Node *)(Value *) ((Mixed *) x)", "Mixed"),
]


def converter_program(converters):
    import split_wrapper

    lines = [HIERARCHY]
    for name, chain, _ in converters:
        lines += [f"static void *_p_{name}(void *x, int *SWIGUNUSEDPARM(newmemory)) {{",
                  f"    return (void *)({chain});", "}"]
    tail = "\n".join(lines)
    calls = "".join(f'    {{ {source} o; std::printf("%td %d\\n", (char *)_p_{name}(&o, 0) - (char *)&o, '
                    f'_p_{name}(0, 0) == 0); }}\n' for name, _, source in converters)
    main = "int main() {\n" + calls + "}\n"
    prefix = "#define SWIGUNUSEDPARM(p)\n"
    return prefix + tail + "\n" + main, prefix + split_wrapper.cast_step_by_step(tail) + "\n" + main


def test_converters_cast_step_by_step_give_the_same_pointers(tmp_path):
    sys.path.insert(0, str(ROOT / "tools" / "packaging"))
    original, rewritten = converter_program(CONVERTERS)
    assert rewritten.count("p0 = ") == len(CONVERTERS)
    outputs = []
    for name, source in (("original", original), ("rewritten", rewritten)):
        (tmp_path / f"{name}.cpp").write_text(source)
        subprocess.run(["g++", "-O1", "-o", str(tmp_path / name), str(tmp_path / f"{name}.cpp")], check=True)
        outputs.append(subprocess.run([str(tmp_path / name)], check=True, capture_output=True, text=True).stdout)
    assert outputs[0] == outputs[1]
    offsets = [line.split() for line in outputs[0].splitlines()]
    assert len(offsets) == len(CONVERTERS) and all(null == "1" for _, null in offsets)
    assert any(offset != "0" for offset, _ in offsets)  # the virtual bases do move the pointer
