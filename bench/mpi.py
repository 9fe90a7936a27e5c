#!/usr/bin/env python3
"""Cluster benchmark on one machine: for each instance, one process with
R x T threads against mpirun -np R with T threads a rank, in the same run,
one run after another so that none takes another's cores; the loss of each
layout against the single process, the traffic per subproblem (messages
and bytes between ranks), and whether the reports agree.

    python3 bench/mpi.py [--layouts 2x6,3x4,4x3,6x2,12x1] [--cap 300]
                         [--only PATTERN] [--skip PATTERN]
                         [--build build] [--mpi-build build-mpi]

Every layout of one call has the same total thread count. --only and
--skip take shell patterns (g05_80*) and may be given more than once. A
run over --cap seconds shows as "capped". mpirun runs with --bind-to none:
its default binding would put all of a rank's threads on one core.
Build first: the default build in --build, and
cmake -S . -B build-mpi -DCMAKE_BUILD_TYPE=Release -DMAXBIP_MPI=ON && cmake --build build-mpi"""
import argparse
import fnmatch
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STATS = re.compile(r"cluster: (\d+) ranks, (\d+) shared searches, (\d+) subproblems, (\d+) messages, "
                   r"(\d+) bytes, (\d+) broadcasts, (\d+) broadcast bytes")


def masked(text):
    return re.sub(r"(?m)^Doba vypoctu: .*$", "Doba vypoctu: *", text)


def run(command, env, cap):
    """Seconds, standard output and standard error; seconds None when capped."""
    start = time.monotonic()
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=cap)
    except subprocess.TimeoutExpired:
        return None, "", ""
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(command), done.stderr))
    return seconds, done.stdout, done.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--layouts", default="2x6,3x4,4x3,6x2,12x1")
    parser.add_argument("--cap", type=float, default=300)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--skip", action="append", default=[])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--mpi-build", default=os.path.join(ROOT, "build-mpi"))
    args = parser.parse_args()

    layouts = [tuple(int(x) for x in item.split("x")) for item in args.layouts.split(",")]
    totals = {r * t for r, t in layouts}
    if len(totals) != 1:
        sys.exit("every layout needs the same total thread count")
    total = totals.pop()
    folder = os.path.join(HERE, "instances")
    names = sorted(os.listdir(folder), key=lambda s: (re.sub(r"\d+", lambda m: m.group().zfill(6), s)))
    if args.only:
        names = [n for n in names if any(fnmatch.fnmatch(n, p) for p in args.only)]
    names = [n for n in names if not any(fnmatch.fnmatch(n, p) for p in args.skip)]

    base = dict(os.environ, OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")
    header = "%-12s %9s" % ("instance", "1x%d s" % total)
    for r, t in layouts:
        header += " %9s %7s" % ("%dx%d s" % (r, t), "loss")
    header += " %9s %10s %s" % ("msg/sub", "bytes/sub", "same")
    print(header, flush=True)
    traffic = {layout: [0, 0, 0] for layout in layouts}  # subproblems, messages, bytes
    for name in names:
        path = os.path.join(folder, name)
        single, expected, _ = run([os.path.join(args.build, "maxbip"), path],
                                  dict(base, MAXBIP_THREADS=str(total)), args.cap)
        line = "%-12s %9s" % (name, "capped" if single is None else "%.2f" % single)
        same = True
        subs = messages = sent = 0
        for r, t in layouts:
            command = ["mpirun", "-q", "--bind-to", "none", "-np", str(r), os.path.join(args.mpi_build, "maxbip"), path]
            seconds, out, err = run(command, dict(base, MAXBIP_THREADS=str(t), MAXBIP_CLUSTER_STATS="1"), args.cap)
            if seconds is None:
                line += " %9s %7s" % ("capped", "-")
                continue
            loss = "-" if single is None else "%+.0f%%" % (100 * (seconds / single - 1))
            line += " %9.2f %7s" % (seconds, loss)
            if single is not None:
                same = same and masked(out) == masked(expected)
            m = STATS.search(err)
            if m:
                subs += int(m.group(3))
                messages += int(m.group(4))
                sent += int(m.group(5))
                for k, v in enumerate((int(m.group(3)), int(m.group(4)), int(m.group(5)))):
                    traffic[(r, t)][k] += v
        line += " %9s %10s %s" % ("%.1f" % (messages / subs) if subs else "-",
                                  "%.0f" % (sent / subs) if subs else "-", "yes" if same else "NO")
        print(line, flush=True)
    for (r, t), (subs, messages, sent) in traffic.items():
        if subs:
            print("%dx%d: %d subproblems, %.1f messages and %.0f bytes each" % (r, t, subs, messages / subs,
                                                                               sent / subs))


if __name__ == "__main__":
    main()
