#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: an optimised
# build, and a build with AddressSanitizer and UndefinedBehaviorSanitizer.
# After the optimised build it installs the library into a staging prefix and
# builds the examples against it (scripts/check-install.sh); last it runs the
# fuzz harnesses of the file readers over their corpora (scripts/run-fuzz.sh).
# Usage: scripts/run-tests.sh [--fast]   (--fast: the optimised build and the
# install check only)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run_suite build
bash scripts/check-install.sh build
if [ "${1:-}" != "--fast" ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-asan -DZV_SANITIZE=ON
  bash scripts/run-fuzz.sh
fi
