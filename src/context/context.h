// The solver context: the one record behind every host handle.
//
// Members are grouped in blocks and kept in a fixed order. Everything past
// `solveWorkBegin` is per-solve state that clearSolveWork() zero-fills.
// The record holds only plain data so that it can be zero-filled, and a
// range of it cleared, as raw memory.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstdio>

#include "cuts/cut_family.h"
#include "options/solver_options.h"
#include "output/problem_class.h"
#include "linalg/timer_block.h"
#include "zorvan.h"

struct CpuInfo;
struct BarrierDebugFiles;
struct ModelInstance;
struct PresolveData;
struct PresolveLinearTerms;
struct LinearTermList;
struct TunerOptionSets;
struct TunerBestSolve;
struct BlasFunctionTable;
struct ClpHandle;
struct BarrierState;
struct LinsysData;
struct LbfgsMemory;
struct ActiveSetState;
struct AtaPlanCache;
struct CUTSknapsackWork;
namespace zorvan {
struct MINLPgub;
}

// Why a context was cloned from another one (cloneKind); most kinds set a
// flag of their own in the clone (see newCloneContext).
enum CloneKind : int32_t {
  CLONE_OLD_MULTISTART_START = -1,  // start-point model of the older multistart
  CLONE_NONE = 0,                   // made by ZV_new or ZVL_new
  CLONE_NODE_SUBPROBLEM = 1,        // branch-and-bound node and heuristic sub-problems
  CLONE_MULTISTART = 2,
  CLONE_MULTI_ALG = 3,
  CLONE_TUNER = 4,
  CLONE_SQP_QP = 5,                 // QP sub-problem solver of the SQP method
  CLONE_INTVAR_REFORMULATION = 6,
  CLONE_NCVX_QCQP_INIT = 7,         // start-point model of a non-convex QCQP
  CLONE_NODE_SUBPROBLEM_B = 8,      // further node kinds, treated like CLONE_NODE_SUBPROBLEM
  CLONE_NODE_SUBPROBLEM_C = 9,
  CLONE_MULTIPLIER_LP = 10,         // the LP that estimates multipliers
  CLONE_OLD_MULTISTART = 11,
  CLONE_AUGLAG_SUBPROBLEM = 12,
};

constexpr uint32_t ZV_CONTEXT_MAGIC = 0x4aec329a;

// Older-interface host routines, stored as untyped code pointers.
typedef void (*ZvGenericRoutine)(void);
// Output routine of the host: receives one message, returns a count.
typedef int (*ZvPutsRoutine)(const char *text, void *userParams);
// Iteration hook of a parent solve on a clone (no result).
typedef void (*ZvIterationHook)(ZV_context *zc, const double *x, const double *lambda, void *userParams);

// The reference values of one derivative check and, between the calls of a
// reverse-communication check, where that check stands.
struct DerivCheckState {
  double *refC;     // constraint values (residuals) at the reference point
  double *refGrad;  // the host's objective gradient
  double *refJac;   // the host's Jacobian values
  int32_t state;    // 0 idle, 1 to 3 while a reverse-communication check runs
  int32_t method;   // 1 forward, 2 central
  int32_t index;    // the variable being differenced
  double refObj;
  double savedCoord;
  double divisor;
  double absTol;
  double relTol;
};

// The iterate a solve falls back to (saveIterate, restoreIterate); arrays
// sized by the application problem.
struct SavedIterate {
  double obj;
  double *x;
  double *lambda;
  double *c;
  double *objGrad;
  double *jac;
  double feasErr;
  double optErr;
};

// The host's MIP option values as a mixed-integer solve found them, with
// the sizes of the model they were recorded for.
struct MipRecordedOptions {
  int32_t mip_method, mip_branchrule, mip_selectrule, mip_rounding, mip_root_nlpalg, mip_lpalg, mip_node_nlpalg;
  int32_t mip_root_lpalg, mip_node_lpalg, mip_pseudoinit, mip_mir, mip_clique, mip_zerohalf, mip_liftproject;
  int32_t mip_knapsack, mip_heuristic_strategy, mip_heuristic_feaspump, mip_heuristic_mpec, mip_heuristic_misqp;
  int32_t mip_heuristic_diving, mip_heuristic_lns, mip_outinterval, mip_gomory;
  int32_t n, m;
  int64_t nnzJ;
};

