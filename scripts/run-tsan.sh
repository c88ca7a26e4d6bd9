#!/usr/bin/env bash
# Builds the tests that drive one context or one task machine from several
# threads with ThreadSanitizer and runs them. Not part of CI: the instrumented
# build is slow.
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
cmake --build "$dir" -j "${ZV_JOBS:-8}" --target test_solve test_context test_io test_bnblib test_minlp test_multistart

# Reports go to files: some tests capture standard error.
reports="$PWD/$dir/tsan-report"
rm -f "$reports".*
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan-suppressions.txt log_path=$reports ${TSAN_OPTIONS:-}"
export OPENBLAS_NUM_THREADS=1
checked() {
  if ! "$@"; then
    cat "$reports".* 2>/dev/null || true
    exit 1
  fi
}

# The task machine with its workers on OpenMP threads (the death test forks
# and is left out).
checked "$dir"/tests/test_bnblib --gtest_filter='-*DeathTest*'

# The multistart on four workers: passes install the best point into the
# user's context while solve tasks copy the model from it.
checked env OMP_NUM_THREADS=4 "$dir"/tests/test_multistart --gtest_filter='MultistartSolve.*:MultistartStops.*'

# Local-search tasks evaluating on the main context on four workers while
# passes write its counters, and the progress display (each sets its team).
checked "$dir"/tests/test_minlp --gtest_filter='LocalSearchTasks.*:DisplayRun.*'

# These make their own threads; one OpenMP thread keeps the runtime's own
# synchronisation out of the way.
export OMP_NUM_THREADS=1
checked "$dir"/tests/test_solve --gtest_filter='*SecondThreadSolvingTheSameContextIsRefused*'
checked "$dir"/tests/test_context --gtest_filter='LockedWork.*:*WorkerServingALockedCallIsRefused*'
checked "$dir"/tests/test_io --gtest_filter='CbfLoadThreads.*'
checked "$dir"/tests/test_minlp --gtest_filter='NodeSnapshot.*'
