"""The feature coverage report: every camera feature gets exactly one status."""
import re
import subprocess
import sys
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parents[2] / "tools" / "feature_coverage.py"


def run(*args):
    return subprocess.run([sys.executable, str(TOOL), *args], capture_output=True, text=True, timeout=120)


def test_counts_cover_every_feature_once():
    result = run("--check")
    assert result.returncode == 0, result.stderr
    counts = dict(line.rsplit(None, 1) for line in result.stdout.splitlines())
    assert int(counts["all"]) == 674
    assert sum(int(v) for k, v in counts.items() if k != "all") == 674


@pytest.mark.parametrize("status, feature", [
    ("acts", "Width"), ("acts", "TriggerSoftware"), ("status", "DeviceModelName"), ("status", "PayloadSize"),
    ("acts", "DeviceRegistersCheck"), ("acts", "LineSelector"),
    # Read-only values a behaviour file names are reported, not set: status.
    ("status", "LineStatus"), ("status", "ChunkExposureTime"), ("status", "EventExposureEndTimestamp"),
    # Selectors whose features hold one value for every entry are stored only.
    ("inert", "ExposureTimeSelector"), ("inert", "BinningSelector"), ("inert", "DecimationSelector"),
    ("inert", "TestPatternGeneratorSelector"), ("inert", "BlackLevelSelector"),
])
def test_known_features_have_their_status(status, feature):
    listed = [line.split()[0] for line in run("--list", status).stdout.splitlines()]
    assert feature in listed


def test_acting_counts_only_what_the_acting_test_observed():
    sys.path.insert(0, str(TOOL.parent))
    import feature_coverage
    counts = dict(line.rsplit(None, 1) for line in run().stdout.splitlines())
    rows = feature_coverage.classify(feature_coverage.generate.Catalog(), feature_coverage.behaviour_tables(),
                                     feature_coverage.inert_reasons())
    claimed = {name for name, _, status, _ in rows if status == "acts"}
    observed = set(feature_coverage.observed_acting())
    assert int(counts["acts"]) == len(observed & claimed)
    assert int(counts["acts (claimed, not observed)"]) == len(claimed - observed)
    listed = {line.split()[0] for line in run("--list", "claimed").stdout.splitlines()}
    assert listed == claimed - observed


def test_behaviour_files_name_only_real_features(tmp_path, monkeypatch):
    sys.path.insert(0, str(TOOL.parent))
    import feature_coverage
    (tmp_path / "area.tsv").write_text("Width\tacts\tregion\nNoSuchFeature\tacts\tnothing\n")
    acting = feature_coverage.behaviour_tables(str(tmp_path))
    assert set(acting) == {"Width", "NoSuchFeature"}
    (tmp_path / "bad.tsv").write_text("Width\tmaybe\n")
    with pytest.raises(feature_coverage.generate.CatalogError):
        feature_coverage.behaviour_tables(str(tmp_path))


def test_an_inert_reason_may_not_name_an_acting_feature():
    sys.path.insert(0, str(TOOL.parent))
    import feature_coverage
    rows = [("Width", "integer", "acts", ""), ("GevSCPD", "integer", "inert", ""), ("Gain", "float", "acts", "")]
    reasons = [(re.compile("Gev.*|Width"), "link")]
    assert feature_coverage.contradictions(rows, reasons) == ["Width"]
    assert feature_coverage.contradictions(rows, [(re.compile("Gev.*"), "link")]) == []
