#!/usr/bin/env bash
# The published optima of the G(60, 0.5) benchmark graphs: every count the
# engine the program picks reports must equal the one in bench/OPTIMA.tsv.
# Seconds to a minute per graph, so it only runs in builds configured with
# -DMAXBIP_SLOW_TESTS=ON.
#
#   optima_test.sh BUILD_DIR [PATTERN]     default PATTERN g05_60.
set -u
build=$(cd "$1" && pwd)
pattern=${2:-g05_60.}
root=$(cd "$(dirname "$0")/.." && pwd)
failures=0
passed=0
while IFS=$'\t' read -r name nodes edges optimum; do
  case "$name" in "$pattern"*) ;; *) continue ;; esac
  count=$("$build/maxbip-bench" colouring "$root/bench/instances/$name" | cut -d' ' -f1)
  if [ "$count" = "$optimum" ]; then
    passed=$((passed + 1))
    echo "ok: $name $count"
  else
    failures=$((failures + 1))
    echo "FAILED: $name gave $count, published optimum $optimum"
  fi
done < <(tail -n +2 "$root/bench/OPTIMA.tsv")
echo "optima: $passed passed, $failures failed"
[ "$failures" -eq 0 ] && [ "$passed" -gt 0 ]
