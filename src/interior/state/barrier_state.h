// The interior-point block of the context: dimensions and layouts of the
// barrier problem, the scalars and flags of a run and its arrays.
//
// Barrier iterate x (numPrimal): presolved variables, penalty relaxation
// variables, equality-relaxation variables, reformulation variables (these
// four are the numVars barrier variables), inequality slacks, cone part,
// bound slacks. Row-indexed vectors (numDual): equality rows, inequality
// rows, cone rows, reformulation rows (the numConRows constraint rows), then
// fixed-variable rows and bound rows.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/state/barrier_measures.h"
#include "interior/feasibility/barrier_restart_state.h"
#include "interior/termination/barrier_termination_state.h"
#include "interior/cones/cone_data.h"
#include "interior/linesearch/watchdog_store.h"

// The second-order cones and the reformulated norm constraints; all counts
// 0 until cones are identified or reformulated.
using BarrierConeCounts = ConeData;

struct BarrierState {
  // Dimensions of the barrier problem.
  int32_t numIneqRows;
  int32_t numBoundRows;
  int32_t numSlacks;
  int32_t numVars;
  int32_t numPrimal;
  int32_t numConRows;
  int32_t numDual;
  int32_t numEqRows;
  int32_t numFixed;
  int32_t penaltyVarsEnd;
  int32_t numSwitchResid;
  int64_t jacNnz;
  int64_t jacNnzEq;
  int64_t jacNnzIneq;
  int64_t switchSaveLen;
  // Extra variables of penalised and relaxed constraints.
  int32_t numPenaltyVars;
  int32_t numPenaltyIneq;
  int32_t numPenaltyEq;
  int32_t numRelaxedEq;
  BarrierConeCounts cones;

  // Switch to the feasibility problem: the forms of the two linear systems
  // at the switch, and the proximal term of the switched objective (weight,
  // scalar and per-variable weights, pre_n).
  int32_t savedAugForm;
  int32_t savedKktForm;
  double proxWeight;
  double proxScalar;
  double *proxDiag;

  // Shared state of the two linear systems.
  int32_t linsysShared;
  int32_t kktHoldsAug;
  int32_t augFactored;
  int32_t augAnalysisDue;
  int32_t kktNeedAnalysis;
  int32_t kktIsDiagonal;
  int64_t *kktDiagPos;  // numPrimal: position of each diagonal in the KKT values
  // Factorisations of the two systems: INFO and RINFO of the last MA27/MA57
  // call, the negative eigenvalues of the last KKT factorisation, whether
  // the KKT factorisations since the last analysis ran with scaling, the
  // largest MA27 storage used and the counts kept with debug 1.
  int64_t maInfo[40];
  double maRinfo[20];
  int64_t negEig;
  int32_t kktScaled;
  int64_t peakMa27Storage;
  int32_t augAnalyses;
  int32_t augFactorizations;
  int32_t kktAnalyses;
  int32_t kktFactorizations;
  int32_t kktSolveCount;
  int32_t augSolveCount;
  // Form-3 KKT pattern: per variable row the start of its entries in H +
  // A_E^T A_E, whether that sum lacks the diagonal, and its Jacobian entries.
  int32_t *kktForm3SumStart;
  int32_t *kktForm3NoDiag;
  int32_t *kktForm3RowTail;

  // Form-3 elimination: eliminated rows, their Jacobian A_E in compressed
  // rows (elimEntryPos: position in A_E of each barrier Jacobian entry, -1
  // for kept rows) and the upper triangle of A_E^T A_E in coordinates.
  int32_t numElimRows;
  int64_t elimJacNnz;
  int32_t *rowEliminated;
  int32_t *rowShift;
  int64_t *elimRowStart;
  int32_t *elimCols;
  double *elimValues;
  int64_t *elimEntryPos;
  int64_t ataNnz;
  int64_t ataDiagCount;
  int32_t *ataRows;
  int32_t *ataCols;
  double *ataValues;

  // Hessian counts: variables without a diagonal entry in the presolved pattern.
  int32_t *hessMissingDiag;
  int32_t hessMissingDiagCount;
  int32_t filterCapacity;

