"""The reference GenApi side of bench_peers.py: the EMVA reference implementation's Python
package (`genicam` on PyPI, bench-only) loads the same description and reads its nodes by name.
Prints one JSON object of seconds per operation (CPU time of this thread, best of a few runs)."""
import json
import sys

from genicam.genapi import NodeMap

from measure import best_of


def main():
    request = json.load(sys.stdin)
    xml, names, calls = request["xml"], request["names"], request["calls"]
    out = {}

    def load():
        NodeMap().load_xml_from_string(xml)

    out["xml_load"] = best_of(load, 3)
    node_map = NodeMap()
    node_map.load_xml_from_string(xml)
    first = names[0]

    def read_all():
        get = node_map.get_node
        for name in names:
            get(name).value

    def lookups():
        get = node_map.get_node
        for _ in range(calls):
            get(first).value

    out["read_all"] = best_of(read_all, 3)
    out["lookup_read_map"] = best_of(lookups) / calls
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