struct ZV_context {
  // 1. Header.
  uint32_t magic;
  int32_t headerWord;

  // 2. Options block.
  SolverOptions options;

  // 3. Family and run state.
  ZV_context *rootContext;
  int32_t freeMklBuffers;
  int32_t integerModel;
  // 1 while a mixed-integer solve is pending: set by the mixed-integer loader
  // and by ZV_solve for a model with integer variables, cleared when the
  // mixed-integer entry hands a model without any to the continuous solve.
  int32_t integerSolve;
  int32_t isNodeSubproblem;
  // Set by the mixed-integer code in a sub-problem of a linear model (its
  // relaxation is an LP); such a context presolves with multipass bound
  // tightening.
  int32_t linearMipNode;
  // A branch-and-bound sub-problem whose relaxation is solved as an LP.
  int32_t lpSubproblem;
  int32_t isIntvarReformulation;
  int32_t isOldMultistartRun;
  // Value set through the reserved option id 999, read by the older multistart.
  int32_t oldMultistartFlag;
  int32_t isMultistartRun;
  int32_t isMultiAlgRun;
  int32_t isTunerRun;
  int32_t isSqpQpSubproblem;
  int32_t isNcvxQcqpInit;
  int32_t cloneKind;
  int32_t problemLoaded;
  int32_t leastSquares;
  int32_t primalInitMissing;
  int32_t dualInitMissing;
  int32_t inSolve;
  int32_t presolveStage;
  // 1 once presolve has completed its analysis in this solve.
  int32_t presolveDone;
  // 1 for a sub-solve whose output is suppressed.
  int32_t quietSolve;
  int32_t stickyError;
  int32_t subproblemMode;
  // 1 in a node context that presolves from its parent's copied presolve data.
  int32_t presolveWarmStart;
  int32_t modelChangeLevel;
  int32_t updateOnly;
  // Kept across solves: whether feasErrorScale was fixed by the first
  // solve, the variable-bound multipliers of the last solve, the start point
  // of the last solve, the debug checksum at the end of a solve, and the
  // results the mixed-integer driver stores.
  int32_t feasScaleSet;
  double *savedBoundMultipliers;
  double *app_x0;
  int32_t checksumWord;
  int32_t mipNumSolves;
  double mipAbsGap;
  double mipRelGap;
  double mipRelaxBound;
  double mipLastNodeObj;

  // 4. Resolved options (values chosen for options left at AUTO).
  int32_t resolvedAlgorithm;
  int32_t resolvedHessopt;
  int32_t resolvedBarMurule;
  int32_t resolvedBarInitpt;
  int32_t resolvedLinsolver;
  double actInitRadius;
  int32_t resolvedPresolveLevel;
  int32_t resolvedPresolveInitpt;
  int32_t resolvedPresolveopTighten;
  int32_t resolvedPresolveopSubstitution;
  int32_t resolvedPresolveopDualfix;
  int32_t resolvedHonorbnds;
  int32_t resolvedBarFeasible;
  int32_t resolvedBarPenaltycons;
  int32_t resolvedMaxit;
  int32_t resolvedBarPenaltyrule;
  int32_t resolvedBarSwitchrule;
  int32_t resolvedActQpalg;
  int32_t resolvedLinesearch;
  int32_t resolvedNcvxQcqpInit;
  // Tolerances of the solve (resolveAutoTolerances): the option's value, or
  // the automatic one when it is left negative. The option slots keep the
  // host's settings.
  double resolvedFeastol;
  double resolvedOpttol;
  double resolvedFeastolAbs;
  double resolvedOpttolAbs;
  int32_t blasSelection;
  // The rest of the per-solve choices of the option consistency step.
  double resolvedBarInitmu;
  double resolvedBarSlackboundpush;
  double penaltyParam;  // active-set penalty, from initpenalty
  int32_t resolvedBarMaxcorrectors;
  int32_t resolvedBarDirectinterval;
  int32_t resolvedBarLinsys;
  int32_t resolvedRestarts;
  int32_t resolvedInitptStrategy;
  // A branch-and-bound root sub-problem (beside isNodeSubproblem), and
  // whether presolve keeps the integer variables of a node sub-problem
  // (their types saved in app_xTypeSaved) instead of removing them.
  int32_t isMipRootSubproblem;
  int32_t keepIntVars;
  // Guide points of a dive's sub-solve (each app_n doubles, allocated with
  // the context allocator); the diving branching rules read the first one.
  // A clone starts without any.
  double **guidePoints;
  int32_t nGuidePoints;
  // Start point of the solve: how far it is evaluated (0 nothing, 1 values,
  // 3 values and first derivatives), the first evaluation's code, objective
  // and feasibility error, and the restarts of the dispatch loop so far.
  int32_t pointEvalStage;
  int32_t x0EvalCode;
  double x0Objective;
  double x0FeasError;
  int32_t restartCount;
  // Per-solve state of the dispatch loop reset by the option consistency step.
  int32_t terminationFlag;
  int32_t crossoverMode;
  int32_t bestIterateValid;
  int32_t restartRequested;
  int32_t restartKind;
  int32_t cgPmem;
  // Quasi-Newton memory (previous derivatives, the L-BFGS pair store and its
  // KKT correction; activeset/quasi_newton_memory.h), kept across solves,
  // with the L-BFGS dimensions.
  int32_t quasiNewtonAllocated;
  LbfgsMemory *lbfgsMemory;
  int32_t lbfgsRows;
  int32_t lbfgsCols;

