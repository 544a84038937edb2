#!/usr/bin/env python3
"""Writes the installed proxy module: SWIG's Tervolo.py with the package version appended.

    finish_proxy.py GENERATED OUTPUT VERSION
"""
import pathlib
import re
import sys


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    generated, output, version = pathlib.Path(argv[1]), pathlib.Path(argv[2]), argv[3]
    if not re.fullmatch(r"[0-9A-Za-z.+!-]+", version):
        sys.exit(f"not a package version: {version!r}")
    text = generated.read_text()
    text += f"\n__version__ = {version!r}\n"
    output.parent.mkdir(parents=True, exist_ok=True)
    # Rewritten only when changed, so an unchanged proxy installs nothing new.
    if not output.exists() or output.read_text() != text:
        output.write_text(text)


if __name__ == "__main__":
    main(sys.argv)
