#!/usr/bin/env bash
# Builds the NLP benchmark, checks every problem definition and runs the whole
# benchmark (both sets, Zorvan and Ipopt), printing the table and the summary.
# Extra arguments go to bench_nlp (e.g. --set small, --time-limit 60). Each
# solve runs three times and the fastest wall time is reported (--repeat 1
# for a single run): on a shared machine one run's time moves with the load.
# The build directory is build-nlp/ under the repository (ZV_NLP_BUILD_DIR overrides).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZV_NLP_BUILD_DIR:-$root/build-nlp}
jobs=${ZV_NLP_JOBS:-8}
# Both solvers run with the same threads: one unless the caller says otherwise
# (on a shared machine spinning BLAS threads cost more than they give).
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-1}

"$root/bench/common/build_runner.sh" "$root" "$build" "$jobs" bench_nlp

# Problem definitions: derivatives against finite differences at the smallest
# size of every family, and Zorvan reading every model.
if ! "$build/bench/nlp/bench_nlp" --check --max-n 1100 >"$build/nlp-check.md"; then
  cat "$build/nlp-check.md"
  echo "A problem definition failed its self-check; not running the benchmark." >&2
  exit 1
fi
tail -1 "$build/nlp-check.md"
echo

"$build/bench/nlp/bench_nlp" --repeat 3 "$@"
