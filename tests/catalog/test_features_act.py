"""Acting features change something a program can observe: the frame (size, format, mean of
the whole or a half, a digest of its pixels), how many frames come, or another node's value (a
register, a line, counter or timer state, a file's data window, a derived feature). acting_probe.py
writes each feature of tools/catalog/data/acting_observed.tsv, after the setup its behaviour group
needs, in a process of its own; one that changes nothing fails here. The coverage report counts
only that file's features as acting."""
import json
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tools"))
import feature_coverage  # noqa: E402

MONO, COLOUR = "21000001", "21000002"
CATALOG = feature_coverage.generate.Catalog()
COLOUR_ONLY = {f.name for f in CATALOG.features["Camera"] if f.attrs.get("sensor", "any") != "any"}
OBSERVED = sorted(feature_coverage.observed_acting())


def probe(serial, names):
    result = subprocess.run([sys.executable, str(HERE / "acting_probe.py"), serial, *names],
                            capture_output=True, text=True, timeout=900)
    assert result.returncode == 0, result.stderr[-2000:]
    return json.loads(result.stdout)


@pytest.fixture(scope="module")
def effects():
    found = {}
    for serial in (MONO, COLOUR):
        names = [n for n in OBSERVED if (n in COLOUR_ONLY) == (serial == COLOUR)]
        if names:
            found.update(probe(serial, names))
    return found


@pytest.mark.parametrize("feature", OBSERVED)
def test_feature_changes_something(effects, feature):
    changed = effects[feature]
    assert changed and not changed[0].startswith("error"), f"writing {feature} changed nothing observable"


def test_listed_features_are_the_reports_acting_ones():
    rows = feature_coverage.classify(CATALOG, feature_coverage.behaviour_tables(), feature_coverage.inert_reasons())
    acting = {name for name, _, status, _ in rows if status == "acts"}
    assert set(OBSERVED) <= acting


@pytest.mark.parametrize("serial, feature", [
    (MONO, "GevSCPD"),  # inert: the virtual link carries no packets
    (MONO, "ExposureTimeSelector"),  # one exposure for every entry
    (MONO, "BinningSelector"),
])
def test_the_probe_sees_no_effect_of_a_stored_only_feature(serial, feature):
    assert probe(serial, [feature])[feature] == []
