#!/usr/bin/env bash
# The MPI build under mpirun on this machine.
#
#   mpi_test.sh BUILD_DIR same   seeded random graphs: the report of three
#                                ranks (and of more ranks than subquestions)
#                                is the single process's, byte for byte
#   mpi_test.sh BUILD_DIR kill   a rank killed in the middle of a search ends
#                                the run with an error line, no report, no hang
set -u
build=$(cd "$1" && pwd)
mode=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/script_checks.sh"

# mpirun refuses root without these; set here only, never globally.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
# Two threads a rank: the suite runs on two cores, ranks oversubscribed.
export MAXBIP_THREADS=2
mpirun=(mpirun -q --oversubscribe --bind-to none)

mask() { sed -E 's/^Doba vypoctu: [-+0-9.e]+$/Doba vypoctu: */' "$1"; }

case $mode in
same)
  # seed, nodes, density, self-loop probability, ranks. Every graph runs
  # twice: as it would (most questions settled on rank 0 alone), and with
  # every question shared out, so that small ones have fewer subquestions
  # than there are ranks.
  cases=(
    "1 3 1.0 0.0 5"
    "2 9 0.5 0.2 3"
    "3 16 0.3 0.0 3"
    "4 22 0.6 0.1 3"
    "5 30 0.5 0.0 3"
    "6 60 0.08 0.0 3"
    "7 40 0.5 0.0 4"
  )
  for entry in "${cases[@]}"; do
    read -r seed n density loops ranks <<<"$entry"
    graph=$work/g$seed.txt
    random_graph "$seed" "$n" "$density" "$loops" >"$graph"
    "$build/maxbip" "$graph" >"$work/single" 2>"$work/single.err"
    check "graph $seed: the single process exits 0" test $? -eq 0 -a ! -s "$work/single.err"
    mask "$work/single" >"$work/expected"
    for share in 0 1; do
      # All shared, subquestions are also given back and split at once.
      giveback=$([ "$share" = 1 ] && echo 0 || echo 5000)
      MAXBIP_CLUSTER_ALL=$share MAXBIP_GIVEBACK_MS=$giveback "${mpirun[@]}" -np "$ranks" "$build/maxbip" "$graph" >"$work/out" 2>"$work/err"
      status=$?
      check "graph $seed, $ranks ranks, all shared=$share: exit 0, nothing on standard error" \
        test $status -eq 0 -a ! -s "$work/err"
      mask "$work/out" >"$work/masked"
      check "graph $seed, $ranks ranks, all shared=$share: the single process's report" \
        cmp -s "$work/masked" "$work/expected"
    done
  done
  # The benchmark library's dense 40-node fixture, shared as it would be.
  "$build/maxbip" "$here/fixtures/dense40.txt" | mask /dev/stdin >"$work/expected"
  "${mpirun[@]}" -np 3 "$build/maxbip" "$here/fixtures/dense40.txt" | mask /dev/stdin >"$work/masked"
  check "dense40, 3 ranks: the single process's report" cmp -s "$work/masked" "$work/expected"
  ;;
kill)
  # A graph that keeps three one-thread ranks busy for well over the time
  # before the kill: one thread alone takes it in about 90 s, where g05_80.0,
  # once used here, now ends within the 3 s.
  export MAXBIP_THREADS=1
  graph=$here/../bench/instances/g05_80.3
  for victim in 1 0; do
    timeout 120 "${mpirun[@]}" -np 3 "$build/maxbip" "$graph" >"$work/out" 2>"$work/err" &
    runner=$!
    sleep 3
    pid=
    launcher=$(pgrep -P "$runner" -x mpirun)
    for child in $(pgrep -P "${launcher:-0}"); do
      if tr '\0' '\n' <"/proc/$child/environ" 2>/dev/null | grep -qx "OMPI_COMM_WORLD_RANK=$victim"; then
        pid=$child
      fi
    done
    check "rank $victim found" test -n "$pid"
    [ -n "$pid" ] && kill -KILL "$pid"
    wait "$runner"
    status=$?
    check "rank $victim killed: the run ends, not by the timeout" test $status -ne 0 -a $status -ne 124
    check "rank $victim killed: an error line on standard error" grep -q '^Chyba: Vypocet byl prerusen' "$work/err"
    check "rank $victim killed: no report" bash -c "! grep -q '^Pocet hran' '$work/out'"
  done
  ;;
*)
  echo "mpi_test.sh: unknown mode $mode" >&2
  exit 2
  ;;
esac
exit $((failures > 0))
