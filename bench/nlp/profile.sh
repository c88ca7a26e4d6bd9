#!/usr/bin/env bash
# Time per phase of both solvers at the two largest sizes of scalable
# families, and each phase's growth exponent d log(time) / d log(n) between
# them. Zorvan's phases come from its timing file (debug = 1, outlev = 2),
# Ipopt's from print_timing_statistics. Run bench/nlp/run.sh once first (it
# builds bench_nlp); arguments are family names (default: all nine), e.g.
#   bench/nlp/profile.sh obstacle pendulum sparseqp
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
bench=${ZV_NLP_BUILD_DIR:-$root/build-nlp}/bench/nlp/bench_nlp
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1}
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-1}
[[ -x $bench ]] || { echo "no $bench: run bench/nlp/run.sh first" >&2; exit 1; }

# Problem names of the two largest sizes; --only matches substrings, so each
# run also caps n just above the problem's own size.
declare -A pairs=(
  [rosenbrock]="rosenbrock_10000:10000 rosenbrock_100000:100000"
  [obstacle]="obstacle_100x100:10000 obstacle_316x316:99856"
  [minsurf]="minsurf_100x100:10000 minsurf_316x316:99856"
  [pendulum]="pendulum_3333:10001 pendulum_33333:100001"
  [sparseqp]="sparseqp_10000:10000 sparseqp_100000:100000"
  [transport]="transport_100x100:10000 transport_250x400:100000"
  [chain]="chain_5000:10000 chain_50000:100000"
  [rod]="rod_3333:10001 rod_33333:100001"
  [torsion]="torsion_100x100:10000 torsion_316x316:99856"
)
families=("$@")
[[ ${#families[@]} -gt 0 ]] || families=(rosenbrock obstacle minsurf pendulum sparseqp transport chain rod torsion)
for fam in "${families[@]}"; do
  [[ -n ${pairs[$fam]:-} ]] || { echo "unknown family $fam (one of: ${!pairs[*]})" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Zorvan: "iters bench-seconds total evaluations analysis factorisation solves
# rest factorisations solves-count".
zorvanPhases() {
  local name=$1 n=$2 dir=$work/$1
  mkdir -p "$dir"
  local row
  row=$("$bench" --only "$name" --max-n "$n" --solver zorvan --zorvan-option debug=1 \
    --zorvan-option outlev=2 --zorvan-option outdir="$dir" 2>/dev/null |
    awk -F'|' -v p="$name" '$2 ~ " "p" " {gsub(/ /, "", $9); gsub(/ /, "", $11); print $9, $11}')
  awk -v it="${row% *}" -v wall="${row#* }" '
    function val(line) { n = split(line, f, " "); for (i = 1; i <= n; ++i) if (f[i] ~ /^[0-9]+\.[0-9]+$/) return f[i]; return 0 }
    function cnt(line) { n = split(line, f, " "); return f[n] }
    /^Total solution time/ { total = val($0) }
    /^Total evaluation time/ && !seenEval { ev = val($0); seenEval = 1 }
    /Analyze time\/count/ { an += val($0) }
    /Factorization time\/count/ { fa += val($0); fc += cnt($0) }
    /Backsolve time\/count/ { so += val($0); sc += cnt($0) }
    END { printf "%s %s %.4f %.4f %.4f %.4f %.4f %.4f %d %d\n", it, wall, total, ev, an, fa, so, total - ev - an - fa - so, fc, sc }
  ' "$dir/zdbg_profileIP.log"
}

# Ipopt: "iters bench-seconds total evaluations analysis factorisation solves
# rest"; its numeric factorisation is timed inside the solve call, so it is
# the solve call's time less the symbolic analysis and the back-solves.
ipoptPhases() {
  local name=$1 n=$2
  "$bench" --only "$name" --max-n "$n" --solver ipopt --show-log --ipopt-option print_level=5 \
    --ipopt-option print_timing_statistics=yes 2>&1 |
    awk -v p="$name" '
      function wall(line) { sub(/.*wall: */, "", line); sub(/\).*/, "", line); return line + 0 }
      /^Number of Iterations/ { it = $NF }
      $0 ~ "^[|] "p" [|]" { split($0, f, "|"); seconds = f[17] + 0 }
      /^OverallAlgorithm/ { total = wall($0) }
      /^Function Evaluations/ { ev = wall($0) }
      /LinearSystemSymbolicFactorization/ { an = wall($0) }
      /StdAugSystemSolverMultiSolve/ { ms = wall($0) }
      /LinearSystemBackSolve/ { so = wall($0) }
      END { printf "%s %.3f %.4f %.4f %.4f %.4f %.4f %.4f\n", it, seconds, total, ev, an, ms - an - so, so, total - ev - ms }'
}

growth() { awk -v a="$1" -v b="$2" -v n1="$3" -v n2="$4" 'BEGIN { if (a > 0 && b > 0) printf "%.2f", log(b / a) / log(n2 / n1); else printf "-" }'; }

echo "| problem | solver | iters | bench s | solver total s | evaluations | analysis | factorisation | solves | rest |"
echo "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for fam in "${families[@]}"; do
  read -r small large <<<"${pairs[$fam]}"
  s=${small%%:*} sn=${small##*:} l=${large%%:*} ln=${large##*:}
  for solver in zorvan ipopt; do
    if [[ $solver == zorvan ]]; then
      read -r -a a <<<"$(zorvanPhases "$s" "$sn")"
      read -r -a b <<<"$(zorvanPhases "$l" "$ln")"
      printf '| %s | Zorvan | %s | %s | %s | %s | %s | %s [%s] | %s [%s] | %s |\n' "$s" "${a[@]:0:6}" "${a[8]}" "${a[6]}" "${a[9]}" "${a[7]}"
      printf '| %s | Zorvan | %s | %s | %s | %s | %s | %s [%s] | %s [%s] | %s |\n' "$l" "${b[@]:0:6}" "${b[8]}" "${b[6]}" "${b[9]}" "${b[7]}"
    else
      read -r -a a <<<"$(ipoptPhases "$s" "$sn")"
      read -r -a b <<<"$(ipoptPhases "$l" "$ln")"
      printf '| %s | Ipopt | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$s" "${a[@]:0:8}"
      printf '| %s | Ipopt | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$l" "${b[@]:0:8}"
    fi
    row="| $fam growth | $solver | $(growth "${a[0]}" "${b[0]}" "$sn" "$ln")"
    for k in 1 2 3 4 5 6 7; do row+=" | $(growth "${a[$k]}" "${b[$k]}" "$sn" "$ln")"; done
    echo "$row |"
  done
done
