#!/usr/bin/env bash
# The status line end to end: maxbip on a graph that takes a second or two,
# its standard error on a terminal (a pseudo-terminal from util-linux
# script), its standard output in a file. The terminal shows status lines,
# each redrawn in place and the last one erased, and the report is the same
# byte for byte as a run whose standard error is a file, which stays empty.
#
#   progress_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
graph=$here/fixtures/dense40.txt
if ! script --version 2>/dev/null | grep -q util-linux; then
  echo "skipped: util-linux script is not installed"
  exit 77
fi
. "$here/script_checks.sh"
mask() { sed -E 's/^Doba vypoctu: [-+0-9.e]+$/Doba vypoctu: */' "$1"; }
export MAXBIP_THREADS=2

command=$(printf '%q %q >%q' "$build/maxbip" "$graph" "$work/tty.out")
started=$(date +%s%N)
script -qec "$command" "$work/typescript" </dev/null >/dev/null
check "maxbip under script exits 0" test $? -eq 0
elapsed_ms=$((($(date +%s%N) - started) / 1000000))

"$build/maxbip" "$graph" >"$work/file.out" 2>"$work/file.err"
check "maxbip with standard error in a file exits 0" test $? -eq 0
check "nothing on standard error when it is no terminal" test ! -s "$work/file.err"
check "the report does not depend on where standard error goes" \
  cmp -s <(mask "$work/tty.out") <(mask "$work/file.out")

# What the terminal got, without the lines script adds around it. The
# pieces between carriage returns: before the first nothing, then whole
# lines each ending in clear-to-end-of-line, and the erase alone last.
awk '
  NR == 1 && /^Script started/ { next }
  { if (seen++) body = body "\n"; body = body $0 }
  END {
    sub(/\nScript done[^\n]*$/, "", body)
    sub(/\n$/, "", body)
    printf "%s", body
  }' "$work/typescript" >"$work/terminal"
read -r pieces lines whole last <<<"$(awk 'BEGIN { RS = "\r" }
  NR == 1 { lead = $0; next }
  { pieces++; last = $0
    if ($0 !~ /\033\[K$/ || index($0, "\033[K") != length($0) - 2) broken++
    if ($0 ~ /^[0-9.]+ s \| (velikost|hrany [0-9]+\/[0-9]+) \|/) lines++ }
  END { printf "%d %d %d %d\n", pieces, lines, broken == 0 && lead == "",
                                last == "\033[K" }' "$work/terminal")"
if [ "$pieces" -gt 0 ]; then
  check "status lines on the terminal ($lines)" test "$lines" -gt 0
  check "every status line is whole, each redraw in place" test "$whole" -eq 1
  check "the last status line is erased" test "$last" -eq 1
  check "status lines and nothing else on the terminal" test "$((lines + 1))" -eq "$pieces"
else
  check "nothing but status lines on the terminal" test ! -s "$work/terminal"
  # The first line is drawn after a quarter of a second: a run of a
  # second must show one. Faster machines may finish before it.
  check "a run of ${elapsed_ms} ms shows a status line" test "$elapsed_ms" -lt 1000
fi
[ "$failures" -eq 0 ] || { echo "terminal:"; od -c "$work/terminal" | head -20; }
exit $((failures > 0))
