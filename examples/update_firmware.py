"""Firmware update: write a signed firmware file to a camera, with a progress bar.

    python examples/update_firmware.py FILE [SERIAL] [--dry-run]

The same as the command `tervolo update-firmware FILE -c SERIAL`. The file's signature must
match the key in CORVUPDATE_TRUSTED_KEY; --dry-run checks everything and writes nothing.
"""
import ctypes
import sys

import Tervolo
from tqdm import tqdm

MessageCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)
ProgressCallback = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_uint, ctypes.c_int, ctypes.c_int)


def address(callback):
    """The C function address of a ctypes callback, as the update library takes it."""
    value = ctypes.cast(callback, ctypes.c_void_p).value
    assert value is not None, "a live callback has an address"
    return value


def main(argv):
    dry_run = "--dry-run" in argv
    file, *rest = [a for a in argv if a != "--dry-run"]
    serial = rest[0] if rest else "21000001"
    bar = tqdm(total=100, unit="%")

    def on_progress(stage, percent, done, total):
        bar.set_description(stage.decode())
        bar.n = min(int(percent), 100)
        bar.refresh()
        return 0                                       # non-zero would cancel

    # The library calls these on its own thread: keep the callback objects alive meanwhile.
    message = MessageCallback(lambda text: print(text.decode()) or 0)
    progress = ProgressCallback(on_progress)
    Tervolo.CorvUpdate_SetMsgCallback(address(message))
    Tervolo.CorvUpdate_SetProgCallback(address(progress))
    try:
        code = Tervolo.UpdateFirmwareConsole(["CorvUpdate", "-R", serial, "-f", file] + (["--dry-run"] if dry_run else []))
    finally:
        Tervolo.CorvUpdate_SetMsgCallback(0)
        Tervolo.CorvUpdate_SetProgCallback(0)
        bar.close()
    if code:
        print("failed:", Tervolo.GetErrorMessage())
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
