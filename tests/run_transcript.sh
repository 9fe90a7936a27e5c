#!/usr/bin/env bash
# Runs one transcript case and compares its output byte for byte.
#
#   run_transcript.sh BINDIR CASEDIR
#
# A case directory holds:
#   args      the arguments, one per line. The program runs in the case
#             directory, so names are relative to it. Without this file the
#             one argument is "graph".
#   program   the program to run (default maxbip)
#   stdin     fed to standard input (default: nothing)
#   stdout    the expected standard output; the value of a
#             "Doba vypoctu: " line is written there as "*"
#   stderr    the expected standard error (default: empty)
#   status    the expected exit status (default 0)
#
# MAXBIP_LAUNCH, when set, is a command line put before maxbip (not before
# the other programs), e.g. "mpirun -q -np 3 --oversubscribe".
set -u
bindir=$(cd "$1" && pwd)
case_dir=$(cd "$2" && pwd)
program=maxbip
[ -f "$case_dir/program" ] && program=$(cat "$case_dir/program")

args=()
if [ -f "$case_dir/args" ]; then
  while IFS= read -r line || [ -n "$line" ]; do
    args+=("$line")
  done <"$case_dir/args"
else
  args+=(graph)
fi

launch=()
if [ "$program" = maxbip ] && [ -n "${MAXBIP_LAUNCH:-}" ]; then
  read -r -a launch <<<"$MAXBIP_LAUNCH"
fi

stdin=/dev/null
[ -f "$case_dir/stdin" ] && stdin="$case_dir/stdin"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$case_dir" && exec ${launch[@]+"${launch[@]}"} "$bindir/$program" "${args[@]}") <"$stdin" >"$work/out" 2>"$work/err"
status=$?
sed -E 's/^Doba vypoctu: [-+0-9.e]+$/Doba vypoctu: */' "$work/out" >"$work/masked"

expected_status=0
[ -f "$case_dir/status" ] && expected_status=$(cat "$case_dir/status")
expected_err=/dev/null
[ -f "$case_dir/stderr" ] && expected_err="$case_dir/stderr"

failed=0
if ! cmp -s "$work/masked" "$case_dir/stdout"; then
  echo "standard output differs (expected, then actual):"
  diff <(od -c "$case_dir/stdout") <(od -c "$work/masked") | head -40
  failed=1
fi
if ! cmp -s "$work/err" "$expected_err"; then
  echo "standard error differs:"
  diff "$expected_err" "$work/err" | head -20
  failed=1
fi
if [ "$status" != "$expected_status" ]; then
  echo "exit status $status, expected $expected_status"
  failed=1
fi
exit $failed
