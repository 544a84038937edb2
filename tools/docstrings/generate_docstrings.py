#!/usr/bin/env python3
"""Writes a SWIG interface of %feature("docstring") lines from the SDK headers' comments.

    generate_docstrings.py SDK_INCLUDE_DIR OUTPUT.i [FEATURE_DOCS.tsv]

SWIG puts a docstring feature after the signature blocks it writes itself (autodoc), so each
entry reads: signature blocks, an empty line, then this text:

    <result type>
    <qualified declaration>

    <description>
    See:   <name>

    Parameters:
    -----------
    <parameter>:  <description>

    Returns:  <result description>

A declaration without a comment of its own takes the comment of the declaration it overrides
(same name in a base class). Entries whose declarations have no comment get no feature, so
their docstrings stay SWIG's alone. Given the feature table, each camera and transport-layer
feature member gets its description too.
"""
from __future__ import annotations

import collections
import dataclasses
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import header_comments  # noqa: E402


def _bases_in_order(classes, scope):
    """Every base class of scope, nearest first (simple names resolved among known classes)."""
    by_simple = collections.defaultdict(list)
    for qualified in classes:
        by_simple[qualified.split("::")[-1]].append(qualified)
    seen, queue, order = {scope}, collections.deque([scope]), []
    while queue:
        info = classes.get(queue.popleft())
        if not info:
            continue
        for base in info.bases:
            for candidate in by_simple.get(base, []):
                if candidate not in seen:
                    seen.add(candidate)
                    order.append(candidate)
                    queue.append(candidate)
    return order


def _inherited_comment(declaration, classes, by_scope_name):
    if not declaration.comment.empty():
        return declaration.comment
    for base in _bases_in_order(classes, declaration.scope):
        candidates = by_scope_name.get((base, declaration.name), [])
        same = [c for c in candidates if c.parameters == declaration.parameters and not c.comment.empty()]
        other = [c for c in candidates if not c.comment.empty()]
        if same or other:
            return (same or other)[0].comment
    return None


def _wrap_paragraph(text, width=96, lead=""):
    lines, line = [], lead
    for word in text.split():
        if line in ("", lead):
            line += word
        elif len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line += " " + word
    if line:
        lines.append(line)
    return lines


def _paragraphs(lines):
    """Joins comment lines into paragraphs (an empty line separates them); lines that start
    with "- " stay list items."""
    paragraphs, current = [], []
    for line in lines:
        if not line or line.startswith("- "):
            if current:
                paragraphs.append(" ".join(current))
                current = []
            if line:
                current = [line]
            continue
        current.append(line)
    if current:
        paragraphs.append(" ".join(current))
    return paragraphs


def render(forms):
    """forms: [(declaration, comment)] of one name in one scope (several when overloaded)."""
    out = []
    for index, (declaration, comment) in enumerate(forms):
        if index:
            out.append("")
        result = declaration.result or declaration.scope.split("::")[-1]
        out.append(result)
        out.append(declaration.qualified())
        if comment is None:
            continue
        out.append("")
        for paragraph_index, paragraph in enumerate(_paragraphs(comment.description)):
            if paragraph_index:
                out.append("")
            out.extend(_wrap_paragraph(paragraph))
        if comment.see and comment.description:
            out.append("")
        for name in comment.see:
            out.append(f"See:   {name}")
        if comment.params:
            out += ["", "Parameters:", "-----------"]
            for position, (name, text) in enumerate(comment.params.items()):
                if position:
                    out.append("")
                out.extend(_wrap_paragraph(text, lead=f"{name}:  "))
        if comment.result:
            out.append("")
            out.extend(_wrap_paragraph(comment.result, lead="Returns:  "))
    return "\n".join(out) + "\n"


def swig_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def feature_member_docs(table_path):
    """(class, feature) -> text, from the feature table merged with the catalog's attributes
    (so the unit and visibility are the ones the devices report)."""
    catalog_dir = pathlib.Path(__file__).resolve().parents[1] / "catalog"
    sys.path.insert(0, str(catalog_dir))
    import feature_docs  # noqa: E402
    import generate  # noqa: E402

    catalog = generate.Catalog(str(pathlib.Path(table_path).parent))
    feature_docs.apply(catalog, table_path)
    docs = {}
    for scope in feature_docs.SCOPES:
        for f in catalog.features.get(scope, []):
            if f.docs is None:
                continue
            row = dataclasses.replace(f.docs, unit=f.attrs.get("unit", ""),
                                      visibility=f.attrs.get("visibility", ""))
            docs[(f"Corvane::{f.cls}", f.name)] = feature_docs.docstring(row, generate.display_name(f.name))
    return docs


def _without_self_or_parameters(declaration, classes):
    """A static or free function, or a constructor, that takes no parameters."""
    if not declaration.is_function or declaration.parameters.strip() not in ("", "void"):
        return False
    member = declaration.scope in classes
    constructor = member and declaration.name == declaration.scope.split("::")[-1]
    return declaration.static or constructor or not member


def build(include_dir, table_path=None):
    classes, declarations = header_comments.scan(include_dir)
    by_scope_name = collections.defaultdict(list)
    for declaration in declarations:
        by_scope_name[(declaration.scope, declaration.name)].append(declaration)
    lines = ["// Generated by tools/docstrings/generate_docstrings.py from the SDK headers; do not edit.", ""]
    documented = 0
    for (scope, name), forms in by_scope_name.items():
        if name.startswith("operator") or name.startswith("~"):
            continue  # operators cross under Python names; destructors keep SWIG's text
        if all(_without_self_or_parameters(d, classes) for d in forms):
            continue  # SWIG's one-line docstring is the whole docstring of such an entry
        resolved = [(d, _inherited_comment(d, classes, by_scope_name)) for d in forms]
        if all(comment is None for _, comment in resolved):
            continue
        documented += 1
        lines.append(f'%feature("docstring") {scope}::{name} {swig_string(render(resolved))};')
    if table_path:
        for (scope, feature), text in sorted(feature_member_docs(table_path).items()):
            lines.append(f'%feature("docstring") {scope}::{feature} {swig_string(text)};')
    return "\n".join(lines) + "\n", documented


def main(argv):
    if len(argv) not in (3, 4):
        sys.exit(__doc__)
    text, _ = build(pathlib.Path(argv[1]), pathlib.Path(argv[3]) if len(argv) == 4 else None)
    output = pathlib.Path(argv[2])
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
