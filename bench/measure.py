"""What the GenApi benchmarks share: the least time of a few runs, and a large description of
plain integer nodes. Imported by the bench scripts and the peer scripts they start (all run
from this folder)."""
import time


def best_of(function, repeat=5, clock=time.thread_time):
    """The least time over a few runs, by default CPU time of this thread: other jobs on the
    machine stretch wall-clock time, not the work done."""
    best = float("inf")
    for _ in range(repeat):
        start = clock()
        function()
        best = min(best, clock() - start)
    return best


def description(count):
    """A GenICam description of `count` integer nodes N0, N1, ... holding their index."""
    nodes = "".join(f'<Integer Name="N{i}"><Value>{i}</Value><Min>0</Min><Max>1000000</Max></Integer>'
                    for i in range(count))
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<RegisterDescription ModelName="M" VendorName="V" StandardNameSpace="None" SchemaMajorVersion="1" '
            'SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" '
            'SubMinorVersion="0" ProductGuid="p" VersionGuid="v" '
            'xmlns="http://www.genicam.org/GenApi/Version_1_1">' + nodes + '<Port Name="Device"/></RegisterDescription>')
