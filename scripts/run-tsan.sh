#!/usr/bin/env bash
# Builds the tests that drive one context from several threads with
# ThreadSanitizer and runs them. Not part of CI: the instrumented build is slow.
# Usage: scripts/run-tsan.sh [build directory, default build-tsan]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-tsan}
flags="-fsanitize=thread -fno-omit-frame-pointer -g"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$dir" -j "${ZV_JOBS:-8}" --target test_solve test_context test_io test_minlp

# One OpenMP thread: the OpenMP runtime is not instrumented, so its own
# synchronisation would show as races.
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
"$dir"/tests/test_solve --gtest_filter='*SecondThreadSolvingTheSameContextIsRefused*'
"$dir"/tests/test_context --gtest_filter='LockedWork.*:*WorkerServingALockedCallIsRefused*'
"$dir"/tests/test_io --gtest_filter='CbfLoadThreads.*'
"$dir"/tests/test_minlp --gtest_filter='NodeSnapshot.*'
