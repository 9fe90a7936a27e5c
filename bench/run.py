#!/usr/bin/env python3
"""Benchmark table: for each instance the program's time on one thread and
on all threads (median of several runs each, the engine the program picks
for it), the speed-up between them, and the exhaustive edge-subset search's
time where it can finish, and the root gap (root bound less the answer)
with the tree size: for the g05 graphs the size phase's on one thread with
the semidefinite search forced, for the rows the program gives the cycle
search that search forced on one thread (its tree: every node, the flag
decisions' too), elsewhere the cycle engine's gap where it ran; then a plot
of seconds against nodes.

    python3 bench/run.py [--runs 3] [--threads N] [--cap 600] [--jobs 1]
                         [--exhaustive-cap 10] [--exhaustive-edges 40]
                         [--only PATTERN] [--skip PATTERN] [--dir DIR]
                         [--plot docs/bench.svg] [--compare] [--price]
                         [--sdp-costs]

--only and --skip take shell patterns (g05_80*) and may be given more than
once. --threads is the all-threads column (default: every hardware thread).
Those runs go one instance at a time, so that no other search takes their
cores; --jobs only spreads the one-thread runs and the exhaustive search,
which never overlap an all-threads run. --cap limits every engine run; a
capped run shows as "capped", and in the plot as a marker at the cap, off
the lines. The exhaustive search is only tried on instances with at most
--exhaustive-edges edges: beyond that it cannot finish under any cap worth
waiting for ("-" in its column).

--compare times each engine forced (the colouring search with its
combinatorial bound, the semidefinite search, the cycle search) and the
program as it runs, on one thread and then on --threads threads, and the
ratio of the program to the best forced engine, marked "!" over 1.3;
--baseline BINARY adds the program of another build, timed in the same run.
--sdp-costs adds to every semidefinite row (the g05 graphs, and rows the
program gave to that search), for each node solver (quasi-Newton, bundle):
the evaluations the size phase's root took, the cost of one evaluation of
that phase in milliseconds, and the flag phase's share of a whole run with
the engine forced; one thread.
--dir reads instances from another folder (make_instances.py --crossover
DIR or --mixed DIR). The one-thread rows spread over --jobs.

--price times the program on one thread and on the thread count it picks
itself (MAXBIP_THREADS unset), the two one after the other in each of
--runs rounds, one instance at a time, and marks with "!" an instance whose
median on every thread is more than 5 ms over its median on one thread:
what the threads cost where they cannot help.
Build first: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build"""
import argparse
import concurrent.futures
import fnmatch
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile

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


def family(name):
    """g05_60.3 -> g05, reg3_80 -> reg3, gnp48 -> gnp, trigrid9 -> trigrid:
    the name up to its first underscore, or without one up to its first
    digit."""
    if "_" in name:
        return name.split("_")[0]
    return re.match(r"[^0-9]*", name).group(0) or name


def run(binary, engine, path, cap, threads):
    """One run: (count, seconds, engine, root bound), or None when capped;
    the root bound is the cycle engine's, None when it made none."""
    env = dict(os.environ, MAXBIP_THREADS=str(threads))
    if threads == 0:  # the program's own count: every CPU the process may use
        env.pop("MAXBIP_THREADS")
    try:
        done = subprocess.run([binary, engine, path], capture_output=True, text=True,
                              timeout=cap, env=env)
    except subprocess.TimeoutExpired:
        return None
    if done.returncode != 0:
        sys.exit(f"{path}: {done.stderr.strip()}")
    fields = done.stdout.split()
    bound = float(fields[5]) if len(fields) > 5 and float(fields[5]) >= 0 else None
    return int(fields[0]), float(fields[1]), fields[4] if len(fields) > 4 else "", bound


class Timing:
    """The median of --runs runs of one engine on one thread count; seconds
    is None when a run was capped (the rest are not tried)."""

    def __init__(self, args, engine, path, threads, binary=None):
        self.seconds, self.count, self.engine, self.bound = None, None, "", None
        times = []
        for _ in range(args.runs):
            result = run(binary or args.binary, engine, path, args.cap, threads)
            if result is None:
                return
            if self.count is not None and result[0] != self.count:
                sys.exit(f"{path}: {engine} on {threads} threads found {self.count} and {result[0]}")
            self.count, seconds, self.engine, self.bound = result
            times.append(seconds)
        self.seconds = statistics.median(times)

    def cell(self):
        return f"{self.seconds:.4f}" if self.seconds is not None else "capped"

    def gap(self):
        """The cycle engine's root bound less the count, blank without one."""
        if self.bound is None or self.count is None:
            return ""
        return f"{self.bound - self.count:.2f}"


