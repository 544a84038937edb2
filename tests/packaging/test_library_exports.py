"""Each SDK library exports its declared interface and hides its internals, as the dynamic
symbol table shows (binutils' nm): nothing outside a library can link against its private code."""
import pathlib
import shutil
import subprocess

import _tervolo
import pytest

LIBRARIES = pathlib.Path(_tervolo.__file__).resolve().parent / "lib"


def exported(library):
    result = subprocess.run(["nm", "-D", "-C", "--defined-only", str(LIBRARIES / library)],
                            capture_output=True, text=True, check=True)
    return result.stdout


@pytest.mark.skipif(not shutil.which("nm"), reason="binutils' nm is not installed")
@pytest.mark.parametrize("library, name, visible", [
    # The SDK surface and what the SDK library declares for its sibling libraries.
    ("libCorvane.so", " Corvane::System::GetInstance()", True),
    ("libCorvane.so", " Corvane::detail::PixelFormatInfoOf(", True),
    ("libCorvane.so", " Corvane::detail::WatchPlugs(", True),
    ("libCorvVideo.so", " Corvane::Video::CorvVideo::Open(", True),
    ("libCorvUpdate.so", " CorvUpdate::UpdateFirmware(", True),
    # Internals.
    ("libCorvane.so", "Corvane::detail::DeviceRegistry::", False),
    ("libCorvane.so", "Corvane::detail::Logger::", False),
    ("libCorvane.so", "Corvane::detail::StreamEngine::Start", False),
    ("libCorvVideo.so", "Corvane::Video::detail::Recorder::", False),
    ("libCorvUpdate.so", "CorvUpdate::detail::RunUpdate(", False),
])
def test_library_exports_its_interface_only(library, name, visible):
    assert (name in exported(library)) == visible
