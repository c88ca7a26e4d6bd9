#!/usr/bin/env bash
# Builds the mixed-integer benchmark, checks every model (MINLP derivatives,
# Zorvan reading every MILP) and runs both sets with Zorvan, Cbc and Bonmin,
# printing a table and a summary per set. Extra arguments go to bench_minlp
# (e.g. --set milp, --only p0033,lseu, --time-limit 30, --threads 1).
# The build directory is build-minlp/ under the repository (ZV_MINLP_BUILD_DIR overrides).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ZV_MINLP_BUILD_DIR:-$root/build-minlp}
jobs=${ZV_MINLP_JOBS:-4}
# The NLP subproblems' BLAS stays on one thread: the solvers' own thread
# counts (mip_numthreads, Cbc -threads) are the ones compared.
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-1}

"$root/bench/common/build_runner.sh" "$root" "$build" "$jobs" bench_minlp

if ! "$build/bench/minlp/bench_minlp" --check >"$build/minlp-check.md"; then
  cat "$build/minlp-check.md"
  echo "A model failed its self-check; not running the benchmark." >&2
  exit 1
fi
tail -1 "$build/minlp-check.md"
echo

echo "Run $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$root" rev-parse --short HEAD), load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/minlp/bench_minlp" "$@"
echo "Finished $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
