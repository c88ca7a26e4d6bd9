// The state block of one run of the active-set method: the one-sided row
// form of the constraints, dimensions and modes, radii and counters, the
// work arrays (grown, never shrunk) and the storage of the method's
// augmented and KKT systems. Kept across solves; freed with the context.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma57_controls.h"
#include "linsys/projected_cg.h"
#include "platform/mkl/mkl_pardiso.h"
#include "lp/lp_subproblem.h"
#include "activeset/sqp/sqp_qp_data.h"

// The one-sided row form: equality rows first, a ranged constraint as two
// rows (+c then -c), one row per complementarity pair. The Jacobian is held
// by variable columns: column j starts at the 1-based position
// rowJacColStart[j] and holds rowJacColCount[j] entries (rowJacFill counts
// them while it is built); row and column indices are 1-based.
struct OneSidedRowForm {
  int32_t nRows = 0;
  double *rowMultipliers = nullptr;  // rows, then bounds; >= 0 on inequality rows
  int32_t *conToRow = nullptr;       // first row of each constraint, 1-based
  int64_t *rowJacColStart = nullptr;  // n + 1
  int32_t *rowJacFill = nullptr;
  int32_t *rowJacRow = nullptr;
  int32_t *rowJacCol = nullptr;
  double *rowJacValues = nullptr;
  int32_t hasCompCons = 0;
  int32_t numCompCons = 0;
  const int32_t *compConsVar1 = nullptr;
  const int32_t *compConsVar2 = nullptr;
  int32_t nEq = 0;
  int32_t nIneqRows = 0;
  int32_t *rowToCon = nullptr;        // -1 on complementarity rows
  int32_t *rowJacColCount = nullptr;  // n
  int32_t *rowEntryCount = nullptr;   // nRows
  int64_t rowJacNnz = 0;
};

// Matrix and factor storage of one of the method's two systems.
struct ActiveSetSystem {
  int32_t order = 0;
  int64_t nnz = 0;
  int64_t hessNnz = 0;  // KKT: entries of the Hessian block
  int64_t capacity = 0;
  double *values = nullptr;
  int32_t *irn = nullptr;  // coordinate form (MA27, MA57)
  int32_t *jcn = nullptr;
  int64_t *rowStart = nullptr;  // compressed upper rows (PARDISO), order + 1
  int64_t *col = nullptr;
  int64_t rowCapacity = 0;
  // MA27 (real and integer factors in the context's slot of systemId).
  int32_t systemId = 0;
  int64_t *ikeep = nullptr;
  int64_t *iw1 = nullptr;
  int64_t nsteps = 0;
  int64_t maxfrt = 0;
  int64_t ma27Icntl[kMa27Icntl] = {};
  double ma27Cntl[kMa27Cntl] = {};
  int64_t ma27Info[kMa27Info] = {};
  // MA57.
  double *fact = nullptr;
  int64_t lfact = 0;
  int64_t *ifact = nullptr;
  int64_t lifact = 0;
  int64_t *keep = nullptr;
  int64_t lkeep = 0;
  int64_t *iwork = nullptr;
  int64_t liwork = 0;
  int64_t ma57Icntl[MA57_NICNTL] = {};
  double ma57Cntl[MA57_NCNTL] = {};
  int64_t ma57Info[MA57_NINFO] = {};
  double ma57Rinfo[MA57_NRINFO] = {};
  // PARDISO.
  void *pt[PARDISO_HANDLE_WORDS] = {};
  int64_t iparm[PARDISO_IPARM_SIZE] = {};
  int32_t pardisoLive = 0;
  // Refinement: saved right-hand side, accumulated and best solutions.
  double *rhs = nullptr;
  double *acc = nullptr;
  double *best = nullptr;
  int64_t vecCapacity = 0;
};

// Dimensions the work arrays were last grown to (each only grows).
struct ActiveSetDims {
  int64_t n = 0, m = 0, nRows = 0, rowJacNnz = 0, lpNnz = 0, lpCols = 0, lpStep = 0, jacNnz = 0;
};

struct ActiveSetDebugFiles;