  // 5. Mutex held by exported calls while they change the context.
  pthread_mutex_t apiMutex;

  // 6. Host callbacks.
  ZvGenericRoutine oldFuncCallback;
  ZvGenericRoutine oldFuncCallback64;
  ZvGenericRoutine oldGradCallback;
  ZvGenericRoutine oldGradCallback64;
  ZvGenericRoutine oldHessCallback;
  ZvGenericRoutine oldHessCallback64;
  ZvGenericRoutine oldNewpointCallback;
  ZvGenericRoutine oldNewptCallback;
  ZvGenericRoutine oldNewptCallback64;
  ZvGenericRoutine oldMipNodeCallback;
  ZvGenericRoutine oldMipNodeCallback64;
  ZvGenericRoutine oldMsProcessCallback;
  ZvGenericRoutine oldMsProcessCallback64;
  ZvGenericRoutine oldMsInitptCallback;
  ZvGenericRoutine oldLsqResCallback;
  ZvGenericRoutine oldLsqResCallback64;
  ZvGenericRoutine oldLsqResCallbackNvec;
  ZvGenericRoutine oldLsqJacCallback;
  ZvGenericRoutine oldLsqJacCallback64;
  ZvGenericRoutine oldLsqJacCallbackNvec;
  ZvPutsRoutine putsCallback;
  void *putsUserParams;
  ZV_point_routine newptCallback;
  void *newptUserParams;
  // Internal hook called once per barrier and active-set iteration with the
  // application x and multipliers; set only on clones a parent solve makes.
  ZvIterationHook iterationHook;
  void *iterationHookUserParams;
  // Internal hook the Clp path calls just before each Clp solve with
  // (context, NULL, NULL, user pointer); set only by the branch and bound on
  // its sub-problems, cleared in every copy.
  ZV_point_routine lpEngineHook;
  void *lpEngineHookUserParams;
  ZV_point_routine mipNodeCallback;
  void *mipNodeUserParams;
  ZV_point_routine mipUserCutsCallback;
  void *mipUserCutsUserParams;
  ZV_point_routine mipLazyConsCallback;
  void *mipLazyConsUserParams;
  ZV_point_routine msProcessCallback;
  void *msProcessUserParams;
  ZV_ms_initpt_routine msInitptCallback;
  void *msInitptUserParams;
  ZV_point_routine msCallback;
  void *msUserParams;
  ZV_linsolver_routine linsolverCallback;
  void *linsolverUserParams;
  void *userParams;

  // 7. Out-of-memory recovery: the exported wrapper catches the allocators'
  // exception, so there is no jump frame here; the code of the last fatal
  // failure is kept for the wrapper.
  int32_t fatalCode;

