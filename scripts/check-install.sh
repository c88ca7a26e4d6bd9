#!/usr/bin/env bash
# Installs a built tree into a staging prefix and builds the example host
# programs outside the tree against it, once through find_package(Zorvan)
# and once through pkg-config; both builds run solve_hs071 to its optimum.
# Usage: scripts/check-install.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
prefix=$stage/prefix

cmake --build "$build" -j "$(nproc)" --target zorvan
cmake --install "$build" --prefix "$prefix" >/dev/null
lib=$(find "$prefix" -name 'libzorvan.so.*.*.*' -print -quit)
[ -n "$lib" ] || { echo "no versioned libzorvan.so under $prefix" >&2; exit 1; }
readelf -d "$lib" | grep -q 'SONAME.*\[libzorvan\.so\.0\]' || { echo "$lib: SONAME is not libzorvan.so.0" >&2; exit 1; }
for h in zorvan.h zorvan_api.h zorvan_eval.h zorvan_params.h; do
  [ -f "$prefix/include/$h" ] || { echo "header $h not installed" >&2; exit 1; }
done
# A copy of the examples, so nothing of the source tree is in reach.
cp -r examples "$stage/examples"

run_examples() {
  "$1/hello_context" >/dev/null
  "$1/solve_hs071" | grep 'objective 17.0140'
}

echo "== examples through find_package(Zorvan)"
cmake -S "$stage/examples" -B "$stage/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
grep -q "^Zorvan_DIR:PATH=$prefix/" "$stage/cmake-build/CMakeCache.txt" ||
  { echo "find_package(Zorvan) did not take the staged package" >&2; exit 1; }
cmake --build "$stage/cmake-build" >/dev/null
run_examples "$stage/cmake-build"

echo "== examples through pkg-config"
PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name zorvan.pc -print -quit)")
export PKG_CONFIG_PATH
mkdir "$stage/pc-build"
for name in hello_context solve_hs071; do
  # shellcheck disable=SC2046  # the flags are words
  cc -std=c99 -Wall -Werror -pedantic "$stage/examples/$name.c" -o "$stage/pc-build/$name" \
    $(pkg-config --cflags --libs zorvan) -lm
done
LD_LIBRARY_PATH=$(pkg-config --variable=libdir zorvan) run_examples "$stage/pc-build"
echo "install check passed"
