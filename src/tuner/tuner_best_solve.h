// The state of one tuner run: the best solve so far with the counts summed
// over all finished solves (TunerBestSolve), the per-thread record of a
// tuner clone (SubSolveLog), the recording of a finished solve and the end
// of the run.
#pragma once

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "context/context.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_time_limit.h"

constexpr int32_t kTunerRunning = 1;
constexpr int32_t kTunerWorkersDone = 2;

// The summary log and CSV of a run, closed with it; NULL when not written.
struct TunerSummaryFiles {
  TunerSummaryFiles() = default;
  ~TunerSummaryFiles() {
    if (log != nullptr) std::fclose(log);
    if (csv != nullptr) std::fclose(csv);
  }
  TunerSummaryFiles(const TunerSummaryFiles &) = delete;
  TunerSummaryFiles &operator=(const TunerSummaryFiles &) = delete;
  FILE *log = nullptr;
  FILE *csv = nullptr;
};

struct TunerBestSolve {
  TunerBestSolve() = default;
  ~TunerBestSolve();
  TunerBestSolve(const TunerBestSolve &) = delete;
  TunerBestSolve &operator=(const TunerBestSolve &) = delete;

  int32_t state = kTunerRunning;
  int64_t combinationCount = 1;
  int64_t completedSolves = 0;
  int64_t feasibleSolves = 0;
  // Solves that ran to their end, recorded or not (their counts are summed).
  int64_t solvesRun = 0;
  int32_t optimalFound = 0;
  int32_t feasibleFound = 0;
  KeptResult kept;
  double cpuTime = 0.0;
  double realTime = 0.0;
  int32_t status = -200;
  int64_t solveNumber = 0;
  // The options the best solve ran with (owns its strings).
  SolverOptions options{};
  SubSolveTotals totals;
  double relaxationBound = DBL_MAX, absGap = DBL_MAX, relGap = DBL_MAX;
  int32_t nodeCount = 0, subSolveCount = 0;
  TunerSummaryFiles files;
  // Set once a per-solve log could not be opened: no more are written in
  // this run (the host's tuner_outsub is left as it is).
  std::atomic<int> solveLogsOff{0};
};

// The user record of a tuner clone's output and of its stop checks: the
// parent comes first (the evaluation layer reads the run's owner there).
struct SubSolveLog {
  ZV_context *parent;
  // The per-solve log of the running solve; NULL when none is open.
  FILE *log;
};

// Output routine of tuner clones: into the per-solve log when the parent
// writes such logs, else dropped. Returns 0.
int tunerSubSolveOutput(const char *text, void *sink);

// A model the tuner reports with branch-and-bound columns: integer
// variables and a method other than MISQP.
bool tunerIntegerModel(const ZV_context *zc);

// The record with its start values: objective +-objrange by the goal, zero
// vectors, a copy of the parent's options.
void tunerInitBestSolve(ZV_context *parent, TunerBestSolve *best);

// A finished solve as the best-solve rule sees it.
struct TunerCandidate {
  bool feasible;
  bool optimal;
  double objective;
  double absFeasError;
  double realTime;
  int64_t solveNumber;
};
// Whether the candidate replaces the best solve. Ties (equal error,
// objective or time) go to the lower solve number, so the best solve does
// not depend on the order in which threads record their solves.
bool tunerReplacesBest(const TunerBestSolve &best, const TunerCandidate &cand, bool maximise);

// Records the solve of combination c under "tunersol": counts it, classifies
// it, keeps it when it is the better one and adds it to the statistics of
// the values it applied (algorithm as tunerApplyCombination reported it).
void tunerRecordSolve(ZV_context *parent, ZV_context *clone, int64_t combination, int algorithm,
                      const SubSolveResult &r, TunerBestSolve *best);

// Why the run is over now (tuner_terminate met, every solve done, the time
// limit), as the line printed; NULL to go on.
const char *tunerStopReason(const ZV_context *parent, const TunerBestSolve &best);
// When the run is over: prints the reason (outlev > 1), installs the best
// solve and the summed counts in the parent, prints the final report and
// returns 1; 0 when the run may go on.
int tunerFinish(ZV_context *parent, TunerBestSolve *best);