  // 8. Output files. mipDebugFile is "zdbg_mip.log" of the running
  // mixed-integer solve, shared by its holders (minlp/driver/mip_debug_log.h).
  FILE *logFile;
  FILE *csvFile;
  FILE *mipDebugFile;

  // 9. Model pointers.
  int32_t msSeed;
  int32_t newInterfaceReady;
  ModelInstance *model;
  PresolveLinearTerms *presolveLinearTerms;
  // Constant derivative coefficients found in callback results (application indices).
  LinearTermList *evalLinearRecord;

  // 10. Application problem.
  int32_t app_n;
  int32_t app_m;
  double app_f;
  int32_t objGoal;
  int32_t objType;
  int32_t objFnType;
  ProblemClassCounts probClass;
  int32_t rsd_n;
  int64_t rsd_nnzJ;
  double *rsd_r;
  int32_t *rsd_type;
  double *rsd_constants;
  double *rsd_jac;
  int64_t *rsd_jacIndexRsds;
  int64_t *rsd_jacIndexVars;
  // J^T J Hessian work of a least-squares model.
  int64_t lsq_nnzH;
  double *lsq_hess;
  int64_t *lsq_hessRowStarts;
  int64_t *lsq_hessCols;
  void *lsq_jacHandle;
  void *lsq_jtjHandle;
  // Gauss-Newton structure: compressed-row copy of the residual Jacobian
  // (0-based, columns ascending per row) and whether J^T J is only applied
  // through products.
  int64_t *rsdJacCsrRowStart;
  int32_t *rsdJacCsrCols;
  int64_t *rsdJacCsrCols64;
  int64_t *rsdJacCsrPerm;
  double *rsdJacCsrValues;
  int32_t gnByProducts;
  double *app_x;
  int32_t *app_xType;
  int32_t *app_xInitGiven;
  double *app_xMipStart;
  double *app_xLoBnds;
  double *app_xUpBnds;
  double *app_objGrad;
  double *app_c;
  double *app_cLoBnds;
  double *app_cUpBnds;
  int32_t *app_cType;
  int32_t *app_cFnType;
  int64_t app_nnzJ;
  double *app_jac;
  int32_t *app_jacIndexVars;
  int32_t *app_jacIndexCons;
  int64_t *app_jacRowStarts;
  int32_t *app_jacRowCounts;
  char *app_jacSources;
  double *app_l;
  double *app_lambdaInitVars;
  int64_t app_nnzH;
  double *app_hess;
  int32_t *app_hessIndexVars2;
  int32_t *app_hessIndexVars1;
  double *app_hessVec;
  // First derivatives collected by the function routines when eval_fcga is on.
  double *fcgaObjGrad;
  double *fcgaJac;
  int32_t app_ncc;
  int32_t *app_ccIndexList1;
  int32_t *app_ccIndexList2;
  int32_t *app_ccPartner;
  int32_t mipPrioritiesSet;
  int32_t *app_xPriorities;
  int32_t mipRelaxCount;
  int32_t mipMpecCount;
  int32_t *app_xContinuousFlags;
  int32_t *app_xIntvarStrategies;
  double *app_xRelStepSizes;
  double *app_cFeasTols;
  double *app_xFeasTols;
  double *app_ccFeasTols;
  int32_t *app_cBasisStatus;
  int32_t *app_xBasisStatus;
  char *objName;
  char **app_xNames;
  char **app_cNames;
  char **app_ccNames;
  int32_t *app_xLinear;
  // Computed per-variable linearity marks of the solve (1: the variable
  // enters only linearly), beside the declared marks of app_xLinear.
  int32_t *app_xLinearComputed;
  // 1 for continuous variables the mixed-integer search adds when it turns
  // binaries into complementarity pairs; absent (null) otherwise.
  int32_t *app_xMpecAux;
  int32_t *app_xHonorBnds;
  int32_t *app_cHonorBnds;
  int32_t lastSolveN;
  int32_t lastSolveM;
  int64_t lastSolveNnzJ;
  double *app_xNodeLoBnds;
  double *app_xNodeUpBnds;
  // Variable bounds copied at the start of a solve (node bounds in the
  // classic branch and bound); forward-difference steps keep inside them.
  double *app_xLoOrig;
  double *app_xUpOrig;
  int32_t feasTolsSet;
  int32_t varScalingsSet;
  double *app_xScaleFactors;
  double *app_xScaleCenters;
  int32_t conScalingsSet;
  double *app_cScaleFactors;
  double *app_ccScaleFactors;
  int32_t objScalingSet;
  double objScaleFactor;
  int32_t namesSet;
  int32_t linearVarsSet;
  int32_t varHonorBndsSet;
  int32_t conHonorBndsSet;