  // Scalars and flags of a run.
  double trustRadius;
  double radiusUsed;
  double hessShiftMax;
  double fracToBoundary;
  double muMin;
  double slackFloor;
  double qrRankTol;
  double compProductCap;
  double compProductFloor;
  double stepScale;
  int32_t stepResult;
  int32_t prevStepResult;
  int32_t stepKind;
  int32_t lastStepType;
  int32_t altNormalStep;
  int32_t mpcFlag;
  int32_t feasModeAllowed;
  int32_t getFeasible;
  int32_t penaltyUpdateRequest;
  int32_t switchMode;
  double eqRelaxBound;
  double ineqRelaxBound;
  double maxAbsHess;
  double maxAbsJac;
  int32_t stepCount;
  int32_t acceptedCount;
  int32_t globStall;
  int32_t globStallCount;
  int32_t filterSize;
  int32_t filterRejectCount;
  int32_t cgStepRun;
  int32_t shortStepRun;
  int32_t muResetCount;
  int32_t lastRejected;
  int32_t normalStepSkipped;
  int32_t rejectCount;
  int32_t radiusFlag;
  int32_t cgStatus;
  int32_t flexStallCount;
  int32_t feasMode;
  int32_t directStepOk;
  int32_t dualStepOk;
  int32_t cgSingleStep;
  int32_t directRetry;
  int32_t directRetryRequest;
  int32_t directRetryPrev;
  int32_t pcActive;
  int32_t precondFactored;
  int32_t regularize_aug;
  int32_t regularize_kkt;
  int32_t augSingular;
  int32_t kktSingular;
  int32_t kktTinyPivots;
  double hessShift;
  double hessShiftLast;
  // Direct step: extra factorisations of the inertia loops so far, the
  // Euclidean norm of the last accepted primal step and the step lengths
  // alpha = min(alphaP, alphaD), alphaP, alphaD of the last direct step.
  int32_t refactorCount;
  // Corrector target of the barrier-parameter rules (their error measures
  // and scales are in `measures`).
  double muTarget;
  double stepFracHistory[10];  // step fractions of the last accepted steps, newest first
  const char *directLabel;  // verdict of the last direct step ("TRY_FULL ", "REJ_INERT", ...)
  double stepNorm;
  double stepFrac;
  double stepFracP;
  double stepFracD;
  int32_t convexInertiaWrong;
  int32_t lastInertiaOk;
  double regDelta;
  double regDeltaAug;
  double regDeltaEq;
  double pardisoDiagFloor;
  int32_t runIterCount;  // iterations of the current barrier run
  // Assemblies of the two systems counted with debug 1 (timer slots 50 and 49).
  int32_t kktFormCount;
  int32_t augFormCount;
  int32_t cgProjectionTrouble;
  int32_t switchBackRequest;
  int32_t feasPhaseIters;
  int32_t lsCuts;
  int32_t socTried;
  int32_t socWanted;
  int32_t pointRestored;
  int32_t lpEstimateRequest;
  double kktErrBarrier;
  int32_t stagnationCount;
  int32_t watchdogTrigger;
  int32_t watchdogState;
  int32_t watchdogRestored;
  int32_t refineCount;
  int32_t restartCount;
  int32_t feasModeAnnounced;
  int32_t watchdogCount;
  int32_t newptDone;
  int32_t nearlyOptimal;
  int32_t pardisoInexact;
  int32_t logLinePending;
  int32_t descentOk;
  double compPenalty;
  double penaltyWeight;
  double penaltyScale;
  double penaltyTarget;
  double penaltyTargetBnb;
  double penaltyFloor;
  double penaltyFloorAlt;
  double flexPenaltyLow;
  double flexPenaltyPrev;
  double flexPenaltyHigh;
  double mu;
  double muPrev;
  double muStep;
  int32_t switchEnabled;
  int32_t switchLevel;
  int32_t proxActive;
  int32_t initialPointPhase;

