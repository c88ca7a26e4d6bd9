// The root knapsack separator: every linear constraint with binary entries
// and no free non-binary one becomes a knapsack; binaries too heavy for it
// are fixed by rows of their own, and its cover rows go into the linear-row
// store. Outcomes: rows stored; an early end, keeping them, at the time
// limit or at a constraint that cannot be satisfied.
#include <algorithm>

#include "context/scratch_array.h"
#include "cuts/cut_handover.h"
#include "cuts/cut_time_limit.h"
#include "cuts/family_stats.h"
#include "cuts/knapsack_cover.h"
#include "cuts/knapsack_row.h"
#include "cuts/row_set.h"
#include "output/message.h"

namespace {

constexpr int32_t kMaxCandidates = 10000;  // candidate constraints at the root
constexpr int32_t kLinear = 1;             // app_cType of a linear constraint
constexpr int32_t kBinary = 2;             // app_xType of a binary variable
constexpr int32_t kExcluded = -1;          // entry count of a constraint with a free non-binary term

bool finite(double v, double inf) { return v > -inf && v < inf; }

// Per constraint its entry count when it is a candidate (linear, with a
// binary entry and no free non-binary one), else 0 or kExcluded; false when
// the time limit stopped the pass.
bool countEntries(ZV_context *ctx, int32_t entries[]) {
  const int32_t m = ctx->app_m;
  const double inf = ctx->options.bndrange;
  Scratch<int32_t> binaries(ctx, m);
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return false;
    const int32_t i = ctx->app_jacIndexCons[p];
    const int32_t j = ctx->app_jacIndexVars[p];
    if (ctx->app_cType[i] != kLinear || entries[i] == kExcluded) continue;
    if (ctx->app_xType[j] == kBinary) {
      ++binaries[i];
    } else if (!finite(ctx->app_xLoBnds[j], inf) && !finite(ctx->app_xUpBnds[j], inf)) {
      entries[i] = kExcluded;
      continue;
    }
    ++entries[i];
  }
  for (int32_t i = 0; i < m; ++i) {
    if (binaries[i] == 0) entries[i] = 0;
  }
  return true;
}

// What one call stores and where its diagnostic lines go.
struct RootOutput {
  ZV_context *ctx;
  int32_t printFlag;
  FILE *debugFile;
  MINLPlincons *store;
  int32_t *numRows;
  int32_t total = 0;  // rows stored by this call
  // Counts the rows stored since before into numRows and the knapsack record.
  void count(int32_t before) {
    const int32_t added = LINCONSgetNumRows(store) - before;
    *numRows += added;
    total += added;
    CUTSstatsSetRootCuts(CUTSfamilyStatsOf(ctx, CUTS_FAMILY_KNAPSACK), total);
  }
};

// The knapsack's work arrays, for rows of up to len entries.
struct KnapsackArrays {
  KnapsackArrays(ZV_context *ctx, int64_t len)
      : vars(ctx, len), weights(ctx, len), flags(ctx, len), status(ctx, len), weightWork(ctx, len),
        flagWork(ctx, len), cols(ctx, len), coefs(ctx, len) {}
  Scratch<int32_t> vars;
  Scratch<double> weights;
  Scratch<int32_t> flags;
  Scratch<int32_t> status;
  Scratch<double> weightWork;
  Scratch<int32_t> flagWork;
  Scratch<int32_t> cols;
  Scratch<double> coefs;
};

enum class Verdict { Next, Unsatisfiable };

// Fixes the items heavier than the capacity (from the heaviest down), each
// by a row of its own, and stores the cover rows of the rest.
void storeKnapsackRows(RootOutput &out, int32_t k, double capacity, KnapsackArrays &a) {
  while (k > 0 && a.weights[k - 1] > capacity) {
    --k;
    const double value = a.flags[k] == 1 ? 1.0 : 0.0;
    const double one = 1.0;
    CUTSaddRangedRowToLincons(out.ctx, out.store, CUTS_FAMILY_KNAPSACK, 1, 0, &a.vars[k], value, value, &one);
  }
  CUTSaddCoverRows(out.ctx, k, a.weights.get(), a.vars.get(), a.flags.get(), out.printFlag, capacity, out.debugFile,
                   a.cols.get(), a.coefs.get(), out.store);
}

