#!/usr/bin/env python3
"""Splits SWIG's one-file wrapper into translation units that compile in parallel.

    split_wrapper.py WRAPPER OUTPUT_DIR PARTS

The generated file is, in order: the runtime and the interface's own code (the prelude), the
director classes' methods, the wrapper functions, and the tail (method table, type tables,
module initialisation). The output is

    Tervolo_wrap_prelude.h     the prelude, made safe to include in every unit (below)
    Tervolo_wrap_functions.h   a declaration of every wrapper function
    Tervolo_wrap_main.cxx      prelude + director methods + declarations + tail, verbatim
    Tervolo_wrap_part<N>.cxx   prelude + declarations + an equal share of the wrapper functions

The method table and the initialisation code are copied unchanged into the main unit, so the
module's table order and initialisation order are exactly SWIG's. One change is made there: the
type converters (`_p_AToB`) cast through a chain of virtual bases in one expression, which the
compiler expands exponentially (most of the unit's memory and time); each is rewritten as the
same casts one statement at a time.

The prelude is included by every unit, so what it defines must exist once in the module: its
internal functions and file-scope variables become C++ `inline` (one definition, one copy of
every function-local static, such as the runtime's Python type objects and caches, shared by
all units), as do the interface code's plain functions; NumPy's C-API table is named once and
imported by the main unit. The wrapper functions lose their
internal linkage so that the main unit's table reaches them. A definition this misses shows
up as a duplicate symbol at link time, never as a silent second copy, except for an anonymous
namespace, which is refused here.
"""
import pathlib
import re
import sys

FUNCTION = re.compile(r"^SWIGINTERN (?P<head>[^(]*?\b(?P<name>\w+)\((?P<params>.*)\)) \{$")
# A plain function definition at file or namespace scope in the interface's own code.
PLAIN_FUNCTION = re.compile(r"^(?!(?:static|inline|extern|typedef|template|class|struct|union|enum|namespace|using|"
                            r"return|public|private|protected|friend|virtual|explicit|constexpr|SWIG\w*)\b)"
                            r"[A-Za-z_][\w:<>,*& ]*[\s*&]\*?[A-Za-z_][\w:]*\s*\([^;]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{?\s*$")
# The runtime's one static data member defined outside its class (the directors' ownership lock).
STATIC_MEMBER = re.compile(r"^\s*PyThread_type_lock Director::swig_mutex_own = ")
INLINE_LINKAGE = """\
/* Split wrapper: internal definitions are shared by every unit of the module. */
#define SWIGINTERN inline
#define SWIGINTERNINLINE inline
#define SWIGRUNTIME inline
#define SWIGRUNTIMEINLINE inline
"""
# A type converter of the tail: one return statement casting `x` up a chain of pointer types.
CONVERTER = re.compile(r"^static void \*_p_\w+\(void \*x, int \*SWIGUNUSEDPARM\(newmemory\)\) \{$")
CONVERTER_BODY = re.compile(r"^    return \(void \*\)\((?P<casts>(?:\s*\([^()]*\*\))*)\s*\(\((?P<first>[^()]*\*)\) x\)\);$")
CAST = re.compile(r"\(([^()]*\*)\)")
DIRECTOR_METHODS = " * C++ director class methods\n"
WRAPPERS_START = '#ifdef __cplusplus\nextern "C" {\n#endif\n'
TABLE_START = "static PyMethodDef SwigMethods[] = {\n"


def fail(message):
    sys.exit(f"split_wrapper: {message}")


def share_prelude(prelude):
    if re.search(r"^\s*namespace\s*\{", prelude, re.M):
        fail("an anonymous namespace in the prelude would be copied into every unit")
    lines = prelude.split("\n")
    for i, line in enumerate(lines):
        if STATIC_MEMBER.match(line):
            lines[i] = re.sub(r"^(\s*)", r"\1inline ", line)
        elif line.startswith("static inline "):
            lines[i] = "inline " + line[len("static inline "):]
        elif line.startswith("static ") or line == "static":
            lines[i] = "inline" + line[len("static"):]
        elif PLAIN_FUNCTION.match(line) and not line.startswith("#"):
            lines[i] = "inline " + line
    return "\n".join(lines)


