// Counters, flags and histories that the optimality check, the termination
// tests and the progress monitor keep across the iterations of a run.
#pragma once

#include <cstdint>

constexpr int kObjHistoryLength = 100;
constexpr int kKktHistoryLength = 10;

struct BarrierTermState {
  // Error measures of the check: previous errors, the presolved feasibility
  // error, the kept candidate's kind, the largest multiplier at the start of
  // the check, the complementarity violation and the KKT errors.
  double prevFeasErr;
  double prevOptErr;
  // Optimality error of the problem as posed (the objective's scale factor
  // undone), which the stopping test and the reports use, and the scaled
  // error of the saved iterate (the saved record holds the unscaled one).
  double appOptErr;
  double savedOptErr;
  double feasErrPresolved;
  double feasTarget;
  double compErrBarrier;
  double switchErr;
  int32_t multEstimateKind;
  double maxAbsLambda;
  double compViolation;
  double kktError;
  double prevKktError;
  double kktErrorBarrier;
  double minFeasErr;
  // Feasibility of this and of the previous iterate.
  int32_t isFeasiblePresolved;
  int32_t wasFeasible;
  int32_t everFeasible;
  int32_t feasibleIterCount;
  int32_t bestRecorded;  // some iterate went into the best record this solve
  // Objective history, newest first, and the previous objective.
  double objHistory[kObjHistoryLength];
  double objHistoryMaxAbs;
  double prevObjValue;
  // Consecutive-iteration counters of the termination tests.
  int32_t xtolCount;
  int32_t ftolCount;
  int32_t infeasStallCount;
  int32_t infeasStationaryCount;  // per solve
  // Measures of the infeasible-stationary test.
  double jtcNorm;
  double weightedResidMax;
  double stepDirNorm;
  // Progress monitor.
  double kktHistory[kKktHistoryLength];
  int32_t stallEpisodes;
};

// Start of a barrier run; firstRun also clears what lasts for a solve.
void resetBarrierTermState(BarrierTermState *t, bool firstRun);
