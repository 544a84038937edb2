#!/usr/bin/env python3
"""What each camera feature of the virtual camera does: acts, read-only status, not available,
or stored without effect (inert, with the reason).

    feature_coverage.py [--markdown] [--list STATUS] [--check]

The camera's features come from the catalog (tools/catalog/data); what the virtual camera acts
on comes from tools/catalog/data/feature_behaviour/*.tsv, one file per area of the simulator
(`feature<TAB>acts<TAB>note`). A feature is
  acts            writable (or a command) and listed in a behaviour file, or a selector whose
                  selected features keep one value per entry (a selector with an inert reason
                  is inert);
  status          read-only: the camera reports it (identity, measurements, counters, chunk
                  and event data), whether or not a behaviour file names it;
  not available   the catalog marks it unavailable on the virtual cameras (not implemented,
                  or present only on a colour sensor, which the report notes);
  inert           writable and stored, but nothing in the simulator reads it.
The counts split "acts" by what tests/catalog/test_features_act.py observes: the features it
writes and sees change something are listed, with that effect, in
tools/catalog/data/acting_observed.tsv and counted as "acts"; the others a behaviour file calls
acting are counted as "acts (claimed, not observed)" (--list claimed names them).
--check fails (exit 1) when a behaviour file names a feature the catalog does not have, an
inert feature has no reason in tools/catalog/data/inert_reasons.tsv, or a reason there matches an
acting feature.
"""
import argparse
import collections
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "catalog"))
import generate  # noqa: E402  (the catalog's own loader)

BEHAVIOUR = os.path.join(generate.DEFAULT_DATA, "feature_behaviour")
STATUSES = ("acts", "status", "not available", "inert")
CLAIMED = "acts (claimed, not observed)"
COUNTED = ("acts", CLAIMED, "status", "not available", "inert")


def behaviour_tables(folder=BEHAVIOUR):
    """feature -> (area, note) from every behaviour file."""
    acting = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".tsv"):
            continue
        area = name[:-4]
        for number, cols in generate._rows(os.path.join(folder, name)):
            if len(cols) < 2 or cols[1] != "acts":
                raise generate.CatalogError("%s:%d: expected feature<TAB>acts<TAB>note" % (name, number))
            acting.setdefault(cols[0], (area, cols[2] if len(cols) > 2 else ""))
    return acting


def inert_reasons(path=os.path.join(generate.DEFAULT_DATA, "inert_reasons.tsv")):
    return [(re.compile(cols[0]), cols[1]) for _, cols in generate._rows(path)]


def observed_acting(path=os.path.join(generate.DEFAULT_DATA, "acting_observed.tsv")):
    """feature -> the effect tests/catalog/test_features_act.py observes when it is written."""
    return {cols[0]: cols[1] if len(cols) > 1 else "" for _, cols in generate._rows(path)}


def classify(catalog, acting, reasons=()):
    rows = []
    for f in catalog.features["Camera"]:
        reason = next((why for pattern, why in reasons if pattern.fullmatch(f.name)), None)
        if f.attrs.get("implemented") == "no":
            status, note = "not available", f.attrs.get("reason", "not simulated")
        elif f.access() == "RO":
            # Read-only values the simulator computes (chunks, event data, line states) are
            # what a camera reports, not something a user sets: status, even when a behaviour
            # file names them.
            status, note = "status", "read-only" + (" (%s: %s)" % acting[f.name] if f.name in acting else "")
        elif f.name in acting:
            status, note = "acts", "%s: %s" % acting[f.name]
        elif f.attrs.get("selected") and reason is None:
            status, note = "acts", "selector: picks which value %s shows" % f.attrs["selected"].replace("|", ", ")
        else:
            status, note = "inert", reason if reason is not None else "no reason given"
        if f.attrs.get("sensor", "any") != "any":
            note += " (colour sensors only; not available on monochrome cameras)"
        if f.attrs.get("interface"):
            note += " (%s cameras only)" % f.attrs["interface"]
        rows.append((f.name, f.kind, status, note))
    return rows


def contradictions(rows, reasons):
    """Acting features that an inert reason also matches."""
    return [name for name, _, status, _ in rows
            if status == "acts" and any(pattern.fullmatch(name) for pattern, _ in reasons)]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--markdown", action="store_true", help="print the counts as a Markdown table")
    parser.add_argument("--list", choices=STATUSES + ("claimed",),
                        help="list the features with this status (claimed: acting, effect not observed)")
    parser.add_argument("--check", action="store_true", help="fail on names the catalog does not know")
    args = parser.parse_args(argv)
    catalog = generate.Catalog()
    acting = behaviour_tables()
    known = {f.name for f in catalog.features["Camera"]}
    unknown = sorted(set(acting) - known)
    if unknown:
        print("behaviour files name unknown features: " + ", ".join(unknown), file=sys.stderr)
        if args.check:
            return 1
    rows = classify(catalog, acting, inert_reasons())
    observed = observed_acting()
    # Only what the acting test observes counts as acting; the rest is a claim.
    counts = collections.Counter(CLAIMED if status == "acts" and name not in observed else status
                                 for name, _, status, _ in rows)
    unexplained = [name for name, _, status, note in rows if status == "inert" and note == "no reason given"]
    if unexplained:
        print("%d inert features without a reason (tools/catalog/data/inert_reasons.tsv): %s"
              % (len(unexplained), ", ".join(unexplained)), file=sys.stderr)
        if args.check:
            return 1
    # A reason that names an acting feature contradicts the behaviour file: one of them is wrong.
    contradicted = contradictions(rows, inert_reasons())
    if contradicted:
        print("acting features with an inert reason (tools/catalog/data/inert_reasons.tsv): %s"
              % ", ".join(contradicted), file=sys.stderr)
        if args.check:
            return 1
    not_acting = sorted(set(observed) - {name for name, _, status, _ in rows if status == "acts"})
    if not_acting:
        print("acting_observed.tsv lists features the report does not call acting: " + ", ".join(not_acting),
              file=sys.stderr)
        if args.check:
            return 1
    if args.list:
        for name, kind, status, note in rows:
            if status == "acts":
                status = "acts" if name in observed else "claimed"
                note += "; effect observed: " + observed[name] if name in observed else "; effect not observed"
            if status == args.list:
                print("%-40s %-12s %s" % (name, kind, note))
        return 0
    if args.markdown:
        print("| Status | Camera features |")
        print("|---|---|")
        for status in COUNTED:
            print("| %s | %d |" % (status, counts[status]))
        print("| all | %d |" % len(rows))
        return 0
    for status in COUNTED:
        print("%-30s %4d" % (status, counts[status]))
    print("%-30s %4d" % ("all", len(rows)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
