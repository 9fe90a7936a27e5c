#!/usr/bin/env python3
"""Writes the benchmark graphs into bench/instances/ in the program's matrix
format: seeded random graphs, complete graphs, triangular grids, random
3-regular graphs, and the rudy-format G(n, 0.5) files of a benchmark library
given with --rudy DIR (converted as they are, weights must be 1)."""
import argparse
import os
import random


def write_matrix(path, n, edges):
    rows = [["0"] * n for _ in range(n)]
    for u, v in edges:
        rows[u][v] = rows[v][u] = "1"
    with open(path, "w") as f:
        f.write(f"{n}\n")
        for row in rows:
            f.write(" ".join(row) + "\n")


def gnp(n, p, seed):
    r = random.Random(seed)
    return [(i, j) for i in range(n) for j in range(i + 1, n) if r.random() < p]


def complete(n):
    return [(i, j) for i in range(n) for j in range(i + 1, n)]


def triangular_grid(rows):
    # Row r holds r+1 nodes; each node joins its right neighbour and the two
    # nodes below it.
    index = {}
    for r in range(rows):
        for c in range(r + 1):
            index[(r, c)] = len(index)
    edges = []
    for (r, c), v in index.items():
        for dr, dc in ((0, 1), (1, 0), (1, 1)):
            w = index.get((r + dr, c + dc))
            if w is not None:
                edges.append((v, w))
    return len(index), edges


def regular3(n, seed):
    r = random.Random(seed)
    while True:
        stubs = [v for v in range(n) for _ in range(3)]
        r.shuffle(stubs)
        edges = set()
        ok = True
        for k in range(0, len(stubs), 2):
            u, v = sorted((stubs[k], stubs[k + 1]))
            if u == v or (u, v) in edges:
                ok = False
                break
            edges.add((u, v))
        if ok:
            return sorted(edges)


def read_rudy(path):
    with open(path) as f:
        n, m = map(int, f.readline().split())
        edges = []
        for line in f:
            if line.strip():
                u, v, w = map(int, line.split())
                assert w == 1, f"{path}: weight {w}"
                edges.append((u - 1, v - 1))
    assert len(edges) == m
    return n, edges


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--rudy", help="folder of rudy-format g05_* files")
    ap.add_argument("--crossover", metavar="DIR",
                    help="write only the random graphs that place the engine choice, into DIR")
    args = ap.parse_args()
    if args.crossover:
        # Random graphs around the point where the semidefinite search
        # overtakes the colouring search, two seeds per size and density;
        # then 40, 60 and 80 nodes across the density range, so that the
        # race is also timed where one engine wins by far.
        os.makedirs(args.crossover, exist_ok=True)
        near = ((28, 0.9), (32, 0.8), (32, 0.9), (36, 0.7), (36, 0.8), (40, 0.6), (40, 0.7),
                (40, 0.8), (44, 0.3), (44, 0.5), (44, 0.8), (48, 0.5), (48, 0.6), (48, 0.7),
                (52, 0.3), (52, 0.5), (52, 0.8), (56, 0.5), (60, 0.3), (60, 0.35), (60, 0.4),
                (64, 0.4), (70, 0.3), (80, 0.25))
        across = tuple((n, p) for n in (40, 60, 80) for p in (0.1, 0.3, 0.5, 0.7, 0.9)
                       if (n, p) not in near)
        for n, p in near + across:
            percent = round(p * 100)
            for seed in (1, 2):
                name = f"x{n}_{percent}_{seed}"
                write_matrix(f"{args.crossover}/{name}", n, gnp(n, p, n * 100 + percent + seed))
        return
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "instances")
    os.makedirs(out, exist_ok=True)
    # Small enough for the exhaustive search, to show the ratio.
    write_matrix(f"{out}/gnp10", 10, gnp(10, 0.5, 1010))
    for n in (30, 40, 48, 52, 56):
        write_matrix(f"{out}/gnp{n}", n, gnp(n, 0.5, 1000 + n))
    for n in (7, 8, 20, 30):
        write_matrix(f"{out}/k{n}", n, complete(n))
    for rows in (9, 11):
        n, edges = triangular_grid(rows)
        write_matrix(f"{out}/trigrid{rows}", n, edges)
    for n in (60, 80, 100):
        write_matrix(f"{out}/reg3_{n}", n, regular3(n, 3000 + n))
    if args.rudy:
        for name in sorted(os.listdir(args.rudy)):
            if name.startswith("g05_"):
                n, edges = read_rudy(os.path.join(args.rudy, name))
                write_matrix(f"{out}/{name}", n, edges)


if __name__ == "__main__":
    main()
