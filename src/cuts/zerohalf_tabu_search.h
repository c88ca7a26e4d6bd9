// The tabu search of the zero-half separator, run when the odd-cycle search
// finds no cut: it walks through sets of rows, one row added or removed per
// iteration, keeps the combination and the zero-half cut derived from it up
// to date, and lists the cuts violated by more than kZhMinViolation. Rows
// that moved recently may not move again for a prohibition period, which
// grows when combinations repeat and shrinks when they do not.
#pragma once

#include <cstdint>
#include <random>

#include "cuts/zerohalf_combination.h"
#include "cuts/zerohalf_cut_list.h"
#include "cuts/zerohalf_system.h"

constexpr int32_t kZhTabuIterations = 100;  // iterations of one search at most
constexpr int32_t kZhTabuNeverMoved = -1000000000;

// The current combination and its cut.
struct ZEROHALFtabuState {
  int32_t members = 0;
  ZhArray<int16_t> memberFlag;  // per row
  ZEROHALFworkRow combined;     // Σ of the member rows, each / gcd, kind G negated
  double slackSum = 0.0;        // Σ slack / gcd over the members
  double minLossSum = 0.0;      // Σ minimum loss over the columns with an odd combined coefficient
  ZEROHALFworkRow cut;          // the cut derived from the combination
  int64_t cutSize = 0;          // Σ |cut coefficient| after the last derivation
  int16_t status = 0;           // 1 a valid cut, 0 none, -1 broken parity bookkeeping
  double violation = 0.0;       // expected violation, while status is 1
};

constexpr int32_t kZhVisitBuckets = 10000;

// The combinations visited since the last restart, in kZhVisitBuckets
// buckets by the sum of the squares of their member rows.
struct ZEROHALFtabuVisits {
  ZhArray<int32_t> bucketHead;  // first record of each bucket, -1 for none
  int32_t count = 0;
  ZhArray<int32_t> next;         // per record: the next in its bucket, -1 at the end
  ZhArray<int32_t> lastSeen;     // per record: the iteration it was last seen
  ZhArray<int64_t> memberStart;  // per record: its member rows in members, ascending
  ZhArray<int32_t> memberCount;
  ZhArray<int32_t> members;
  int64_t memberEntries = 0;
};

struct ZEROHALFtabuParameters {
  int32_t iteration = 0;
  int32_t period = 3;  // prohibition period
  int32_t lastChange = 0;
  int32_t lastCut = 0;
  int32_t lastRestart = 0;
  int32_t restartThreshold = 0;  // m
  int32_t decreaseInterval = 0;  // 10 m
};

// Everything one search works with.
struct ZEROHALFtabu {
  ZEROHALFtabuState state;
  ZhArray<int32_t> lastMove;  // per row: the iteration it last moved or started a restart in
  ZEROHALFtabuVisits visits;
  ZEROHALFtabuParameters parameters;
  ZhArray<int32_t> scratch;  // per row
  std::mt19937 random;       // the starting rows of restarts
};

// Sets tabu up for the system (nothing in the combination, every row never
// moved, period 3) and takes the first starting row in at iteration 0.
void ZEROHALFtabuStart(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp, ZEROHALFtabu *tabu);

// Empties the combination and chooses a starting row: among the rows that
// never moved, those of least slack (all below 1e-6 count as least), one
// drawn from the generator; any row when none is left. It enters at the
// current iteration.
void ZEROHALFtabuChooseStart(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                             ZEROHALFtabu *tabu);

// Adds (add 1) or removes row to or from the combination at iteration and
// derives the combination's cut anew.
void ZEROHALFtabuApplyMove(ZV_context *ctx, int32_t row, int add, const ZEROHALFparitySystem &system,
                           const ZEROHALFilp &ilp, int32_t iteration, ZEROHALFtabuState *state, int32_t lastMove[]);

// Records the current combination as seen at iteration: seen again within
// 2m - 2 iterations, the period grows (x 1.1 or + 1, at most m - 2);
// otherwise, when the period has not changed for more than
// decreaseInterval iterations, it shrinks (x 0.9 or - 1, at least 3).
void ZEROHALFtabuRecordVisit(ZV_context *ctx, int32_t m, int32_t iteration, ZEROHALFtabuVisits *visits,
                             const ZEROHALFtabuState &state, int32_t *period, int32_t *lastChange,
                             int32_t decreaseInterval);
// Forgets every visit.
void ZEROHALFtabuClearVisits(ZEROHALFtabuVisits *visits);

// The score of adding (add 1) or removing row: an estimate of the violation
// per unit of cut size the move would give, or its expected violation at
// once when that cannot beat best by 1e-6; -1e9 for a row without entries
// or without a column in the combination.
double ZEROHALFtabuMoveScore(int32_t row, int add, double best, const ZEROHALFparitySystem &system,
                             const ZEROHALFilp &ilp, const ZEROHALFtabuState &state);

// Makes the best-scoring allowed move (first row on ties) and lists its cut
// when it is violated by more than kZhMinViolation: 0, or 1 when no row may
// move (a restart is due).
int ZEROHALFtabuMove(ZV_context *ctx, ZEROHALFcutList *list, const ZEROHALFparitySystem &system,
                     const ZEROHALFilp &ilp, ZEROHALFtabu *tabu);

struct ZEROHALFtabuStats {
  int32_t iterations;
  int32_t restarts;
};

// The search: at most kZhTabuIterations iterations (the first always runs)
// while list holds fewer than kZhMaxCuts cuts; a restart when no row may
// move, or when neither a cut nor a restart came for more than m
// iterations. Starting rows come from a generator with a fixed seed, so one
// system gives one list.
ZEROHALFtabuStats ZEROHALFtabuSearch(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                                     ZEROHALFcutList *list);
