#!/usr/bin/env python3
"""Checks that the platform's layers point one way: a file includes only headers of its own
layer or of layers below it. Prints every include that points up and exits 1 if there is one.

Usage: check_layers.py <platform/corvane folder>
"""
import re
import sys
from pathlib import Path

# Lowest first. A layer is a folder (or, under providers/, a header or a provider folder).
LAYERS = [
    "core",                       # errors, checksums: depends on nothing above it
    "events",                     # handler registries and delivery
    "logging",
    "genicam",
    "genapi",                     # the node-map engine: reads a device only through its port
    "images",
    "acquisition",                # the simulated sensor and stream engine
    "features",                   # typed feature nodes
    "providers:seam",             # the interface every camera provider implements
    "devices",                    # the simulator's hardware: registers, behaviour groups, files
    "providers:provider",         # providers/<name>/: one transport each
    "providers:registry",         # providers/Providers.*: the one place providers are listed
    "system",                     # the SDK's objects, written once over the seam
]
RANK = {name: i for i, name in enumerate(LAYERS)}

# Includes that point up today and are known: each names why it is still there.
TOLERATED = {
    ("core/Throw.h", "logging/Logger.h"),  # the throw logs for now; logging belongs to the catch site
}

# Beyond the order: the SDK's objects know only the seam and the registry, never a provider's
# insides or the simulator's devices (except the catalog's register layout for the system's
# own transport-layer registers).
SDK_MAY_NOT = ("devices/", "providers/")
SDK_MAY = ("providers/CameraProvider.h", "providers/CameraEvents.h", "providers/Providers.h", "devices/DeviceMemory.h")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def layer_of(relative: str) -> str | None:
    parts = relative.split("/")
    if parts[0] == "providers":
        if len(parts) > 2:
            return "providers:provider"
        return "providers:registry" if parts[1].startswith("Providers.") else "providers:seam"
    return parts[0] if parts[0] in RANK else None


def provider_of(relative: str) -> str | None:
    parts = relative.split("/")
    return parts[1] if parts[0] == "providers" and len(parts) > 2 else None


def violations(root: Path):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc") or not path.is_file():
            continue
        source = path.relative_to(root).as_posix()
        source_layer = layer_of(source)
        if source_layer is None:
            continue
        for included in INCLUDE.findall(path.read_text(errors="replace")):
            target_layer = layer_of(included)
            if target_layer is None or not (root / included).is_file():
                continue  # the SDK's public headers, generated headers, the standard library
            if (source, included) in TOLERATED:
                continue
            if RANK[target_layer] > RANK[source_layer]:
                yield f"{source} includes {included}: {source_layer} is below {target_layer}"
            elif target_layer == "providers:provider" and provider_of(source) not in (None, provider_of(included)):
                yield f"{source} includes {included}: one provider never reaches into another"
            elif (source_layer == "system" and included.startswith(SDK_MAY_NOT) and included not in SDK_MAY):
                yield f"{source} includes {included}: the SDK's objects reach devices only through the provider seam"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(sys.argv[1])
    if not (root / "core").is_dir():
        print(f"{root} is not the platform's source folder", file=sys.stderr)
        return 2
    found = list(violations(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