// The main loop's trial data, the termination test's counters and the
// multiplier estimates of an iteration (constraint form, m then n values).
struct ActiveSetLoop {
  double pred = 0.0, ared = 0.0, ratio = 0.0, meritCurrent = 0.0, meritTrial = 0.0;
  double eqpRadius = 0.0;
  int32_t evalOk = 1, lsTrials = 0, tinyModelCount = 0, smallStepCount = 0, smallStepAccepted = 0;
  int32_t socPending = 0, eqpSolveCount = 0, trialCount = 0, acceptedCount = 0;
  int32_t cgItersThisIter = 0, cgItersSinceAccept = 0, lastLoggedIter = -1;
  // Termination test.
  double feasErrorPresolved = 0.0, optErrDual = 0.0, optErrCompl = 0.0, optScale = 1.0, gradNormStart = 0.0;
  double objHistory[101] = {};
  double objHistMax = 0.0;
  int32_t prevFeasible = 0, feasiblePresolved = 0, feasibleRun = 0;
  int32_t xtolRun = 0, ftolRun = 0;
  int32_t kktSatisfied = 0, fstopReached = 0, multiplierSource = 0;
  // Estimates: the iteration's (penalised), the plain row estimate and the
  // LP-dual estimate; constraint values at the accepted iterate.
  double *estimate = nullptr, *rowEstimate = nullptr, *lpDualEstimate = nullptr, *cAccepted = nullptr;
  int32_t estimatesValid = 0;
  // The application arrays hold the values of a trial point, not of x.
  int32_t valuesAtTrial = 0;
  // The next trial is the MISQP best point, without a new step.
  int32_t restartTrialPending = 0;
};

// The MISQP mode's best integer-feasible point (application space), the
// incumbent it makes, and the counters of its restarts.
struct MisqpIncumbent {
  double bestObjective = 0.0;
  std::vector<double> bestX;
  int32_t incumbentExists = 0;
  double incumbentObjective = 0.0;
  int32_t restartCount = 0, incumbentRestarts = 0;  // at most 5 each
  double refObjective = 0.0;
  int32_t qnCapCount = 0;
};

struct ActiveSetState {
  OneSidedRowForm rows;
  // Iterate, gradient, last step and three quasi-Newton work vectors (n).
  double *x = nullptr;
  double *gradient = nullptr;
  double *step = nullptr;
  double *work[3] = {nullptr, nullptr, nullptr};
  int32_t iterationCount = 0;
  // Why the Hessian at x may already be current.
  int32_t stepAccepted = 1;
  int32_t lpSeriesCount = 0;
  int32_t repeatLpCount = 0;
  int32_t sqpIteration = 0;
  double fdEpsilon = 0.0;  // step of the last finite-difference product

  // Dimensions and modes.
  int32_t misqpMode = 0;
  int32_t asLinsolver = 0;
  int32_t penaltyColsAllowed = 0;
  int32_t lpPenaltyMode = 0;
  int32_t nEqPenalized = 0, nIneqPenalized = 0;
  int32_t lpRows = 0, lpCols = 0;
  int64_t rangedJacNnz = 0, lpNnz = 0;
  int32_t plaEnabled = 0, plaPieces = 0;
  int32_t noDiagHessCount = 0;
  int32_t sqpAllowed = 0, parametricLp = 0, skipLp = 0;

  // Radii, penalty and step data.
  double trustRadius = 0.0, lpRadius = 0.0, lpRadiusFactor = 0.0;
  double maxPenalty = 0.0, activeTol = 0.0;
  double xNorm = 0.0, stepNorm = 0.0, socNorm = 0.0, maxMultiplier = 0.0;
  double fCurrent = 0.0, gradNormInf = 0.0, alphaMax = 0.0, stepAlpha = 0.0;
  double integerRadius = 0.0, prevIntegerRadius = 0.0, infeasCurrent = 0.0;

  // Flags and counters.
  int32_t lastStepType = 0, linFeasible = 0, signChanges = 0, sqpQpStep = 0;
  double maxIntegerStep = 0.0;  // MISQP: the largest step of an integer variable
  int32_t penaltyRaiseFlag = 0, penaltyRaiseCount = 0, largePenaltyCount = 0;
  int32_t penaltyDecreases = 0, maxPenaltyDecreases = 0;
  int32_t restarted = 0, misqpRestarted = 0, illCondCount = 0, illCondFlag = 0;
  int32_t lpModelLoaded = 0, lpReload = 0, nActive = 0;
  double bestFeasError = 0.0, bestOptError = 0.0;
  double feasError = 0.0, optError = 0.0;  // errors of the current iterate