  // Barrier objective and its evaluation: the objective value of the last
  // evaluation, fBar and the penalised objective (without barrier terms) at
  // the iterate and at the last point formfc evaluated, the squared residual
  // sum h^2 and the merit penalty, the complementarity product and term, the
  // mu of the Hessian's barrier term, the largest presolved gradient entry,
  // the dense-QR regularisation and the error measures it is taken from.
  double objEvalValue;
  double fBar;
  double fBarTrial;
  double fPenalized;
  double fPenalizedTrial;
  double conResidSqSum;
  double meritPenalty;
  double compProduct;
  double compTerm;
  double hessMu;
  double gradNorm0;
  double qrDelta;
  int32_t qrRank;  // rank of the dense QR factors of the Jacobian
  double feasErr;
  double optErr;
  // Flags of the evaluation and of the bound tests: the last evaluation gave
  // defined values, some constraint must honour its bounds, the results of
  // the feasible-mode and trial tests, the iterate is feasible, switches into
  // the feasibility problem so far, the relaxed and penalised forms, the
  // complementarity pairs and the quasi-Newton copies of their terms.
  int32_t evalDefined;
  int32_t conHonorBnds;
  int32_t feasReached;
  int32_t trialInterior;
  int32_t trialInBounds;
  int32_t honoredConsFeasible;
  int32_t isFeasible;
  int32_t switchCount;
  int32_t relaxEqActive;
  int32_t penaltyActive;
  int32_t hasComplementarity;
  int32_t quasiNewtonCopies;
  // Per row: the value each slack needs for its row to hold (slackResetVec)
  // and the squared trial residuals; per presolved variable: must stay within
  // its bounds; the proximal centre and x - centre of the switched objective.
  double *slackResetVec;
  double *conResidSqTrial;
  int32_t *varHonorBounds;
  double *proxCenter;
  double *proxDiff;

  // Arrays per primal entry.
  double *x;
  double *xTrial;
  double *objGrad;
  double *stepDir;
  double *stepDirSaved;
  double *hessProduct;
  double *stepWork[7];
  // numPrimal + numDual: right-hand sides and solutions of the KKT solves.
  double *kktVectors[4];
  // Arrays per row.
  double *lambda;
  double *lambdaLS;
  double *lambdaKept;
  double *lambdaLSPlus;
  double *dualStep;
  double *conResid;
  double *conResidTrial;
  double *conValues;
  double *jacRowNorms;
  double *rowWork[5];
  // Barrier Jacobian in coordinates, with its column counts and starts.
  double *jacValues;
  int32_t *jacRow;
  int32_t *jacCol;
  int32_t *jacColCount;
  int64_t *jacColStart;
  // Barrier Hessian pattern by columns.
  int32_t *hessColCount;
  int64_t *hessColStart;
  int32_t *conRow;        // pre_m: barrier row of each presolved constraint
  int32_t *rowUpperSide;  // per row: the multiplier belongs to an upper bound
  int32_t *rowFlag;
  int32_t *fixedVar;
  double *fixedValue;
  int32_t *boundVar;
  int32_t *boundSide;  // 1 lower, 0 upper
  double *boundValue;
  double *xLoBarrier;
  double *xUpBarrier;
  double *cLoBarrier;
  double *cUpBarrier;
  double *slackDiag;
  double *slackDiagInv;
  double *slackStepFrac;
  double *slackWork[2];
  double *presolvedWork;
  // Direct algorithm: two pairs per primal entry, five arrays per row.
  double *directPrimal[4];
  double *directRow[5];
  double *fdHessWork[2];
  double *filterObj;
  double *filterInfeas;
  double *switchResid;
  // Complementarity: the gradient terms of the pairs (compGradTerm, pre_n),
  // their quasi-Newton copy and the partner values (compPartnerValue).
  double *compWork;
  double *compWorkSaved;
  double *compSwitchWork;
  double *qnStep;
  // Quasi-Newton phase (2 objective in use, 3 objective switched off) and
  // the steps accepted in phases 2 and 3; a phase change clears both.
  int32_t barrierPhase;
  int32_t barrierPhase2Iters;
  int32_t barrierPhase3Iters;
  // Line search: the step state it hands on (12 bookkeeping on
  // acceptance), the correction rejected after it was computed, the scale of
  // the first cut, ||stepDir||_2 set by the barrier loop, the step fractions
  // of the corrected step, whether the trial was evaluated and the small
  // steps accepted in the solve.
  int32_t stepState;
  int32_t socFailed;
  double firstCutScale;
  double stepDirNorm;
  double socStepFrac;
  double socDualFrac;
  int32_t evalTrial;
  int32_t smallStepAcceptCount;
  // The corrected step and its multiplier part (also the watchdog's saved
  // direction); the normal and tangential parts of a CG step (per primal,
  // owned by the CG step; null until it sizes them).
  double *secondStep;
  double *dualStepSecond;
  double *normalStep;
  double *tangentStep;
  // The rest of the CG step (allocCgStepArrays; null until then).
  struct CgStepArrays *cgArrays;
  // Watchdog point.
  double *wdX;
  double *wdGrad;
  double *wdHessProduct;
  double *wdStep;
  double *wdLambda;
  double *wdResid;
  double *refineWork;
  // Dense QR null-space path.
  int32_t *qrInts[2];
  double *qrReals[2];
  double *qrWork;
  double *qrJacobian;
  double *qrSquare;
  double *qrDirect[2];
  // Direct step on the dense-QR path: side capacity of the two qrDirect
  // buffers ([0] the Cholesky factor of the reduced Hessian, [1] the held
  // reduced Hessian that collects the shifts of an inertia loop); and 1 when
  // the last accepted predictor-corrector step combined several correctors.
  int32_t reducedHessCap;
  int32_t multiCorrector;
  double *pardisoWork;

