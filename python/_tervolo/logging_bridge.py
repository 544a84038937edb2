"""Forwards the SDK's log records into Python's ``logging``.

``Tervolo.log_to_logging()`` registers one SDK logging handler; each record becomes a
``logging.LogRecord`` on the chosen logger (default ``tervolo``, with a child logger per SDK
category: ``tervolo.Error``, ``tervolo.Acquisition`` ...), with its level mapped, the SDK thread's
name as ``threadName`` and the SDK's own time stamp, category and diagnostic context as the extra
attributes ``sdk_timestamp``, ``sdk_category`` and ``sdk_ndc``."""

import logging
import threading

import Tervolo

# SDK priority (lower is more severe) -> logging level; between two steps the more severe.
_LEVELS = (
    (Tervolo.LOG_LEVEL_CRIT, logging.CRITICAL),  # FATAL, ALERT, CRIT
    (Tervolo.LOG_LEVEL_ERROR, logging.ERROR),
    (Tervolo.LOG_LEVEL_WARN, logging.WARNING),
    (Tervolo.LOG_LEVEL_INFO, logging.INFO),  # NOTICE, INFO
)


def python_level(priority):
    """The logging level of an SDK priority."""
    for bound, level in _LEVELS:
        if priority <= bound:
            return level
    return logging.DEBUG


def sdk_level(level):
    """The SDK threshold that lets through every record the logging level would show."""
    if level >= logging.CRITICAL:
        return Tervolo.LOG_LEVEL_CRIT
    if level >= logging.ERROR:
        return Tervolo.LOG_LEVEL_ERROR
    if level >= logging.WARNING:
        return Tervolo.LOG_LEVEL_WARN
    if level >= logging.INFO:
        return Tervolo.LOG_LEVEL_INFO
    return Tervolo.LOG_LEVEL_DEBUG


class _Forwarder(Tervolo.LoggingEventHandler):
    def __init__(self, logger):
        super().__init__()
        self.logger = logger

    def OnLogEvent(self, record):
        level = python_level(record.GetPriority())
        category = record.GetCategoryName() or "SDK"
        logger = self.logger.getChild(category)
        if not logger.isEnabledFor(level):
            return
        entry = logger.makeRecord(
            logger.name, level, "(Corvane SDK)", 0, record.GetLogMessage(), None, None,
            extra={"sdk_timestamp": record.GetTimestamp(), "sdk_category": category,
                   "sdk_ndc": record.GetNDC(), "sdk_priority": record.GetPriorityName()})
        entry.threadName = record.GetThreadName() or entry.threadName
        logger.handle(entry)


class LogBridge:
    """The registration made by log_to_logging; ``close()`` (or leaving a ``with`` block)
    unregisters it."""

    def __init__(self, system, forwarder, previous_level):
        self._system, self._forwarder, self._previous = system, forwarder, previous_level

    @property
    def logger(self):
        return self._forwarder.logger

    def close(self):
        global _active
        with _lock:
            if self._forwarder is None:
                return
            try:
                self._system.UnregisterLoggingEventHandler(self._forwarder)
                self._system.SetLoggingEventPriorityLevel(self._previous)
            except Tervolo.CorvaneException:
                pass  # the system was released, and every registration with it
            self._forwarder = None
            self._system = None
            if _active is self:
                _active = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


_lock = threading.Lock()
_active = None


def log_to_logging(logger=None, level=None):
    """Sends SDK log records to ``logger`` (a Logger or a name; default "tervolo") from now on.

    ``level`` (a logging level or its name; default: the logger's effective level) becomes the
    logger's level and the SDK's threshold, so records below it are not even made. Calling it again replaces the earlier
    bridge. Returns a LogBridge; close it before releasing the system."""
    global _active
    if logger is None or isinstance(logger, str):
        logger = logging.getLogger(logger or "tervolo")
    if level is None:
        level = logger.getEffectiveLevel()
    else:
        if isinstance(level, str):
            name, level = level, logging.getLevelName(level.upper())
            if not isinstance(level, int):
                raise ValueError(f"unknown logging level {name!r}")
        logger.setLevel(level)
    with _lock:
        previous_bridge = _active
    if previous_bridge is not None:
        previous_bridge.close()
    system = Tervolo.System.GetInstance()
    previous = system.GetLoggingEventPriorityLevel()
    forwarder = _Forwarder(logger)
    system.SetLoggingEventPriorityLevel(sdk_level(level))
    system.RegisterLoggingEventHandler(forwarder)
    bridge = LogBridge(system, forwarder, previous)
    with _lock:
        _active = bridge
    return bridge
