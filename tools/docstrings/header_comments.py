"""Reads the SDK headers and pairs every public declaration with the comment block above it.

A careful scanner rather than a C++ parser: the headers keep one declaration per statement and
put a declaration's comment directly above it (no blank line between). Code that SWIG never
sees (`#ifndef SWIG` blocks) is skipped. Comment lines may carry tags:

    @param <name> <text>     one paragraph per parameter
    @return <text>           what the result is
    @see <name>              a related call
    @throws <text>           an error it raises (kept in the description)

Anything else is description text.
"""
from __future__ import annotations

import dataclasses
import pathlib
import re

KEYWORDS = ("virtual", "static", "inline", "explicit", "CORVANE_API", "constexpr", "friend")


@dataclasses.dataclass
class Comment:
    description: list[str] = dataclasses.field(default_factory=list)
    params: dict[str, str] = dataclasses.field(default_factory=dict)
    result: str = ""
    see: list[str] = dataclasses.field(default_factory=list)

    def empty(self) -> bool:
        return not (self.description or self.params or self.result or self.see)


@dataclasses.dataclass
class Declaration:
    scope: str          # qualified class name, "Corvane::CameraBase"
    name: str           # "GetNextImage", a member name, or the class name for a constructor
    result: str         # declared result type ("" for constructors and destructors)
    parameters: str     # parameter list as declared, whitespace collapsed; None for members
    const: bool
    comment: Comment
    header: str
    static: bool = False

    @property
    def is_function(self) -> bool:
        return self.parameters is not None

    def qualified(self) -> str:
        text = f"{self.scope}::{self.name}"
        if self.is_function:
            text += f"({self.parameters})" + (" const" if self.const else "")
        return text


@dataclasses.dataclass
class ClassInfo:
    scope: str
    bases: list[str]


def parse_comment(lines: list[str]) -> Comment:
    comment = Comment()
    target = comment.description
    for raw in lines:
        text = raw.strip()
        text = re.sub(r"^/{2,}!?\s?", "", text)
        tag = re.match(r"@(param|return|see|throws)\b\s*(.*)", text)
        if tag:
            kind, rest = tag.groups()
            if kind == "param":
                name, _, rest = rest.partition(" ")
                comment.params[name] = rest.strip()
                target = ("param", name)
            elif kind == "return":
                comment.result = rest.strip()
                target = ("return",)
            elif kind == "see":
                comment.see.extend(n.strip() for n in rest.split(",") if n.strip())
                target = comment.description
            else:
                if comment.description and comment.description[-1]:
                    comment.description.append("")
                comment.description.append("Raises " + rest.strip())
                target = comment.description
            continue
        if isinstance(target, list):
            target.append(text)
        elif target[0] == "param":
            comment.params[target[1]] += (" " if text else "\n") + text
        else:
            comment.result += (" " if text else "\n") + text
    while comment.description and not comment.description[-1]:
        comment.description.pop()
    while comment.description and not comment.description[0]:
        comment.description.pop(0)
    return comment


def strip_swig_invisible(lines: list[str]) -> list[str]:
    """Blanks the lines SWIG never reads (the `#ifndef SWIG` branch, the `#else` of `#ifdef
    SWIG`) and every preprocessor line, keeping line numbers."""
    kept, stack = [], []  # per open #if: [visible in the if branch, visible in the else branch, in else?]
    for line in lines:
        directive = line.strip()
        if directive.startswith("#"):
            compact = directive.replace(" ", "")
            if compact.startswith(("#if", "#ifdef", "#ifndef")):
                if compact in ("#ifndefSWIG", "#if!defined(SWIG)"):
                    stack.append([False, True, False])
                elif compact in ("#ifdefSWIG", "#ifdefined(SWIG)"):
                    stack.append([True, False, False])
                else:
                    stack.append([True, True, False])
            elif compact.startswith(("#else", "#elif")) and stack:
                stack[-1][2] = True
            elif compact.startswith("#endif") and stack:
                stack.pop()
            kept.append("")
            continue
        visible = all(entry[1] if entry[2] else entry[0] for entry in stack)
        kept.append(line if visible else "")
    return kept


def _code_part(line: str) -> str:
    # The code of a line without its trailing // comment (no string literals hold "//" here).
    quote = line.find('"')
    slash = line.find("//")
    if slash >= 0 and (quote < 0 or slash < quote):
        return line[:slash]
    return line