def agree(name, what, timings):
    counts = {t.count for t in timings if t.count is not None}
    if len(counts) > 1:
        sys.exit(f"{name}: {what} disagree, {sorted(counts)}")
    return counts.pop() if counts else None


def ratio(slow, fast, cap):
    """slow / fast as "3.2x"; ">" when slow was capped, "" when fast was."""
    if fast is None:
        return ""
    if slow is None:
        return f">{cap / max(fast, 1e-6):.1f}x"
    if fast <= 0:
        return ""
    value = slow / fast
    return f"{value:.{2 if value < 10 else 1 if value < 100 else 0}f}x"


def pick(args):
    names = sorted(os.listdir(args.dir))
    if args.only:
        names = [n for n in names if any(fnmatch.fnmatch(n, p) for p in args.only)]
    if args.skip:
        names = [n for n in names if not any(fnmatch.fnmatch(n, p) for p in args.skip)]
    return names


def in_parallel(jobs, work, names, done=None):
    """work(name) for every name, jobs at a time; results in name order.
    done(name, result) is called as each finishes."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(jobs, 1)) as pool:
        futures = {name: pool.submit(work, name) for name in names}
        results = {}
        for name in names:
            results[name] = futures[name].result()
            if done:
                done(name, results[name])
        return results


def note(text):
    print(text, file=sys.stderr, flush=True)


# --compare ------------------------------------------------------------------

ENGINES = ("combinatorial", "semidefinite", "cycle")


def compare(args):
    """Each engine forced and the program as it runs, on one thread and on
    --threads, with the ratio of the program to the best forced engine
    (and, with --baseline, the program of another build beside it). A
    ratio over 1.3 is marked."""
    counts = (1, args.threads) if args.threads > 1 else (1,)
    head = f"{'instance':<12} {'nodes':>5} {'degree':>6} {'thr':>3} " + " ".join(
        f"{e[:5] + ' s':>8}" for e in ENGINES) + f" {'best':>5} {'run s':>8} {'run/best':>8}"
    if args.baseline:
        head += f" {'base s':>8} {'base/best':>9}"
    print(head, flush=True)

    def one(name, threads):
        path = os.path.join(args.dir, name)
        n, m = size_of(path)
        forced = [Timing(args, engine, path, threads) for engine in ENGINES]
        runs = [Timing(args, "colouring", path, threads)]
        if args.baseline:
            runs.append(Timing(args, "colouring", path, threads, args.baseline))
        agree(name, "the engines", forced + runs)
        times = [t.seconds for t in forced]
        best = min((t for t in times if t is not None), default=None)
        fastest = ENGINES[times.index(best)][:5] if best is not None else "-"
        row = (f"{name:<12} {n:>5} {2 * m / n:>6.1f} {threads:>3} "
               + " ".join(f"{t.cell():>8}" for t in forced) + f" {fastest:>5}")
        for t in runs:
            r = ratio(t.seconds, best, args.cap)
            over = t.seconds is None or (best is not None and t.seconds > 1.3 * best)
            row += f" {t.cell():>8} {r + (' !' if over and best is not None else ''):>9}"
        return row

    names = pick(args)
    for threads in counts:
        jobs = args.jobs if threads == 1 else 1
        in_parallel(jobs, lambda name: one(name, threads), names, lambda name, row: print(row, flush=True))


# --price --------------------------------------------------------------------

def price(args):
    """The program as it runs, flags included, on one thread and on the
    thread count it picks itself (MAXBIP_THREADS unset), the two runs of
    each round taken one after the other, --runs rounds, one instance at a
    time: the medians, the fastest of each, and what the threads cost,
    marked "!" where the median on every thread is more than 5 ms over the
    one on one thread."""
    print(f"{'instance':<12} {'nodes':>5} {'1 thread s':>10} {'fastest':>8} {'default s':>10} {'fastest':>8} "
          f"{'price ms':>8} {'engine':>13}", flush=True)
    for name in pick(args):
        path = os.path.join(args.dir, name)
        n, _ = size_of(path)
        times = {1: [], 0: []}
        engine, capped = "", False
        for _ in range(args.runs):
            for threads in (1, 0):
                result = run(args.binary, "colouring", path, args.cap, threads)
                if result is None:
                    capped = True
                    break
                times[threads].append(result[1])
                engine = result[2] if threads == 1 else engine
            if capped:
                break
        if capped:
            print(f"{name:<12} {n:>5} {'capped':>10}", flush=True)
            continue
        one, every = statistics.median(times[1]), statistics.median(times[0])
        cost = 1000 * (every - one)
        print(f"{name:<12} {n:>5} {one:>10.4f} {min(times[1]):>8.4f} {every:>10.4f} {min(times[0]):>8.4f} "
              f"{cost:>8.1f}{' !' if cost > 5 else '  '} {engine:>11}", flush=True)


# the table --------------------------------------------------------------------

def root_columns(args, name, optimum, engine):
    """For a g05 graph: its size phase alone on the semidefinite search, one
    thread, as (root bound minus optimum, search nodes). For a row the
    program gave the cycle search: that search forced, one thread, as (its
    root bound minus its count, the nodes of all its trees, the flag
    decisions' included). Blanks otherwise."""
    g05 = name.startswith("g05") and optimum is not None
    if not g05 and not engine.startswith("cycle"):
        return "", ""
    env = dict(os.environ, MAXBIP_THREADS="1")
    try:
        done = subprocess.run([args.binary, "size" if g05 else "cycle", os.path.join(args.dir, name)],
                              capture_output=True, text=True, timeout=args.cap, env=env)
    except subprocess.TimeoutExpired:
        return "capped", ""
    fields = done.stdout.split()
    if done.returncode != 0 or len(fields) < 5 + (not g05):
        return "", ""
    if g05:
        return f"{float(fields[4]) - optimum:.2f}", fields[2]
    return f"{float(fields[5]) - int(fields[0]):.2f}", fields[2]


SOLVERS = (("qn", "0"), ("bundle", "1"))  # the node solvers, by MAXBIP_SDP_SOLVER


def sdp_cost_columns(args, name, optimum):
    """For a semidefinite row (--sdp-costs): for each node solver, the
    evaluations its size phase's root took, the milliseconds one evaluation
    of that phase cost (all its work over its evaluations), and the flag
    phase's share of the whole run with the engine forced; one thread.
    Blanks where a run is capped or fails."""
    cells = []
    for _, solver in SOLVERS:
        env = dict(os.environ, MAXBIP_THREADS="1", MAXBIP_SDP_SOLVER=solver)
        path = os.path.join(args.dir, name)
        try:
            size = subprocess.run([args.binary, "size", path], capture_output=True, text=True,
                                  timeout=args.cap, env=env).stdout.split()
            whole = subprocess.run([args.binary, "semidefinite", path], capture_output=True, text=True,
                                   timeout=args.cap, env=env).stdout.split()
        except subprocess.TimeoutExpired:
            cells += ["capped", "", ""]
            continue
        if len(size) < 6 or len(whole) < 2:
            cells += ["", "", ""]
            continue
        if optimum is not None and (int(size[0]) != optimum or int(whole[0]) != optimum):
            sys.exit(f"{name}: solver {solver} found {size[0]} and {whole[0]}, published optimum {optimum}")
        seconds, evaluations, total = float(size[1]), int(size[3]), float(whole[1])
        cells += [size[5], f"{1000 * seconds / max(evaluations, 1):.3f}",
                  f"{100 * max(0.0, total - seconds) / total:.0f}%" if total > 0 else ""]
    return cells


def sdp_cost_head():
    return "".join(f" {s + ' root ev':>14} {s + ' ms/ev':>12} {s + ' flags':>12}" for s, _ in SOLVERS)


def table(args, optima):
    names = pick(args)
    sizes = {name: size_of(os.path.join(args.dir, name)) for name in names}

    def single(name):
        path = os.path.join(args.dir, name)
        timing = Timing(args, "colouring", path, 1)
        full = False
        if sizes[name][1] <= args.exhaustive_edges:
            full = run(args.binary, "exhaustive", path, args.exhaustive_cap, 1)
        note(f"  1 thread   {name:<12} {timing.cell()}")
        return timing, full

    note(f"one thread, {args.jobs} at a time:")
    singles = in_parallel(args.jobs, single, names)

    def many(name):
        timing = Timing(args, "colouring", os.path.join(args.dir, name), args.threads)
        note(f"  {args.threads} threads {name:<12} {timing.cell()}")
        return timing

    note(f"{args.threads} threads, one at a time:")
    multis = in_parallel(1, many, names)

    head = f"{args.threads} threads s"
    print(f"{'instance':<12} {'nodes':>5} {'edges':>5} {'count':>5} {'optimum':>7} {'engine':>9} "
          f"{'1 thread s':>10} {head:>11} {'speed-up':>8} {'exhaustive s':>12} {'ratio':>9} "
          f"{'root gap':>8} {'tree':>5}" + (sdp_cost_head() if args.sdp_costs else ""))
    rows = []
    for name in names:
        n, m = sizes[name]
        one, full = singles[name]
        many_ = multis[name]
        count = agree(name, "one thread and all threads", [one, many_])
        if full and count is not None and full[0] != count:
            sys.exit(f"{name}: the searches disagree, {count} and {full[0]}")
        optimum = optima.get(name)
        if optimum is not None and count is not None and count != optimum:
            sys.exit(f"{name}: count {count}, published optimum {optimum}")
        engines = sorted({t.engine[:4] for t in (one, many_) if t.engine})
        used = "/".join(e for e in (one.engine[:4], many_.engine[:4]) if e) if len(engines) > 1 else "".join(engines)
        exhaustive = f"{full[1]:.4f}" if full else ("capped" if full is None else "-")
        gap, tree = root_columns(args, name, optimum, one.engine)
        if not gap:
            gap = (one if one.bound is not None else many_).gap()
        costs = ""
        if args.sdp_costs and (name.startswith("g05") or "semi" in used):
            widths = (14, 12, 12) * len(SOLVERS)
            costs = "".join(f" {c:>{w}}" for c, w in zip(sdp_cost_columns(args, name, optimum), widths))
        print(f"{name:<12} {n:>5} {m:>5} {count if count is not None else '-':>5} "
              f"{optimum if optimum is not None else '':>7} {used:>9} {one.cell():>10} {many_.cell():>11} "
              f"{ratio(one.seconds, many_.seconds, args.cap):>8} {exhaustive:>12} "
              f"{ratio(full[1], one.seconds, args.cap) if full else '':>9} "
              f"{gap:>8} {tree:>5}" + costs, flush=True)
        rows.append((name, n, one.seconds, many_.seconds))
    return rows


# the plot ---------------------------------------------------------------------

def svg_terminal(path):
    return "set terminal svg size 960,640 dynamic font 'sans,13' background '#ffffff'"


def plot(rows, threads, cap, svg, terminal=svg_terminal):
    """Seconds against nodes, one colour per family, solid for all threads
    and dashed for one. A line joins the medians over a family's instances
    of one size (g05_60.* are ten); a size whose median run was capped is
    left off its line, and every capped run is a marker at the cap."""
    families = sorted({family(name) for name, *_ in rows})
    blocks, clauses = [], []

    def block(lines):
        blocks.append(f"$d{len(blocks)} << EOD\n" + "\n".join(lines) + "\nEOD\n")
        return f"$d{len(blocks) - 1}"

    capped = []
    for colour, fam in enumerate(families, 1):
        for column, label, dash, point in ((3, f"{threads} threads", 1, 7), (2, "1 thread", 2, 6)):
            by_size = {}
            for row in rows:
                if family(row[0]) == fam:
                    seconds = row[column]
                    by_size.setdefault(row[1], []).append(math.inf if seconds is None else max(seconds, 1e-4))
                    if seconds is None:
                        capped.append(f"{row[1]} {cap} {colour}")
            points = [f"{n} {statistics.median_low(t)}" for n, t in sorted(by_size.items())
                      if statistics.median_low(t) != math.inf]
            if points:
                clauses.append(f"{block(points)} using 1:2 with linespoints lc {colour} dt {dash} "
                               f"pt {point} ps 0.8 lw 1.5 title '{fam}, {label}'")
    if capped:
        clauses.append(f"{block(capped)} using 1:2:3 with points lc variable pt 9 ps 1.4 "
                       f"title 'capped at {cap:g} s (off the lines)'")
    script = "".join(blocks) + f"""
{terminal(svg)}
set output '{svg}'
set title 'Time to the exact report, by graph family'
set xlabel 'nodes'
set ylabel 'seconds (median of the family at that size)'
set logscale y
set format y '%g'
set grid xtics ytics
set key inside left top opaque box spacing 1.05
set offsets 2, 2, 0, 0
set linetype 1 lc rgb '#1f77b4'
set linetype 2 lc rgb '#d62728'
set linetype 3 lc rgb '#2ca02c'
set linetype 4 lc rgb '#9467bd'
set linetype 5 lc rgb '#ff7f0e'
set linetype 6 lc rgb '#8c564b'
plot {', '.join(clauses)}
"""
    with tempfile.NamedTemporaryFile("w", suffix=".gnuplot", delete=False) as f:
        f.write(script)
    try:
        subprocess.run(["gnuplot", f.name], check=True)
    finally:
        os.unlink(f.name)
    note(f"plot: {svg}")


def replot(path, svg):
    """The plot again from a table this script printed, without measuring."""
    with open(path) as f:
        lines = f.read().splitlines()
    cap = float(re.search(r"engine cap: ([0-9.e+]+) s", lines[0]).group(1))
    head = next(k for k, line in enumerate(lines) if line.startswith("instance"))
    label = re.search(r"\d+ threads s", lines[head]).group(0)
    threads = int(label.split()[0])
    # The columns are right-aligned under their labels.
    spans = [(lines[head].index(text), lines[head].index(text) + len(text)) for text in ("1 thread s", label)]
    rows = []
    for line in lines[head + 1:]:
        cells = line.split()
        if len(cells) < 8 or not cells[1].isdigit():
            continue
        seconds = [line[a:b].strip() for a, b in spans]
        rows.append((cells[0], int(cells[1]), *(None if c == "capped" else float(c) for c in seconds)))
    plot(rows, threads, cap, svg)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--threads", type=int, default=os.cpu_count() or 8,
                    help="threads of the all-threads column (default: %(default)s)")
    ap.add_argument("--cap", "--engine-cap", type=float, default=600.0, help="seconds for one engine run")
    ap.add_argument("--exhaustive-cap", type=float, default=10.0, help="seconds for the exhaustive search")
    ap.add_argument("--jobs", type=int, default=1, help="one-thread instances measured at once")
    ap.add_argument("--exhaustive-edges", type=int, default=40)
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "maxbip-bench"))
    ap.add_argument("--dir", default=os.path.join(HERE, "instances"))
    ap.add_argument("--only", action="append", metavar="PATTERN", help="instances to measure")
    ap.add_argument("--skip", action="append", metavar="PATTERN", help="instances to leave out")
    ap.add_argument("--plot", default=os.path.join(ROOT, "docs", "bench.svg"),
                    help="SVG file of the plot, '' for none (default: %(default)s)")
    ap.add_argument("--replot", metavar="TABLE", help="only draw the plot, from a table printed before")
    ap.add_argument("--compare", action="store_true",
                    help="time each engine forced and the program, on one thread and on --threads")
    ap.add_argument("--baseline", metavar="BINARY", help="with --compare: the program of another build beside it")
    ap.add_argument("--price", action="store_true",
                    help="time the program on one thread and on its own thread count, round by round")
    ap.add_argument("--sdp-costs", action="store_true",
                    help="semidefinite rows: each node solver's root evaluations, cost of one, flag phase's share")
    ap.add_argument("patterns", nargs="*", help="instances by substring, as before --only")
    args = ap.parse_args()
    if args.replot:
        replot(args.replot, args.plot)
        return
    if args.patterns:
        args.only = (args.only or []) + [f"*{p}*" for p in args.patterns]

    print(f"cores: {os.cpu_count()}, threads: {args.threads}, jobs: {args.jobs}, runs: {args.runs}, "
          f"engine cap: {args.cap:g} s, exhaustive cap: {args.exhaustive_cap:g} s", flush=True)
    if args.compare:
        compare(args)
        return
    if args.price:
        price(args)
        return
    rows = table(args, load_optima())
    if args.plot and rows:
        plot(rows, args.threads, args.cap, args.plot)


if __name__ == "__main__":
    main()
