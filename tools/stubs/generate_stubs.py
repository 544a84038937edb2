#!/usr/bin/env python3
"""Writes Tervolo.pyi, the type stubs of the proxy module, from what SWIG generated.

    generate_stubs.py Tervolo.py Tervolo_wrap.cxx OUTPUT.pyi [ADDITIONS.pyi]

Nothing is imported: the proxy module is read as source (classes, bases, methods, properties,
constants) and the wrapper's method table gives each entry's signature blocks (SWIG's autodoc:
"name(params) -> result" and "param: native type" lines), which become overloads with Python
types. Native types map to Python ones (integers, floats, bool, str) or to the proxy class of
the native class; what has no clear Python type is Any.
"""
from __future__ import annotations

import ast
import keyword
import pathlib
import re
import sys

STRING_CONSTANTS = {"__LINE_STR__", "__LOCATION__", "__WARN__", "__ERR__", "__TODO__"}
INTEGER_WORDS = {"int", "long", "short", "unsigned", "signed", "size_t", "int8_t", "int16_t", "int32_t",
                 "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "char", "ptrdiff_t"}
DUNDER_RESULTS = {"__nonzero__": "bool", "__bool__": "bool", "__len__": "int", "__eq__": "bool",
                  "__ne__": "bool", "__lt__": "bool", "__gt__": "bool", "__repr__": "str"}


def method_table(wrapper_text):
    """Entry name -> docstring (None for entries without one)."""
    start = wrapper_text.index("static PyMethodDef SwigMethods[]")
    end = wrapper_text.index("{ NULL, NULL, 0, NULL }", start)
    table = {}
    entry = re.compile(r'\{ \(char \*\)"([^"]+)", [^,]+, METH_\w+, (NULL|\(char \*\)((?:"(?:[^"\\]|\\.)*"\s*)+))\}')
    for match in entry.finditer(wrapper_text, start, end):
        pieces = re.findall(r'"(?:[^"\\]|\\.)*"', match.group(3) or "")
        table[match.group(1)] = "".join(ast.literal_eval(p) for p in pieces) if match.group(3) else None
    return table


def signature_blocks(doc):
    """[(name, [(parameter, native type or None, default or None)], result or None)] of SWIG's
    signature blocks, which end where the header comment begins."""
    if not doc:
        return []
    blocks = []
    head = re.compile(r"^(\w+)\((.*)\)(?: -> (.+))?$")
    lines = doc.split("\n")
    index = 0
    while index < len(lines):
        match = head.match(lines[index])
        if not match:
            if blocks and lines[index] and not lines[index].startswith(("Parameters", "-", " ")) and ":" not in lines[index]:
                break
            index += 1
            continue
        name, params, result = match.groups()
        names = []
        for part in filter(None, (p.strip() for p in _split_params(params))):
            pname, _, default = part.partition("=")
            names.append((pname.strip(), default.strip() or None))
        types = {}
        index += 1
        if index + 2 < len(lines) and lines[index] == "" and lines[index + 1] == "Parameters":
            index += 3
            while index < len(lines) and lines[index]:
                pname, _, ptype = lines[index].partition(": ")
                types[pname] = ptype
                index += 1
        blocks.append((name, [(n, types.get(n), d) for n, d in names], result))
    return blocks


def _split_params(text):
    depth, current, parts = 0, "", []
    for char in text:
        if char in "<(":
            depth += 1
        elif char in ">)":
            depth -= 1
        if char == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += char
    parts.append(current)
    return parts


class TypeMapper:
    def __init__(self, native_to_proxy, proxies):
        self.native_to_proxy = native_to_proxy
        self.proxies = proxies

    def python(self, native, for_result=False):
        if native is None:
            return "Any"
        text = native.strip()
        if re.sub(r"\b(const)\b|[&\s]", "", text).split("::")[-1] == "gcstring":
            return "str" if for_result else "str | bytes"
        if text in self.proxies and text != "gcstring":
            return text
        key = _normalise(text)
        if key in self.native_to_proxy:
            return self.native_to_proxy[key]
        base = re.sub(r"\b(const|volatile)\b|[&*]", "", text).strip()
        if re.search(r"\*\s*(const\s*)?\*|\[\]", text):
            return "Any"
        if "*" in text and re.fullmatch(r"(const\s+)?(unsigned\s+)?char\s*(const\s*)?\*", text.strip()) is None:
            # Pointers to native classes cross as their proxies (None for a null pointer).
            proxy = self.native_to_proxy.get(_normalise(base))
            if proxy:
                return proxy if for_result else f"{proxy} | None"
            return "Any"
        words = set(re.sub(r"[^\w:]", " ", base).split())
        if base == "void":
            return "None"
        if base == "bool":
            return "bool"
        if base in ("float", "double"):
            return "float"
        if re.fullmatch(r"(const\s+)?(unsigned\s+)?char\s*(const\s*)?\*", text) or base.endswith(("std::string", "gcstring")):
            return "str"
        if words and words <= INTEGER_WORDS | {"long"}:
            return "int"
        last = base.split("::")[-1]
        if last in self.proxies:
            return last
        if re.fullmatch(r"[A-Z]\w*", last) and not last.endswith(("Class", "Enums", "Enum")) and "<" not in base:
            # Enumerations of the SDK cross as plain ints.
            return "int" if _normalise(base) not in self.native_to_proxy else self.native_to_proxy[_normalise(base)]
        if last.startswith("E") or last.endswith(("Enums", "Enum", "IDs", "ID", "Type", "Format", "Algorithm")):
            return "int"
        return "Any"


def _normalise(native):
    text = native.replace("(", "").replace(")", "")
    text = re.sub(r"\b(const|struct|class)\b", "", text)
    return re.sub(r"[\s&*]", "", text)


def _default(value):
    return "..." if value is not None else None


def _identifier(name):
    return name + "_" if keyword.iskeyword(name) else name


# Classes whose feature attributes take a plain value as well as a node (the proxy module's
# conveniences convert it), and the plain type each node type takes.
FEATURE_OWNERS = {"_SWIG_CamPtr", "CameraPtr", "Camera", "CameraBase", "TransportLayerSystem",
                  "TransportLayerInterface", "TransportLayerDevice", "TransportLayerStream"}
PLAIN_VALUES = {"IInteger": "int", "IFloat": "float", "IBoolean": "bool", "IString": "str | os.PathLike[str]"}


def plain_value(node_type):
    if node_type.startswith("IEnumerationT_"):
        return "int | str"
    return PLAIN_VALUES.get(node_type)


def header_comment(doc):
    """The SDK's own text of a docstring: what follows SWIG's signature blocks."""
    if not doc:
        return None
    head, sep, tail = doc.partition("\n\n\n")
    text = tail if sep else ("" if signature_blocks(doc) else doc)
    text = "\n".join(line.rstrip() for line in text.strip("\n").splitlines()).strip()
    first, sep, rest = text.partition("\n\n")
    if sep and re.search(r"\w::~?\w+\s*\(", first):  # the C++ declaration: the stub has the Python one
        text = rest.strip()
    return text or None


def docstring_lines(text, indent):
    if not text:
        return []
    body = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    lines = body.splitlines()
    out = [f'{indent}"""{lines[0]}']
    out += [f"{indent}{line}" if line else "" for line in lines[1:]]
    out[-1] += '"""' if len(lines) == 1 else ""
    if len(lines) > 1:
        out.append(f'{indent}"""')
    return out


def with_docstring(lines, text, indent):
    """Puts the docstring into the first definition of ``lines`` (a def ending in ': ...')."""
    if not text:
        return lines
    for i, line in enumerate(lines):
        if line.lstrip().startswith("def ") and line.endswith(": ..."):
            return lines[:i] + [line[:-4]] + docstring_lines(text, indent + "    ") + lines[i + 1:]
    return lines


def render_function(name, blocks, mapper, indent, is_method, static=False, positional_only=True, doc=None):
    """def lines (with @overload when there are several forms)."""
    return with_docstring(_render_function(name, blocks, mapper, indent, is_method, static, positional_only),
                          header_comment(doc), indent)


def _render_function(name, blocks, mapper, indent, is_method, static=False, positional_only=True):
    if name in ("__eq__", "__ne__"):
        # Other types compare unequal (the dispatcher answers NotImplemented), as object's do.
        return [f"{indent}def {name}(self, other: object, /) -> bool: ..."]
    out = []
    forms = []
    for block_name, params, result in blocks:
        if is_method and not static:
            params = [p for p in params if p[0] != "self"]
        forms.append((params, result))
    if not forms:
        forms = [(None, None)]
    forms = _without_covered_forms(forms)
    overload = len(forms) > 1
    seen = set()
    for params, result in forms:
        if params is None:
            args = ["*args: Any"]
        else:
            args = []
            defaulted = False  # SWIG may drop a default that follows another
            for pname, ptype, default in params:
                if pname in ("*args", "**kwargs") or pname.startswith("*"):
                    args.append(f"{pname}: Any")
                    continue
                annotation = mapper.python(ptype)
                defaulted = defaulted or default is not None
                args.append(f"{_identifier(pname)}: {annotation}" + (" = ..." if defaulted else ""))
        if is_method and not static:
            args.insert(0, "self")
        # Positional only, as the wrappers take no keywords.
        if positional_only and params is not None and args and not any(a.startswith("*") for a in args):
            args.append("/")
        returns = DUNDER_RESULTS.get(name) or (mapper.python(result, for_result=True) if result else "None")
        if result and mapper.python(result, True) == "Any" and result in mapper.proxies:
            returns = result
        line = f"def {name}({', '.join(args)}) -> {returns}: ..."
        if line in seen:
            continue
        seen.add(line)
        if overload:
            out.append(indent + "@overload")
        if static:
            out.append(indent + "@staticmethod")
        out.append(indent + line)
    if overload and len(seen) == 1:
        out = [l for l in out if l.strip() != "@overload"]
    return out


def _without_covered_forms(forms):
    """Drops a form whose parameters start an earlier form whose remaining parameters all have
    defaults (SWIG lists the shorter forms of default arguments separately)."""
    kept = []
    for params, result in forms:
        covered = False
        for other, other_result in kept:
            if params is None or other is None or len(params) > len(other) or other_result != result:
                continue
            prefix = [p[:2] for p in other[:len(params)]] == [p[:2] for p in params]
            if prefix and all(p[2] is not None for p in other[len(params):]):
                covered = True
                break
        if not covered:
            kept.append((params, result))
    return kept


def additions_of(source):
    """(imports, members by class name, top-level functions) of a hand-written stub of what the
    proxy module's Python extras add; the class "IEnumerationT_" stands for every typed
    enumeration class."""
    tree = ast.parse(source)
    imports, members, functions = [], {}, []
    for node in tree.body:
        if isinstance(node, (ast.Import, ast.ImportFrom)):
            imports.append(ast.unparse(node))
        elif isinstance(node, ast.ClassDef):
            members.setdefault(node.name, []).extend(
                "    " + line for item in node.body if not isinstance(item, ast.Expr)
                for line in ast.unparse(item).splitlines())
            names = members.setdefault("names of " + node.name, [])
            for item in node.body:
                if isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)):
                    names.append(item.name)
                elif isinstance(item, ast.AnnAssign) and isinstance(item.target, ast.Name):
                    names.append(item.target.id)
        elif isinstance(node, (ast.FunctionDef, ast.Assign, ast.AnnAssign)):
            functions += ast.unparse(node).splitlines()
    return imports, members, functions


