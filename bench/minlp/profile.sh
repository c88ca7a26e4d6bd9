#!/usr/bin/env bash
# Phase times of one Zorvan solve: runs bench_minlp on one instance with one
# thread and mip_debug 1 in a scratch directory, then sums the task trace
# (zdbg_mip_gantt_tasks.csv) by task type: count, total and mean seconds.
#   profile.sh INSTANCE [more bench_minlp arguments, e.g. --zorvan-option mip_branchrule=1]
# Uses the binary of run.sh's build directory (ZV_MINLP_BUILD_DIR overrides).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${ZV_MINLP_BUILD_DIR:-$root/build-minlp}" && pwd)
instance=${1:?usage: profile.sh INSTANCE [bench_minlp arguments]}
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 "$build/bench/minlp/bench_minlp" --only "$instance" \
  --solver zorvan --threads 1 --zorvan-option mip_debug=1 "$@" | grep -E "^\| $instance \|")
python3 - "$scratch/zdbg_mip_gantt_tasks.csv" <<'PY'
import collections, csv, re, sys
count, total = collections.Counter(), collections.defaultdict(float)
first, last = None, 0.0
with open(sys.argv[1]) as f:
    for row in csv.DictReader(f, delimiter=';'):
        start, end = float(row['START']), float(row['END'])
        first = start if first is None else min(first, start)
        last = max(last, end)
        # EXTRA is JSON-like but may hold a bare inf: read the type alone.
        found = re.search(r'"TYPE": "([^"]*)"', row['EXTRA'] or '')
        kind = found.group(1) if found else '?'
        count[kind] += 1
        total[kind] += end - start
print('| task type | tasks | total s | mean ms |\n|---|---|---|---|')
for kind in sorted(count, key=lambda k: -total[k]):
    print(f'| {kind} | {count[kind]} | {total[kind]:.3f} | {1000 * total[kind] / count[kind]:.3f} |')
print(f'\ntrace span {last - (first or 0.0):.3f} s')
PY
