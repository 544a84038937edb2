#!/usr/bin/env python3
"""Draws docs/figures/platform_layers.png: the platform's layers and the provider seam.

Needs Graphviz's `dot` (Debian package graphviz). Run from anywhere:
    python3 tools/docs/platform_layers.py
The layer order is the one tools/layering/check_includes.py enforces; the figure shows which layer may
include which (arrows point down, from the includer to what it includes).
"""
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "docs" / "figures" / "platform_layers.png"

DOT = r"""
digraph layers {
  graph [rankdir=TB, fontname="Helvetica", fontsize=11, nodesep=0.35, ranksep=0.45, bgcolor="white"];
  node  [shape=box, style="rounded,filled", fontname="Helvetica", fontsize=10, fillcolor="#eef2f7", color="#50627a"];
  edge  [color="#50627a", arrowsize=0.7];

  binding [label="binding (_Tervolo)\nsdk/include: the SDK's declarations", fillcolor="#fff4d6"];
  system  [label="system/\nSystem, Interface, Camera, CameraDevice (the device's life),\nCameraDirectory, GetNextImage: written once over the seam", fillcolor="#e4f3e4"];
  registry [label="providers/Providers.cpp\nthe one list of providers"];

  subgraph cluster_seam {
    label="the provider seam"; fontname="Helvetica"; fontsize=10; style="dashed"; color="#b03a2e";
    seam [label="providers/CameraProvider.h\nCameraProvider: interfaces, devices, arrival and removal\nProviderDevice: register port, description (node map), stream, event source", fillcolor="#fbe3e0"];
  }

  subgraph cluster_providers {
    label="providers/<name>/: one folder each"; fontname="Helvetica"; fontsize=10; style="dashed"; color="#50627a";
    virtual [label="virtual/\nVirtualProvider, VirtualInterface"];
    aravis  [label="aravis/ (next)\nGigE Vision, USB3 Vision", style="rounded,dashed", fillcolor="white"];
    gentl   [label="gentl/ (next)\nany GenTL producer", style="rounded,dashed", fillcolor="white"];
  }

  devices [label="devices/\nthe simulator's hardware: VirtualCamera, registers,\nbehaviour groups (each registers its features), files"];
  features [label="features/\ntyped feature nodes"];
  acquisition [label="acquisition/\nsimulated sensor, stream engine"];
  images [label="images/"];
  genapi [label="genapi/, genicam/\nthe node-map engine: reads a device only through its port"];
  base [label="logging/, events/, core/"];

  binding -> system;
  system -> registry;
  system -> seam [color="#b03a2e", penwidth=1.6];
  registry -> virtual;
  registry -> aravis [style=dashed];
  registry -> gentl [style=dashed];
  virtual -> seam;
  aravis -> seam [style=dashed];
  gentl -> seam [style=dashed];
  virtual -> devices;
  devices -> seam;
  seam -> acquisition;
  devices -> features;
  features -> acquisition [style=invis];
  acquisition -> images;
  images -> genapi [style=invis];
  devices -> genapi;
  genapi -> base;
  images -> base;
}
"""


def main() -> int:
    dot = shutil.which("dot")
    if not dot:
        print("Graphviz's dot is missing: apt-get install graphviz", file=sys.stderr)
        return 1
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([dot, "-Tpng", "-Gdpi=110", "-o", str(OUTPUT)], input=DOT.encode(), check=True)
    print(OUTPUT.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