  // 11. Presolved problem and the maps between the two spaces.
  int32_t pre_n;
  int32_t pre_m;
  double pre_f;
  double *pre_x;
  double *pre_xLoBnds;
  double *pre_xUpBnds;
  double *pre_objGrad;
  double *pre_c;
  double *pre_cLoBnds;
  double *pre_cUpBnds;
  int32_t *pre_cType;
  int64_t pre_nnzJ;
  double *pre_jac;
  int32_t *pre_jacIndexVars;
  int32_t *pre_jacIndexCons;
  double *pre_l;
  int64_t pre_nnzH;
  double *pre_hess;
  int32_t *pre_hessIndexVars1;
  int32_t *pre_hessIndexVars2;
  double *pre_hvVector;
  int32_t *pre_xBoundKind;
  int32_t *conType;
  int32_t pre_objGoal;
  int32_t pre_objType;
  double *pre_cScaleFactors;
  int32_t pre_ncc;
  int32_t *pre_ccIndexList1;
  int32_t *pre_ccIndexList2;
  int32_t pre_isMpec;
  // Coupling entries of the presolved pairs in the Hessian: the pair each
  // pattern entry carries (-1 for none), each pair's position, and how many
  // positions lie beyond the pattern.
  int32_t *hessEntryPair;
  int64_t *ccHessPos;
  int64_t ccExtraCount;
  int32_t pre_isLinear;
  int32_t pre_isLinearlyConstrained;
  int32_t pre_isQuadratic;
  int32_t pre_isQcqp;
  int32_t pre_isUnconstrained;
  int32_t pre_isBoundConstrained;
  int32_t pre_isLinearLeastSquares;
  int32_t pre_convexity;
  // Problem-level convexity verdict of the presolve classification: 1 convex.
  int32_t convexFlag;
  int32_t pre_rsd_n;
  int64_t pre_rsd_nnzJ;
  // Scaling of the presolved problem: pre_m constraint factors, then the
  // objective factor at index pre_m.
  double *scaleFactors;
  double *app_xLoPresolve;
  double *app_xUpPresolve;
  double *app_cLoPresolve;
  double *app_cUpPresolve;
  int32_t *app_xPresolveMap;
  int32_t *app_cPresolveType;
  int32_t *app_cSplit;
  double *app_cConstants;
  double *app_xLoTight;
  double *app_xUpTight;
  PresolveData *presolveData;
  int32_t *app_xPresolveRemoved;
  int32_t *app_cPresolveIndex;
  int32_t *pre_cCompanionRow;
  int32_t presolveStale;
  int32_t *app_xBoundKind;
  int32_t *app_cBoundKind;
  int32_t nRangedCons;
  int64_t nnzJRanged;
  int32_t nLinearCons;
  // Set-up of the presolved problem: the rows that are kept constraints of
  // the first group, the Jacobian entries that are application entries, and
  // the correspondence of Jacobian entries (application position of each
  // presolved entry, presolved position of each application entry, the
  // twin-row position of an entry of a split row).
  int32_t pre_mBase;
  int64_t pre_nnzJBase;
  int64_t *pre_jacAppPos;
  int64_t *pre_jacTwinPos;
  int64_t *app_jacMap;
  // Presolved Hessian grouped by variable: row starts (pre_n + 1) and a
  // 64-bit copy of the second indices.
  int64_t *pre_hessRowStart;
  int64_t *pre_hessIndexVars2_64;
  // Presolved residual Jacobian of a least-squares model, grouped by residual.
  double *pre_rsdJac;
  int64_t *pre_rsdJacRowStart;
  int64_t *pre_rsdJacIndexVars;
  int32_t *pre_xType;
  int32_t pre_nContinuous;
  int32_t pre_nBinary;
  int32_t pre_nInteger;
  int32_t *pre_linearVar;
  int32_t *pre_xHonorBnds;
  int32_t *pre_cHonorBnds;
  int32_t *pre_ccPartner;
  // Presolved copies of the host's scalings and tolerances (NULL when not given).
  double *pre_varScaleFactors;
  double *pre_varScaleShifts;
  double *pre_ccScaleFactors;
  double *pre_xFeasTols;
  double *pre_cFeasTols;
  double *pre_ccFeasTols;
  // Removal marks of presolve beside app_xPresolveRemoved, and the kind of
  // each variable's constraints (-1 none or constant only, 0 general, else
  // the largest constraint type).
  int32_t *app_cPresolveRemoved;
  int32_t *app_xPresolveType;
  int32_t *app_ccPresolveRemoved;
  int32_t *app_xConsKind;
  // Variables whose tight bounds lie strictly inside their bounds.
  int32_t nTightBoundVars;
  // 1 for a quadratic objective with only linear or constant constraints.
  int32_t quadraticObjLinearCons;
  // Classification of the presolved problem.
  int32_t pre_nFixedVars;
  int32_t pre_nFiniteBnds;
  int32_t pre_nFreeVars;
  int32_t pre_nLinEq;
  int32_t pre_nNonlinEq;
  int32_t pre_nLinIneq;
  int32_t pre_nNonlinIneq;
  int32_t pre_nRanged;
  int32_t pre_nEq;
  int32_t pre_nIneq;
  int64_t pre_nnzJEq;
  int64_t pre_nnzJIneq;
  int32_t pre_isOverdetermined;
  // 1 when the convexity check found no constraint spoiling convexity.
  int32_t convexConstraintsFlag;
  // Answers of the convexity check since the last classification: the
  // quadratic objective's and one per application constraint (allocated on
  // first use); -1 not examined, 1 convex in its sense, 0 not convex or
  // undecided.
  int32_t objConvexity;
  int32_t *conConvexity;
  // Per variable: 1 when its lower (upper) bound served a presolve
  // deduction and may not be dropped, -1 when it was dropped as redundant.
  int32_t *app_xLoUsed;
  int32_t *app_xUpUsed;