def new_classes_of(source, proxies):
    """Classes of the additions that the proxy module does not have (they are written whole)."""
    return ["\n".join(ast.unparse(node).splitlines()) for node in ast.parse(source).body
            if isinstance(node, ast.ClassDef) and node.name not in proxies and node.name != "IEnumerationT_"]


def build(proxy_source, wrapper_text, additions_source=""):
    extra_imports, extra_members, extra_functions = additions_of(additions_source)
    replaced = {node.name for node in ast.parse(additions_source).body if isinstance(node, ast.FunctionDef)}
    table = method_table(wrapper_text)
    tree = ast.parse(proxy_source)
    classes = [node for node in tree.body if isinstance(node, ast.ClassDef)]
    proxies = {c.name for c in classes}
    native_to_proxy = {}
    for c in classes:
        doc = ast.get_docstring(c) or ""
        match = re.match(r"Proxy of C\+\+ (.+) class\.", doc)
        if match:
            native_to_proxy.setdefault(_normalise(match.group(1)), c.name)
    mapper = TypeMapper(native_to_proxy, proxies)

    # Methods bound after each class body: Class.name = new_instancemethod(_Tervolo.Entry, None, Class)
    bound = {}
    for node in tree.body:
        if isinstance(node, ast.Assign) and isinstance(node.targets[0], ast.Attribute):
            target = node.targets[0]
            call = node.value
            if (isinstance(target.value, ast.Name) and isinstance(call, ast.Call)
                    and getattr(call.func, "id", "") == "new_instancemethod"):
                entry = call.args[0].attr
                bound.setdefault(target.value.id, {})[target.attr] = entry

    lines = ["# Generated by tools/stubs/generate_stubs.py from the SWIG output; do not edit.",
             # Native overloads that differ only in types Python does not tell apart (int and long,
             # a pointer and its smart pointer) overlap once mapped; the module picks at run time.
             '# mypy: disable-error-code="overload-overlap, overload-cannot-match"',
             "# pyright: reportOverlappingOverload=false, reportInconsistentOverload=false",
             "import os",
             "from typing import Any, overload"] + extra_imports + [""]
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            name = node.targets[0].id
            value = node.value
            if (isinstance(value, ast.Attribute) and getattr(value.value, "id", "") == "_Tervolo"
                    and value.attr == name and not name.startswith("_swig") and name not in table
                    and name != "CorvaneException"):
                kind = "str" if name in STRING_CONSTANTS else ("Any" if name == "cvar" else "int")
                lines.append(f"{name}: {kind}")
            elif isinstance(value, ast.Attribute) and getattr(value.value, "id", "") == "cvar":
                lines.append(f"{name}: int")
        elif isinstance(node, ast.FunctionDef) and not node.name.startswith("_swig"):
            if node.name in table and node.name not in replaced:
                lines += render_function(node.name, signature_blocks(table[node.name]), mapper, "", False,
                                         positional_only=node.args.vararg is not None, doc=table[node.name])
    lines.append("class CorvaneException(Exception):")
    lines += ['    """Exception class for the Tervolo module. This class has these attributes: message, errorcode,',
              '    fullmessage (those of the most recent SDK error)."""',
              "    errorcode: int", "    message: str", "    fullmessage: str", ""]
    # The SDK errors that are also built-in exceptions.
    for name, builtin, text in SDK_ERROR_SUBCLASSES:
        lines += [f"class {name}({'CorvaneException, ' if builtin != 'CorvaneAccessDeniedError' else ''}{builtin}):",
                  f'    """{text}"""', ""]

    for c in classes:
        if c.name == "CorvaneException":
            continue
        bases = [b.id for b in c.bases if isinstance(b, ast.Name) and b.id in proxies]
        lines.append(f"class {c.name}({', '.join(bases)}):" if bases else f"class {c.name}:")
        body = []
        lines += docstring_lines(_class_doc(c), "    ")
        methods = bound.get(c.name, {})
        overridden = set(extra_members.get("names of " + c.name, []))
        if c.name.startswith("IEnumerationT_"):
            overridden |= set(extra_members.get("names of IEnumerationT_", []))
        for item in c.body:
            if isinstance(item, ast.Assign) and isinstance(item.targets[0], ast.Name):
                attr = item.targets[0].id
                call = item.value
                if (isinstance(call, ast.Attribute) and getattr(call.value, "id", "") in ("_Tervolo", "cvar")
                        and call.attr not in table):
                    body.append(f"    {attr}: int")  # a class constant
                    continue
                if isinstance(call, ast.Call) and getattr(call.func, "id", "") == "_swig_property":
                    if attr == "thisown":
                        body.append("    thisown: bool")
                        continue
                    getter = call.args[0]
                    entry = getter.attr if isinstance(getter, ast.Attribute) else None
                    blocks = signature_blocks(table.get(entry)) if entry else []
                    result = blocks[-1][2] if blocks else None
                    annotation = mapper.python(result, for_result=True) if result else "Any"
                    if result in proxies:
                        annotation = result
                    if attr in overridden:
                        continue
                    doc = _property_doc(call) or (header_comment(table.get(entry)) if entry else None)
                    plain = plain_value(annotation) if c.name in FEATURE_OWNERS else None
                    if len(call.args) > 1 and plain is None:
                        body.append(f"    {attr}: {annotation}")
                        body += docstring_lines(doc, "    ")
                    elif len(call.args) > 1:  # a feature: a node to read, a node or a plain value to assign
                        body += ["    @property", f"    def {attr}(self) -> {annotation}:"]
                        body += docstring_lines(doc or attr, "        ")
                        body += [f"    @{attr}.setter",
                                 f"    def {attr}(self, value: {annotation} | {plain}, /) -> None: ..."]
                    else:  # no setter: read-only
                        body += ["    @property", f"    def {attr}(self) -> {annotation}:"]
                        body += docstring_lines(doc or attr, "        ")
            elif isinstance(item, ast.FunctionDef):
                if item.name == "__init__" and item.args.vararg is None:
                    # Classes Python may subclass: new_<Class> takes the instance first.
                    names = [a.arg for a in item.args.args[1:]]
                    body.append(f"    def __init__(self{''.join(', ' + n + ': Any' for n in names)}) -> None: ...")
                    continue
                if item.name == "__init__":
                    entry = f"new_{c.name}"
                    blocks = signature_blocks(table.get(entry))
                    if blocks:
                        body += render_function("__init__", [(n, p, None) for n, p, _ in blocks], mapper,
                                                "    ", True)
                    else:
                        body.append("    def __init__(self, *args: Any) -> None: ...")
                    continue
                if item.name in methods or item.name in overridden:
                    continue
                entry = f"{c.name}_{item.name}"
                static = not item.args.args or item.args.args[0].arg != "self"
                if entry in table:
                    body += render_function(item.name, signature_blocks(table[entry]), mapper, "    ", True, static,
                                            positional_only=item.args.vararg is not None, doc=table[entry])
        for name, entry in methods.items():
            if name in overridden:
                continue
            body += render_function(name, signature_blocks(table.get(entry)), mapper, "    ", True,
                                    doc=table.get(entry))
        body += extra_members.get(c.name, [])
        if c.name.startswith("IEnumerationT_"):
            body += extra_members.get("IEnumerationT_", [])
        lines += body or ["    ..."]
        lines.append("")
    for text in new_classes_of(additions_source, proxies):
        lines += text.splitlines() + [""]
    lines += extra_functions
    return "\n".join(_public_names(lines, classes)) + "\n"