// One candidate constraint i with its nnz entries.
Verdict separateCandidate(RootOutput &out, int32_t i, int32_t nnz, const int32_t vars[], const double coefs[],
                          KnapsackArrays &a) {
  ZV_context *ctx = out.ctx;
  double lo = 0.0;
  double up = 0.0;
  CUTSgetModelRowSides(ctx, i, &lo, &up);
  double capacity = 0.0;
  int32_t k = 0;
  if (CUTSbuildKnapsackRow(ctx, nnz, vars, coefs, ctx->app_xType, ctx->app_xLoBnds, lo, up, ctx->app_xUpBnds,
                           &capacity, &k, a.vars.get(), a.weights.get(), a.flags.get(), a.status.get(),
                           a.weightWork.get(), a.flagWork.get()) == 0) {
    knapsackDebugLine(out.printFlag, out.debugFile, "  -- Candidate is not a knapsack constraint.\n");
    return Verdict::Next;
  }
  if (capacity < 0.0) {
    logMessage(ctx, "WARNING -- constraint %d may be unsatisfiable, continuing.\n", i);
    logMessage(ctx, "  Knapsack cut analysis detected infeasibility.\n");
    return Verdict::Unsatisfiable;
  }
  if (capacity == 0.0) return Verdict::Next;
  if (k <= 1) {
    knapsackDebugLine(out.printFlag, out.debugFile, "  -- Candidate ignored, too short.\n");
    return Verdict::Next;
  }
  const int32_t before = LINCONSgetNumRows(out.store);
  storeKnapsackRows(out, k, capacity, a);
  out.count(before);
  return Verdict::Next;
}

}  // namespace

void CUTSaddKnapsack(ZV_context *ctx, const double jacValues[], int32_t printFlag, FILE *debugFile,
                     MINLPlincons *store, int32_t *numCandidates, int32_t *numRows) {
  *numCandidates = 0;
  const int32_t m = ctx->app_m;
  if (m <= 0 || ctx->app_cType == nullptr || ctx->app_xType == nullptr) return;
  CUTSstatsSetRootCuts(CUTSfamilyStatsOf(ctx, CUTS_FAMILY_KNAPSACK), 0);
  Scratch<int32_t> entries(ctx, m);
  if (!countEntries(ctx, entries.get())) return;

  // The first kMaxCandidates candidates in constraint order; slot[i] is
  // the candidate index of constraint i, -1 for none.
  Scratch<int32_t> slot(ctx, m);
  int32_t count = 0;
  int64_t total = 0;
  int32_t longest = 0;
  for (int32_t i = 0; i < m; ++i) {
    slot[i] = -1;
    if (entries[i] <= 0 || count == kMaxCandidates) continue;
    slot[i] = count++;
    total += entries[i];
    longest = std::max(longest, entries[i]);
  }
  Scratch<int32_t> rows(ctx, count);
  Scratch<int64_t> start(ctx, count + 1);
  for (int32_t i = 0; i < m; ++i) {
    if (slot[i] < 0) continue;
    rows[slot[i]] = i;
    start[slot[i] + 1] = entries[i];
  }
  for (int32_t c = 0; c < count; ++c) start[c + 1] += start[c];
  *numCandidates = count;

  // Their entries, row after row in Jacobian order.
  Scratch<int32_t> vars(ctx, total);
  Scratch<double> coefs(ctx, total);
  Scratch<int64_t> next(ctx, count);
  for (int32_t c = 0; c < count; ++c) next[c] = start[c];
  for (int64_t p = 0; p < ctx->app_nnzJ; ++p) {
    if (cutsTimeLimitReached(ctx)) return;
    const int32_t c = slot[ctx->app_jacIndexCons[p]];
    if (c < 0) continue;
    vars[next[c]] = ctx->app_jacIndexVars[p];
    coefs[next[c]] = jacValues[p];
    ++next[c];
  }
  knapsackDebugLine(printFlag, debugFile, "CUTSaddKnapsack is considering %d candidate constraints.\n", count);

  KnapsackArrays arrays(ctx, longest);
  RootOutput out{ctx, printFlag, debugFile, store, numRows};
  for (int32_t c = 0; c < count; ++c) {
    if (cutsTimeLimitReached(ctx)) return;
    const int64_t first = start[c];
    const int32_t nnz = static_cast<int32_t>(start[c + 1] - first);
    if (separateCandidate(out, rows[c], nnz, vars.get() + first, coefs.get() + first, arrays) ==
        Verdict::Unsatisfiable)
      return;
  }
}
