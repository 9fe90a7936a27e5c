#!/usr/bin/env bash
# The solver's folders are layers: each may include only its own folder and
# the layers below it, never one beside or above it. Lists every include
# that breaks that and fails if there is one.
#
#   bash tests/layers_test.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root/src/solver"

# allowed FILE: the folders that FILE's includes may name.
allowed() {
  case $1 in
    core/*) echo "core" ;;
    parallel/*) echo "core parallel" ;;
    numeric/*) echo "numeric" ;;
    engines/Engine.h) echo "core parallel" ;;
    engines/*/*) echo "core parallel numeric engines/Engine.h engines/${1#engines/}" ;;
    engines/*) f=${1#engines/}; echo "core parallel engines/Engine.h engines/${f%.*}.h" ;;
    cluster/*) echo "core parallel cluster" ;;
    *) echo "core parallel numeric engines cluster" ;;
  esac
}

status=0
while IFS= read -r file; do
  ok=$(allowed "$file")
  # An engine's own folder: engines/NAME/..., whatever the file is called.
  ok=${ok/engines\/${file#engines/}/engines/$(dirname "${file#engines/}")}
  while IFS= read -r included; do
    # Includes name their folder; only the top (the solver) has none.
    case $included in
      */*) ;;
      *) case $file in */*) ;; *) continue ;; esac ;;
    esac
    fine=no
    for layer in $ok; do
      case $included in
        "$layer" | "$layer"/*) fine=yes ;;
      esac
    done
    if [ $fine = no ]; then
      echo "layers: src/solver/$file includes $included"
      status=1
    fi
  done < <(sed -n 's/^#include "\(.*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $status
