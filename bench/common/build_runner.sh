#!/usr/bin/env bash
# Installs the packages and builds one problem-set runner in Release with the
# benchmarks on and the tests off (ccache when there is one).
#   build_runner.sh ROOT BUILD_DIR JOBS TARGET
set -euo pipefail

root=$1 build=$2 jobs=$3 target=$4
"$root/scripts/install-deps.sh"
mkdir -p "$build"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZV_BUILD_BENCH=ON -DZV_BUILD_TESTS=OFF \
  "${launcher[@]}" >"$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" --target "$target" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log"; exit 1; }
