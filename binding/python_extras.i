// Pure-Python conveniences of the proxy module (package _tervolo): added to the classes above
// once they all exist; the flat functions are untouched.
%pythoncode %{
# The SDK errors that are also built-in exceptions (CorvaneTimeoutError is a TimeoutError ...)
# become names of this module.
def _install_extras():
    from _tervolo import pythonic
    pending = CorvaneException.__subclasses__()
    while pending:
        cls = pending.pop()
        if cls.__module__ == __name__:
            globals()[cls.__name__] = cls
            pending += cls.__subclasses__()
    pythonic.install(globals())


_install_extras()
del _install_extras


# The classes of the lazily imported extras, by name, as the type stubs name them.
_LAZY_CLASSES = {"LogBridge": "_tervolo.logging_bridge", "LoadResult": "_tervolo.settings",
                 "SettingsError": "_tervolo.settings"}


def __getattr__(name):
    module = _LAZY_CLASSES.get(name)
    if module is None:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    import importlib
    return getattr(importlib.import_module(module), name)


def log_to_logging(logger=None, level=None):
    """Forwards the SDK's log records into Python's logging (see _tervolo.logging_bridge)."""
    from _tervolo.logging_bridge import log_to_logging as forward
    return forward(logger, level)


def save_settings(source, path):
    """Writes the settings of a camera or node map to a text file (see _tervolo.settings)."""
    from _tervolo.settings import save_settings as save
    return save(source, path)


def load_settings(target, path, any_model=False):
    """Applies a settings file to a camera or node map (see _tervolo.settings)."""
    from _tervolo.settings import load_settings as load
    return load(target, path, any_model=any_model)
%}
