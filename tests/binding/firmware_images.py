"""Signed firmware images for tests, made with the project's own tool and test key."""
import importlib.util
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
KEYS = Path(__file__).resolve().parent / "data" / "firmware"

_module = importlib.util.spec_from_file_location("make_firmware", ROOT / "tools" / "make_firmware.py")
make_firmware = importlib.util.module_from_spec(_module)
_module.loader.exec_module(make_firmware)


def signed_image(path, model="Virtual Mono*", version="9.9.9", payload=b"\x01" * 4096):
    """Writes a firmware image signed with the test key to `path` and returns the path."""
    make_firmware.write(path, make_firmware.image(model, version, payload),
                        make_firmware.load_key(KEYS / "test_signing.key"))
    return path
