#!/usr/bin/env python3
"""Benchmark table: for each instance the engine's time (median of several
runs, the engine the program picks for it) and the exhaustive edge-subset
search's time under a cap.

    python3 bench/run.py [--runs 3] [--cap 10] [--engine-cap 600] [--jobs 1]
                         [--exhaustive-edges 40] [--dir DIR] [--compare] [PATTERN ...]

PATTERN picks instances by substring (all of bench/instances/ by default).
--jobs runs that many instances at once, each on one thread; rows still come
out in name order. The exhaustive search is only tried on instances with at
most --exhaustive-edges edges: beyond that it cannot finish under any cap
worth waiting for ("-" in its column). --compare times the two bounds
instead, each forced on (the colouring search with its combinatorial bound,
and the semidefinite search), which is how the engine choice was placed;
--dir reads instances from another folder (make_instances.py --crossover).
Build first: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build"""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def load_optima():
    optima = {}
    with open(os.path.join(HERE, "OPTIMA.tsv")) as f:
        next(f)
        for line in f:
            parts = line.split()
            if len(parts) >= 4:
                optima[parts[0]] = int(parts[3])
    return optima


def size_of(path):
    with open(path) as f:
        n = int(f.readline())
        ones = sum(row.split().count("1") for row in f)
    return n, ones // 2


def run(binary, engine, path, cap):
    try:
        done = subprocess.run([binary, engine, path], capture_output=True, text=True, timeout=cap)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        sys.exit(f"{path}: {done.stderr.strip()}")
    fields = done.stdout.split()
    return int(fields[0]), float(fields[1]), fields[4] if len(fields) > 4 else ""


def compare(args, name):
    path = os.path.join(args.dir, name)
    n, m = size_of(path)
    cells, counts = [], set()
    for engine in ("combinatorial", "semidefinite"):
        times = []
        for _ in range(args.runs):
            result = run(args.binary, engine, path, args.engine_cap)
            if result is None:
                break
            counts.add(result[0])
            times.append(result[1])
        cells.append(f"{statistics.median(times):.4f}" if len(times) == args.runs else "capped")
    if len(counts) > 1:
        sys.exit(f"{name}: the bounds disagree, {sorted(counts)}")
    density = 2 * m / (n * (n - 1))
    return (f"{name:<12} {n:>5} {density:>7.2f} {density * (n - 1):>7.1f} "
            f"{cells[0]:>15} {cells[1]:>14}")


def measure(args, name, optima):
    path = os.path.join(args.dir, name)
    n, m = size_of(path)
    times, count, used = [], None, ""
    for _ in range(args.runs):
        result = run(args.binary, "colouring", path, args.engine_cap)
        if result is None:
            break
        count, seconds, used = result
        times.append(seconds)
    engine = statistics.median(times) if len(times) == args.runs else None
    full = run(args.binary, "exhaustive", path, args.cap) if m <= args.exhaustive_edges else False
    if full and count is not None and full[0] != count:
        sys.exit(f"{name}: the searches disagree, {count} and {full[0]}")
    optimum = optima.get(name)
    if optimum is not None and count is not None and count != optimum:
        sys.exit(f"{name}: count {count}, published optimum {optimum}")
    ratio = f"{full[1] / engine:.0f}x" if full and engine and engine > 0 else ""
    exhaustive = f"{full[1]:.4f}" if full else ("capped" if full is None else "-")
    return (f"{name:<12} {n:>5} {m:>5} {count if count is not None else '-':>5} "
            f"{optimum if optimum is not None else '':>7} {used[:4]:>6} "
            f"{f'{engine:.4f}' if engine is not None else 'capped':>9} {exhaustive:>12} {ratio:>8}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--cap", type=float, default=10.0, help="seconds for the exhaustive search")
    ap.add_argument("--engine-cap", type=float, default=600.0, help="seconds for one engine run")
    ap.add_argument("--jobs", type=int, default=1, help="instances measured at once")
    ap.add_argument("--exhaustive-edges", type=int, default=40)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "maxbip-bench"))
    ap.add_argument("--dir", default=os.path.join(HERE, "instances"))
    ap.add_argument("--compare", action="store_true", help="time both bounds, forced")
    ap.add_argument("patterns", nargs="*")
    args = ap.parse_args()

    optima = load_optima()
    names = sorted(os.listdir(args.dir))
    if args.patterns:
        names = [n for n in names if any(p in n for p in args.patterns)]
    print(f"cores: {os.cpu_count()}, jobs: {args.jobs}, runs: {args.runs}, "
          f"engine cap: {args.engine_cap:g} s, exhaustive cap: {args.cap:g} s")
    if args.compare:
        print(f"{'instance':<12} {'nodes':>5} {'density':>7} {'degree':>7} "
              f"{'combinatorial s':>15} {'semidefinite s':>14}")
    else:
        print(f"{'instance':<12} {'nodes':>5} {'edges':>5} {'count':>5} {'optimum':>7} {'bound':>6} "
              f"{'engine s':>9} {'exhaustive s':>12} {'ratio':>8}")
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        if args.compare:
            rows = [pool.submit(compare, args, name) for name in names]
        else:
            rows = [pool.submit(measure, args, name, optima) for name in names]
        for row in rows:
            print(row.result(), flush=True)


if __name__ == "__main__":
    main()
