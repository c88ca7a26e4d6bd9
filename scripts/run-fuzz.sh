#!/usr/bin/env bash
# Builds the fuzz harnesses of the file readers (tests/fuzz: libFuzzer under
# clang, with AddressSanitizer and UndefinedBehaviorSanitizer) and runs them.
#
#   scripts/run-fuzz.sh                  each harness over its seed corpus, then a
#                                        fixed number of inputs from a fixed seed (CI)
#   scripts/run-fuzz.sh --long [SECONDS] each harness for SECONDS (default 1800), all
#                                        four at once, from a new seed each time
#
# A failing input (a crash, a leak, an input taking over 60 s or 2 GB) is written
# to build-fuzz/tests/fuzz (CI runs) or build-fuzz/long/<harness>/ (long runs) as
# crash-*, leak-*, timeout-* or oom-*.
# Replay one with: build-fuzz/tests/fuzz/fuzz_<harness> <file>. Once the reader is
# mended, add the input to tests/fuzz/corpus/<harness>/ and to the reader's
# hostile-input table.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-fuzz
harnesses=(mps cbf param_file initial_point)
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZV_FUZZ=ON -DZV_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" -j "${ZV_JOBS:-$(nproc)}" --target zorvan_fuzzers

if [ "${1:-}" != "--long" ]; then
  ctest --test-dir "$dir" -j "${#harnesses[@]}" --output-on-failure
  exit 0
fi

seconds=${2:-1800}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for name in "${harnesses[@]}"; do
  work=$dir/long/$name
  mkdir -p "$work/found"
  "$dir/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=60 -close_fd_mask=1 -artifact_prefix="$work/" \
    "$work/found" "tests/fuzz/corpus/$name" >"$work/log" 2>&1 &
  pids+=($!)
done
failed=0
for k in "${!harnesses[@]}"; do
  if wait "${pids[$k]}"; then
    echo "fuzz_${harnesses[$k]}: nothing found ($(grep -c . "$dir/long/${harnesses[$k]}/log") log lines)"
  else
    echo "fuzz_${harnesses[$k]}: FAILED, see $dir/long/${harnesses[$k]}/log"
    failed=1
  fi
done
exit $failed
