#!/usr/bin/env bash
# Builds the loader's fuzz target with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, replays the committed corpus (seeds and
# every input that once failed), then fuzzes for the given number of seconds
# on a scratch copy of the corpus.
#
#   bash tests/fuzz/run.sh [SECONDS]     default 60; 0 replays only
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
work=$here/work
mkdir -p "$work"

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found, skipped"
  exit 0
fi
clang++ -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root/src" "$here/fuzz_loader.cpp" "$root/src/Graph.cpp" "$root/src/Output.cpp" \
  -o "$work/fuzz_loader"

# Replay: every committed input must pass.
"$work/fuzz_loader" -runs=0 "$here/corpus" 2>&1 | tail -n 2

if [ "$seconds" -gt 0 ]; then
  rm -rf "$work/corpus"
  cp -r "$here/corpus" "$work/corpus"
  "$work/fuzz_loader" -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=1024 \
    -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" 2>&1 \
    | grep -E '^(stat::number_of_executed_units|Done|==|SUMMARY|INFO: -max_total)' || true
  if ls "$work"/crash-* "$work"/leak-* "$work"/oom-* "$work"/timeout-* >/dev/null 2>&1; then
    echo "fuzz: failing inputs left in $work"
    exit 1
  fi
fi
echo "fuzz: passed"
