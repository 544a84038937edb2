"""SDK log records in Python's logging."""
import logging

import pytest
import Tervolo

from _tervolo.logging_bridge import python_level, sdk_level


@pytest.mark.parametrize("priority, level", [
    (Tervolo.LOG_LEVEL_FATAL, logging.CRITICAL), (Tervolo.LOG_LEVEL_ALERT, logging.CRITICAL),
    (Tervolo.LOG_LEVEL_CRIT, logging.CRITICAL), (Tervolo.LOG_LEVEL_ERROR, logging.ERROR),
    (Tervolo.LOG_LEVEL_WARN, logging.WARNING), (Tervolo.LOG_LEVEL_NOTICE, logging.INFO),
    (Tervolo.LOG_LEVEL_INFO, logging.INFO), (Tervolo.LOG_LEVEL_DEBUG, logging.DEBUG),
    (Tervolo.LOG_LEVEL_NOTSET, logging.DEBUG),
])
def test_levels_map(priority, level):
    assert python_level(priority) == level
    assert python_level(sdk_level(level)) == level  # the threshold lets that level through


def test_records_reach_logging_with_category_thread_and_level(isolated):
    result = isolated("""
        import logging, threading
        import Tervolo

        class Collect(logging.Handler):
            def __init__(self):
                super().__init__(logging.DEBUG)
                self.records = []

            def emit(self, record):
                self.records.append(record)

        logger = logging.getLogger("lab")
        collect = Collect()
        logger.addHandler(collect)
        system = Tervolo.System.GetInstance()
        bridge = Tervolo.log_to_logging("lab", "info")
        assert system.GetLoggingEventPriorityLevel() == Tervolo.LOG_LEVEL_INFO
        cameras = system.GetCameras()
        camera = cameras.GetBySerial("21000001")
        camera.Init()
        try:
            camera.EndAcquisition()
        except Tervolo.CorvaneException:
            pass
        camera.DeInit()
        del camera
        cameras.Clear()
        system.ReleaseInstance()            # delivers what is queued before it returns
        bridge.close()
        bridge.close()                      # a second close is harmless
        for r in collect.records:
            print(r.name, r.levelname, r.sdk_category, r.threadName != threading.current_thread().name,
                  r.getMessage())
    """)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert "lab.Camera INFO Camera True Camera 21000001 initialized" in lines, lines
    assert any(line.startswith("lab.Error ERROR Error True") and "not streaming" in line for line in lines), lines
    assert not any(" DEBUG " in line for line in lines)


def test_closing_the_bridge_stops_forwarding(system):
    logger = logging.getLogger("lab-closed")
    records = []
    handler = logging.Handler()
    handler.emit = records.append
    logger.addHandler(handler)
    try:
        previous = system.GetLoggingEventPriorityLevel()
        bridge = Tervolo.log_to_logging(logger, logging.DEBUG)
        assert system.GetLoggingEventPriorityLevel() == Tervolo.LOG_LEVEL_DEBUG
        bridge.close()
        assert system.GetLoggingEventPriorityLevel() == previous
        cameras = system.GetCameras()
        cameras[0].Init()
        cameras[0].DeInit()
        cameras.Clear()
        assert records == []
    finally:
        logger.removeHandler(handler)
