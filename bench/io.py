#!/usr/bin/env python3
"""Load and echo of large matrix files: the whole run of the program on
graphs that the blocks settle without a search (a random tree, a path and a
forest of even cycles), so that its time is reading the file, echoing the
numbered matrix and writing the report. Prints the median of --runs runs
for each, with the file's size.

    python3 bench/io.py [--nodes 3000] [--runs 5] [--binary build/maxbip]
"""
import argparse
import os
import random
import statistics
import subprocess
import tempfile
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from make_instances import write_matrix  # noqa: E402


def graphs(n, rng):
    yield "tree", [(v, rng.randrange(v)) for v in range(1, n)]
    yield "path", [(v, v + 1) for v in range(n - 1)]
    cycles = []
    for start in range(0, n - 5, 6):  # hexagons, each bipartite
        cycles += [(start + k, start + (k + 1) % 6) for k in range(6)]
    yield "hexagons", cycles


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--nodes", type=int, default=3000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "maxbip"))
    args = parser.parse_args()
    rng = random.Random(3000)
    print(f"{'graph':<10} {'nodes':>6} {'MB':>6} {'seconds':>8}")
    with tempfile.TemporaryDirectory() as tmp:
        for name, edges in graphs(args.nodes, rng):
            path = os.path.join(tmp, name + ".txt")
            write_matrix(path, args.nodes, edges)
            seconds = []
            for _ in range(args.runs):
                started = time.perf_counter()
                subprocess.run([args.binary, path], stdout=subprocess.DEVNULL, check=True)
                seconds.append(time.perf_counter() - started)
            size = os.path.getsize(path) / 1e6
            print(f"{name:<10} {args.nodes:>6} {size:>6.1f} {statistics.median(seconds):>8.3f}")


if __name__ == "__main__":
    main()
