#!/usr/bin/env python3
"""Moves the libraries a repaired wheel bundles into the module's private package.

    relocate_bundled_libs.py WHEEL OUTPUT_DIR

The repair step copies every non-system library the module links into a folder of its own
at the top of the wheel (`<name>.libs/`). The installed layout keeps only the module's files at
the top: the bundled libraries join the SDK libraries in `_tervolo/lib/`, where each finds its
siblings through RUNPATH `$ORIGIN` and the extension module finds them all through
`$ORIGIN/_tervolo/lib`. The wheel's RECORD is written anew.
"""
import base64
import hashlib
import pathlib
import shutil
import subprocess
import sys
import tempfile
import zipfile

PRIVATE_LIBS = pathlib.PurePosixPath("_tervolo/lib")
ELF_MAGIC = b"\x7fELF"


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == ELF_MAGIC


def set_runpath(path, runpath):
    subprocess.run(["patchelf", "--set-rpath", runpath, str(path)], check=True)


def record_line(root, path):
    data = path.read_bytes()
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path.relative_to(root).as_posix()},sha256={digest},{len(data)}"


def relocate(tree):
    private = tree / PRIVATE_LIBS
    private.mkdir(parents=True, exist_ok=True)
    for bundle in [p for p in tree.iterdir() if p.is_dir() and p.name.endswith(".libs")]:
        for lib in bundle.iterdir():
            if (private / lib.name).exists():
                sys.exit(f"{lib.name} is both bundled and one of the SDK libraries")
            shutil.move(str(lib), private / lib.name)
        bundle.rmdir()
    for lib in private.iterdir():
        if is_elf(lib):
            set_runpath(lib, "$ORIGIN")
    for module in tree.glob("*.so"):
        set_runpath(module, f"$ORIGIN/{PRIVATE_LIBS}")


def rewrite_record(tree):
    (record,) = tree.glob("*.dist-info/RECORD")
    lines = [record_line(tree, p) for p in sorted(tree.rglob("*")) if p.is_file() and p != record]
    lines.append(f"{record.relative_to(tree).as_posix()},,")
    record.write_text("\n".join(lines) + "\n")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    wheel, output_dir = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    output_dir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        tree = pathlib.Path(work)
        with zipfile.ZipFile(wheel) as z:
            for info in z.infolist():
                z.extract(info, tree)
                # Keep the executable bits zip carries in its external attributes.
                mode = info.external_attr >> 16
                if mode:
                    (tree / info.filename).chmod(mode & 0o777)
        relocate(tree)
        rewrite_record(tree)
        output = output_dir / wheel.name
        with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED) as z:
            # The metadata folder goes last, as wheels are written.
            files = sorted((p for p in tree.rglob("*") if p.is_file()),
                           key=lambda p: (".dist-info" in p.parts[len(tree.parts)], p.as_posix()))
            for path in files:
                z.write(path, path.relative_to(tree).as_posix())
    print(output)


if __name__ == "__main__":
    main(sys.argv)