def cast_step_by_step(tail):
    """The converters' cast chains as one cast a statement: the same conversions in the same
    order (each C-style cast to a base adjusts the pointer and keeps null null)."""
    lines = tail.split("\n")
    for i, line in enumerate(lines[:-1]):
        if not CONVERTER.match(line):
            continue
        body = CONVERTER_BODY.match(lines[i + 1])
        if not body:
            fail(f"type converter not recognised: {lines[i + 1]!r}")
        types = [body.group("first")] + CAST.findall(body.group("casts"))[::-1]
        steps = [f"    {types[0]} p0 = ({types[0]}) x;"]
        steps += [f"    {t} p{k} = ({t}) p{k - 1};" for k, t in enumerate(types[1:], 1)]
        lines[i + 1] = "\n".join(steps + [f"    return (void *) p{len(types) - 1};"])
    return "\n".join(lines)


def split(text, parts):
    director_at = text.find(DIRECTOR_METHODS)
    if director_at < 0:
        fail("no director methods section")
    director_at = text.rfind("/*", 0, director_at)
    wrappers_at = text.find(WRAPPERS_START, director_at)
    table_at = text.find(TABLE_START, wrappers_at)
    if wrappers_at < 0 or table_at < 0:
        fail("layout not recognised")
    prelude, directors = text[:director_at], text[director_at:wrappers_at]
    body = text[wrappers_at + len(WRAPPERS_START):table_at]
    tail = text[table_at:]

    # The wrapper region is a sequence of functions: cut it at each function's first line.
    functions, declarations, current = [], [], None
    for line in body.splitlines(keepends=True):
        match = FUNCTION.match(line.rstrip("\n"))
        if match:
            current = [line[len("SWIGINTERN "):]]
            functions.append(current)
            declarations.append(match.group("head") + ";\n")
        elif current is None:
            if line.strip():
                fail(f"unexpected line before the first wrapper: {line!r}")
        else:
            current.append(line)
    if not functions:
        fail("no wrapper functions")
    sizes = [sum(len(line) for line in f) for f in functions]
    target = sum(sizes) / parts
    chunks, chunk, size = [], [], 0
    for function, length in zip(functions, sizes):
        if chunk and size + length / 2 > target * (len(chunks) + 1) and len(chunks) < parts - 1:
            chunks.append(chunk)
            chunk = []
        chunk.append(function)
        size += length
    chunks.append(chunk)
    return share_prelude(prelude), directors, declarations, chunks, cast_step_by_step(tail)


def write_if_changed(path, text):
    if not path.exists() or path.read_text() != text:
        path.write_text(text)


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    wrapper, output, parts = pathlib.Path(argv[1]), pathlib.Path(argv[2]), int(argv[3])
    if parts < 1:
        fail("PARTS must be at least 1")
    prelude, directors, declarations, chunks, tail = split(wrapper.read_text(), parts)
    output.mkdir(parents=True, exist_ok=True)
    write_if_changed(output / "Tervolo_wrap_prelude.h", INLINE_LINKAGE + prelude)
    write_if_changed(output / "Tervolo_wrap_functions.h",
                     '#ifdef __cplusplus\nextern "C" {\n#endif\n' + "".join(declarations)
                     + "#ifdef __cplusplus\n}\n#endif\n")
    # NumPy's C-API table is per unit unless named: the main unit imports it, the others use it.
    include = '#define PY_ARRAY_UNIQUE_SYMBOL Tervolo_ARRAY_API\n#include "Tervolo_wrap_prelude.h"\n'
    write_if_changed(output / "Tervolo_wrap_main.cxx",
                     include + directors + '#include "Tervolo_wrap_functions.h"\n' + WRAPPERS_START + tail)
    for index in range(parts):
        functions = chunks[index] if index < len(chunks) else []
        write_if_changed(output / f"Tervolo_wrap_part{index}.cxx",
                         "#define NO_IMPORT_ARRAY\n" + include + '#include "Tervolo_wrap.h"\n#include "Tervolo_wrap_functions.h"\n'
                         + WRAPPERS_START + "".join("".join(f) for f in functions)
                         + "#ifdef __cplusplus\n}\n#endif\n")


if __name__ == "__main__":
    main(sys.argv)