  // 12. Solve bookkeeping.
  double *savedX;
  double *savedLambda;
  int32_t bestFeasFound;
  double bestFeasObj;
  double bestFeasFeasError;
  double bestFeasOptError;
  double *bestFeasX;
  double *bestFeasLambda;
  double *bestFeasC;
  int32_t mipIncumbentFound;
  double mipIncumbentObj;
  // Smallest improvement a new incumbent of the classic branch and bound
  // must bring: max(abs, rel * max(1, |old|, |new|)).
  double mipImproveTolAbs;
  double mipImproveTolRel;
  double mipIncumbentBound;
  // The MINLP object of the running mixed-integer solve (minlp/classic), held
  // from its creation to its release; null otherwise.
  struct MINLPsolver *mipSolver;
  // The GUB rows of the running classic solve (mip_method 2 and 4), held from
  // the MINLP object's state 2 to its release (GUBfree clears it); null
  // otherwise, which readers take as a model without GUB rows.
  zorvan::MINLPgub *mipGub;
  // The integer-variable reformulation of the running mixed-integer solve
  // (minlp/driver/intvar_strategy.h), held while it runs; null otherwise.
  struct MINLPintvarData *mipIntvarData;
  // The host's MIP settings recorded by the mixed-integer entry after its
  // presolve, before the AUTO values are resolved; the MIP sub-solves of the
  // SQP method's QP solver use these.
  MipRecordedOptions mipRecorded;
  double *app_xMipIncumbent;
  int32_t mipNumNodes;
  int32_t *app_xTypeSaved;
  // Cutting planes. The cut counters of the final report: rows derived at
  // the root and cuts added in the tree for knapsack covers, zero-half and
  // clique cuts, one count for MIR, lift-and-project and Gomory cuts. The
  // family records the separators of all node tasks share (update them
  // through cuts/family_stats.h only). Per context: whether its solves are
  // to compute Gomory and lift-and-project cuts, whether the stored ones
  // were moved into a pool (or none came), and the stored cuts, app_n dense
  // coefficients and one right-hand side each (row . x <= rhs). A clone
  // starts without any of these; the node builder sets its requests.
  int32_t cutCountKnapsackRoot;
  int32_t cutCountKnapsackTree;
  int32_t cutCountZeroHalfRoot;
  int32_t cutCountZeroHalfTree;
  int32_t cutCountCliqueRoot;
  int32_t cutCountCliqueTree;
  int32_t cutCountMir;
  int32_t cutCountLiftProject;
  int32_t cutCountGomory;
  CUTSfamilyStats cutFamilyStats[CUTS_STATS_RECORDS];
  int32_t gomoryRequest;
  int32_t liftProjectRequest;
  // Set by the MIP option resolution: 5 * mip_cutfactor * m, clamped to int.
  int32_t mipGlobalCutLimit;
  int32_t gomoryDone;
  int32_t liftProjectDone;
  int32_t numGomoryCuts;
  int32_t numLiftProjectCuts;
  double *gomoryRows;
  double *gomoryRhs;
  double *liftProjectRows;
  double *liftProjectRhs;
  // The tree knapsack separator's work area (cuts/knapsack_work.h): made
  // and freed by the classic branch and bound, released with the context.
  CUTSknapsackWork *knapsackWork;
  double msMaxTime;
  double maMaxTime;
  double tunerMaxTime;
  int32_t msFeasibleFound;
  int32_t msRuleStopped;
  TunerOptionSets *tunerOptionSets;
  int32_t tunerFileLoaded;
  // The record of the tuner run in progress (owned by the run); NULL outside it.
  TunerBestSolve *tunerBestSolve;
  void *jsonReport;
  // The parsed debug-options file of the current solve (a cJSON document).
  void *debugOptions;
  double absFeasTol;
  int32_t pointIsFeasible;
  // The record of the tuner, multistart, multi-algorithm or branch-and-bound
  // run that owns this sub-solve context (its first member is the owning
  // context), the owner's request that its sub-solves stop, and whether a
  // multi-algorithm run has found a feasible result.
  void *runControl;
  int32_t runStopRequested;
  int32_t multiAlgFeasibleFound;
  SavedIterate savedIterate;

