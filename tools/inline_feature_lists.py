#!/usr/bin/env python3
"""Writes a copy of an SDK header with its feature lists pasted in, for SWIG.

    inline_feature_lists.py HEADER OUTPUT INCLUDE_DIR [INCLUDE_DIR ...]

The SDK headers include their generated feature lists (X-macro files) inside class bodies.
SWIG wraps members that come from an included file, but does not forward them through a
smart pointer's operator->; with the list pasted into the class, both work. Each block
    #ifdef SWIG / %include "F" / #else / #include "F" / #endif
is replaced by the text of F.
"""
import pathlib
import re
import sys

BLOCK = re.compile(r'#ifdef SWIG\s*\n%include "([^"]+)"\s*\n#else\s*\n#include "[^"]+"\s*\n#endif\s*\n')


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    header, output = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    folders = [pathlib.Path(p) for p in argv[3:]]

    def paste(match):
        for folder in folders:
            candidate = folder / match.group(1)
            if candidate.exists():
                return candidate.read_text(encoding="utf-8") + "\n"
        sys.exit(f"{header}: {match.group(1)} not found in {', '.join(map(str, folders))}")

    text = BLOCK.sub(paste, header.read_text(encoding="utf-8"))
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(sys.argv)
