// Multi-algorithm mode: the four continuous algorithms (interior-point
// direct and CG, active set, SQP) each solve a clone of the model, in
// parallel when the solve has several threads; the best result is kept and
// copied into the parent as if one algorithm had produced it.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdio>
#include <vector>

#include "context/context.h"
#include "solve/multi_alg_clock.h"
#include "solve/algorithm_registry.h"
#include "solve/sub_solve_run.h"

constexpr int kMultiAlgSlots = 4;
// Code of a run whose clone cannot be made.
constexpr int kMultiAlgNoClone = -600;
// Values of ma_terminate (0, all, stops only when every slot has finished).
constexpr int kMaTerminateOptimal = 1;
constexpr int kMaTerminateFeasible = 2;
constexpr int kMaTerminateAny = 3;

// One multi-algorithm run: the slots finished and the result
// kept so far, with the counts summed over the finished slots.
struct MultiAlgRecord {
  int finished = 0;
  int optimalFound = 0;
  int feasibleFound = 0;
  KeptResult best;
  int bestReturnCode = -200;
  SubSolveTotals totals;
};

// The output of one clone and its run control: the parent comes first (the
// evaluation layer reads the owner from there).
struct MultiAlgOutput {
  ZV_context *parent;
  // The slot's log; NULL when it is not written.
  FILE *log;
  // Whether slot logs are still written in this run (shared by all clones).
  std::atomic<int> *slotLogs;
};

// What one finished slot hands to the best-result rule.
using MultiAlgResult = SubSolveResult;

// The record with its start values: objective +-objrange by the goal, x,
// multipliers and values zero, errors DBL_MAX, code -200.
void multiAlgInitRecord(const ZV_context *parent, MultiAlgRecord *rec);

// Whether a slot's code counts as feasible: [-199, 0], -300 and
// [-409, -400] always, any other code within the feasibility tolerance.
bool multiAlgFeasible(int rc, double absFeasError, double feasTol);
// The best-result rule: whether the result replaces the kept one.
bool multiAlgReplaces(const MultiAlgRecord &rec, int rc, bool feasible, double objective, double absFeasError,
                      bool maximise);
// Counts the slot, keeps the result when it is the better one and raises
// the found flags (the parent's multiAlgFeasibleFound too).
void multiAlgRecordResult(ZV_context *parent, const MultiAlgResult &r, MultiAlgRecord *rec);

// Why the run stops now (ma_terminate met, every slot finished, the time
// limit), as the line printed; NULL to go on.
const char *multiAlgStopReason(const ZV_context *parent, const MultiAlgRecord &rec);
// The stop decision of the run: when it stops, prints the reason (outlev >
// 1), copies the kept result and the summed counts into the parent and
// returns 1; 0 to go on.
int multiAlgFinish(ZV_context *parent, MultiAlgRecord *rec);

// Output routine of the clones: into the slot's log file, or dropped.
int multiAlgPuts(const char *text, void *output);

// The state every slot of a run shares.
struct MultiAlgRun {
  MultiAlgRecord record;
  SubSolveRunFlags flags;
  std::atomic<int> slotLogs{0};
};

// A thread's clone of the parent with its output record and scratch arrays.
struct MultiAlgWorker {
  MultiAlgOutput output{};
  ZV_context *clone = nullptr;
  int slotsFinished = 0;
  SubSolveArrays arrays;
};

// Makes the worker's clone (kind 3) with the parent's model and options;
// false when it cannot be made. Never throws.
bool multiAlgMakeWorker(ZV_context *parent, MultiAlgRun *run, MultiAlgWorker *w);
void multiAlgReleaseWorker(MultiAlgWorker *w);
// Records the first failure of a worker and stops the run.
void multiAlgFail(ZV_context *parent, MultiAlgRun *run, int code);
// Runs slot 0..3 on the worker's clone unless the run stops first.
int multiAlgOnePass(ZV_context *parent, int slot, MultiAlgRun *run, MultiAlgWorker *w);

// The built-in runner of nlp_algorithm 5 (multi): the final code, with
// solveState 5.
int multiAlgSolveRun(ZV_context *parent, const SolveCallArgs &args);
