#!/usr/bin/env python3
"""Writes the benchmark graphs into bench/instances/ in the program's matrix
format: seeded random graphs, complete graphs, triangular grids, random
3-regular graphs, the sparse families (n x n tori, sparse random graphs of
average degree 6, preferential attachment, small worlds), and the rudy-format
G(n, 0.5) files of a benchmark library given with --rudy DIR (converted as
they are, weights must be 1). Graphs over 1000 nodes are written too but not
committed (a 2601-node matrix is 13.5 MB): run this before benchmarking.
Also writes, into bench/weighted/, the weighted program's rudy files: L x L
toroidal spin glasses, each edge weighted +1 or -1 with equal odds (those
over 40 x 40 are written but not committed)."""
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


def torus(k):
    # k x k grid whose rows and columns wrap around.
    def node(r, c):
        return (r % k) * k + c % k
    edges = set()
    for r in range(k):
        for c in range(k):
            for v in (node(r, c + 1), node(r + 1, c)):
                edges.add(tuple(sorted((node(r, c), v))))
    return k * k, sorted(edges)


def write_rudy(path, n, weighted_edges):
    with open(path, "w") as f:
        f.write(f"{n} {len(weighted_edges)}\n")
        for u, v, w in weighted_edges:
            f.write(f"{u + 1} {v + 1} {w}\n")


def spin_glass(k, seed):
    # A k x k torus whose couplings are +1 or -1 with equal odds; as a cut
    # problem, a ground state of the Ising model on it.
    r = random.Random(seed)
    n, edges = torus(k)
    return n, [(u, v, r.choice((1, -1))) for u, v in edges]


def preferential(n, links, seed):
    # Each new node joins links distinct earlier nodes, picked with
    # probability growing with their degree; the first links + 1 nodes
    # form a complete graph.
    r = random.Random(seed)
    edges = [(i, j) for i in range(links + 1) for j in range(i + 1, links + 1)]
    ends = [v for e in edges for v in e]
    for v in range(links + 1, n):
        chosen = set()
        while len(chosen) < links:
            chosen.add(r.choice(ends))
        for u in sorted(chosen):
            edges.append((u, v))
            ends += [u, v]
    return edges


def small_world(n, neighbours, rewire, seed):
    # A ring where each node joins its neighbours / 2 nearest on each
    # side; each edge moves its far end to a random node with probability
    # rewire, avoiding loops and repeats.
    r = random.Random(seed)
    edges = set()
    for v in range(n):
        for step in range(1, neighbours // 2 + 1):
            edges.add(tuple(sorted((v, (v + step) % n))))
    for u, v in sorted(edges):
        if r.random() < rewire:
            while True:
                w = r.randrange(n)
                e = tuple(sorted((u, w)))
                if w != u and e not in edges:
                    break
            edges.discard((u, v))
            edges.add(e)
    return sorted(edges)


def core_in_shell(n, core, p_core, shell_degree, seed):
    # A dense random core of the first core nodes inside a sparse random
    # shell: every other node joins shell_degree / 2 earlier nodes on
    # average, a fifth of them in the core, as in co-appearance networks.
    r = random.Random(seed)
    edges = {(i, j) for i in range(core) for j in range(i + 1, core) if r.random() < p_core}
    for v in range(core, n):
        links = max(1, round(r.expovariate(2 / shell_degree)))
        for _ in range(links):
            u = r.randrange(core) if r.random() < 0.2 else r.randrange(v)
            if u != v:
                edges.add((min(u, v), max(u, v)))
    return sorted(edges)


def mixed(out):
    # The set that places the engine choice on sparse and mixed graphs:
    # random graphs of 40 to 150 nodes at average degrees 3 to 30, and
    # dense cores in sparse shells, each under a fixed seed.
    os.makedirs(out, exist_ok=True)
    for n in (40, 70, 100, 150):
        for degree in (3, 6, 10, 20, 30):
            write_matrix(f"{out}/m{n}_d{degree}", n, gnp(n, degree / (n - 1), 9000 + n * 100 + degree))
    for n, core in ((60, 15), (80, 20), (120, 24), (150, 30)):
        write_matrix(f"{out}/core{n}_{core}", n, core_in_shell(n, core, 0.6, 3, 9500 + n))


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
    ap.add_argument("--mixed", metavar="DIR",
                    help="write only the sparse and dense-core graphs that place the engine choice, into DIR")
    args = ap.parse_args()
    if args.mixed:
        mixed(args.mixed)
        return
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
    for k in (15, 31, 51):
        n, edges = torus(k)
        write_matrix(f"{out}/torus{k}", n, edges)
    for n in (200, 300, 500):
        write_matrix(f"{out}/reg3_{n}", n, regular3(n, 3000 + n))
    for n in (150, 300):
        write_matrix(f"{out}/sparse6_{n}", n, gnp(n, 6 / (n - 1), 6000 + n))
    for n in (200, 500, 1000):
        write_matrix(f"{out}/pa2_{n}", n, preferential(n, 2, 7000 + n))
        write_matrix(f"{out}/sw4_{n}", n, small_world(n, 4, 0.2, 8000 + n))
    write_matrix(f"{out}/reg3_1000", 1000, regular3(1000, 4000))
    weighted = os.path.join(os.path.dirname(out), "weighted")
    os.makedirs(weighted, exist_ok=True)
    for k in (20, 30, 40, 50, 60, 70, 80, 90, 100):
        n, edges = spin_glass(k, 9000 + k)
        write_rudy(f"{weighted}/spinglass{k}", n, edges)
    if args.rudy:
        for name in sorted(os.listdir(args.rudy)):
            if name.startswith("g05_"):
                n, edges = read_rudy(os.path.join(args.rudy, name))
                write_matrix(f"{out}/{name}", n, edges)


if __name__ == "__main__":
    main()
