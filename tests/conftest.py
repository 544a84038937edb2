import os
import subprocess
import sys
import textwrap

import pytest


def run_python(code, timeout=120):
    """Runs code in a fresh interpreter: a crash there fails one test, not the run."""
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True,
                          timeout=timeout, env=dict(os.environ, PYTHONFAULTHANDLER="1"))


@pytest.fixture
def isolated():
    return run_python


@pytest.fixture
def system():
    import Tervolo

    sdk = Tervolo.System.GetInstance()
    yield sdk
    import gc

    gc.collect()
    sdk.ReleaseInstance()