  // The Cauchy step: inputs from the LP step (its scale in the trust region,
  // its infinity norm, the parametric radius search going on), the step
  // length and model values, and the cache of the model line search.
  double lpStepScale = 1.0, lpStepNormInf = 0.0;
  int32_t parametricContinue = 0;
  double cauchyAlpha = 0.0, cauchyStepNorm = 0.0, modelAtZero = 0.0;
  double quadModelAtLp = 0.0, linModelAtLp = 0.0, qCauchy = 0.0;
  int32_t cauchyCached = 0;
  double cauchyConstant = 0.0, cauchySlope = 0.0, cauchyCurvature = 0.0;
  // The projected model search between the Cauchy and EQP points.
  int32_t modelSearchTrials = 0, modelSearchImproved = 0;
  double modelSearchAlpha = 0.0, modelSearchModel = 0.0, modelSearchInfeas = 0.0;
  // The EQP step: bound fraction, regularisation of the direct solve (this
  // and the previous accepted one), its failure, the step's use and norm.
  double tauEqp = 1.0, eqpRegCurrent = 0.0, eqpRegLast = 0.0, eqpStepNorm = 0.0;
  int32_t eqpDirectFailed = 0, eqpUsed = 0;
  int64_t eqpSolveTotal = 0;
  double eqpRowViolationMax = 0.0, eqpRowStepFraction = 1.0;
  // The projected CG run of the EQP (status 7 resumes it).
  int32_t eqpStatus = 0, eqpCgIters = 0;
  double eqpCgStopTol = 0.0;
  CgRunState eqpCgState = {};
  // The trial point and its acceptance (stepKind 3: second-order correction).
  double fTrial = 0.0, infeasTrial = 0.0, savedObjective = 0.0, stepNormInf = 0.0, penaltyAtStart = 0.0;
  int32_t stepKind = 0, trialPending = 0, misqpRestartMark = 0;
  // The end-of-iteration repairs of the multipliers and the crossover exit.
  int32_t gradUpdateAllowed = 0, finalLpAllowed = 0, stationaryStart = 0;
  int32_t crossoverIters = 0, crossoverFailed = 0, currentFeasible = 0;
  int32_t crossoverExitCode = 0;  // the code the crossover exit decided
  // EQP arrays: working-set multipliers (nActive), multipliers per row and
  // bound (nRows + n), the KKT right-hand side (n + nActive), the projected
  // CG's vectors.
  double *eqpWsMultipliers = nullptr, *eqpMultipliers = nullptr, *eqpKktRhs = nullptr;
  double *eqpCgWork = nullptr;

  // Work arrays.
  int32_t *wsVar = nullptr, *wsRow = nullptr, *rowViolationSign = nullptr, *eqpRowViolated = nullptr;
  int32_t *eqpBoundHit = nullptr;
  int32_t *lpMatIndex = nullptr;
  int64_t *lpMatStart = nullptr;
  int32_t *lpBasis = nullptr;
  double *lpRowWork = nullptr;
  double *xStart = nullptr, *xTrial = nullptr, *eqpGradient = nullptr, *eqpStep = nullptr;
  double *socStep = nullptr, *eqpMinusCauchy = nullptr, *normalStep = nullptr, *cauchyStep = nullptr;
  double *rowValues = nullptr, *rowValuesTrial = nullptr, *rowValuesLp = nullptr;
  double *rowValuesNormal = nullptr, *rowValuesCauchy = nullptr;
  double *lpStep = nullptr;
  double *multiplierWork = nullptr;
  double *prevGradient = nullptr, *prevJacValues = nullptr;
  ActiveSetDims allocated;

