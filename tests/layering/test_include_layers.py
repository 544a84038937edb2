"""The include check fails on each kind of wrong include and passes the right ones, over a
small tree laid out like the repository."""
import contextlib
import importlib.util
import io
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
_spec = importlib.util.spec_from_file_location("check_includes", ROOT / "tools" / "layering" / "check_includes.py")
check_includes = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_includes)


def run(*argv):
    """(exit code, printed text) of the check."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        code = check_includes.main(list(argv))
    return code, out.getvalue()

# Every folder of the real platform/corvane, so the small tree names no folder the table lacks.
FOLDERS = sorted(p.name for p in (ROOT / "platform" / "corvane").iterdir() if p.is_dir())


def run_check(tmp_path, path, text):
    for folder in FOLDERS:
        (tmp_path / "platform" / "corvane" / folder).mkdir(parents=True, exist_ok=True)
    for name in ("core/Throw.h", "logging/Logger.h", "devices/DeviceRegistry.h", "acquisition/FrameHandle.h",
                 "providers/CameraProvider.h", "providers/virtual/VirtualProvider.h"):
        (tmp_path / "platform" / "corvane" / name).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / "platform" / "corvane" / name).write_text("#pragma once\n")
    target = tmp_path / path
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(text)
    return run("--root", str(tmp_path))


@pytest.mark.parametrize("path, text, expected", [
    # A lower layer including a higher one, as written and through a relative path.
    ("platform/corvane/core/Failure.h", '#include "logging/Logger.h"\n', "core includes logging/Logger.h"),
    ("platform/corvane/core/Failure.h", '#include "../devices/DeviceRegistry.h"\n', "core includes ../devices/"),
    ("platform/corvane/images/convert/Rows.cpp", '#include <acquisition/FrameHandle.h>\n', "images includes"),
    # The sibling libraries and the public headers reaching a private header.
    ("platform/update/Run.cpp", '#include "devices/DeviceRegistry.h"\n', "update library includes devices/"),
    ("platform/video/Capture.cpp", '#include "../corvane/devices/DeviceRegistry.h"\n', "video library includes"),
    ("sdk/include/Corvane/Camera.h", '#include "core/Throw.h"\n', "public header includes core/Throw.h"),
    # The provider seam: a provider reaches into no other, the SDK's objects into no provider.
    ("platform/corvane/providers/aravis/Device.cpp", '#include "providers/virtual/VirtualProvider.h"\n',
     "includes providers/virtual/VirtualProvider.h of another provider"),
    ("platform/corvane/system/Camera.cpp", '#include "devices/DeviceRegistry.h"\n', "only through the provider seam"),
    ("platform/corvane/providers/CameraProvider.h", '#include "devices/DeviceRegistry.h"\n',
     "providers includes devices/DeviceRegistry.h of devices"),
    # A folder the layer table does not know of.
    ("platform/corvane/transports/Gige.cpp", '#include "core/Throw.h"\n', "the layer table does not name"),
])
def test_wrong_include_is_reported(tmp_path, path, text, expected):
    code, text = run_check(tmp_path, path, text)
    assert code == 1, text
    assert expected in text


@pytest.mark.parametrize("path, text", [
    ("platform/corvane/logging/Logger.cpp", '#include "logging/Logger.h"\n#include "core/Throw.h"\n'),
    ("platform/corvane/devices/Camera.cpp", '#include "acquisition/FrameHandle.h"\n#include <vector>\n'),
    ("platform/corvane/acquisition/Engine.cpp", '#include "FrameHandle.h"\n#include "Corvane/Image.h"\n'),
    ("platform/corvane/providers/virtual/Camera.cpp", '#include "devices/DeviceRegistry.h"\n'),
    ("platform/corvane/system/Camera.cpp", '#include "providers/CameraProvider.h"\n'),
    ("platform/video/Capture.cpp", '#include "core/Throw.h"\n#include "Capture.h"\n#include "Corvane/Image.h"\n'),
    ("sdk/include/Corvane/Camera.h", '#include "Corvane/CameraBase.h"\n#include <memory>\n'),
])
def test_right_include_passes(tmp_path, path, text):
    code, text = run_check(tmp_path, path, text)
    assert code == 0, text


def test_repository_passes():
    code, text = run()
    assert code == 0, text
