#!/usr/bin/env python3
"""Checks that the platform's #include lines point one way.

- platform/corvane is built in layers: a file includes headers of its own folder and of the
  folders below it in LAYERS, never of a folder above it.
- The update and video libraries see the SDK library through its public headers (sdk/include)
  and the few headers it declares for them (SIBLING_INTERFACE), never through its private ones.
- A public header includes public headers only.

Prints each violation as path:line and exits with 1 when there is one.
"""
import argparse
import pathlib
import re
import sys

# The folders of platform/corvane, lowest first. A new folder goes in at its place; a folder
# missing here is reported, so none escapes the check.
LAYERS = [
    "core",         # exceptions, checksums: depends on nothing else of the platform
    "events",       # handler registries and their delivery
    "logging",      # the SDK's log, delivered as events
    "genicam",      # GenICam utilities and strings
    "genapi",       # the node-map engine
    "images",       # images, pixel formats, conversion, image files
    "acquisition",  # stream engine, frame synthesis
    "features",     # the typed feature tables of the SDK objects
    "providers",    # the provider seam: what every camera provider implements
    "devices",      # the simulator's hardware: virtual cameras, registers, behaviour groups
    "providers/*",  # one folder a provider (virtual/, later aravis/, gentl/)
    "providers/Providers",  # the one list of providers
    "system",       # the SDK's objects, written once over the provider seam
    "internal",     # declarations for the sibling libraries, over everything below
]

# Headers of platform/corvane that the sibling libraries may include, besides sdk/include.
SIBLING_INTERFACE = {
    "core/Throw.h",
    "images/PixelFormatInfo.h",
    "internal/CameraPlugging.h",
}

# Libraries built on the SDK library, as folders of platform/.
SIBLINGS = ["update", "video"]

# Includes that break the order today and are being moved: (including file under
# platform/corvane, included header). Remove an entry with the include it names.
PENDING = set()

# Beyond the order: the SDK's objects reach a device only through the provider seam, never
# into a provider or the simulator (but for the catalog's register layout, which the system's
# own transport-layer registers use).
SYSTEM_BESIDE_SEAM = {"devices/DeviceMemory.h"}

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def sources(folder):
    return sorted(p for p in folder.rglob("*") if p.is_file() and p.suffix in SOURCE_SUFFIXES)


def layer_name(parts):
    """The layer of a path under platform/corvane, given as its parts: its folder, or for
    providers/ the seam, a provider's folder or the list of providers."""
    if parts[0] == "providers" and len(parts) > 1:
        if len(parts) > 2:
            return "providers/*"
        if parts[1].startswith("Providers."):
            return "providers/Providers"
    return parts[0]


def resolved(corvane, path, header):
    """The header's path under platform/corvane (as written, or relative to the file)."""
    beside = path.parent / header
    if beside.is_file():
        try:
            return beside.resolve().relative_to(corvane.resolve()).as_posix()
        except ValueError:
            return None
    return header


def layer_of(corvane, path, header):
    """The layer a header lies in."""
    where = resolved(corvane, path, header)
    return layer_name(where.split("/")) if where else None


def check(root):
    root = pathlib.Path(root)
    corvane = root / "platform" / "corvane"
    rank = {name: index for index, name in enumerate(LAYERS)}
    faults, pending_seen = [], set()

    for folder in sorted(p for p in corvane.iterdir() if p.is_dir()):
        if folder.name not in rank:
            faults.append(f"{folder.relative_to(root)}: a folder the layer table does not name "
                          f"(add it to LAYERS in {pathlib.Path(__file__).name})")

    for path in sources(corvane):
        parts = path.relative_to(corvane).parts
        own = layer_name(parts)
        if own not in rank:
            continue
        for number, header in includes(path):
            top = layer_of(corvane, path, header)
            where = resolved(corvane, path, header)
            if own == top == "providers/*" and where.split("/")[1] != parts[1]:
                faults.append(f"{path.relative_to(root)}:{number}: the {parts[1]} provider includes {header} "
                              f"of another provider")
            if own == "system" and top in ("devices", "providers/*") and where not in SYSTEM_BESIDE_SEAM:
                faults.append(f"{path.relative_to(root)}:{number}: system includes {header}: the SDK's objects "
                              f"reach a device only through the provider seam")
            # Headers of the file's own folder, public and system headers name no layer.
            if top not in rank or rank[top] <= rank[own]:
                continue
            key = (path.relative_to(corvane).as_posix(), header)
            if key in PENDING:
                pending_seen.add(key)
                continue
            faults.append(f"{path.relative_to(root)}:{number}: {own} includes {header} of {top}, a higher layer")

    for sibling in SIBLINGS:
        folder = root / "platform" / sibling
        if not folder.is_dir():
            continue
        for path in sources(folder):
            for number, header in includes(path):
                beside = path.parent / header
                if beside.is_file() and not beside.resolve().is_relative_to(corvane.resolve()):
                    continue  # the library's own header
                if beside.is_file():
                    header = beside.resolve().relative_to(corvane.resolve()).as_posix()
                if header.split("/")[0] in rank and header not in SIBLING_INTERFACE:
                    faults.append(f"{path.relative_to(root)}:{number}: the {sibling} library includes {header}, "
                                  f"a private header of the SDK library")

    public = root / "sdk" / "include"
    if public.is_dir():
        for path in sources(public):
            for number, header in includes(path):
                if header.split("/")[0] in rank or header.split("/")[0] in SIBLINGS:
                    faults.append(f"{path.relative_to(root)}:{number}: a public header includes {header}, "
                                  f"a private header of the platform")

    stale = sorted(PENDING - pending_seen)
    return faults, stale


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parents[2], type=pathlib.Path,
                        help="the repository (default: this script's)")
    args = parser.parse_args(argv)
    faults, stale = check(args.root)
    for file, header in stale:
        print(f"note: {file} no longer includes {header}: remove it from PENDING")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer order (lowest first: {', '.join(LAYERS)})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
