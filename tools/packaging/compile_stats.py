#!/usr/bin/env python3
"""Summarises the log of tools/packaging/measure_compile.sh: CPU time and peak memory per
compile and link, grouped by what they build, and a wall-clock estimate for N cores.

    compile_stats.py LOG [CORES] [TOP]
"""
import collections
import pathlib
import sys

GROUPS = (("wrapper main unit", "swig_split/Tervolo_wrap_main"), ("wrapper units", "swig_split/"),
          ("binding code", "_Tervolo.dir/"), ("platform tests", "platform_tests.dir/"),
          ("fuzz replays", "fuzz/"), ("python helper", "_native.dir/"), ("platform", "platform/"))


def group(output):
    if not output.endswith(".o"):
        return "links"
    for name, marker in GROUPS:
        if marker in output:
            return name
    return "other"


def main(argv):
    log = pathlib.Path(argv[1])
    cores = int(argv[2]) if len(argv) > 2 else 2
    top = int(argv[3]) if len(argv) > 3 else 12
    steps = []
    for line in log.read_text().splitlines():
        fields = line.split("\t")
        if len(fields) != 5 or not fields[0][:1].isdigit():
            continue  # a failed command's "Command exited" line
        user, system, rss, wall, output = fields
        steps.append((float(user) + float(system), int(rss) / 1024 ** 2, float(wall), output))
    total = sum(s[0] for s in steps)
    by_group = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for cpu, rss, _, output in steps:
        g = by_group[group(output)]
        g[0] += 1
        g[1] += cpu
        g[2] = max(g[2], rss)
    print(f"{len(steps)} steps, {total:.0f} s CPU, peak {max(s[1] for s in steps):.2f} GB")
    print(f"{'group':22} {'steps':>5} {'CPU s':>7} {'peak GB':>8}")
    for name, (count, cpu, rss) in sorted(by_group.items(), key=lambda kv: -kv[1][1]):
        print(f"{name:22} {count:5} {cpu:7.1f} {rss:8.2f}")
    print(f"\nlongest {top} by CPU:")
    for cpu, rss, wall, output in sorted(steps, reverse=True)[:top]:
        print(f"{cpu:7.1f} s {rss:5.2f} GB  {output.split('CMakeFiles/')[-1]}")
    longest = max(s[0] for s in steps)
    print(f"\nlower bound on {cores} cores: {max(total / cores, longest):.0f} s of compiling and linking")


if __name__ == "__main__":
    main(sys.argv)
