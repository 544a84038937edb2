"""Camera settings files: a node map's settings saved as text and loaded back.

The file is the SDK's feature-bag text (one ``<feature><TAB><value>`` line per feature, in the
node map's order, selectors set before the features they select) under a short header:

    # Tervolo settings, version 1
    # Model: <DeviceModelName>
    # Serial: <DeviceSerialNumber>
    # GenApi persistence file (Corvane feature bag, version 1)
    ExposureTime	5000
    ...

Lines starting with ``#`` are comments. Values are the nodes' own text forms, with TAB, line
breaks and backslashes escaped (``\\t``, ``\\n``, ``\\r``, ``\\\\``)."""

import os

HEADER = "# Tervolo settings, version 1"
_MODEL, _SERIAL = "# Model: ", "# Serial: "
# A settings file is a few hundred lines; anything far larger is not one.
MAX_FILE_BYTES = 16 << 20


class SettingsError(ValueError):
    """A settings file that cannot be applied to this camera."""


class LoadResult:
    """What load_settings did: ``failures`` lists the features it could not set (with why)."""

    def __init__(self, failures, model):
        self.failures = list(failures)
        self.model = model

    @property
    def ok(self):
        return not self.failures

    def __repr__(self):
        return f"<LoadResult {'ok' if self.ok else f'{len(self.failures)} feature(s) not set'}>"


def _native():
    from _tervolo import _native
    return _native


def _node_map(source):
    """The node map of a camera (its GenICam features), or the node map itself."""
    if hasattr(source, "GetNodeMap") and hasattr(source, "Init"):
        return source.GetNodeMap(), source
    if hasattr(source, "GetNode"):
        return source, None
    raise TypeError(f"expected a camera or a node map, got {type(source).__name__}")


def _device_text(camera, nodemap, name):
    """A device-information feature's text, from the camera's transport layer when there is one."""
    maps = [camera.GetTLDeviceNodeMap()] if camera is not None else []
    maps.append(nodemap)
    import Tervolo
    for candidate in maps:
        node = candidate.GetNode(name)
        if node is not None:
            try:
                return Tervolo.CValuePtr(node).ToString()
            except Tervolo.CorvaneException:
                continue
    return ""


def settings_text(source):
    """The settings file's text for a camera or a node map."""
    nodemap, camera = _node_map(source)
    model = _device_text(camera, nodemap, "DeviceModelName")
    serial = _device_text(camera, nodemap, "DeviceSerialNumber")
    return f"{HEADER}\n{_MODEL}{model}\n{_SERIAL}{serial}\n" + _native().settings_text(nodemap)


def save_settings(source, path):
    """Writes the settings of ``source`` (an initialised camera or a node map) to ``path``.

    The file is written under a temporary name and renamed, so a failure leaves no half file."""
    text = settings_text(source)
    path = os.fspath(path)
    temporary = f"{path}.tmp{os.getpid()}"
    try:
        with open(temporary, "w", encoding="utf-8", errors="surrogateescape", newline="\n") as file:
            file.write(text)
        os.replace(temporary, path)
    except OSError as error:
        # The temporary name is ours, not the user's: the error names the file asked for.
        error.filename, error.filename2 = path, None
        raise
    finally:
        if os.path.exists(temporary):
            os.remove(temporary)


def read_settings_file(path):
    """The text of a settings file, checked for size and header."""
    path = os.fspath(path)
    if os.path.getsize(path) > MAX_FILE_BYTES:
        raise SettingsError(f"{path}: larger than {MAX_FILE_BYTES >> 20} MiB; not a settings file")
    with open(path, encoding="utf-8", errors="surrogateescape") as file:
        text = file.read(MAX_FILE_BYTES + 1)
    if not text.startswith(HEADER):
        raise SettingsError(f"{path}: not a Tervolo settings file (its first line should be {HEADER!r})")
    return text


def file_model(text):
    for line in text.splitlines():
        if line.startswith(_MODEL):
            return line[len(_MODEL):]
        if not line.startswith("#"):
            break
    return ""


def load_settings(target, path, any_model=False):
    """Applies the settings file at ``path`` to ``target`` (an initialised camera or a node map).

    A file saved from another camera model is refused (SettingsError) unless ``any_model`` is
    true. Every feature that can be set is set, in the file's order (repeated so that features
    depending on each other settle); the ones that could not be set are listed in the returned
    LoadResult's ``failures``, each with the reason."""
    text = read_settings_file(path)
    nodemap, camera = _node_map(target)
    model = file_model(text)
    current = _device_text(camera, nodemap, "DeviceModelName")
    if not any_model and model and current and model != current:
        raise SettingsError(f"{os.fspath(path)} holds settings of a {model!r}, this camera is a {current!r}; "
                            "pass any_model=True to apply them anyway")
    return LoadResult(_native().apply_settings(nodemap, text), model)
