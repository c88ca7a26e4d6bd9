// The recording of a finished tuner solve: it is classified (feasible by
// its code or, for a continuous model, by its error within the clone's
// tolerance; optimal by code 0, or feasible under MISQP), replaces the best
// solve when it ranks higher, and adds to the statistics of its values.

#include "options/options_copy.h"
#include "options/tuner_file.h"
#include "output/message.h"
#include "tuner/tuner_best_solve.h"
#include "tuner/tuner_option_sets.h"
#include "zorvan.h"

namespace {

constexpr int kDebugExecution = 2;
constexpr int kGoalMaximise = 1;

// The options and MIP results are read from the clone, so this has to run before the clone is set
// up for another combination.
void keepAsBest(ZV_context *parent, ZV_context *clone, const SubSolveResult &r, int64_t solveNumber,
                TunerBestSolve *best) {
  keepResult(r, &best->kept);
  best->cpuTime = r.cpuSeconds;
  best->realTime = r.seconds;
  best->status = r.rc;
  best->solveNumber = solveNumber;
  copyOptionsBlock(parent, &best->options, &clone->options);
  if (tunerIntegerModel(parent)) {
    best->relaxationBound = clone->mipRelaxBound;
    best->absGap = clone->mipAbsGap;
    best->relGap = clone->mipRelGap;
    best->nodeCount = clone->mipNumNodes;
    best->subSolveCount = clone->mipNumSolves;
  }
}

// Credits the solve to the value each entry had in this combination. For integer models the times,
// gaps and nodes are summed over feasible runs, for the others times, evaluations and iterations
// over optimal runs, so an average must divide by the matching counter.
void addStatistics(ZV_context *parent, const ZV_context *clone, int64_t combination, int algorithm, bool feasible,
                   bool optimal, double realTime) {
  TunerOptionSets *sets = parent->tunerOptionSets;
  const bool integer = tunerIntegerModel(parent);
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    TunerValueStats &s = sets->values[k][tunerValueIndex(sets, k, combination)];
    if (tunerSkipsEntry(sets, k, s.value, algorithm, false)) continue;
    s.runs += 1;
    if (integer) {
      if (feasible) {
        s.feasibleRuns += 1;
        s.totalTime += realTime;
        s.totalGap += clone->mipRelGap;
        s.totalNodes += clone->mipNumNodes;
      }
      if (optimal) s.optimalRuns += 1;
    } else if (optimal) {
      s.optimalRuns += 1;
      s.totalTime += realTime;
      s.totalEvals += clone->nFCEvals;
      s.totalIters += clone->nIters;
    }
  }
}

}  // namespace

TunerBestSolve::~TunerBestSolve() { freeOptionStrings(&options); }

bool tunerIntegerModel(const ZV_context *zc) {
  return zc->integerModel != 0 && zc->options.mip_method != ZV_MIP_METHOD_MISQP;
}

void tunerInitBestSolve(ZV_context *parent, TunerBestSolve *best) {
  initKeptResult(parent, &best->kept);
  copyOptionsBlock(parent, &best->options, &parent->options);
}

// Ranks in three stages: until something feasible is known the smaller error wins, then the better
// objective, and once an optimal solve is known only a faster optimal one. If the best is optimal
// solve 7 at 2.0 seconds, an optimal solve 3 at 2.0 seconds replaces it but solve 9 does not.
bool tunerReplacesBest(const TunerBestSolve &best, const TunerCandidate &cand, bool maximise) {
  // The caller has already counted the candidate, so a count of 1 means there is nothing to
  // compare with.
  if (best.completedSolves <= 1) return true;
  const bool earlier = cand.solveNumber < best.solveNumber;
  if (best.feasibleFound == 0) {
    return cand.feasible || cand.absFeasError < best.kept.absFeasError ||
           (cand.absFeasError == best.kept.absFeasError && earlier);
  }
  if (best.optimalFound == 0) {
    const bool better = maximise ? cand.objective > best.kept.objective : cand.objective < best.kept.objective;
    // An optimal candidate beats a merely feasible best whatever its objective.
    return cand.optimal || (cand.feasible && (better || (cand.objective == best.kept.objective && earlier)));
  }
  return cand.optimal && (cand.realTime < best.realTime || (cand.realTime == best.realTime && earlier));
}

void tunerRecordSolve(ZV_context *parent, ZV_context *clone, int64_t combination, int algorithm,
                      const SubSolveResult &r, TunerBestSolve *best) {
  best->completedSolves += 1;
  // An integer model under MISQP is also judged by its error here, since tunerIntegerModel is
  // false for it.
  const bool feasible =
      feasibleSubSolveCode(r.rc) || (!tunerIntegerModel(parent) && r.absFeasError <= r.feasTol);
  const bool optimal =
      r.rc == 0 || (feasible && parent->integerModel != 0 && parent->options.mip_method == ZV_MIP_METHOD_MISQP);
  if (feasible) best->feasibleSolves += 1;
  const TunerCandidate cand{feasible, optimal, r.objective, r.absFeasError, r.seconds, combination + 1};
  const bool replace = tunerReplacesBest(*best, cand, parent->objGoal == kGoalMaximise);
  if (replace) keepAsBest(parent, clone, r, combination + 1, best);
  if (parent->options.debug == kDebugExecution) {
    logMessage(parent, replace ? "--- Debug:   tuner making this the new best solution\n"
                               : "--- Debug:   tuner ignoring solution because it's no better\n");
  }
  // The found flags are raised only after the comparison. Set earlier, they would make the first
  // feasible solve compete on objective with an infeasible best.
  if (feasible) {
    best->feasibleFound = 1;
    setTunerFeasibleFound(parent->tunerOptionSets, 1);
  }
  if (optimal) best->optimalFound = 1;
  addStatistics(parent, clone, combination, algorithm, feasible, optimal, r.seconds);
}