  // 13. Counters of the last solve, the timer block and the BLAS back end.
  int32_t nIters;
  int32_t nFCEvals;
  int32_t nGAEvals;
  int32_t nHEvals;
  int32_t nHVEvals;
  // LP solves and their simplex iterations (active-set LP steps; the
  // branch-and-bound totals), and the sum of the four evaluation counts.
  int32_t nLPSolves;
  int32_t nLPIters;
  int32_t nTotalEvals;
  int32_t nMinorIters;
  int32_t nCGIters;
  int32_t runFCEvals;
  int32_t nGNHEvals;
  int32_t fcEvalOk;
  int32_t gaEvalOk;
  TimerBlock *timers;
  // Kernel call counters, raised only while the option debug is 1.
  int32_t blasCallCount;
  int32_t lapackCallCount;
  int32_t avProductCount;
  int32_t atvProductCount;
  int32_t hvProductCount;
  int32_t ataProductCount;
  int32_t ataPatternCount;
  // Kept A^T A patterns of the sparse products (linalg/ata_plan.h).
  AtaPlanCache *ataPlans;
  int32_t blasSetUp;
  BlasFunctionTable *blasTable;
  // Thread set-up of the solves: the processor description, the OpenMP
  // thread count of a solve, whether this model's set-up has run, and the
  // threads of the last finite-difference pass.
  CpuInfo *cpuInfo;
  int32_t threadsInUse;
  int32_t threadSetupDone;
  int32_t findiffThreadsUsed;
  // Finite-difference kinds the callbacks of the solve use (bit 1 forward,
  // bit 2 central).
  int32_t findiffKindsUsed;
  // Finite differences across solves: the objective's relative noise level
  // and curvature factor (reset by every solve), whether the thread message
  // was printed, the records of the last forward-difference pass that the
  // error bounds read, the error bounds, and the derivative check.
  double fdRelErrBound;
  double fdCurvFactor;
  int32_t fdThreadMsgDone;
  double *fdLagValues;  // (n + 1) per callback
  double *fdStepsUsed;  // n per callback
  double *fdSavedX;
  double *fdSavedLambda;
  double *fdErrBounds;
  DerivCheckState derivCheck;