  // Barrier run bookkeeping: the restart in progress (pending request, its
  // kind, the code of the run that asked for it), the counters the switch
  // and the penalty update read, and the measures of the initial point.
  int32_t restartPending;
  int32_t restartKind;
  int32_t restartCode;
  int32_t switchTestCount;
  int32_t switchStallCount;
  int32_t itersKind2;
  int32_t itersKind3;
  int32_t cgArraysReady;
  int32_t savedRelaxedEq;
  double muPow;
  double gradNormInit;
  double feasErr0;
  double xNorm;
  double conResidNorm;
  double conResidNormPrev;
  double l1Infeasibility;
  double maxAbsConResid;
  // Values saved by the switch to the feasibility problem (merit penalty,
  // its flexible low value, mu at the switch and mu at the return).
  double switchPenaltyFloor;
  double switchFlexPenaltyLow;
  double switchMu;
  double returnMu;
  // Penalised constraints (presolved indices, numPenaltyCons used) and the
  // penalty update: relaxation sums of the last updates (newest first), the
  // state the target rule saved, and the flags it shares with the run.
  int32_t *penaltyCons;
  int32_t numPenaltyCons;
  double relaxSumHistory[100];
  double savedPenaltyFloor;
  double savedMu;
  int32_t penaltyTargetReached;
  int32_t subproblemSolved;
  int32_t muUpdateAllowed;
  // CG preconditioner record and the column starts of the equality rows it
  // holds densely (numVars + 1).
  struct CgPrecond *cgPrecond;
  int64_t *eqJacColStart;
  // Error measures, corrector target and merit values.
  BarrierMeasures measures;

  // Iteration state machine (stepState and stepDirNorm are above): the
  // scaled norm of the step in hand, the CG iterations of the step, of the iteration and
  // of the last accepted step, the step norm kept for the final log line,
  // the presolved multipliers of the kept candidate (pre_m + pre_n) and the
  // dual step and scalars of the watchdog store.
  double scaledStepDirNorm;
  int32_t cgIterations;
  int32_t iterCgIters;
  int32_t lastCgCount;
  double loggedStepNorm;
  double *preLambda;
  // The presolved x and multipliers (pre_n, then pre_m + pre_n) when the
  // refinement started, the result of a rejected refinement step.
  double *refineStart;
  double *wdDualStep;
  WatchdogScalars wdScalars;
  // Termination tests, optimality check and progress monitor.
  BarrierTermState term;
  // Saved points and values of the restarts and the feasibility switch.
  BarrierRestartState restart;
};

inline BarrierState *barrierStateOf(const ZV_context *zc) { return zc->barrierState; }

// The block of the context, made zero-filled on first use.
BarrierState *ensureBarrierState(ZV_context *zc);
// Frees every array of the block and the block itself.
void freeBarrierState(ZV_context *zc);

// Largest of the first numSlacks + coneDim entries of s, and 0 when that is larger.
double maxSlack(const ZV_context *zc, const double *s);
// Smallest inequality or bound slack of s (the cone part is skipped); 0
// when there are no slacks or cones.
double minSlack(const ZV_context *zc, const double *s);