SDK_ERROR_SUBCLASSES = (
    ("CorvaneTimeoutError", "TimeoutError", "An SDK wait that timed out (also a TimeoutError)."),
    ("CorvaneNotAvailableError", "LookupError",
     "Something the camera does not offer now: a feature, an entry, a stream, a saved set (also a LookupError)."),
    ("CorvaneAccessDeniedError", "PermissionError",
     "An operation the camera or node refuses in its present state (also a PermissionError)."),
    ("CorvaneNotWritableError", "CorvaneAccessDeniedError",
     "A write to a node that is not writable now (also a PermissionError)."),
)


def _class_doc(c):
    doc = ast.get_docstring(c) or ""
    return None if doc.startswith("Proxy of C++") else doc or None


def _property_doc(call):
    """The feature text of a _swig_property(..., doc=...) or of its getter's docstring."""
    for keyword_ in call.keywords:
        if keyword_.arg == "doc" and isinstance(keyword_.value, ast.Constant):
            return header_comment(keyword_.value.value)
    return None


def _public_names(lines, classes):
    """Types name the public class of a smart pointer (CameraPtr), not its private base
    (_SWIG_CamPtr), outside the class statements themselves."""
    public = {}
    for c in classes:
        bases = [b.id for b in c.bases if isinstance(b, ast.Name)]
        if len(bases) == 1 and bases[0].startswith("_SWIG_"):
            public.setdefault(bases[0], c.name)
    if not public:
        return lines
    pattern = re.compile(r"\b(" + "|".join(map(re.escape, public)) + r")\b")
    return [line if line.startswith("class ") or line.lstrip().startswith(('"""', "#"))
            else pattern.sub(lambda m: public[m.group(1)], line) for line in lines]


def main(argv):
    if len(argv) not in (4, 5):
        sys.exit(__doc__)
    additions = pathlib.Path(argv[4]).read_text(encoding="utf-8") if len(argv) == 5 else ""
    text = build(pathlib.Path(argv[1]).read_text(encoding="utf-8"),
                 pathlib.Path(argv[2]).read_text(encoding="utf-8"), additions)
    output = pathlib.Path(argv[3])
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
