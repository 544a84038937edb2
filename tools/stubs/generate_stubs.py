#!/usr/bin/env python3
"""Writes Tervolo.pyi, the type stubs of the proxy module, from what SWIG generated.

    generate_stubs.py Tervolo.py Tervolo_wrap.cxx OUTPUT.pyi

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


def render_function(name, blocks, mapper, indent, is_method, static=False):
    """def lines (with @overload when there are several forms)."""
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
        if params is not None and args and not any(a.startswith("*") for a in args):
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


def build(proxy_source, wrapper_text):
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
             "from typing import Any, overload", ""]
    for node in tree.body:
        if isinstance(node, ast.Assign) and len(node.targets) == 1 and isinstance(node.targets[0], ast.Name):
            name = node.targets[0].id
            value = node.value
            if (isinstance(value, ast.Attribute) and getattr(value.value, "id", "") == "_Tervolo"
                    and value.attr == name and not name.startswith("_swig") and name not in table
                    and name != "CorvaneException"):
                kind = "str" if name in STRING_CONSTANTS else ("Any" if name == "cvar" else "int")
                lines.append(f"{name}: {kind}")
        elif isinstance(node, ast.FunctionDef) and not node.name.startswith("_swig"):
            if node.name in table:
                lines += render_function(node.name, signature_blocks(table[node.name]), mapper, "", False)
    lines.append("class CorvaneException(Exception):")
    lines += ["    errorcode: int", "    message: str", "    fullmessage: str", ""]

    for c in classes:
        if c.name == "CorvaneException":
            continue
        bases = [b.id for b in c.bases if isinstance(b, ast.Name) and b.id in proxies]
        lines.append(f"class {c.name}({', '.join(bases)}):" if bases else f"class {c.name}:")
        body = []
        methods = bound.get(c.name, {})
        for item in c.body:
            if isinstance(item, ast.Assign) and isinstance(item.targets[0], ast.Name):
                attr = item.targets[0].id
                call = item.value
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
                    if len(call.args) > 1:
                        body.append(f"    {attr}: {annotation}")
                    else:  # no setter: read-only
                        body += ["    @property", f"    def {attr}(self) -> {annotation}: ..."]
            elif isinstance(item, ast.FunctionDef):
                if item.name == "__init__":
                    entry = f"new_{c.name}"
                    blocks = signature_blocks(table.get(entry))
                    if blocks:
                        body += render_function("__init__", [(n, p, None) for n, p, _ in blocks], mapper,
                                                "    ", True)
                    else:
                        body.append("    def __init__(self, *args: Any) -> None: ...")
                    continue
                if item.name in methods:
                    continue
                entry = f"{c.name}_{item.name}"
                static = not item.args.args or item.args.args[0].arg != "self"
                if entry in table:
                    body += render_function(item.name, signature_blocks(table[entry]), mapper, "    ", True, static)
        for name, entry in methods.items():
            body += render_function(name, signature_blocks(table.get(entry)), mapper, "    ", True)
        lines += body or ["    ..."]
        lines.append("")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    text = build(pathlib.Path(argv[1]).read_text(encoding="utf-8"),
                 pathlib.Path(argv[2]).read_text(encoding="utf-8"))
    output = pathlib.Path(argv[3])
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