def _parse_declaration(statement: str):
    text = " ".join(statement.split())
    text = re.sub(r"^template\s*<[^{;]*?>\s*(?=\w)", "", text)
    if not text or text.startswith(("using ", "typedef ", "friend ", "return ", "%")):
        return None
    if re.match(r"^(class|struct|enum|union|namespace)\b", text) and "(" not in text:
        return None
    paren = None
    match = re.search(r"\boperator\s*(\(\)|[^\s(]+|\s+[\w:<> ]+?)\s*\(", text)
    if match:
        paren = match.end() - 1
        name = "operator" + match.group(1).strip()
        prefix = text[:match.start()]
    else:
        match = re.search(r"(~?\w+)\s*\(", text)
        if match:
            paren = match.end() - 1
            name = match.group(1)
            prefix = text[:match.start()]
    if paren is None:
        body = re.sub(r"\s*=.*$", "", text).strip()
        body = re.sub(r"\[[^\]]*\]$", "", body).strip()
        member = re.search(r"(\w+)$", body)
        if not member:
            return None
        result = body[:member.start()].strip()
        for word in KEYWORDS:
            result = re.sub(rf"\b{word}\b\s*", "", result)
        return member.group(1), result.strip(), None, False, False
    depth, end = 0, None
    for index in range(paren, len(text)):
        if text[index] == "(":
            depth += 1
        elif text[index] == ")":
            depth -= 1
            if depth == 0:
                end = index
                break
    if end is None:
        return None
    parameters = text[paren + 1:end].strip()
    tail = text[end + 1:]
    const = bool(re.match(r"\s*const\b", tail))
    static = bool(re.search(r"\bstatic\b", prefix))
    result = prefix
    for word in KEYWORDS:
        result = re.sub(rf"\b{word}\b\s*", "", result)
    return name, result.strip(), parameters, const, static


def scan_header(path: pathlib.Path, root: pathlib.Path):
    """Yields ("class", ClassInfo) and ("decl", Declaration) items of one header."""
    lines = strip_swig_invisible(path.read_text(encoding="utf-8").splitlines())
    header = str(path.relative_to(root))
    scopes = []  # entries: (kind, name, access); kind in namespace/class/enum/body
    comment_lines: list[str] = []
    statement_comment: list[str] = []
    statement = ""
    body_depth = 0

    def qualified_scope():
        return "::".join(name for kind, name, _ in scopes if kind in ("namespace", "class"))

    def current_access():
        for kind, _, access in reversed(scopes):
            if kind == "class":
                return access
        return "public"

    for line in lines:
        stripped = line.strip()
        if body_depth:
            code = _code_part(line)
            body_depth += code.count("{") - code.count("}")
            continue
        if stripped.startswith("//"):
            if not statement.strip():
                comment_lines.append(stripped)
            continue
        if not stripped:
            if not statement.strip():
                comment_lines = []
            continue
        if not statement.strip():
            statement_comment, comment_lines = comment_lines, []
        code = _code_part(line)
        access = re.match(r"\s*(public|protected|private)\s*:(?!:)\s*(.*)$", code)
        if access and scopes and scopes[-1][0] == "class":
            kind, name, _ = scopes[-1]
            scopes[-1] = (kind, name, access.group(1))
            code = access.group(2)
            statement_comment = []
        for char in code:
            if body_depth:
                if char == "{":
                    body_depth += 1
                elif char == "}":
                    body_depth -= 1
                continue
            if char == "{":
                head = " ".join(statement.split())
                head_no_template = re.sub(r"^template\s*<.*?>\s*(?=(class|struct)\b)", "", head)
                kind_match = re.match(r"^(namespace|class|struct|enum|union)\b\s*(?:class\s+)?"
                                      r"(?:CORVANE_API\s+)?(\w*)\s*(.*)$", head_no_template)
                if kind_match and "(" not in head_no_template.split(":")[0]:
                    kind, name, rest = kind_match.groups()
                    if kind == "namespace":
                        scopes.append(("namespace", name, "public"))
                    elif kind in ("class", "struct", "union"):
                        scopes.append(("class", name, "private" if kind == "class" else "public"))
                        bases = re.findall(r"(?:public|protected|private)?\s*(?:virtual\s+)?"
                                           r"(?:public\s+|protected\s+|private\s+)?([\w:]+(?:<[^>]*>)?)\s*(?:,|$)",
                                           rest.lstrip(":").strip()) if rest.startswith(":") else []
                        yield "class", ClassInfo(qualified_scope(), [b.split("<")[0].split("::")[-1]
                                                                    for b in bases if b])
                    else:
                        scopes.append(("enum", name, "public"))
                else:
                    declared = _record(head, scopes, qualified_scope(), current_access(),
                                       statement_comment, header)
                    if declared:
                        yield "decl", declared
                    body_depth = 1
                statement, statement_comment = "", []
            elif char == "}":
                if scopes:
                    scopes.pop()
                statement, statement_comment = "", []
            elif char == ";":
                declared = _record(statement, scopes, qualified_scope(), current_access(),
                                   statement_comment, header)
                if declared:
                    yield "decl", declared
                statement, statement_comment = "", []
            else:
                statement += char
        statement += " "


def _record(statement, scopes, scope, access, comment_lines, header):
    if not scopes or scopes[-1][0] not in ("class", "namespace") or access != "public":
        return None
    if scopes[-1][0] == "enum":
        return None
    parsed = _parse_declaration(statement)
    if not parsed:
        return None
    name, result, parameters, const, static = parsed
    return Declaration(scope, name, result, parameters, const, parse_comment(comment_lines), header, static)


def scan(root: pathlib.Path):
    classes: dict[str, ClassInfo] = {}
    declarations: list[Declaration] = []
    for path in sorted(root.rglob("*.h")):
        for kind, item in scan_header(path, root):
            if kind == "class":
                classes[item.scope] = item
            else:
                declarations.append(item)
    return classes, declarations