  // The method's linear systems.
  int32_t asBackEnd = 0;
  int32_t asAugDim = 0;
  int32_t asWorkRows = 0;
  double asPivotTol = 0.0;
  int32_t asMa57Expansions = 0;
  int64_t asNegEig = 0;
  double asKktShift = 0.0;
  int32_t *asMissingDiag = nullptr;
  // The working-set Jacobian: 1-based working row and variable.
  int64_t wsJacNnz = 0;
  double *wsJacValues = nullptr;
  int32_t *wsJacRow = nullptr, *wsJacCol = nullptr;
  ActiveSetSystem aug, kkt;
  int32_t regularizeAug = 0, augSingular = 0, regularizeKkt = 0, kktSingular = 0;
  double regDelta = 0.0;
  int32_t augAnalyses = 0, augFactorizations = 0, kktAnalyses = 0, kktFactorizations = 0;
  // Dense pivoted QR of the transposed working-set Jacobian (linsolver qr).
  int32_t qrRank = 0;
  double qrRankTol = 0.0;
  int32_t qrCapacity = 0;
  int32_t *qrJpvt = nullptr, *qrInvPerm = nullptr;
  double *qrTau = nullptr, *qrWork = nullptr, *qrA = nullptr, *qrQ = nullptr;

  // The LP subproblem and its step: penalty steering, the parametric LP
  // radius and the working set read from the LP solution.
  LpSubproblem lp;
  int32_t lpResolve = 0, lpSolveCount = 0, lpStepLinFeasible = 0, lpStatus = 0;
  int32_t steeringPhase = 1, steeringOutcome = 0, steeringEnabled = 1, lpInfeasStationary = 0;
  int32_t repeatLpAllowed = 1, parametricStarted = 0, lpSeriesMax = 5;
  int32_t radiusDirection = 0;
  double lpStepInfeas = 0.0, infeasAtLp = 0.0, lpInfeasPred = 0.0, lpObjDecrease = 0.0;
  double firstLpInfeas = 0.0, bestLpInfeas = 0.0, minLpInfeas = 0.0, lpInfeasReduction = 0.0;
  double lpStepInfeasFinal = 0.0, lpStepNorm = 0.0;
  double minLpRadius = 1e-6, decreaseFraction = 0.1;  // of the parametric series
  double bestQuadModel = 0.0;
  double radiusRatio = 1.0, bestRadiusRatio = 1.0, bestLpRadius = 0.0;
  double bestInRadiusModel = 0.0, bestInRadiusRatio = 0.0, bestInRadiusLpRadius = 0.0;
  double radiusBracketLo = 0.0, radiusBracketMid = 0.0, radiusBracketHi = 0.0;
  double *lpStepSaved = nullptr, *lpStepBest = nullptr, *lpRowsWork = nullptr;
  int32_t *lpBasisSaved = nullptr, *lpBasisBest = nullptr;
  // Working set: row marks (-1 in the set), the LP box side of each step
  // column (-1, 1 or 0) and the counts of the last working-set choice.
  int32_t *wsRowMark = nullptr, *wsBoxState = nullptr;
  int32_t nActiveEq = 0, nActiveIneq = 0, nActiveBounds = 0, nBoxActive = 0;
  int32_t wsChanges = 0, wsUnchangedCount = 0;
  int32_t degenerateEq = 0, degenerateIneq = 0, degenerateBounds = 0, degenerateCount = 0;
  int32_t fullStepRun = 0, fullStepRunEnabled = 0;

  ActiveSetLoop loop;
  ActiveSetDebugFiles *debugFiles = nullptr;  // debug 1 with outlev > 0
  SqpQpData sqp;
  MisqpIncumbent misqp;
};

// The model has constraints or finite variable bounds (a fixed variable's
// included): the LP layer has rows or a box to work on.
inline bool hasConstraintsOrBounds(const ZV_context *zc) {
  return zc->pre_m > 0 || zc->pre_nFiniteBnds > 0 || zc->pre_nFixedVars > 0;
}

// An integer or binary variable type (the MISQP mode rounds them).
inline bool integerVariableType(int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

// The context's block, created zero on first use.
ActiveSetState *ensureActiveSetState(ZV_context *zc);
// Releases a live PARDISO handle of the system.
void releaseActiveSetPardiso(ActiveSetSystem &s);
// Frees every array of the block and the block.
void freeActiveSetState(ZV_context *zc);
