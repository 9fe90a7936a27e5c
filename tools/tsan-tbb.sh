#!/usr/bin/env bash
# Builds oneTBB under ThreadSanitizer and prints the directory of its CMake
# package, for a ThreadSanitizer build of maxbip:
#
#   cmake ... -DMAXBIP_THREAD_SANITIZE=ON -DTBB_DIR="$(bash tools/tsan-tbb.sh DIR)"
#
# Debian's libtbb is built without the sanitizer, so ThreadSanitizer sees
# none of the synchronisation inside its scheduler and reports every hand-
# over of a task between threads as a race. The same release as the
# installed libtbb-dev is taken from Debian's source archive, built once into
# DIR and reused from there.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
package="$dir/install/lib/cmake/TBB"
if [ -f "$package/TBBConfig.cmake" ]; then
  echo "$package"
  exit 0
fi

version=$(dpkg-query -W -f='${source:Version}' libtbb-dev)
upstream=${version%%-*}
upstream=${upstream#*:}
work="$dir/source"
mkdir -p "$work/lists/partial" "$work/parts"
# The machine's own package sources, turned into source entries, with
# package lists of their own, so that the machine's apt state stays as it
# was.
: >"$work/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$work/sources.list"
fi
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$work/parts/$(basename "$file")"
done
for file in /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] && sed -n 's/^deb /deb-src /p' "$file" >"$work/parts/$(basename "$file")"
done
apt_options=(-o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts="$work/parts"
  -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
(cd "$work" && apt-get "${apt_options[@]}" update -qq >&2 &&
  apt-get "${apt_options[@]}" source --download-only -qq "onetbb=$version" >&2)
tar -xf "$work"/onetbb_"$upstream".orig.tar.* -C "$work"
source_dir=$(find "$work" -maxdepth 1 -type d -name 'oneTBB-*' | head -n 1)

cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTBB_SANITIZE=thread \
  -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBB_STRICT=OFF -DTBBMALLOC_BUILD=OFF \
  -DCMAKE_INSTALL_PREFIX="$dir/install" >&2
cmake --build "$work/build" -j"${JOBS:-2}" >&2
cmake --install "$work/build" >&2
echo "$package"
