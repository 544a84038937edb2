"""What each feature means, for people: display name, tool tip, description, unit, visibility.

`data/feature_docs.tsv` has one row per feature and scope:

    feature  scope  display_name  tooltip  description  unit  visibility

`-` leaves a column to the catalog's defaults (display name from the feature name; unit and
visibility from the attribute rules). The generator writes the texts into the GenApi
descriptions (so GetToolTip(), GetDescription(), GetDisplayName(), GetUnit() and
GetVisibility() return them), and the binding's docstring step uses the same rows for the
feature members.
"""
from __future__ import annotations

import dataclasses
import pathlib
import textwrap

SCOPES = ("Camera", "TLSystem", "TLInterface", "TLDevice", "TLStream")
VISIBILITIES = ("Beginner", "Expert", "Guru", "Invisible")
COLUMNS = 7


class FeatureDocsError(Exception):
    pass


@dataclasses.dataclass(frozen=True)
class Row:
    feature: str
    scope: str
    display_name: str
    tooltip: str
    description: str
    unit: str
    visibility: str


def read(path) -> dict[tuple[str, str], Row]:
    rows: dict[tuple[str, str], Row] = {}
    path = pathlib.Path(path)
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        cols = line.split("\t")
        where = f"{path.name}:{number}"
        if len(cols) != COLUMNS:
            raise FeatureDocsError(f"{where}: {len(cols)} columns, expected {COLUMNS}")
        row = Row(*[("" if c == "-" else c.strip()) for c in cols])
        if row.scope not in SCOPES:
            raise FeatureDocsError(f"{where}: unknown scope {row.scope!r}")
        if row.visibility and row.visibility not in VISIBILITIES:
            raise FeatureDocsError(f"{where}: unknown visibility {row.visibility!r}")
        if (row.scope, row.feature) in rows:
            raise FeatureDocsError(f"{where}: {row.scope}.{row.feature} listed twice")
        rows[(row.scope, row.feature)] = row
    return rows


def docstring(row: Row, default_display_name: str = "") -> str:
    """The text of a feature member's docstring: display name, description, unit, visibility."""
    lines = [row.display_name or default_display_name or row.feature, ""]
    text = row.description or row.tooltip
    if row.tooltip and not text.startswith(row.tooltip):
        text = row.tooltip + " " + text
    lines += textwrap.wrap(text, 96)
    facts = []
    if row.unit:
        facts.append(f"Unit: {row.unit}")
    if row.visibility:
        facts.append(f"Visibility: {row.visibility}")
    if facts:
        lines += [""] + facts
    return "\n".join(lines) + "\n"


def apply(catalog, path) -> None:
    """Gives each catalog feature its row (as `f.docs`); a unit or visibility the attribute
    tables leave open comes from the row. A row for an unknown feature is an error."""
    rows = read(path) if pathlib.Path(path).exists() else {}
    known = set()
    for scope in SCOPES:
        for f in catalog.features.get(scope, []):
            row = rows.get((scope, f.name))
            f.docs = row
            known.add((scope, f.name))
            if row is None:
                continue
            if row.unit and not f.attrs.get("unit") and f.kind in ("integer", "float"):
                f.attrs["unit"] = row.unit
            if row.visibility and "visibility" not in f.attrs:
                f.attrs["visibility"] = row.visibility
    unknown = sorted(set(rows) - known)
    if unknown:
        raise FeatureDocsError("feature_docs.tsv: no such feature: %s"
                               % ", ".join(f"{s}.{n}" for s, n in unknown[:10]))


def write_leaves(x, f, depth, default_display_name) -> None:
    """ToolTip, Description and DisplayName of a node, in the order the schema gives them."""
    row = getattr(f, "docs", None)
    if row and row.tooltip:
        x.leaf("ToolTip", row.tooltip, depth)
    if row and row.description:
        x.leaf("Description", row.description, depth)
    x.leaf("DisplayName", (row.display_name if row and row.display_name else default_display_name), depth)