  // Sparse LDL^T work arrays of the four linear systems that MA27 may grow
  // (index 0..3 for system ids 1..4), the growth divisor, and the MA57
  // scaling-reuse flag and negative-pivot limit.
  int64_t *ma27IW[4];
  int64_t ma27LIW[4];
  double *ma27A[4];
  int64_t ma27LA[4];
  int64_t *ma27IKEEP[4];
  int64_t *ma27IW1[4];
  int32_t ldltGrowthDivisor;
  int32_t ma57ReuseScaling;
  int32_t negPivotLimit;

  // Interior-point method: the barrier block and its two linear systems
  // (AUG, then KKT). Kept across solves, so that a later barrier run resizes
  // the arrays; freed with the solve work of the context.
  BarrierState *barrierState;
  BarrierDebugFiles *barrierDebugFiles;  // interior-point debug files (debug 1)
  LinsysData *linsysData;

  // 14. Solve work area: zero-filled at the start of every continuous solve.
  char solveWorkBegin;
  double absFeasError;
  double feasErrorScale;
  double absOptError;
  double optErrorScale;
  int32_t returnCode;
  int32_t solveState;
  // Which algorithm-space arrays hold scaled or sign-changed values.
  int32_t transformState;
  // Interior-point state that the complementarity measures read and write:
  // the pair penalty with its update record, the complementarity and
  // optimality errors of the iterate, mu^0.4 and the last restored point's
  // violation.
  double mpecPenalty;
  int32_t mpecPenaltyStall;
  double mpecRefOptError;
  double mpecRefOptErrorFloor;
  double mpecProductSum;
  double mpecProductSumPrev;
  double mpecCompError;
  int32_t mpecForceIncrease;
  int32_t mpecUnitCoupling;
  double barrierMuPow;
  double barrierOptError;
  double boundConsViolation;
  // The KKT matrix of the linear-system code (not owned here): upper
  // triangle by rows from 1-based row starts, the Hessian rows that got an
  // added diagonal slot, and the Hessian-block slots before the coupling
  // slots placed beyond the pattern.
  int32_t kktDim;
  int64_t *kktRowStarts;
  double *kktValues;
  int32_t *kktAddedDiag;
  int32_t kktAddedDiagCount;
  int32_t kktExtraBase;
  // Storage mode the barrier chose for its linear systems (0 until it decides).
  int32_t resolvedBarLinsysStorage;
  void *augLagrState;
  // Augmented Lagrangian penalty and subproblem iterations, for the reports.
  double alPenalty;
  int32_t alSubIterTotal;
  int32_t fstopvalReached;
  // 1 when the solve stopped on the finite-difference error rule.
  int32_t fdErrTerminated;
  // Finite-difference error bounds of the solve: recording on, bounds
  // computed in this algorithm run, the iteration of the last noise
  // estimate, and the stall counters that the algorithms keep.
  int32_t fdRecord;
  int32_t fdErrBoundsReady;
  int32_t fdEstimateIter;
  int32_t fdStallSteps;
  int32_t fdStallObj;
  int32_t numConesIdentified;
  // Clp models of the LP subproblem and of the multiplier LP.
  ClpHandle *lpClpHandle;
  ClpHandle *lp2ClpHandle;
  // Active-set method block (activeset/active_set_state.h).
  ActiveSetState *activeSetState;
  void *cplexSlot;
  void *xpressProblem;
  void *xpressTable;
  double **app_savedPoints;
  int32_t nSavedPoints;
  // The presolve evaluation failure, the iterations since the last restart
  // and the crossover bookkeeping of the dispatch loop.
  int32_t presolveEvalFailed;
  int32_t itersSinceRestart;
  int32_t crossoverStartRC;
  double crossoverXMax;
  uint16_t checksum;
};

// Values of solveState.
enum SolveState : int32_t {
  SOLVE_STATE_READY = 0,
  SOLVE_STATE_REENTER = 4,
  SOLVE_STATE_DONE = 5,
  SOLVE_STATE_NEWPOINT = 6,
};
