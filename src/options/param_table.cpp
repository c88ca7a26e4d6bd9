// The parameter table: the one place where options are defined. The options
// block layout (solver_options.h) must agree with it; the checks at the end of
// this file enforce that at compile time.
#include "options/param_table.h"

#include <cfloat>
#include <type_traits>

namespace {

// Bound kinds of integer and float rows.
constexpr int32_t ANY = 0;
// Marks only the minimum as present, so the maximum handed to intOpt or floatOpt along with it is
// a filler. act_lpfeastol shows this: its default of 1e-8 lies above the 0.0 in the maximum's
// place.
constexpr int32_t AT_LEAST = PARAM_HAS_MIN;
// Both limits count here, so a row of this kind has to give a real maximum. lmsize uses 1 to 100
// with default 8, and bar_maxmu uses 3e-16 to 1e16 with its default on the upper end.
constexpr int32_t RANGE = PARAM_HAS_MIN | PARAM_HAS_MAX;

// Row flags, short forms.
constexpr uint32_t INTERNAL = PARAM_INTERNAL;
// Tags are joined with the importance and internal bits into the one flag word of a row. A row may
// have no tag at all: act_lpdumpmps passes 0 and is still public, because only the INTERNAL bit
// decides whether the documentation calls reveal a row.
constexpr uint32_t TAG_AS = PARAM_TAG_ACTIVE_SET;
constexpr uint32_t TAG_BA = PARAM_TAG_BARRIER;
constexpr uint32_t TAG_AL = PARAM_TAG_AUGLAG;
constexpr uint32_t TAG_DE = PARAM_TAG_DERIVATIVES;
constexpr uint32_t TAG_GE = PARAM_TAG_GENERAL;
// The tag is independent of the id range. mip_maxsepcons has id 4005 and carries it, while
// mip_cut_strategy has id 4007 and carries INTERNAL alone, so selecting by tag and selecting by id
// give different sets of rows.
constexpr uint32_t TAG_MI = PARAM_TAG_MIP;
constexpr uint32_t TAG_MA = PARAM_TAG_MULTI_ALG;
constexpr uint32_t TAG_MS = PARAM_TAG_MULTI_START;
constexpr uint32_t TAG_OU = PARAM_TAG_OUTPUT;
// Tags may be combined when an option belongs to two subjects: mip_numthreads carries this one
// together with TAG_MI, so it counts under both.
constexpr uint32_t TAG_PA = PARAM_TAG_PARALLELISM;
constexpr uint32_t TAG_PR = PARAM_TAG_PRESOLVE;
constexpr uint32_t TAG_TE = PARAM_TAG_TERMINATION;
constexpr uint32_t TAG_TU = PARAM_TAG_TUNER;
// The rows carry at most one of the three importance bits, and some public rows carry none, for
// example ms_initpt_cluster and bar_initshifttol. Code that sorts by importance has to allow for
// that case.
constexpr uint32_t IMP_1 = PARAM_IMPORTANCE_1;
constexpr uint32_t IMP_2 = PARAM_IMPORTANCE_2;
constexpr uint32_t IMP_3 = PARAM_IMPORTANCE_3;

// Sets the type tag and the integer part together, so a row cannot claim one type and fill
// another. No row here passes PARAM_AUTO_DEFAULT in the bound flags, so paramDefaultInt returns
// the stored number: 3 for linesearch_maxtrials, and a literal 0 for maxit.
constexpr ParamTypedPart intOpt(int32_t defaultValue, int32_t boundFlags, int32_t minValue,
                                int32_t maxValue) {
  return {PARAM_INTEGER, ParamIntPart{defaultValue, boundFlags, minValue, maxValue}};
}
constexpr ParamTypedPart floatOpt(double defaultValue, int32_t boundFlags, double minValue,
                                  double maxValue) {
  return {PARAM_FLOAT, ParamFloatPart{defaultValue, boundFlags, minValue, maxValue}};
}
// The string rows of the table pass nullptr here, which stands for no text rather than an empty
// one. Code that reads such a default has to test the pointer before using it.
constexpr ParamTypedPart stringOpt(const char *defaultText) {
  return {PARAM_STRING, ParamStringPart{defaultText}};
}
// N is deduced from the array, so the stored count follows when an entry is added or removed.
// defaultItem is a position in the array and not a value: it must stay below N, and inserting an
// entry in front of the default silently selects a different one unless the row is changed too.
template <int32_t N>
constexpr ParamTypedPart enumOpt(const ParamValueDef (&values)[N], int32_t defaultItem) {
  return {PARAM_ENUM, ParamListPart{N, values, defaultItem}};
}
// Stores the default in the same field as enumOpt but with another meaning: here it is the mask
// itself, and paramDefaultInt returns it without looking into the array. A mask of 0 is therefore
// possible even when no entry has the value 0.
template <int32_t N>
constexpr ParamTypedPart bitsetOpt(const ParamValueDef (&values)[N], int32_t defaultMask) {
  return {PARAM_BITSET, ParamListPart{N, values, defaultMask}};
}

// Named values of the enum and bitset options: name, value, constant, description, hidden.
constexpr ParamValueDef kActLpalgValues[] = {
    {"default", 0, "ZV_ACT_LPALG_DEFAULT", "Default algorithm of the LP engine.", 0},
    {"primal", 1, "ZV_ACT_LPALG_PRIMAL", "Primal simplex method.", 0},
    {"dual", 2, "ZV_ACT_LPALG_DUAL", "Dual simplex method.", 0},
    {"barrier", 3, "ZV_ACT_LPALG_BARRIER", "Barrier method of the LP engine.", 0},
};
// The row of this list has a flag word of 0, so it shows neither tag nor importance, yet it is
// public and both values are counted. Its default item 0 has the value 0, so the files are written
// only on request.
constexpr ParamValueDef kActLpdumpmpsValues[] = {
    {"no", 0, "ZV_ACT_LPDUMPMPS_NO", "Write no files.", 0},
    {"yes", 1, "ZV_ACT_LPDUMPMPS_YES", "Write each LP subproblem to a file.", 0},
};
// Numbering starts at 1, so the default item 0 of the row stands for the value 1, and a position
// is the value minus one. A plain 0 matches no entry, which is why the default has to be read
// through paramDefaultInt and not assumed to be zero.
constexpr ParamValueDef kActLppenaltyValues[] = {
    {"all", 1, "ZV_ACT_LPPENALTY_ALL", "Penalize all constraints.", 0},
    {"nonlinear", 2, "ZV_ACT_LPPENALTY_NONLINEAR", "Penalize nonlinear constraints only.", 0},
    {"dynamic", 3, "ZV_ACT_LPPENALTY_DYNAMIC",
     "Penalize linear constraints only while they are violated.", 0},
};
// Position and number agree here, so the default item 0 is also the value 0 and the LP engine
// starts without its own presolve. This switch is separate from the presolve option, whose default
// is on.
constexpr ParamValueDef kActLppresolveValues[] = {
    {"off", 0, "ZV_ACT_LPPRESOLVE_OFF", "No presolve.", 0},
    {"on", 1, "ZV_ACT_LPPRESOLVE_ON", "Presolve each LP subproblem.", 0},
};
// There is no automatic choice and no 0 in this list: the default item 0 is the value 1, the
// built-in engine. The other two entries go with cplexlibname and xpresslibname, which name the
// library file to load and start out as NULL.
constexpr ParamValueDef kActLpsolverValues[] = {
    {"internal", 1, "ZV_ACT_LPSOLVER_INTERNAL", "Built-in LP engine.", 0},
    {"cplex", 2, "ZV_ACT_LPSOLVER_CPLEX", "CPLEX, loaded at run time.", 0},
    {"xpress", 3, "ZV_ACT_LPSOLVER_XPRESS", "Xpress, loaded at run time.", 0},
};
// The row picks item 1, so the default is the middle setting and not the first one listed. The
// name "maybe" is narrower than it sounds: its description limits it to bound-constrained
// problems.
constexpr ParamValueDef kActParametricValues[] = {
    {"no", 0, "ZV_ACT_PARAMETRIC_NO", "Never.", 0},
    {"maybe", 1, "ZV_ACT_PARAMETRIC_MAYBE", "Only for bound-constrained problems.", 0},
    {"yes", 2, "ZV_ACT_PARAMETRIC_YES", "Always.", 0},
};
// Automatic is 0 in this list, unlike in kActQppenaltyValues next to it, where automatic is -1 and
// 0 switches the feature off. Code that handles both options cannot share one test for the
// automatic setting.
constexpr ParamValueDef kActQpalgValues[] = {
    {"auto", 0, "ZV_ACT_QPALG_AUTO", "Let the solver choose.", 0},
    {"direct", 1, "ZV_ACT_QPALG_BAR_DIRECT", "Barrier method with direct steps.", 0},
    {"cg", 2, "ZV_ACT_QPALG_BAR_CG", "Barrier method with conjugate gradient steps.", 0},
    {"active", 3, "ZV_ACT_QPALG_ACT_CG", "Active-set method.", 0},
};
// The numbers start at -1, so a position is the value plus one: the default item 0 is the value
// -1, and "none" at item 1 is the value 0. Treating the item as the value would turn automatic
// into no penalty.
constexpr ParamValueDef kActQppenaltyValues[] = {
    {"auto", -1, "ZV_ACT_QPPENALTY_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_ACT_QPPENALTY_NONE", "Penalize no constraints.", 0},
    {"all", 1, "ZV_ACT_QPPENALTY_ALL", "Penalize all constraints.", 0},
};
// The value 0 is not used: after -1 the numbers go on with 1, so item 0 is -1 while items 1 to 3
// equal their values. The row is internal, so the documentation calls report no values for it
// although no entry here is hidden.
constexpr ParamValueDef kAlMethodValues[] = {
    {"auto", -1, "ZV_AL_METHOD_AUTO", "Let the solver choose.", 0},
    {"bc_lbfgsb", 1, "ZV_AL_METHOD_BC_LBFGSB",
     "Bound-constrained limited-memory quasi-Newton solver.", 0},
    {"bc_trnewton", 2, "ZV_AL_METHOD_BC_TRNEWTON",
     "Bound-constrained trust-region Newton solver.", 0},
    {"nc_barrier", 3, "ZV_AL_METHOD_NC_BARRIER", "Nested barrier solve of the subproblem.", 0},
};
// The default item 0 is the value -1. Since 0 means that cones are treated as general constraints,
// a test such as "nonzero" would take the undecided -1 for a request to use the cone techniques.
constexpr ParamValueDef kBarConicEnableValues[] = {
    {"auto", -1, "ZV_BAR_CONIC_ENABLE_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_BAR_CONIC_ENABLE_NONE", "Treat cones as general constraints.", 0},
    {"soc", 1, "ZV_BAR_CONIC_ENABLE_SOC", "Use second-order cone techniques.", 0},
};
// The row is an enum, so one value is chosen and the entries are not meant to be combined by a
// caller. The numbers do add up, however: 3 joins the behaviour of 1 and 2.
constexpr ParamValueDef kBarFeasibleValues[] = {
    {"no", 0, "ZV_BAR_FEASIBLE_NO", "Iterates need not be feasible.", 0},
    {"stay", 1, "ZV_BAR_FEASIBLE_STAY", "Stay feasible once feasible.", 0},
    {"get", 2, "ZV_BAR_FEASIBLE_GET", "Get feasible first.", 0},
    {"get_stay", 3, "ZV_BAR_FEASIBLE_GET_STAY", "Get feasible first and stay feasible.", 0},
};
// The default is item 2, the filter line search, and position and number agree in this list. An
// entry put before it would move the default to the wrong method unless the row's item were raised
// as well.
constexpr ParamValueDef kBarGlobalizeValues[] = {
    {"none", 0, "ZV_BAR_GLOBALIZE_NONE", "No globalization.", 0},
    {"kkt", 1, "ZV_BAR_GLOBALIZE_KKT", "Merit function on the optimality conditions.", 0},
    {"filter", 2, "ZV_BAR_GLOBALIZE_FILTER", "Filter line search.", 0},
};
// Here automatic has the number 0, while initpt_strategy, which also concerns the initial point,
// uses -1 for it and has no 0. The retired name "initpt" points to the row of this list, but with
// a zero last field, so it yields a warning and no row.
constexpr ParamValueDef kBarInitptValues[] = {
    {"auto", 0, "ZV_BAR_INITPT_AUTO", "Let the solver choose.", 0},
    {"convex", 1, "ZV_BAR_INITPT_CONVEX", "Strategy suited to convex problems.", 0},
    {"nearbnd", 2, "ZV_BAR_INITPT_NEARBND", "Keep the initial point near the bounds.", 0},
    {"central", 3, "ZV_BAR_INITPT_CENTRAL", "Move the initial point to the centre.", 0},
};
// With automatic at -1, the full system is the value 0 at position 1. The short names and the
// constants use different words: "slacks" belongs to ZV_BAR_LINSYS_COMPACT1 and "bounds" to
// ZV_BAR_LINSYS_COMPACT2, so one cannot be derived from the other.
constexpr ParamValueDef kBarLinsysValues[] = {
    {"auto", -1, "ZV_BAR_LINSYS_AUTO", "Let the solver choose.", 0},
    {"full", 0, "ZV_BAR_LINSYS_FULL", "Full system with all slacks.", 0},
    {"slacks", 1, "ZV_BAR_LINSYS_COMPACT1", "Compact system without the slacks.", 0},
    {"bounds", 2, "ZV_BAR_LINSYS_COMPACT2", "Compact system without the bound multipliers.", 0},
    {"ineqs", 3, "ZV_BAR_LINSYS_ELIMINATE_INEQS", "Eliminate the inequality constraints.", 0},
};
// The value 0 is left out, so only the first entry has a number that differs from its position:
// item 0 is -1, items 1 and 2 are 1 and 2. The row takes item 0.
constexpr ParamValueDef kBarLinsysStorageValues[] = {
    {"auto", -1, "ZV_BAR_LINSYS_STORAGE_AUTO", "Let the solver choose.", 0},
    {"lowmem", 1, "ZV_BAR_LINSYS_STORAGE_LOWMEM", "Use less memory.", 0},
    {"normal", 2, "ZV_BAR_LINSYS_STORAGE_NORMAL", "Normal storage.", 0},
};
// A plain switch that is off by default. It belongs to the barrier method; mip_heuristic_mpec is a
// separate option, whose list has an automatic entry at -1 as well.
constexpr ParamValueDef kBarMpecHeuristicValues[] = {
    {"no", 0, "ZV_BAR_MPEC_HEURISTIC_NO", "Do not run it.", 0},
    {"yes", 1, "ZV_BAR_MPEC_HEURISTIC_YES", "Run it.", 0},
};
// The last entry is hidden, so eight values exist and the count call reports seven. Asking for the
// text of the value 7 gives -521 like an unknown number, because writeValueDoc refuses hidden
// entries after the match.
constexpr ParamValueDef kBarMuruleValues[] = {
    {"auto", 0, "ZV_BAR_MURULE_AUTOMATIC", "Let the solver choose.", 0},
    {"monotone", 1, "ZV_BAR_MURULE_MONOTONE", "Monotone decrease.", 0},
    {"adaptive", 2, "ZV_BAR_MURULE_ADAPTIVE", "Adaptive rule.", 0},
    {"probing", 3, "ZV_BAR_MURULE_PROBING", "Probing predictor steps.", 0},
    {"dampmpc", 4, "ZV_BAR_MURULE_DAMPMPC", "Damped predictor-corrector.", 0},
    {"fullmpc", 5, "ZV_BAR_MURULE_FULLMPC", "Full predictor-corrector.", 0},
    {"quality", 6, "ZV_BAR_MURULE_QUALITY", "Quality function.", 0},
    {"qualityfc", 7, "ZV_BAR_MURULE_QUALITYFC", "Quality function with a feasibility check.", 1},
};
// The number 1 is missing from this list: the values are -1, 0, 2 and 3. Items 2 and 3 therefore
// equal their values while items 0 and 1 do not, and the default item 0 is the value -1.
constexpr ParamValueDef kBarPenaltyconsValues[] = {
    {"auto", -1, "ZV_BAR_PENCONS_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_BAR_PENCONS_NONE", "Penalize no constraints.", 0},
    {"all", 2, "ZV_BAR_PENCONS_ALL", "Penalize all constraints.", 0},
    {"equalities", 3, "ZV_BAR_PENCONS_EQUALITIES", "Penalize equality constraints only.", 0},
};
// Automatic is 0 here, but -1 in the list above, although both options concern the barrier
// penalties. The constants use the short form PENRULE, while the option itself is found under the
// name bar_penaltyrule.
constexpr ParamValueDef kBarPenaltyruleValues[] = {
    {"auto", 0, "ZV_BAR_PENRULE_AUTO", "Let the solver choose.", 0},
    {"single", 1, "ZV_BAR_PENRULE_SINGLE", "Single penalty parameter.", 0},
    {"flex", 2, "ZV_BAR_PENRULE_FLEX", "Flexible penalty parameters.", 0},
};
// The default item 0 keeps the refinement off. Changing the item to 1 in the row would be enough
// to change the default, since paramDefaultInt reads the value through that position.
constexpr ParamValueDef kBarRefinementValues[] = {
    {"no", 0, "ZV_BAR_REFINEMENT_NO", "No refinement.", 0},
    {"yes", 1, "ZV_BAR_REFINEMENT_YES", "Refine the final solution.", 0},
};
// The default is item 2, so inequality constraints are relaxed unless the user says otherwise. The
// value 3 covers what 1 and 2 cover separately, yet the row is an enum and takes one of the four
// values.
constexpr ParamValueDef kBarRelaxconsValues[] = {
    {"none", 0, "ZV_BAR_RELAXCONS_NONE", "Relax no constraints.", 0},
    {"eqs", 1, "ZV_BAR_RELAXCONS_EQS", "Relax equality constraints.", 0},
    {"ineqs", 2, "ZV_BAR_RELAXCONS_INEQS", "Relax inequality constraints.", 0},
    {"all", 3, "ZV_BAR_RELAXCONS_ALL", "Relax all constraints.", 0},
};
// The row picks item 1, so a proximal term is part of the default objective. The name "none"
// refers to that extra term: with it the switch to the feasibility problem still has an objective.
constexpr ParamValueDef kBarSwitchobjValues[] = {
    {"none", 0, "ZV_BAR_SWITCHOBJ_NONE", "Feasibility objective only.", 0},
    {"scalarprox", 1, "ZV_BAR_SWITCHOBJ_SCALARPROX", "Add a scalar proximal term.", 0},
    {"diagprox", 2, "ZV_BAR_SWITCHOBJ_DIAGPROX", "Add a diagonal proximal term.", 0},
};
// The number 1 is not used, so the list runs -1, 0, 2, 3. The default item 0 is the value -1, and
// passing 1 to the value documentation call returns -521 because no entry matches.
constexpr ParamValueDef kBarSwitchruleValues[] = {
    {"auto", -1, "ZV_BAR_SWITCHRULE_AUTO", "Let the solver choose.", 0},
    {"never", 0, "ZV_BAR_SWITCHRULE_NEVER", "Never switch.", 0},
    {"moderate", 2, "ZV_BAR_SWITCHRULE_MODERATE", "Switch when progress stalls.", 0},
    {"aggressive", 3, "ZV_BAR_SWITCHRULE_AGGRESSIVE", "Switch early.", 0},
};
// Off by default through item 0. The list has no automatic entry, so a stored 0 means that the
// watchdog is not wanted and does not leave the choice to the solver.
constexpr ParamValueDef kBarWatchdogValues[] = {
    {"no", 0, "ZV_BAR_WATCHDOG_NO", "No watchdog.", 0},
    {"yes", 1, "ZV_BAR_WATCHDOG_YES", "Use a watchdog.", 0},
};
// The first entry already lets the scaling be chosen dynamically and has the number 0, so this
// list needs no -1. The row takes item 0, and position and number agree for the three entries.
constexpr ParamValueDef kBfgsScalingValues[] = {
    {"dynamic", 0, "ZV_BFGS_SCALING_DYNAMIC", "Choose the scaling dynamically.", 0},
    {"invhess", 1, "ZV_BFGS_SCALING_INVHESS", "Scale by an inverse Hessian estimate.", 0},
    {"hess", 2, "ZV_BFGS_SCALING_HESS", "Scale by a Hessian estimate.", 0},
};
// The default item 0 is the value -1, and 0 is a definite choice of the built-in routines. The
// value 2 depends on a second option: blasoptionlib supplies the file name, and its own default is
// NULL.
constexpr ParamValueDef kBlasoptionValues[] = {
    {"auto", -1, "ZV_BLASOPTION_AUTO", "Let the solver choose.", 0},
    {"zorvan", 0, "ZV_BLASOPTION_ZORVAN", "Built-in routines.", 0},
    {"intel", 1, "ZV_BLASOPTION_INTEL", "Intel MKL.", 0},
    {"dynamic", 2, "ZV_BLASOPTION_DYNAMIC", "Library named by blasoptionlib.", 0},
    {"blis", 3, "ZV_BLASOPTION_BLIS", "BLIS library.", 0},
    {"apple", 4, "ZV_BLASOPTION_APPLE", "BLAS of the Apple platform.", 0},
};
// The first entry is called "no", while its constant ends in NONE, so the constant cannot be built
// from the name. The value 1 gives cg_pmem its use, since that option sets the memory of the same
// preconditioner in entries per row.
constexpr ParamValueDef kCgPrecondValues[] = {
    {"no", 0, "ZV_CG_PRECOND_NONE", "No preconditioner.", 0},
    {"chol", 1, "ZV_CG_PRECOND_CHOL", "Incomplete Cholesky preconditioner.", 0},
};
// The default is item 1, so callbacks may run at the same time unless the user turns this off. An
// application whose callbacks share data without locking has to set 0 itself.
constexpr ParamValueDef kConcurrentEvalsValues[] = {
    {"no", 0, "ZV_CONCURRENT_EVALS_NO", "Call the callbacks from one thread at a time.", 0},
    {"yes", 1, "ZV_CONCURRENT_EVALS_YES", "Callbacks may run concurrently.", 0},
};
// The three states matter: -1 is undecided, 0 is a statement that the problem is not convex, and 1
// that it is. The default item 0 is the value -1, so testing the option for being nonzero would
// mix up the first and the last.
constexpr ParamValueDef kConvexValues[] = {
    {"auto", -1, "ZV_CONVEX_AUTO", "Let the solver detect it.", 0},
    {"no", 0, "ZV_CONVEX_NO", "Not convex.", 0},
    {"yes", 1, "ZV_CONVEX_YES", "Convex.", 0},
};
// There is no 0, so item 0 is the value -1 and the later items equal their values. The entries
// from 1 on are ordered from the most compatible code to AVX-512, and forcing one that the
// processor lacks would fail on its instructions.
constexpr ParamValueDef kCpuplatformValues[] = {
    {"auto", -1, "ZV_CPUPLATFORM_AUTO", "Detect the processor.", 0},
    {"compatible", 1, "ZV_CPUPLATFORM_COMPATIBLE", "Most compatible code.", 0},
    {"sse2", 2, "ZV_CPUPLATFORM_SSE2", "SSE2 instructions.", 0},
    {"avx", 3, "ZV_CPUPLATFORM_AVX", "AVX instructions.", 0},
    {"avx2", 4, "ZV_CPUPLATFORM_AVX2", "AVX2 instructions.", 0},
    {"avx512", 5, "ZV_CPUPLATFORM_AVX512", "AVX-512 instructions.", 0},
};
// On by default, because the row passes item 1. Both values are listed, so the count is 2 and
// listed index 1 is the default.
constexpr ParamValueDef kDatacheckValues[] = {
    {"no", 0, "ZV_DATACHECK_NO", "No check.", 0},
    {"yes", 1, "ZV_DATACHECK_YES", "Check the data.", 0},
};
// The values are alternatives and not bits, as the row is an enum: 1 and 2 choose different kinds
// of files and there is no entry that asks for both. The default item 0 writes none.
constexpr ParamValueDef kDebugValues[] = {
    {"none", 0, "ZV_DEBUG_NONE", "No debugging files.", 0},
    {"problem", 1, "ZV_DEBUG_PROBLEM", "Debugging files about the problem.", 0},
    {"execution", 2, "ZV_DEBUG_EXECUTION", "Debugging files about the execution.", 0},
};
// The value 3 is the sum of the first two checks, so both orders of derivatives are compared. With
// the default item 0 the checker is off, and the tolerance, type and termination options of the
// checker have nothing to act on.
constexpr ParamValueDef kDerivcheckValues[] = {
    {"none", 0, "ZV_DERIVCHECK_NONE", "No check.", 0},
    {"first", 1, "ZV_DERIVCHECK_FIRST", "Check first derivatives.", 0},
    {"second", 2, "ZV_DERIVCHECK_SECOND", "Check second derivatives.", 0},
    {"all", 3, "ZV_DERIVCHECK_ALL", "Check first and second derivatives.", 0},
};
// The numbers start at 1, so the default item 0 is the value 1, stopping on an error. There is no
// entry that goes on after an error; the check itself is switched by derivcheck and not by this
// list.
constexpr ParamValueDef kDerivcheckTerminateValues[] = {
    {"error", 1, "ZV_DERIVCHECK_STOPERROR", "Stop when the check finds an error.", 0},
    {"always", 2, "ZV_DERIVCHECK_STOPALWAYS", "Always stop after the check.", 0},
};
// The default item 0 is the value 1, forward differences. The same two formulas have the numbers 2
// and 3 in kGradoptValues, so a value cannot be copied from one option to the other.
constexpr ParamValueDef kDerivcheckTypeValues[] = {
    {"forward", 1, "ZV_DERIVCHECK_FORWARD", "Forward differences.", 0},
    {"central", 2, "ZV_DERIVCHECK_CENTRAL", "Central differences.", 0},
};
// The value 0 says that nothing is known about the cost, which differs from saying that it is low.
// A test for a cheap function therefore has to compare with 1 and not with zero.
constexpr ParamValueDef kEvalCostValues[] = {
    {"unspecified", 0, "ZV_EVAL_COST_UNSPECIFIED", "Not specified.", 0},
    {"inexpensive", 1, "ZV_EVAL_COST_INEXPENSIVE", "Cheap to evaluate.", 0},
    {"expensive", 2, "ZV_EVAL_COST_EXPENSIVE", "Expensive to evaluate.", 0},
};
// A user who supplies one combined callback has to set 1, since the default item 0 stands for
// separate callbacks. Nothing in the row detects the choice automatically.
constexpr ParamValueDef kEvalFcgaValues[] = {
    {"no", 0, "ZV_EVAL_FCGA_NO", "Separate callbacks.", 0},
    {"yes", 1, "ZV_EVAL_FCGA_YES", "One callback for functions and gradients.", 0},
};
// The value 2 includes what 1 does and adds the curvature, so a test for the noise estimate alone
// has to accept both nonzero values. The default item 0 makes no estimate.
constexpr ParamValueDef kFindiffEstnoiseValues[] = {
    {"no", 0, "ZV_FINDIFF_ESTNOISE_NO", "No estimate.", 0},
    {"yes", 1, "ZV_FINDIFF_ESTNOISE_YES", "Estimate the noise.", 0},
    {"withcurv", 2, "ZV_FINDIFF_ESTNOISE_WITHCURV", "Estimate the noise and the curvature.", 0},
};
// The row takes item 1, so stopping on the estimated errors is the default. The option carries the
// termination tag and not the derivative tag, so it is grouped with the stopping tests.
constexpr ParamValueDef kFindiffTerminateValues[] = {
    {"none", 0, "ZV_FINDIFF_TERMINATE_NONE", "Never stop for this reason.", 0},
    {"errest", 1, "ZV_FINDIFF_TERMINATE_ERREST", "Stop based on the estimated errors.", 0},
};
// Numbering starts at 1, so the default item 0 is the value 1, and a user who supplies no
// gradients has to change it. Values 2 and 4 use the same formula, as do 3 and 5; they differ in
// who computes the differences.
constexpr ParamValueDef kGradoptValues[] = {
    {"exact", 1, "ZV_GRADOPT_EXACT", "User-supplied gradients.", 0},
    {"forward", 2, "ZV_GRADOPT_FORWARD", "Forward differences.", 0},
    {"central", 3, "ZV_GRADOPT_CENTRAL", "Central differences.", 0},
    {"user_forward", 4, "ZV_GRADOPT_USER_FORWARD", "Forward differences computed by the user.", 0},
    {"user_central", 5, "ZV_GRADOPT_USER_CENTRAL", "Central differences computed by the user.", 0},
};
// The default item 0 is the cautious setting: a Hessian callback that cannot leave out the
// objective part works unchanged. The value 1 permits such requests and does not force them, as
// the description says "may".
constexpr ParamValueDef kHessianNoFValues[] = {
    {"forbid", 0, "ZV_HESSIAN_NO_F_FORBID", "Always include the objective part.", 0},
    {"allow", 1, "ZV_HESSIAN_NO_F_ALLOW", "The objective part may be left out.", 0},
};
// The default item 0 is automatic, with the number 0. The value 6 brings lmsize into play, which
// limits the number of stored pairs to 1 to 100 and starts at 8; 4 and 5 work with products
// instead of a matrix.
constexpr ParamValueDef kHessoptValues[] = {
    {"auto", 0, "ZV_HESSOPT_AUTO", "Let the solver choose.", 0},
    {"exact", 1, "ZV_HESSOPT_EXACT", "User-supplied Hessian.", 0},
    {"bfgs", 2, "ZV_HESSOPT_BFGS", "BFGS approximation.", 0},
    {"sr1", 3, "ZV_HESSOPT_SR1", "SR1 approximation.", 0},
    {"product_findiff", 4, "ZV_HESSOPT_PRODUCT_FINDIFF",
     "Hessian-vector products by finite differences.", 0},
    {"product", 5, "ZV_HESSOPT_PRODUCT", "User-supplied Hessian-vector products.", 0},
    {"lbfgs", 6, "ZV_HESSOPT_LBFGS", "Limited-memory BFGS approximation.", 0},
};
// A position is the value plus one, so the default item 0 is the value -1. The retired id 1018 and
// the retired name "shiftinit" refer to this option, but their settings do not carry over: both
// give a warning and no row.
constexpr ParamValueDef kHonorbndsValues[] = {
    {"auto", -1, "ZV_HONORBNDS_AUTO", "Let the solver choose.", 0},
    {"no", 0, "ZV_HONORBNDS_NO", "Iterates may violate the bounds.", 0},
    {"always", 1, "ZV_HONORBNDS_ALWAYS", "Iterates always satisfy the bounds.", 0},
    {"initpt", 2, "ZV_HONORBNDS_INITPT", "Only the initial point satisfies the bounds.", 0},
};
// The value 0 is skipped, so a position equals the value for the two real strategies but not for
// automatic, which is item 0 with the value -1. A stored 0 would match no entry.
constexpr ParamValueDef kInitptStrategyValues[] = {
    {"auto", -1, "ZV_INITPT_STRATEGY_AUTO", "Let the solver choose.", 0},
    {"basic", 1, "ZV_INITPT_STRATEGY_BASIC", "Basic strategy.", 0},
    {"advanced", 2, "ZV_INITPT_STRATEGY_ADVANCED", "Advanced strategy.", 0},
};
// Automatic is 0 and is the default item. The number of trial points is limited by an option of
// its own, linesearch_maxtrials, with default 3 and minimum 0.
constexpr ParamValueDef kLinesearchValues[] = {
    {"auto", 0, "ZV_LINESEARCH_AUTO", "Let the solver choose.", 0},
    {"backtrack", 1, "ZV_LINESEARCH_BACKTRACK", "Backtracking.", 0},
    {"interpolate", 2, "ZV_LINESEARCH_INTERPOLATE", "Interpolation.", 0},
    {"weakwolfe", 3, "ZV_LINESEARCH_WEAKWOLFE", "Weak Wolfe conditions.", 0},
};
// Position and number agree over the whole list, 0 to 9, and the default is item 0. Names and
// constants differ in one place: "qr" belongs to ZV_LINSOLVER_DENSEQR, so code that prints
// constants has to read the third column.
constexpr ParamValueDef kLinsolverValues[] = {
    {"auto", 0, "ZV_LINSOLVER_AUTO", "Let the solver choose.", 0},
    {"internal", 1, "ZV_LINSOLVER_INTERNAL", "Built-in solver.", 0},
    {"hybrid", 2, "ZV_LINSOLVER_HYBRID", "Built-in hybrid solver.", 0},
    {"qr", 3, "ZV_LINSOLVER_DENSEQR", "Dense QR factorization.", 0},
    {"ma27", 4, "ZV_LINSOLVER_MA27", "MA27.", 0},
    {"ma57", 5, "ZV_LINSOLVER_MA57", "MA57.", 0},
    {"mklpardiso", 6, "ZV_LINSOLVER_MKLPARDISO", "MKL PARDISO.", 0},
    {"ma97", 7, "ZV_LINSOLVER_MA97", "MA97.", 0},
    {"ma86", 8, "ZV_LINSOLVER_MA86", "MA86.", 0},
    {"apple", 9, "ZV_LINSOLVER_APPLE", "Sparse solver of the Apple platform.", 0},
};
// The row is internal, so both values stay out of the listings even though neither is marked
// hidden. The tolerance that goes with the value 1 is linsolver_inexacttol, which is internal too
// and limited to 0.0 to 1.0.
constexpr ParamValueDef kLinsolverInexactValues[] = {
    {"no", 0, "ZV_LINSOLVER_INEXACT_NO", "Exact solutions.", 0},
    {"yes", 1, "ZV_LINSOLVER_INEXACT_YES", "Inexact solutions allowed.", 0},
};
// The three values form a scale from never through when needed to always, with the default at the
// lower end. Any test for possible out-of-core work has to accept 1 as well as 2.
constexpr ParamValueDef kLinsolverOocValues[] = {
    {"no", 0, "ZV_LINSOLVER_OOC_NO", "Keep the factors in memory.", 0},
    {"maybe", 1, "ZV_LINSOLVER_OOC_MAYBE", "Go out of core when memory is short.", 0},
    {"yes", 2, "ZV_LINSOLVER_OOC_YES", "Always out of core.", 0},
};
// Two entries sound alike but differ: -1 leaves the choice to the solver, while 0 asks for the
// best of the orderings. The default item 0 is the value -1, so position and value are one apart
// over the whole list.
constexpr ParamValueDef kLinsolverOrderingValues[] = {
    {"auto", -1, "ZV_LINSOLVER_ORDERING_AUTO", "Let the solver choose.", 0},
    {"best", 0, "ZV_LINSOLVER_ORDERING_BEST", "Best of the available orderings.", 0},
    {"amd", 1, "ZV_LINSOLVER_ORDERING_AMD", "Approximate minimum degree.", 0},
    {"metis", 2, "ZV_LINSOLVER_ORDERING_METIS", "METIS nested dissection.", 0},
};
// The value 2 depends on need and 1 does not, so the numbers do not rank the amount of scaling.
// The default item 0 leaves the systems as they are.
constexpr ParamValueDef kLinsolverScalingValues[] = {
    {"none", 0, "ZV_LINSOLVER_SCALING_NONE", "No scaling.", 0},
    {"always", 1, "ZV_LINSOLVER_SCALING_ALWAYS", "Always scale.", 0},
    {"dynamic", 2, "ZV_LINSOLVER_SCALING_DYNAMIC", "Scale when needed.", 0},
};
// The value 0 is not an off switch here: it hands linear programs to the solver selected by
// nlp_algorithm. The default item 0 is the value -1, and the same numbers are used again for
// mip_root_lpalg and mip_node_lpalg.
constexpr ParamValueDef kLpAlgorithmValues[] = {
    {"auto", -1, "ZV_LP_ALG_AUTO", "Let the solver choose.", 0},
    {"nlp", 0, "ZV_LP_ALG_NLPALGORITHM", "Use the continuous solver chosen by nlp_algorithm.", 0},
    {"primalsimplex", 1, "ZV_LP_ALG_PRIMALSIMPLEX", "Primal simplex method.", 0},
    {"dualsimplex", 2, "ZV_LP_ALG_DUALSIMPLEX", "Dual simplex method.", 0},
    {"barrier", 3, "ZV_LP_ALG_BARRIER", "Barrier method of the LP engine.", 0},
    {"pdlp", 4, "ZV_LP_ALG_PDLP", "First-order primal-dual method.", 0},
};
// The first entry is named "none" and not "no", and a name is part of what the documentation calls
// print. The default item 0 is the value 0, so no separate log files appear.
constexpr ParamValueDef kMaOutsubValues[] = {
    {"none", 0, "ZV_MA_OUTSUB_NONE", "No log files.", 0},
    {"yes", 1, "ZV_MA_OUTSUB_YES", "One log file per algorithm.", 0},
};
// The row passes item 1, so the first optimal solution ends the run. kTunerTerminateValues has the
// same four names and numbers but a row with item 0, so the tuner lets its solves run to the end
// by default.
constexpr ParamValueDef kMaTerminateValues[] = {
    {"all", 0, "ZV_MA_TERMINATE_ALL", "Run every solve to the end.", 0},
    {"optimal", 1, "ZV_MA_TERMINATE_OPTIMAL", "Stop at the first optimal solution.", 0},
    {"feasible", 2, "ZV_MA_TERMINATE_FEASIBLE", "Stop at the first feasible solution.", 0},
    {"any", 3, "ZV_MA_TERMINATE_ANY", "Stop after the first solve that ends.", 0},
};
// Entries 4 to 8 are hidden: nine values exist and four are counted. Since the hidden ones stand
// at the end, a listed index equals both the position and the number for the values that can be
// listed.
constexpr ParamValueDef kMipBranchruleValues[] = {
    {"auto", 0, "ZV_MIP_BRANCH_AUTO", "Let the solver choose.", 0},
    {"most_frac", 1, "ZV_MIP_BRANCH_MOSTFRAC", "Most fractional variable.", 0},
    {"pseudocost", 2, "ZV_MIP_BRANCH_PSEUDOCOST", "Pseudo-cost branching.", 0},
    {"strong", 3, "ZV_MIP_BRANCH_STRONG", "Strong branching.", 0},
    {"less_frac", 4, "ZV_MIP_BRANCH_LESSFRAC", "Least fractional variable.", 1},
    {"vectorlength", 5, "ZV_MIP_BRANCH_VECTORLENGTH", "Vector length branching.", 1},
    {"coefficient", 6, "ZV_MIP_BRANCH_COEFFICIENT", "Largest objective coefficient.", 1},
    {"guided", 7, "ZV_MIP_BRANCH_GUIDED", "Guided branching.", 1},
    {"linesearch", 8, "ZV_MIP_BRANCH_LINESEARCH", "Line search branching.", 1},
};
// The cut options share this scheme of -1, 0, 1 and 2, with a position one above the number. The
// default item 0 is the value -1, and the value 2 includes the root node, so a test for root cuts
// has to accept both 1 and 2.
constexpr ParamValueDef kMipCliqueValues[] = {
    {"auto", -1, "ZV_MIP_CLIQUE_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_CLIQUE_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_CLIQUE_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_CLIQUE_TREE", "Generate them at the root and in the tree.", 0},
};
// The numbers equal those of kMipCliqueValues, but the third column holds the constants of this
// option, so one array could not serve both. With item 0 as default the row starts at -1, which
// leaves the decision to the solver.
constexpr ParamValueDef kMipCutFlowcoverValues[] = {
    {"auto", -1, "ZV_MIP_CUT_FLOWCOVER_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_CUT_FLOWCOVER_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_CUT_FLOWCOVER_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_CUT_FLOWCOVER_TREE", "Generate them at the root and in the tree.", 0},
};
// Four entries are listed, so listed index 0 is the value -1 and listed index 3 is the value 2. A
// caller who wants to go from index to number has to read the entry instead of using the index.
constexpr ParamValueDef kMipCutProbingValues[] = {
    {"auto", -1, "ZV_MIP_CUT_PROBING_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_CUT_PROBING_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_CUT_PROBING_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_CUT_PROBING_TREE", "Generate them at the root and in the tree.", 0},
};
// The row is internal, so getParamDoc gives the fixed text "Internal parameter" and the value
// count is 0. The array still matters, as paramDefaultInt reads item 0 from it and returns -1.
constexpr ParamValueDef kMipCutStrategyValues[] = {
    {"auto", -1, "ZV_MIP_CUT_STRATEGY_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_CUT_STRATEGY_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_CUT_STRATEGY_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_CUT_STRATEGY_TREE", "Generate them at the root and in the tree.", 0},
};
// The default is item 1, root node only. The value 2 is hidden, so the count is 2 and the listing
// stops at the default, while the retained entry still gives the number a name and a constant.
constexpr ParamValueDef kMipCuttingPlaneValues[] = {
    {"none", 0, "ZV_MIP_CUTTINGPLANE_NONE", "No cutting planes.", 0},
    {"root", 1, "ZV_MIP_CUTTINGPLANE_ROOT", "At the root node only.", 0},
    {"all", 2, "ZV_MIP_CUTTINGPLANE_ALL", "At every node.", 1},
};
// Although there are only two states, the option is an enum and not a number, so its values have
// names and texts. The default item 0 writes nothing.
constexpr ParamValueDef kMipDebugValues[] = {
    {"none", 0, "ZV_MIP_DEBUG_NONE", "No debugging output.", 0},
    {"all", 1, "ZV_MIP_DEBUG_ALL", "All debugging output.", 0},
};
// The same four settings as for the other cut families, with the default -1 at item 0. The row has
// importance 1, while the clique, flow cover and probing rows have importance 2, so a listing by
// importance separates them.
constexpr ParamValueDef kMipGomoryValues[] = {
    {"auto", -1, "ZV_MIP_GOMORY_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_GOMORY_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_GOMORY_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_GOMORY_TREE", "Generate them at the root and in the tree.", 0},
};
// The value 1 adds branching on constraints to the branching on variables and does not replace it.
// The default item 0 stays with variables only.
constexpr ParamValueDef kMipGubBranchValues[] = {
    {"no", 0, "ZV_MIP_GUB_BRANCH_NO", "Branch on variables only.", 0},
    {"yes", 1, "ZV_MIP_GUB_BRANCH_YES", "Branch on such constraints too.", 0},
};
// The heuristic switches start at -1, so item 0 is automatic, item 1 is off and item 2 is on.
// Reading the stored number as a truth value would count the default -1 as on.
constexpr ParamValueDef kMipHeuristicFeaspumpValues[] = {
    {"auto", -1, "ZV_MIP_HEUR_FEASPUMP_AUTO", "Let the solver choose.", 0},
    {"off", 0, "ZV_MIP_HEUR_FEASPUMP_OFF", "Do not run it.", 0},
    {"on", 1, "ZV_MIP_HEUR_FEASPUMP_ON", "Run it.", 0},
};
// Three entries with the numbers -1, 0 and 1; the listed index is one above the number. The row
// takes item 0, so the solver decides unless the user sets 0 or 1.
constexpr ParamValueDef kMipHeuristicLocalsearchValues[] = {
    {"auto", -1, "ZV_MIP_HEUR_LOCALSEARCH_AUTO", "Let the solver choose.", 0},
    {"off", 0, "ZV_MIP_HEUR_LOCALSEARCH_OFF", "Do not run it.", 0},
    {"on", 1, "ZV_MIP_HEUR_LOCALSEARCH_ON", "Run it.", 0},
};
// The numbers are those of the other heuristic switches and the default is -1 again. Only the row
// differs in rank: this one has importance 3, the feasibility pump and local search rows have
// importance 1.
constexpr ParamValueDef kMipHeuristicMisqpValues[] = {
    {"auto", -1, "ZV_MIP_HEUR_MISQP_AUTO", "Let the solver choose.", 0},
    {"off", 0, "ZV_MIP_HEUR_MISQP_OFF", "Do not run it.", 0},
    {"on", 1, "ZV_MIP_HEUR_MISQP_ON", "Run it.", 0},
};
// This switch concerns the tree search; bar_mpec_heuristic is another option with another list, in
// which -1 does not occur. A value of -1 is therefore valid here and has no entry there.
constexpr ParamValueDef kMipHeuristicMpecValues[] = {
    {"auto", -1, "ZV_MIP_HEUR_MPEC_AUTO", "Let the solver choose.", 0},
    {"off", 0, "ZV_MIP_HEUR_MPEC_OFF", "Do not run it.", 0},
    {"on", 1, "ZV_MIP_HEUR_MPEC_ON", "Run it.", 0},
};
// From 0 upwards the number rises with the effort, so comparisons such as "at least 2" make sense,
// but -1 has to be dealt with first because it is the default and means undecided. The retired
// names "mip_heuristic" and id 2022 lead here with a warning and give no row.
constexpr ParamValueDef kMipHeuristicStrategyValues[] = {
    {"auto", -1, "ZV_MIP_HEUR_STRATEGY_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_HEUR_STRATEGY_NONE", "No heuristics.", 0},
    {"basic", 1, "ZV_MIP_HEUR_STRATEGY_BASIC", "Basic effort.", 0},
    {"advanced", 2, "ZV_MIP_HEUR_STRATEGY_ADVANCED", "Advanced effort.", 0},
    {"extensive", 3, "ZV_MIP_HEUR_STRATEGY_EXTENSIVE", "Extensive effort.", 0},
};
// There is no 0, so the default item 0 is the value 1. The value 2 refers to the iteration limit
// in mip_heuristic_maxit, which starts at 100 and accepts 0 or more.
constexpr ParamValueDef kMipHeuristicTerminateValues[] = {
    {"feasible", 1, "ZV_MIP_HEUR_TERMINATE_FEASIBLE", "Stop at the first feasible point.", 0},
    {"limit", 2, "ZV_MIP_HEUR_TERMINATE_LIMIT", "Stop at the iteration limit.", 0},
};
// The row passes item 1, so the derived constraints are added unless the user sets 0. Position and
// number agree, and both entries are listed.
constexpr ParamValueDef kMipImplicationsValues[] = {
    {"no", 0, "ZV_MIP_IMPLICATNS_NO", "Add no such constraints.", 0},
    {"yes", 1, "ZV_MIP_IMPLICATNS_YES", "Add them.", 0},
};
// The default item 0 keeps the variables integer. The value 2 speaks of binary variables alone, so
// it is not simply a stronger form of 1, which relaxes integer variables in general.
constexpr ParamValueDef kMipIntvarStrategyValues[] = {
    {"none", 0, "ZV_MIP_INTVAR_STRATEGY_NONE", "Keep them integer.", 0},
    {"relax", 1, "ZV_MIP_INTVAR_STRATEGY_RELAX", "Relax them to continuous.", 0},
    {"mpec", 2, "ZV_MIP_INTVAR_STRATEGY_MPEC",
     "Turn binary variables into complementarity constraints.", 0},
};
// The constant of the value 0 ends in NO, while the entry is named "none" as in the other cut
// lists. Code or documents that build constant names from value names would get this one wrong.
constexpr ParamValueDef kMipKnapsackValues[] = {
    {"auto", -1, "ZV_MIP_KNAPSACK_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_KNAPSACK_NO", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_KNAPSACK_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_KNAPSACK_TREE", "Generate them at the root and in the tree.", 0},
};
// This list has no entry for the tree, so its largest value is 1 and the count is 3. The value 2,
// valid for the neighbouring cut options, matches nothing here, and its documentation call returns
// -521.
constexpr ParamValueDef kMipLiftprojectValues[] = {
    {"auto", -1, "ZV_MIP_LIFTPROJECT_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_LIFTPROJECT_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_LIFTPROJECT_ROOT", "Generate them at the root node only.", 0},
};
// Automatic is 0 and is the default. This is a different numbering from that of mip_root_lpalg and
// mip_node_lpalg, where 0 refers to nlp_algorithm and the value 1 is the primal simplex method
// instead of a barrier method.
constexpr ParamValueDef kMipLpalgValues[] = {
    {"auto", 0, "ZV_MIP_LPALG_AUTO", "Let the solver choose.", 0},
    {"direct", 1, "ZV_MIP_LPALG_BAR_DIRECT", "Barrier method with direct steps.", 0},
    {"cg", 2, "ZV_MIP_LPALG_BAR_CG", "Barrier method with conjugate gradient steps.", 0},
    {"active", 3, "ZV_MIP_LPALG_ACT_CG", "Active-set method.", 0},
};
// The classic methods 2 and 4 are accepted when set but left out of the
// listings, value counts and value documentation.
constexpr ParamValueDef kMipMethodValues[] = {
    {"auto", 0, "ZV_MIP_METHOD_AUTO", "Let the solver choose.", 0},
    {"BB", 1, "ZV_MIP_METHOD_BB", "Branch and bound.", 0},
    {"HQG", 2, "ZV_MIP_METHOD_HQG", "Hybrid Quesada-Grossmann method.", 1},
    {"MISQP", 3, "ZV_MIP_METHOD_MISQP", "Mixed-integer SQP.", 0},
    {"BB_classic", 4, "ZV_MIP_METHOD_BB_CLASSIC", "Classic standard branch and bound.", 1},
};
// The numbering follows the other cut lists: the default item 0 is -1, and the tree setting 2
// covers the root as well. In the table the row sits between mip_method and mip_multistart because
// the rows are sorted by name.
constexpr ParamValueDef kMipMirValues[] = {
    {"auto", -1, "ZV_MIP_MIR_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_MIR_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_MIR_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_MIR_TREE", "Generate them at the root and in the tree.", 0},
};
// Off through item 0. The option is independent of ms_enable, which starts a multistart for
// continuous problems through a row of its own with the multistart tag.
constexpr ParamValueDef kMipMultistartValues[] = {
    {"off", 0, "ZV_MIP_MULTISTART_OFF", "No multistart.", 0},
    {"on", 1, "ZV_MIP_MULTISTART_ON", "Run a multistart.", 0},
};
// The numbers and names equal those of kLpAlgorithmValues, with the constants of this option in
// the third column. The default item 0 is the value -1; 0 passes the node relaxations on to a
// continuous solver.
constexpr ParamValueDef kMipNodeLpalgValues[] = {
    {"auto", -1, "ZV_MIP_NODE_LPALG_AUTO", "Let the solver choose.", 0},
    {"nlp", 0, "ZV_MIP_NODE_LPALG_NLPALGORITHM",
     "Use the continuous solver chosen by nlp_algorithm.", 0},
    {"primalsimplex", 1, "ZV_MIP_NODE_LPALG_PRIMALSIMPLEX", "Primal simplex method.", 0},
    {"dualsimplex", 2, "ZV_MIP_NODE_LPALG_DUALSIMPLEX", "Dual simplex method.", 0},
    {"barrier", 3, "ZV_MIP_NODE_LPALG_BARRIER", "Barrier method of the LP engine.", 0},
    {"pdlp", 4, "ZV_MIP_NODE_LPALG_PDLP", "First-order primal-dual method.", 0},
};
// The numbers 0 to 5 have the same meaning as in kNlpAlgorithmValues, but the list ends there: 6,
// the augmented Lagrangian method, has no entry for the nodes. The retired name "mip_nodealg"
// still reaches this option and its setting carries over.
constexpr ParamValueDef kMipNodeNlpalgValues[] = {
    {"auto", 0, "ZV_MIP_NODEALG_AUTO", "Let the solver choose.", 0},
    {"direct", 1, "ZV_MIP_NODEALG_BAR_DIRECT", "Barrier method with direct steps.", 0},
    {"cg", 2, "ZV_MIP_NODEALG_BAR_CG", "Barrier method with conjugate gradient steps.", 0},
    {"active", 3, "ZV_MIP_NODEALG_ACT_CG", "Active-set method.", 0},
    {"sqp", 4, "ZV_MIP_NODEALG_ACT_SQP", "Sequential quadratic programming.", 0},
    {"multi", 5, "ZV_MIP_NODEALG_MULTI", "Run several algorithms in parallel.", 0},
};
// The default is item 2, node lines with times. The value 4 is hidden, so four of the five values
// are listed, and the number does not simply rise with detail: 4 swaps in simplex iterations for
// the node lines.
constexpr ParamValueDef kMipOutlevelValues[] = {
    {"none", 0, "ZV_MIP_OUTLEVEL_NONE", "No log.", 0},
    {"iters", 1, "ZV_MIP_OUTLEVEL_ITERS", "One line per printed node.", 0},
    {"iterstime", 2, "ZV_MIP_OUTLEVEL_ITERSTIME", "Node lines with times.", 0},
    {"root", 3, "ZV_MIP_OUTLEVEL_ROOT", "Root node details as well.", 0},
    {"iterssimplex", 4, "ZV_MIP_OUTLEVEL_ITERS_ASIT", "Node lines with simplex iterations.", 1},
};
// The value 2 includes the logs of the value 1 and adds the problems, so a test for subproblem
// logs has to accept both. The default item 0 writes neither.
constexpr ParamValueDef kMipOutsubValues[] = {
    {"none", 0, "ZV_MIP_OUTSUB_NONE", "No subproblem logs.", 0},
    {"yes", 1, "ZV_MIP_OUTSUB_YES", "Log the subproblem solves.", 0},
    {"yesprob", 2, "ZV_MIP_OUTSUB_YESPROB",
     "Log the subproblem solves and write their problems.", 0},
};
// The default item 0 is automatic with the number 0. The value 2 brings in strong branching, whose
// effort has limits of its own in mip_strong_candlim, mip_strong_level and mip_strong_maxit.
constexpr ParamValueDef kMipPseudoinitValues[] = {
    {"auto", 0, "ZV_MIP_PSEUDOINIT_AUTO", "Let the solver choose.", 0},
    {"ave", 1, "ZV_MIP_PSEUDOINIT_AVE", "Average of known pseudo-costs.", 0},
    {"strong", 2, "ZV_MIP_PSEUDOINIT_STRONG", "Strong branching.", 0},
};
// These are bits and not alternatives: the row uses bitsetOpt, and its 1 is the default mask,
// which sets the first bit, and not a position, which would pick the hidden second entry. The mask
// 3 sets both bits, and 0 is possible without having an entry.
constexpr ParamValueDef kMipReducedCostFixValues[] = {
    {"on", 1, "ZV_REDUCED_COST_FIX_ON", "Fix variables by reduced costs.", 0},
    {"hardcheck", 2, "ZV_REDUCED_COST_FIX_HARD_CHECK", "Check every fixing strictly.", 1},
};
// The row passes item 1, so evaluations at fractional values are allowed by default. A model whose
// functions are defined only at integer points has to set 0.
constexpr ParamValueDef kMipRelaxableValues[] = {
    {"none", 0, "ZV_MIP_RELAXABLE_NONE", "Integer variables must stay integer in evaluations.", 0},
    {"all", 1, "ZV_MIP_RELAXABLE_ALL", "All integer variables may be relaxed.", 0},
};
// On by default through item 1. Swapping the two entries would turn the default into off, because
// the row refers to the position and not to the number 1.
constexpr ParamValueDef kMipRestartValues[] = {
    {"off", 0, "ZV_MIP_RESTART_OFF", "No restart.", 0},
    {"on", 1, "ZV_MIP_RESTART_ON", "Restart when useful.", 0},
};
// Same numbers as at the other nodes, but the root has its own option, so the two may use
// different methods. The default item 0 is the value -1 and the position is one above the number.
constexpr ParamValueDef kMipRootLpalgValues[] = {
    {"auto", -1, "ZV_MIP_ROOT_LPALG_AUTO", "Let the solver choose.", 0},
    {"nlp", 0, "ZV_MIP_ROOT_LPALG_NLPALGORITHM",
     "Use the continuous solver chosen by nlp_algorithm.", 0},
    {"primalsimplex", 1, "ZV_MIP_ROOT_LPALG_PRIMALSIMPLEX", "Primal simplex method.", 0},
    {"dualsimplex", 2, "ZV_MIP_ROOT_LPALG_DUALSIMPLEX", "Dual simplex method.", 0},
    {"barrier", 3, "ZV_MIP_ROOT_LPALG_BARRIER", "Barrier method of the LP engine.", 0},
    {"pdlp", 4, "ZV_MIP_ROOT_LPALG_PDLP", "First-order primal-dual method.", 0},
};
// The list matches kMipNodeNlpalgValues entry by entry except for the constants, which begin with
// ZV_MIP_ROOTALG here. The retired name "mip_rootalg" maps to this option and keeps its value.
constexpr ParamValueDef kMipRootNlpalgValues[] = {
    {"auto", 0, "ZV_MIP_ROOTALG_AUTO", "Let the solver choose.", 0},
    {"direct", 1, "ZV_MIP_ROOTALG_BAR_DIRECT", "Barrier method with direct steps.", 0},
    {"cg", 2, "ZV_MIP_ROOTALG_BAR_CG", "Barrier method with conjugate gradient steps.", 0},
    {"active", 3, "ZV_MIP_ROOTALG_ACT_CG", "Active-set method.", 0},
    {"sqp", 4, "ZV_MIP_ROOTALG_ACT_SQP", "Sequential quadratic programming.", 0},
    {"multi", 5, "ZV_MIP_ROOTALG_MULTI", "Run several algorithms in parallel.", 0},
};
// The number 1 is not in use, so the values are -1, 0, 2, 3 and 4. From 2 on a position equals the
// number, while the first two are one apart; the default item 0 is the value -1.
constexpr ParamValueDef kMipRoundingValues[] = {
    {"auto", -1, "ZV_MIP_ROUND_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_ROUND_NONE", "No rounding.", 0},
    {"heur_only", 2, "ZV_MIP_ROUND_HEURISTIC", "Fast heuristic only.", 0},
    {"nlp_sometimes", 3, "ZV_MIP_ROUND_NLP_SOME", "Solve a rounded subproblem sometimes.", 0},
    {"nlp_always", 4, "ZV_MIP_ROUND_NLP_ALWAYS", "Always solve a rounded subproblem.", 0},
};
// Here 0 is a real direction and not an off state, so the default item 0 means that the down
// branch is explored first. No entry leaves the choice to the solver.
constexpr ParamValueDef kMipSelectdirValues[] = {
    {"down", 0, "ZV_MIP_SELECTDIR_DOWN", "Down branch first.", 0},
    {"up", 1, "ZV_MIP_SELECTDIR_UP", "Up branch first.", 0},
};
// Automatic is 0 and the default. Depth first and best bound also occur together in the value 3,
// so a comparison with 1 alone does not cover every rule with a depth-first part.
constexpr ParamValueDef kMipSelectruleValues[] = {
    {"auto", 0, "ZV_MIP_SEL_AUTO", "Let the solver choose.", 0},
    {"depth_first", 1, "ZV_MIP_SEL_DEPTHFIRST", "Depth first.", 0},
    {"best_bound", 2, "ZV_MIP_SEL_BESTBOUND", "Best bound.", 0},
    {"combo_1", 3, "ZV_MIP_SEL_COMBO_1", "Depth first mixed with best bound.", 0},
};
// The value 2 is hidden, so two of three values are listed and its text cannot be asked for. The
// default item 0 waits for proven optimality, which the two mip_opt_gap options define through
// their tolerances.
constexpr ParamValueDef kMipTerminateValues[] = {
    {"optimal", 0, "ZV_MIP_TERMINATE_OPTIMAL", "Stop at proven optimality.", 0},
    {"feasible", 1, "ZV_MIP_TERMINATE_FEASIBLE", "Stop at the first integer-feasible point.", 0},
    {"heuristic", 2, "ZV_MIP_TERMINATE_HEURISTIC", "Stop at the first heuristic solution.", 1},
};
// The last of the cut lists with the common numbering: item 0 is -1, item 3 is 2. A change to the
// shared meaning of these numbers would have to be made in each such list, since none refers to
// another.
constexpr ParamValueDef kMipZerohalfValues[] = {
    {"auto", -1, "ZV_MIP_ZEROHALF_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_MIP_ZEROHALF_NONE", "Generate no such cuts.", 0},
    {"root", 1, "ZV_MIP_ZEROHALF_ROOT", "Generate them at the root node only.", 0},
    {"tree", 2, "ZV_MIP_ZEROHALF_TREE", "Generate them at the root and in the tree.", 0},
};
// The default is item 1, so a parallel multistart repeats its result unless the user gives that
// up. The seed in ms_seed is separate and decides which random points are drawn.
constexpr ParamValueDef kMsDeterministicValues[] = {
    {"no", 0, "ZV_MSDETERMINISTIC_NO", "Results may vary between runs.", 0},
    {"yes", 1, "ZV_MSDETERMINISTIC_YES", "Same result on every run.", 0},
};
// The option is called ms_enable, but its row constant is ZV_PARAM_MULTISTART and the value
// constants begin with ZV_MULTISTART. The retired name "multistart" leads to it with the setting
// kept. Off through item 0.
constexpr ParamValueDef kMsEnableValues[] = {
    {"no", 0, "ZV_MULTISTART_NO", "Single solve.", 0},
    {"yes", 1, "ZV_MULTISTART_YES", "Multistart.", 0},
};
// The two upper values are hidden, so two of four are listed. The row carries the multistart tag
// without an importance bit, which makes it one of the public rows that have no importance word.
constexpr ParamValueDef kMsInitptClusterValues[] = {
    {"none", 0, "ZV_MS_INITPT_CLUSTER_NONE", "No clustering.", 0},
    {"sl", 1, "ZV_MS_INITPT_CLUSTER_SL", "Single linkage clustering.", 0},
    {"ml", 2, "ZV_MS_INITPT_CLUSTER_ML", "Multi-level clustering.", 1},
    {"all", 3, "ZV_MS_INITPT_CLUSTER_ALL", "All clustering methods.", 1},
};
// Off through item 0. The names and numbers match kMaOutsubValues, but the log files belong to the
// solves of a multistart and not to the algorithms of a multi-algorithm run.
constexpr ParamValueDef kMsOutsubValues[] = {
    {"none", 0, "ZV_MS_OUTSUB_NONE", "No log files.", 0},
    {"yes", 1, "ZV_MS_OUTSUB_YES", "One log file per solve.", 0},
};
// The default is item 4, the last entry, and its strictness is set by ms_terminaterule_tol within
// 0.0 to 1.0. The value 0 refers to ms_maxsolves, where 0 in turn means an automatic number of
// solves. The first four values resemble kMaTerminateValues, except that 0 has another name.
constexpr ParamValueDef kMsTerminateValues[] = {
    {"maxsolves", 0, "ZV_MSTERMINATE_MAXSOLVES", "Stop after ms_maxsolves solves.", 0},
    {"optimal", 1, "ZV_MSTERMINATE_OPTIMAL", "Stop at the first optimal solution.", 0},
    {"feasible", 2, "ZV_MSTERMINATE_FEASIBLE", "Stop at the first feasible solution.", 0},
    {"any", 3, "ZV_MSTERMINATE_ANY", "Stop after the first solve that ends.", 0},
    {"rulebased", 4, "ZV_MSTERMINATE_RULEBASED", "Stop when more solves seem unlikely to help.", 0},
};
// The default item 0 is the value -1, so a position is one above the number. The value 0 switches
// the special initialization off, which differs from leaving the choice open.
constexpr ParamValueDef kNcvxQcqpInitValues[] = {
    {"auto", -1, "ZV_NCVX_QCQP_INIT_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_NCVX_QCQP_INIT_NONE", "No special initialization.", 0},
    {"linear", 1, "ZV_NCVX_QCQP_INIT_LINEAR", "Start from a linearization.", 0},
    {"hybrid", 2, "ZV_NCVX_QCQP_INIT_HYBRID", "Mix of the other strategies.", 0},
    {"penalty", 3, "ZV_NCVX_QCQP_INIT_PENALTY", "Start from a penalty problem.", 0},
    {"cvxquad", 4, "ZV_NCVX_QCQP_INIT_CVXQUAD", "Start from a convexified problem.", 0},
};
// The value 2 keeps the whole sequence of iterates and 1 only the latest, so the amount written
// grows with the number. The default item 0 saves nothing.
constexpr ParamValueDef kNewpointValues[] = {
    {"none", 0, "ZV_NEWPOINT_NONE", "Save nothing.", 0},
    {"saveone", 1, "ZV_NEWPOINT_SAVEONE", "Save the latest iterate.", 0},
    {"saveall", 2, "ZV_NEWPOINT_SAVEALL", "Save every iterate.", 0},
};
// The numbers begin at -2, so the row passes item 2 to make automatic, the value 0, the default;
// passing 0 would select "initpt". The first two entries are hidden: seven of nine are counted,
// and listed index 0 is "auto" at position 2. The retired names "alg" and "algorithm" lead here,
// while "direct" gives a warning and no row.
constexpr ParamValueDef kNlpAlgorithmValues[] = {
    {"initpt", -2, "ZV_ALG_INITPT", "Compute an initial point only.", 1},
    {"presolve", -1, "ZV_ALG_PRESOLVE", "Run the presolve only.", 1},
    {"auto", 0, "ZV_ALG_AUTOMATIC", "Let the solver choose.", 0},
    {"direct", 1, "ZV_ALG_BAR_DIRECT", "Barrier method with direct steps.", 0},
    {"cg", 2, "ZV_ALG_BAR_CG", "Barrier method with conjugate gradient steps.", 0},
    {"active", 3, "ZV_ALG_ACT_CG", "Active-set method.", 0},
    {"sqp", 4, "ZV_ALG_ACT_SQP", "Sequential quadratic programming.", 0},
    {"multi", 5, "ZV_ALG_MULTI", "Run several algorithms in parallel.", 0},
    {"al", 6, "ZV_ALG_AL", "Augmented Lagrangian method.", 0},
};
// The switch and the file name are separate options: this one decides whether a line is written,
// and out_csvname, NULL by default, names the file. The default item 0 writes no line.
constexpr ParamValueDef kOutCsvinfoValues[] = {
    {"no", 0, "ZV_OUT_CSVINFO_NO", "No CSV file.", 0},
    {"yes", 1, "ZV_OUT_CSVINFO_YES", "Write the CSV line.", 0},
};
// Hints are printed by default, since the row passes item 1. Both entries are listed, and position
// and number agree.
constexpr ParamValueDef kOutHintsValues[] = {
    {"no", 0, "ZV_OUT_HINTS_NO", "No hints.", 0},
    {"yes", 1, "ZV_OUT_HINTS_YES", "Print hints.", 0},
};
// The row is internal and has neither tag nor importance, so its values are not listed. The file
// name comes from out_jsonname, which is internal too, while the CSV pair above is public.
constexpr ParamValueDef kOutJsoninfoValues[] = {
    {"no", 0, "ZV_OUT_JSONINFO_NO", "No JSON report.", 0},
    {"yes", 1, "ZV_OUT_JSONINFO_YES", "Write the JSON report.", 0},
};
// The default item 0 overwrites existing output files, so a user who wants to keep earlier logs
// has to set 1. The setting is about output files in general and not about one of them.
constexpr ParamValueDef kOutappendValues[] = {
    {"no", 0, "ZV_OUTAPPEND_NO", "Overwrite.", 0},
    {"yes", 1, "ZV_OUTAPPEND_YES", "Append.", 0},
};
// The numbers rise with the amount printed, so a comparison such as "at least 3" is meaningful.
// The default is item 2, a line for every tenth iteration. The retired name "iprint" leads here,
// but its old setting does not carry over.
constexpr ParamValueDef kOutlevValues[] = {
    {"none", 0, "ZV_OUTLEV_NONE", "Print nothing.", 0},
    {"summary", 1, "ZV_OUTLEV_SUMMARY", "Summary only.", 0},
    {"iter_10", 2, "ZV_OUTLEV_ITER_10", "Every tenth iteration.", 0},
    {"iter", 3, "ZV_OUTLEV_ITER", "Every iteration.", 0},
    {"iter_verbose", 4, "ZV_OUTLEV_ITER_VERBOSE", "Every iteration in detail.", 0},
    {"iter_x", 5, "ZV_OUTLEV_ITER_X", "Every iteration with the iterate.", 0},
    {"all", 6, "ZV_OUTLEV_ALL", "Everything.", 0},
};
// Each value is a single bit, so the printouts can be combined: 1 + 4 = 5 asks for the model table
// and the presolved model, and 127 for all seven. The row is a bitset with the mask 0 as default,
// which prints nothing and needs no entry. A new entry has to take the next free bit, 128.
constexpr ParamValueDef kOutlevInternalValues[] = {
    {"app_table", 1, "ZV_OUTLEV_INTERNAL_APP_TABLE", "Print the model table.", 0},
    {"app_lp", 2, "ZV_OUTLEV_INTERNAL_APP_LP_PROB", "Print the application model.", 0},
    {"pre_lp", 4, "ZV_OUTLEV_INTERNAL_PRE_LP_PROB", "Print the presolved model.", 0},
    {"clp_lp", 8, "ZV_OUTLEV_INTERNAL_CLP_PROB", "Print each LP subproblem.", 0},
    {"clp_logs", 16, "ZV_OUTLEV_INTERNAL_CLP_LOGS", "Print the LP engine logs.", 0},
    {"feas_explain", 32, "ZV_OUTLEV_INTERNAL_FEAS_EXPLAIN",
     "Explain the feasibility of the final point.", 0},
    {"clear_names", 64, "ZV_OUTLEV_INTERNAL_CLEAR_NAMES", "Print names in plain form.", 0},
};
// The value 2 covers both targets, so a test for screen output has to accept 0 and 2, and a test
// for the file 1 and 2. The default item 0 is the screen. The old name "nout" only yields a
// warning.
constexpr ParamValueDef kOutmodeValues[] = {
    {"screen", 0, "ZV_OUTMODE_SCREEN", "Standard output.", 0},
    {"file", 1, "ZV_OUTMODE_FILE", "Log file.", 0},
    {"both", 2, "ZV_OUTMODE_BOTH", "Standard output and log file.", 0},
};
// On by default through item 1. The finer presolve options have rows of their own, and this switch
// comes before them in the name order of the table.
constexpr ParamValueDef kPresolveValues[] = {
    {"no", 0, "ZV_PRESOLVE_NO", "No presolve.", 0},
    {"yes", 1, "ZV_PRESOLVE_YES", "Presolve the problem.", 0},
};
// The row is internal but also carries the presolve tag, so the two kinds of flags do not exclude
// each other. The default item 0 prints nothing, and the number rises with the detail.
constexpr ParamValueDef kPresolveDbgValues[] = {
    {"none", 0, "ZV_PRESOLVEDBG_NONE", "No output.", 0},
    {"basic", 1, "ZV_PRESOLVEDBG_BASIC", "Basic output.", 0},
    {"verbose", 2, "ZV_PRESOLVEDBG_VERBOSE", "Detailed output.", 0},
};
// The default item 0 is the value -1 and leaves the choice open, while 0 forbids a shift. The
// numbers 0 to 2 go from no freedom to full freedom for the presolve.
constexpr ParamValueDef kPresolveInitptValues[] = {
    {"auto", -1, "ZV_PRESOLVE_INITPT_AUTO", "Let the solver choose.", 0},
    {"noshift", 0, "ZV_PRESOLVE_INITPT_NOSHIFT", "Never shift the initial point.", 0},
    {"linshift", 1, "ZV_PRESOLVE_INITPT_LINSHIFT", "Shift it for linear constraints only.", 0},
    {"anyshift", 2, "ZV_PRESOLVE_INITPT_ANYSHIFT", "Shift it as needed.", 0},
};
// There is no 0 here: a presolve without effort is chosen with the option presolve instead. The
// default item 0 is the value -1, and the two levels have numbers equal to their positions.
constexpr ParamValueDef kPresolveLevelValues[] = {
    {"auto", -1, "ZV_PRESOLVE_LEVEL_AUTO", "Let the solver choose.", 0},
    {"level1", 1, "ZV_PRESOLVE_LEVEL_1", "Basic reductions.", 0},
    {"level2", 2, "ZV_PRESOLVE_LEVEL_2", "Advanced reductions.", 0},
};
// The entries stand in the reverse of the usual order, so item 0 is "yes" with the value 1. The
// row passes 0 and the reduction is therefore on by default; sorting the list by number without
// changing the row would switch it off.
constexpr ParamValueDef kPresolveopBigmValues[] = {
    {"yes", 1, "ZV_PRESOLVEOP_BIGM_ON", "Apply it.", 0},
    {"no", 0, "ZV_PRESOLVEOP_BIGM_OFF", "Do not apply it.", 0},
};
// In the usual order, with item 1 as default, so this is on as well, although its row passes 1
// where the row of the big-M list passes 0. The row is internal and its values are not listed.
constexpr ParamValueDef kPresolveopCoeffTighteningValues[] = {
    {"no", 0, "ZV_PRESOLVEOP_COEFF_TIGHTENING_OFF", "Do not apply it.", 0},
    {"yes", 1, "ZV_PRESOLVEOP_COEFF_TIGHTENING_ON", "Apply it.", 0},
};
// The values are the bits 1, 2 and 4, and the row is a bitset with the mask 1, which is the first
// entry alone. The mask 7 asks for all three, and 0 for none without an entry of its own. Read as
// a position, the 1 would point at the second entry.
constexpr ParamValueDef kPresolveopDualfixValues[] = {
    {"auto", 1, "ZV_PRESOLVEOP_DUALFIX_AUTO", "Standard dual fixing.", 0},
    {"singvar_ineq", 2, "ZV_PRESOLVEOP_DUALFIX_SINGVAR_INEQ",
     "Dual fixing of singleton inequalities.", 0},
    {"linear_fix", 4, "ZV_PRESOLVEOP_DUALFIX_LINEAR_FIX", "Dual fixing of linear variables.", 0},
};
// On by default through item 1. The option is internal, with an id in the 4000 range, but it
// shares the presolve tag with the public presolve options.
constexpr ParamValueDef kPresolveopFixvarValues[] = {
    {"no", 0, "ZV_PRESOLVEOP_FIXVAR_OFF", "Do not apply it.", 0},
    {"yes", 1, "ZV_PRESOLVEOP_FIXVAR_ON", "Apply it.", 0},
};
// The default is item 1. The value 2 includes the removal of duplicates, as its text ends in
// "too", so a test for that step has to accept both nonzero values. The row is public, unlike
// those of the lists directly above and below.
constexpr ParamValueDef kPresolveopRedundantValues[] = {
    {"none", 0, "ZV_PRESOLVEOP_REDUNDANT_NONE", "Remove nothing.", 0},
    {"dupcon", 1, "ZV_PRESOLVEOP_REDUNDANT_DUPCON", "Remove duplicate constraints.", 0},
    {"depcon", 2, "ZV_PRESOLVEOP_REDUNDANT_DEPCON", "Remove dependent constraints too.", 0},
};
// The row is internal in spite of its id 1168, so the id range does not tell whether an option is
// public; the flag does. The default item 1 applies the reduction.
constexpr ParamValueDef kPresolveopSingvarValues[] = {
    {"no", 0, "ZV_PRESOLVEOP_SINGVAR_NO", "Do not apply it.", 0},
    {"yes", 1, "ZV_PRESOLVEOP_SINGVAR_YES", "Apply it.", 0},
};
// The default item 0 is the value -1, and from 0 upwards the number rises with the amount of
// substitution. The limits and tolerances of the substitution are options of their own, some of
// them internal.
constexpr ParamValueDef kPresolveopSubstitutionValues[] = {
    {"auto", -1, "ZV_PRESOLVEOP_SUBSTITUTION_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_PRESOLVEOP_SUBSTITUTION_NONE", "No substitution.", 0},
    {"simple", 1, "ZV_PRESOLVEOP_SUBSTITUTION_SIMPLE", "Simple substitutions only.", 0},
    {"all", 2, "ZV_PRESOLVEOP_SUBSTITUTION_ALL", "All substitutions.", 0},
};
// The last entry has the number 4 at position 3 and is hidden, while the numbers 2 and 3 have no
// entry. Three values are listed, and the default item 0 is the value -1. A loop over numbers
// would miss this layout, so the entries have to be walked by position.
constexpr ParamValueDef kPresolveopTightenValues[] = {
    {"auto", -1, "ZV_PRESOLVEOP_TIGHTEN_AUTO", "Let the solver choose.", 0},
    {"none", 0, "ZV_PRESOLVEOP_TIGHTEN_NONE", "No tightening.", 0},
    {"varbnd", 1, "ZV_PRESOLVEOP_TIGHTEN_VARBND", "Tighten variable bounds.", 0},
    {"multipass", 4, "ZV_PRESOLVEOP_TIGHTEN_VARBND_MULTIPASS",
     "Tighten variable bounds in several passes.", 1},
};
// The default is item 1, dropping at the end. The values name moments and conditions and are not a
// scale: 3 drops fewer bounds than 2, because it keeps the tight ones. The row carries the
// internal flag and no tag.
constexpr ParamValueDef kPresolveopVarbndDropRedundantValues[] = {
    {"none", 0, "ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_NONE", "Never drop them.", 0},
    {"final", 1, "ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_FINAL", "Drop them at the end.", 0},
    {"always", 2, "ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_ALWAYS", "Drop them at once.", 0},
    {"tight", 3, "ZV_PRESOLVEOP_VARBND_DROP_REDUNDANT_TIGHT", "Drop them unless tight.", 0},
};
// The default is item 1: scaling given by the user comes first and the internal one takes its
// place when there is none. The value 2 does without that substitute, and 3 ignores the scaling of
// the user.
constexpr ParamValueDef kScaleValues[] = {
    {"no", 0, "ZV_SCALE_NEVER", "No scaling.", 0},
    {"user_internal", 1, "ZV_SCALE_USER_INTERNAL", "User scaling, else internal scaling.", 0},
    {"user_none", 2, "ZV_SCALE_USER_NONE", "User scaling only.", 0},
    {"internal", 3, "ZV_SCALE_INTERNAL", "Internal scaling only.", 0},
};
// The default item 0 leaves the variables unscaled, while the option scale next to it is on by
// default. The two are set independently.
constexpr ParamValueDef kScaleVarsValues[] = {
    {"none", 0, "ZV_SCALE_VARS_NONE", "No variable scaling.", 0},
    {"bnds", 1, "ZV_SCALE_VARS_BNDS", "Scale by the bounds.", 0},
};
// The row passes item 1, so corrections are made when needed. The names follow the scale never,
// sometimes, always, with 0 as the off state, so any nonzero value allows such steps.
constexpr ParamValueDef kSocValues[] = {
    {"no", 0, "ZV_SOC_NO", "Never.", 0},
    {"maybe", 1, "ZV_SOC_MAYBE", "When needed.", 0},
    {"yes", 2, "ZV_SOC_YES", "Always.", 0},
};
// With the default item 0 the final iterate is returned, even if an earlier one was feasible and
// better. Only the value 1 asks for the best feasible iterate.
constexpr ParamValueDef kSoltypeValues[] = {
    {"final", 0, "ZV_SOLTYPE_FINAL", "Final iterate.", 0},
    {"bestfeas", 1, "ZV_SOLTYPE_BESTFEAS", "Best feasible iterate.", 0},
};
// Off through item 0, so primal and dual values given by the user do not by themselves ask for a
// warm start; the option has to be set to 1 as well.
constexpr ParamValueDef kStratWarmStartValues[] = {
    {"no", 0, "ZV_STRAT_WARM_START_NO", "Cold start.", 0},
    {"yes", 1, "ZV_STRAT_WARM_START_YES", "Warm start.", 0},
};
// Off through item 0. The remaining tuner options, such as the time limits and the options file,
// describe a tuner run and are separate from this switch.
constexpr ParamValueDef kTunerValues[] = {
    {"off", 0, "ZV_TUNER_OFF", "No tuning.", 0},
    {"on", 1, "ZV_TUNER_ON", "Run the tuner.", 0},
};
// The value 1 writes less than 2, so the number rises with the amount of files. This list has
// three states, while the related lists for multistart and multi-algorithm runs have two, where 1
// already means a file per solve.
constexpr ParamValueDef kTunerOutsubValues[] = {
    {"none", 0, "ZV_TUNER_OUTSUB_NONE", "No log files.", 0},
    {"summary", 1, "ZV_TUNER_OUTSUB_SUMMARY", "Summary files only.", 0},
    {"all", 2, "ZV_TUNER_OUTSUB_ALL", "All log files.", 0},
};
// The row passes item 0, so each solve runs to its end and the tried settings can be compared on
// complete solves. The numbers equal those of kMaTerminateValues, whose default is 1 instead.
constexpr ParamValueDef kTunerTerminateValues[] = {
    {"all", 0, "ZV_TUNER_TERMINATE_ALL", "Run every solve to the end.", 0},
    {"optimal", 1, "ZV_TUNER_TERMINATE_OPTIMAL", "Stop at the first optimal solution.", 0},
    {"feasible", 2, "ZV_TUNER_TERMINATE_FEASIBLE", "Stop at the first feasible solution.", 0},
    {"any", 3, "ZV_TUNER_TERMINATE_ANY", "Stop after the first solve that ends.", 0},
};

}  // namespace

// A row holds the public id, the constant's name, the option name, the text, the typed part, the
// flags and the slot. Rows must stay sorted by name in byte order, as the name lookup halves this
// array. The underscore (95) sorts before lowercase letters (from 97), so blas_numthreads precedes
// blasoption, and a prefix comes first: ftol before ftol_iters. Ids follow no order. Adding an
// option takes a row at its sorted place, a matching slot in the options block and a higher
// paramCount; the checks below stop the build otherwise.
constexpr ParamDef paramTable[paramCount] = {
    {1109, "ZV_PARAM_ACT_LPALG", "act_lpalg",
     "Simplex or barrier algorithm the LP engine uses for the active-set LP subproblems.",
     enumOpt(kActLpalgValues, 0), TAG_AS | IMP_3, SLOT_act_lpalg},
    {1108, "ZV_PARAM_ACT_LPDUMPMPS", "act_lpdumpmps",
     "Write every LP subproblem of the active-set method to an MPS file.",
     enumOpt(kActLpdumpmpsValues, 0), 0, SLOT_act_lpdumpmps},
    {1098, "ZV_PARAM_ACT_LPFEASTOL", "act_lpfeastol",
     "Feasibility tolerance of the LP subproblems in the active-set method.",
     floatOpt(1e-8, AT_LEAST, 0.0, 0.0), TAG_AS | IMP_3, SLOT_act_lpfeastol},
    {1111, "ZV_PARAM_ACT_LPPENALTY", "act_lppenalty",
     "Which constraints are penalized in the active-set LP subproblems.",
     enumOpt(kActLppenaltyValues, 0), TAG_AS | IMP_1, SLOT_act_lppenalty},
    {1110, "ZV_PARAM_ACT_LPPRESOLVE", "act_lppresolve",
     "Presolve the LP subproblems of the active-set method in the LP engine.",
     enumOpt(kActLppresolveValues, 0), TAG_AS | IMP_3, SLOT_act_lppresolve},
    {1012, "ZV_PARAM_ACT_LPSOLVER", "act_lpsolver",
     "LP engine that solves the active-set LP subproblems.",
     enumOpt(kActLpsolverValues, 0), TAG_AS | IMP_1, SLOT_act_lpsolver},
    {1107, "ZV_PARAM_ACT_PARAMETRIC", "act_parametric",
     "Use a parametric LP to estimate the active set.",
     enumOpt(kActParametricValues, 1), TAG_AS | IMP_2, SLOT_act_parametric},
    {1092, "ZV_PARAM_ACT_QPALG", "act_qpalg",
     "Algorithm that solves the QP subproblems of the active-set method.",
     enumOpt(kActQpalgValues, 0), TAG_AS | IMP_1, SLOT_act_qpalg},
    {1128, "ZV_PARAM_ACT_QPPENALTY", "act_qppenalty",
     "Whether the constraints of the active-set QP subproblems are penalized.",
     enumOpt(kActQppenaltyValues, 0), TAG_AS | IMP_2, SLOT_act_qppenalty},
    {1171, "ZV_PARAM_AL_INITPENALTY", "al_initpenalty",
     "Initial penalty parameter of the augmented Lagrangian method (0 chooses it automatically).",
     floatOpt(0.0, RANGE, 0.0, 1e16), TAG_AL | IMP_2, SLOT_al_initpenalty},
    {1172, "ZV_PARAM_AL_MAXPENALTY", "al_maxpenalty",
     "Largest penalty parameter of the augmented Lagrangian method.",
     floatOpt(1e10, RANGE, 0.0, 1e16), TAG_AL | IMP_2, SLOT_al_maxpenalty},
    {4017, "ZV_PARAM_AL_METHOD", "al_method",
     "Subproblem solver of the augmented Lagrangian method.",
     enumOpt(kAlMethodValues, 0), TAG_AL | IMP_1 | INTERNAL, SLOT_al_method},
    {1113, "ZV_PARAM_BAR_CONIC_ENABLE", "bar_conic_enable",
     "Handle second-order cone constraints as cones in the barrier method.",
     enumOpt(kBarConicEnableValues, 0), TAG_BA | IMP_1, SLOT_bar_conic_enable},
    {1058, "ZV_PARAM_BAR_DIRECTINTERVAL", "bar_directinterval",
     "Barrier iterations without a direct step before one is forced (negative is automatic).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_BA | IMP_1, SLOT_bar_directinterval},
    {1006, "ZV_PARAM_BAR_FEASIBLE", "bar_feasible",
     "Whether the barrier method looks for and keeps feasible iterates.",
     enumOpt(kBarFeasibleValues, 0), TAG_BA | IMP_1, SLOT_bar_feasible},
    {1021, "ZV_PARAM_BAR_FEASMODETOL", "bar_feasmodetol",
     "Constraint violation below which the barrier method switches to feasible mode.",
     floatOpt(0.0001, AT_LEAST, 0.0, 0.0), TAG_BA | IMP_3, SLOT_bar_feasmodetol},
    {1155, "ZV_PARAM_BAR_GLOBALIZE", "bar_globalize",
     "Globalization strategy of the barrier method.",
     enumOpt(kBarGlobalizeValues, 2), TAG_BA | IMP_2, SLOT_bar_globalize},
    {1025, "ZV_PARAM_BAR_INITMU", "bar_initmu",
     "Initial barrier parameter (0 or less is automatic).",
     floatOpt(-1.0, ANY, 0.0, 0.0), TAG_BA | IMP_2, SLOT_bar_initmu},
    {1093, "ZV_PARAM_BAR_INITPI_MPEC", "bar_initpi_mpec",
     "Initial penalty of the complementarity constraints in the barrier method.",
     floatOpt(0.0, AT_LEAST, 0.0, 0.0), TAG_BA | IMP_3, SLOT_bar_initpi_mpec},
    {1009, "ZV_PARAM_BAR_INITPT", "bar_initpt",
     "How the barrier method builds its initial point.",
     enumOpt(kBarInitptValues, 0), TAG_BA | IMP_2, SLOT_bar_initpt},
    {1132, "ZV_PARAM_BAR_INITSHIFTTOL", "bar_initshifttol",
     "Tolerance for shifting the initial point away from the bounds.",
     floatOpt(0.0001, AT_LEAST, 0.0, 0.0), 0, SLOT_bar_initshifttol},
    {1126, "ZV_PARAM_BAR_LINSYS", "bar_linsys",
     "Form of the linear system solved in each barrier iteration.",
     enumOpt(kBarLinsysValues, 0), TAG_BA | IMP_2, SLOT_bar_linsys},
    {1129, "ZV_PARAM_BAR_LINSYS_STORAGE", "bar_linsys_storage",
     "Memory use of the barrier linear systems.",
     enumOpt(kBarLinsysStorageValues, 0), TAG_BA | IMP_2, SLOT_bar_linsys_storage},
    {1117, "ZV_PARAM_BAR_MAXCORRECTORS", "bar_maxcorrectors",
     "Largest number of corrector steps per barrier iteration (negative is automatic).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_BA | IMP_2, SLOT_bar_maxcorrectors},
    {1039, "ZV_PARAM_BAR_MAXCROSSIT", "bar_maxcrossit",
     "Largest number of crossover iterations after the barrier method.",
     intOpt(0, AT_LEAST, 0, 0), TAG_BA | IMP_3, SLOT_bar_maxcrossit},
    {1154, "ZV_PARAM_BAR_MAXMU", "bar_maxmu",
     "Largest barrier parameter allowed.",
     floatOpt(1e16, RANGE, 3e-16, 1e16), TAG_BA | IMP_3, SLOT_bar_maxmu},
    {1043, "ZV_PARAM_BAR_MAXREFACTOR", "bar_maxrefactor",
     "Largest number of refactorizations per barrier iteration (negative is automatic).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_BA | IMP_3, SLOT_bar_maxrefactor},
    {1142, "ZV_PARAM_BAR_MPEC_HEURISTIC", "bar_mpec_heuristic",
     "Run a heuristic for complementarity constraints in the barrier method.",
     enumOpt(kBarMpecHeuristicValues, 0), TAG_BA | IMP_3, SLOT_bar_mpec_heuristic},
    {1004, "ZV_PARAM_BAR_MURULE", "bar_murule",
     "Rule that updates the barrier parameter.",
     enumOpt(kBarMuruleValues, 0), TAG_BA | IMP_1, SLOT_bar_murule},
    {1050, "ZV_PARAM_BAR_PENCONS", "bar_penaltycons",
     "Which constraints the barrier method penalizes.",
     enumOpt(kBarPenaltyconsValues, 0), TAG_BA | IMP_2, SLOT_bar_penaltycons},
    {1049, "ZV_PARAM_BAR_PENRULE", "bar_penaltyrule",
     "Rule that updates the penalty parameter of the barrier merit function.",
     enumOpt(kBarPenaltyruleValues, 0), TAG_BA | IMP_3, SLOT_bar_penaltyrule},
    {1079, "ZV_PARAM_BAR_REFINEMENT", "bar_refinement",
     "Refine the final barrier solution to improve its precision.",
     enumOpt(kBarRefinementValues, 0), TAG_BA | IMP_3, SLOT_bar_refinement},
    {1077, "ZV_PARAM_BAR_RELAXCONS", "bar_relaxcons",
     "Which constraints the barrier method relaxes.",
     enumOpt(kBarRelaxconsValues, 2), TAG_BA | IMP_2, SLOT_bar_relaxcons},
    {1102, "ZV_PARAM_BAR_SLACKBOUNDPUSH", "bar_slackboundpush",
     "Distance by which initial slacks are pushed away from their bounds (0 or less is automatic).",
     floatOpt(-1.0, ANY, 0.0, 0.0), TAG_BA | IMP_3, SLOT_bar_slackboundpush},
    {1104, "ZV_PARAM_BAR_SWITCHOBJ", "bar_switchobj",
     "Objective used when the barrier method switches to a feasibility problem.",
     enumOpt(kBarSwitchobjValues, 1), TAG_BA | IMP_3, SLOT_bar_switchobj},
    {1061, "ZV_PARAM_BAR_SWITCHRULE", "bar_switchrule",
     "When the barrier method switches to a feasibility problem.",
     enumOpt(kBarSwitchruleValues, 0), TAG_BA | IMP_3, SLOT_bar_switchrule},
    {1089, "ZV_PARAM_BAR_WATCHDOG", "bar_watchdog",
     "Use a watchdog in the barrier line search.",
     enumOpt(kBarWatchdogValues, 0), TAG_BA | IMP_3, SLOT_bar_watchdog},
    {1131, "ZV_PARAM_BFGS_SCALING", "bfgs_scaling",
     "Initial scaling of the quasi-Newton Hessian approximation.",
     enumOpt(kBfgsScalingValues, 0), TAG_DE | IMP_2, SLOT_bfgs_scaling},
    {1135, "ZV_PARAM_BLAS_NUMTHREADS", "blas_numthreads",
     "Threads used by the BLAS routines (0 follows numthreads).",
     intOpt(0, AT_LEAST, 0, 0), TAG_PA | IMP_2, SLOT_blas_numthreads},
    {1042, "ZV_PARAM_BLASOPTION", "blasoption",
     "Which BLAS library performs the dense linear algebra.",
     enumOpt(kBlasoptionValues, 0), TAG_GE | IMP_2, SLOT_blasoption},
    {1045, "ZV_PARAM_BLASOPTIONLIB", "blasoptionlib",
     "File name of the BLAS library loaded at run time.",
     stringOpt(nullptr), TAG_GE | IMP_3, SLOT_blasoptionlib},
    {1112, "ZV_PARAM_BNDRANGE", "bndrange",
     "Bounds of this magnitude or larger count as infinite.",
     floatOpt(1e20, AT_LEAST, 0.0, 0.0), TAG_GE | IMP_3, SLOT_bndrange},
    {1013, "ZV_PARAM_CG_MAXIT", "cg_maxit",
     "Largest number of conjugate gradient iterations per step (negative is automatic).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_GE | IMP_2, SLOT_cg_maxit},
    {1103, "ZV_PARAM_CG_PMEM", "cg_pmem",
     "Memory of the incomplete Cholesky preconditioner, in entries per row.",
     intOpt(10, AT_LEAST, 0, 0), TAG_GE | IMP_3, SLOT_cg_pmem},
    {1041, "ZV_PARAM_CG_PRECOND", "cg_precond",
     "Preconditioner of the conjugate gradient iterations.",
     enumOpt(kCgPrecondValues, 0), TAG_GE | IMP_2, SLOT_cg_precond},
    {1099, "ZV_PARAM_CG_STOPTOL", "cg_stoptol",
     "Relative stopping tolerance of the conjugate gradient iterations.",
     floatOpt(0.01, AT_LEAST, 0.0, 0.0), TAG_GE | IMP_3, SLOT_cg_stoptol},
    {1134, "ZV_PARAM_CONCURRENT_EVALS", "concurrent_evals",
     "Whether user callbacks may be evaluated from several threads at once.",
     enumOpt(kConcurrentEvalsValues, 1), TAG_PA | IMP_1, SLOT_concurrent_evals},
    {1138, "ZV_PARAM_CONIC_NUMTHREADS", "conic_numthreads",
     "Threads used by the cone computations (0 follows numthreads).",
     intOpt(0, ANY, 0, 0), TAG_PA | IMP_2, SLOT_conic_numthreads},
    {1114, "ZV_PARAM_CONVEX", "convex",
     "Whether the problem is declared convex.",
     enumOpt(kConvexValues, 0), TAG_GE | IMP_1, SLOT_convex},
    {1048, "ZV_PARAM_CPLEXLIB", "cplexlibname",
     "File name of the CPLEX library loaded at run time; when set it is the only library tried. A name from an options file is trusted input.",
     stringOpt(nullptr), TAG_AS | IMP_3, SLOT_cplexlibname},
    {1120, "ZV_PARAM_CPUPLATFORM", "cpuplatform",
     "Instruction set the numerical kernels assume.",
     enumOpt(kCpuplatformValues, 0), TAG_GE | IMP_2, SLOT_cpuplatform},
    {1087, "ZV_PARAM_DATACHECK", "datacheck",
     "Check the problem data for errors before solving.",
     enumOpt(kDatacheckValues, 1), TAG_GE | IMP_2, SLOT_datacheck},
    {1031, "ZV_PARAM_DEBUG", "debug",
     "Write debugging files during the solve.",
     enumOpt(kDebugValues, 0), TAG_OU | IMP_2, SLOT_debug},
    {4011, "ZV_PARAM_DEBUGOPTIONSNAME", "debugoptionsname",
     "File name of the debugging options file.",
     stringOpt(nullptr), INTERNAL, SLOT_debugoptionsname},
    {1020, "ZV_PARAM_DELTA", "delta",
     "Initial trust region radius factor.",
     floatOpt(1.0, AT_LEAST, 1e-14, 0.0), TAG_GE | IMP_3, SLOT_delta},
    {1080, "ZV_PARAM_DERIVCHECK", "derivcheck",
     "Which derivatives the derivative checker compares with finite differences.",
     enumOpt(kDerivcheckValues, 0), TAG_DE | IMP_1, SLOT_derivcheck},
    {1088, "ZV_PARAM_DERIVCHECK_TERMINATE", "derivcheck_terminate",
     "When the solve stops after the derivative check.",
     enumOpt(kDerivcheckTerminateValues, 0), TAG_DE | IMP_3, SLOT_derivcheck_terminate},
    {1082, "ZV_PARAM_DERIVCHECK_TOL", "derivcheck_tol",
     "Relative tolerance of the derivative checker.",
     floatOpt(1e-6, AT_LEAST, 0.0, 0.0), TAG_DE | IMP_3, SLOT_derivcheck_tol},
    {1081, "ZV_PARAM_DERIVCHECK_TYPE", "derivcheck_type",
     "Finite difference formula of the derivative checker.",
     enumOpt(kDerivcheckTypeValues, 0), TAG_DE | IMP_3, SLOT_derivcheck_type},
    {1159, "ZV_PARAM_EVAL_COST", "eval_cost",
     "How expensive the user function evaluations are.",
     enumOpt(kEvalCostValues, 0), TAG_GE | IMP_1, SLOT_eval_cost},
    {1116, "ZV_PARAM_EVAL_FCGA", "eval_fcga",
     "Evaluate functions and gradients together in one callback.",
     enumOpt(kEvalFcgaValues, 0), TAG_GE | IMP_3, SLOT_eval_fcga},
    {1022, "ZV_PARAM_FEASTOL", "feastol",
     "Relative feasibility tolerance (negative is automatic).",
     floatOpt(-1.0, AT_LEAST, -1.0, 0.0), TAG_TE | IMP_1, SLOT_feastol},
    {1023, "ZV_PARAM_FEASTOLABS", "feastol_abs",
     "Absolute feasibility tolerance (negative is automatic).",
     floatOpt(-1.0, AT_LEAST, -1.0, 0.0), TAG_TE | IMP_1, SLOT_feastol_abs},
    {1140, "ZV_PARAM_FINDIFF_ESTNOISE", "findiff_estnoise",
     "Estimate the noise in the function values for finite differences.",
     enumOpt(kFindiffEstnoiseValues, 0), TAG_DE | IMP_2, SLOT_findiff_estnoise},
    {1141, "ZV_PARAM_FINDIFF_NUMTHREADS", "findiff_numthreads",
     "Threads used for finite difference evaluations (0 follows numthreads).",
     intOpt(0, AT_LEAST, 0, 0), TAG_PA | IMP_2, SLOT_findiff_numthreads},
    {1123, "ZV_PARAM_FINDIFF_RELSTEPSIZE", "findiff_relstepsize",
     "Relative step size of finite differences (0 is automatic).",
     floatOpt(0.0, ANY, 0.0, 0.0), TAG_DE | IMP_2, SLOT_findiff_relstepsize},
    {1119, "ZV_PARAM_FINDIFF_TERMINATE", "findiff_terminate",
     "Stop when finite difference errors keep the solve from making progress.",
     enumOpt(kFindiffTerminateValues, 1), TAG_TE | IMP_2, SLOT_findiff_terminate},
    {1086, "ZV_PARAM_FSTOPVAL", "fstopval",
     "Stop when a feasible point reaches this objective value.",
     floatOpt(DBL_MAX, ANY, 0.0, 0.0), TAG_TE | IMP_2, SLOT_fstopval},
    {1090, "ZV_PARAM_FTOL", "ftol",
     "Stop when the objective changes less than this relative amount.",
     floatOpt(1e-15, AT_LEAST, 0.0, 0.0), TAG_TE | IMP_2, SLOT_ftol},
    {1091, "ZV_PARAM_FTOL_ITERS", "ftol_iters",
     "Number of consecutive iterations ftol must hold before stopping.",
     intOpt(5, AT_LEAST, 1, 0), TAG_TE | IMP_3, SLOT_ftol_iters},
    {1007, "ZV_PARAM_GRADOPT", "gradopt",
     "How gradients are computed.",
     enumOpt(kGradoptValues, 0), TAG_DE | IMP_1, SLOT_gradopt},
    {1062, "ZV_PARAM_HESSIAN_NO_F", "hessian_no_f",
     "Whether the Hessian may be requested without the objective part.",
     enumOpt(kHessianNoFValues, 0), TAG_DE | IMP_3, SLOT_hessian_no_f},
    {1008, "ZV_PARAM_HESSOPT", "hessopt",
     "How the Hessian of the Lagrangian is computed or approximated.",
     enumOpt(kHessoptValues, 0), TAG_DE | IMP_1, SLOT_hessopt},
    {1002, "ZV_PARAM_HONORBNDS", "honorbnds",
     "Whether iterates must satisfy the variable bounds.",
     enumOpt(kHonorbndsValues, 0), TAG_GE | IMP_1, SLOT_honorbnds},
    {1056, "ZV_PARAM_INFEASTOL", "infeastol",
     "Tolerance for declaring the problem infeasible.",
     floatOpt(1e-8, AT_LEAST, 0.0, 0.0), TAG_TE | IMP_2, SLOT_infeastol},
    {1124, "ZV_PARAM_INFEASTOL_ITERS", "infeastol_iters",
     "Number of consecutive iterations infeastol must hold before declaring infeasibility.",
     intOpt(50, AT_LEAST, 1, 0), TAG_TE | IMP_3, SLOT_infeastol_iters},
    {1097, "ZV_PARAM_INITPENALTY", "initpenalty",
     "Initial penalty parameter of the merit function.",
     floatOpt(10.0, AT_LEAST, 0.0, 0.0), TAG_GE | IMP_3, SLOT_initpenalty},
    {1158, "ZV_PARAM_INITPT_STRATEGY", "initpt_strategy",
     "Strategy that builds the initial point.",
     enumOpt(kInitptStrategyValues, 0), TAG_GE | IMP_1, SLOT_initpt_strategy},
    {1167, "ZV_PARAM_INITPTFILE", "initptfile",
     "File with initial values of the variables.",
     stringOpt(nullptr), TAG_GE | IMP_3, SLOT_initptfile},
    {1095, "ZV_PARAM_LINESEARCH", "linesearch",
     "Line search method.",
     enumOpt(kLinesearchValues, 0), TAG_GE | IMP_2, SLOT_linesearch},
    {1044, "ZV_PARAM_LINESEARCH_MAXTRIALS", "linesearch_maxtrials",
     "Largest number of trial points per line search.",
     intOpt(3, AT_LEAST, 0, 0), TAG_GE | IMP_3, SLOT_linesearch_maxtrials},
    {1057, "ZV_PARAM_LINSOLVER", "linsolver",
     "Linear solver of the KKT systems.",
     enumOpt(kLinsolverValues, 0), TAG_GE | IMP_1, SLOT_linsolver},
    {1083, "ZV_PARAM_LINSOLVER_INEXACT", "linsolver_inexact",
     "Allow inexact solutions of the linear systems.",
     enumOpt(kLinsolverInexactValues, 0), TAG_GE | IMP_3 | INTERNAL, SLOT_linsolver_inexact},
    {1084, "ZV_PARAM_LINSOLVER_INEXACTTOL", "linsolver_inexacttol",
     "Relative tolerance of inexact linear system solutions.",
     floatOpt(0.001, RANGE, 0.0, 1.0), TAG_GE | IMP_3 | INTERNAL, SLOT_linsolver_inexacttol},
    {1130, "ZV_PARAM_LINSOLVER_MAXITREF", "linsolver_maxitref",
     "Largest number of iterative refinement steps per linear solve.",
     intOpt(2, AT_LEAST, 0, 0), TAG_GE | IMP_3, SLOT_linsolver_maxitref},
    {1145, "ZV_PARAM_LINSOLVER_NODEAMALG", "linsolver_nodeamalg",
     "Node amalgamation threshold of the sparse factorization (0 keeps the default).",
     intOpt(0, AT_LEAST, 0, 0), TAG_GE | IMP_3, SLOT_linsolver_nodeamalg},
    {1136, "ZV_PARAM_LINSOLVER_NUMTHREADS", "linsolver_numthreads",
     "Threads used by the linear solver (0 follows numthreads).",
     intOpt(0, AT_LEAST, 0, 0), TAG_PA | IMP_2, SLOT_linsolver_numthreads},
    {1076, "ZV_PARAM_LINSOLVER_OOC", "linsolver_ooc",
     "Keep the factors of the linear solver out of core.",
     enumOpt(kLinsolverOocValues, 0), TAG_GE | IMP_3, SLOT_linsolver_ooc},
    {1144, "ZV_PARAM_LINSOLVER_ORDERING", "linsolver_ordering",
     "Fill-reducing ordering of the sparse factorization.",
     enumOpt(kLinsolverOrderingValues, 0), TAG_GE | IMP_2, SLOT_linsolver_ordering},
    {1029, "ZV_PARAM_LINSOLVER_PIVOTTOL", "linsolver_pivottol",
     "Pivot threshold of the sparse factorization.",
     floatOpt(1e-8, RANGE, 0.0, 0.5), TAG_GE | IMP_3, SLOT_linsolver_pivottol},
    {1156, "ZV_PARAM_LINSOLVER_SCALING", "linsolver_scaling",
     "Scaling of the linear systems before factorization.",
     enumOpt(kLinsolverScalingValues, 0), TAG_GE | IMP_2, SLOT_linsolver_scaling},
    {1038, "ZV_PARAM_LMSIZE", "lmsize",
     "Number of correction pairs kept by the limited-memory quasi-Newton Hessian.",
     intOpt(8, RANGE, 1, 100), TAG_DE | IMP_2, SLOT_lmsize},
    {1170, "ZV_PARAM_LP_ALGORITHM", "lp_algorithm",
     "Algorithm that solves linear programs.",
     enumOpt(kLpAlgorithmValues, 0), TAG_GE | IMP_1, SLOT_lp_algorithm},
    {1065, "ZV_PARAM_MA_MAXTIMEREAL", "ma_maxtime_real",
     "Wall clock time limit of a multi-algorithm run, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MA | IMP_2, SLOT_ma_maxtime_real},
    {1067, "ZV_PARAM_MA_OUTSUB", "ma_outsub",
     "Write a log file for each algorithm of a multi-algorithm run.",
     enumOpt(kMaOutsubValues, 0), TAG_MA | IMP_1, SLOT_ma_outsub},
    {1164, "ZV_PARAM_MA_SUB_MAXTIME", "ma_sub_maxtime",
     "Wall clock time limit of each algorithm in a multi-algorithm run, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MA | IMP_3, SLOT_ma_sub_maxtime},
    {1063, "ZV_PARAM_MA_TERMINATE", "ma_terminate",
     "When a multi-algorithm run stops.",
     enumOpt(kMaTerminateValues, 1), TAG_MA | IMP_1, SLOT_ma_terminate},
    {1085, "ZV_PARAM_MAXFEVALS", "maxfevals",
     "Largest number of function evaluations (negative means no limit).",
     intOpt(-1, ANY, 0, 0), TAG_TE | IMP_2, SLOT_maxfevals},
    {1014, "ZV_PARAM_MAXIT", "maxit",
     "Largest number of iterations.",
     intOpt(0, AT_LEAST, 0, 0), TAG_TE | IMP_1, SLOT_maxit},
    {1163, "ZV_PARAM_MAXTIME", "maxtime",
     "Wall clock time limit of the solve, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_TE | IMP_1, SLOT_maxtime},
    {1040, "ZV_PARAM_MAXTIMEREAL", "maxtime_real",
     "Wall clock time limit of one algorithm run, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_TE | IMP_1, SLOT_maxtime_real},
    {2002, "ZV_PARAM_MIP_BRANCHRULE", "mip_branchrule",
     "Rule that chooses the branching variable.",
     enumOpt(kMipBranchruleValues, 0), TAG_MI | IMP_1, SLOT_mip_branchrule},
    {2038, "ZV_PARAM_MIP_CLIQUE", "mip_clique",
     "Where clique cuts are generated.",
     enumOpt(kMipCliqueValues, 0), TAG_MI | IMP_2, SLOT_mip_clique},
    {2053, "ZV_PARAM_MIP_CUT_FLOWCOVER", "mip_cut_flowcover",
     "Where flow cover cuts are generated.",
     enumOpt(kMipCutFlowcoverValues, 0), TAG_MI | IMP_2, SLOT_mip_cut_flowcover},
    {2052, "ZV_PARAM_MIP_CUT_PROBING", "mip_cut_probing",
     "Where probing cuts are generated.",
     enumOpt(kMipCutProbingValues, 0), TAG_MI | IMP_2, SLOT_mip_cut_probing},
    {4007, "ZV_PARAM_MIP_CUT_STRATEGY", "mip_cut_strategy",
     "Where cuts are generated in general.",
     enumOpt(kMipCutStrategyValues, 0), INTERNAL, SLOT_mip_cut_strategy},
    {2035, "ZV_PARAM_MIP_CUTFACTOR", "mip_cutfactor",
     "Limit on the number of cuts relative to the number of constraints.",
     floatOpt(1.0, AT_LEAST, 0.0, 0.0), TAG_MI | IMP_2, SLOT_mip_cutfactor},
    {2044, "ZV_PARAM_MIP_CUTOFF", "mip_cutoff",
     "Objective cutoff: nodes that cannot beat it are pruned.",
     floatOpt(DBL_MAX, ANY, 0.0, 0.0), TAG_MI | IMP_3, SLOT_mip_cutoff},
    {2059, "ZV_PARAM_MIP_CUTOFFABS", "mip_cutoff_abs",
     "Absolute cutoff tolerance for pruning nodes.",
     floatOpt(1e-6, AT_LEAST, 0.0, 0.0), TAG_MI | IMP_2, SLOT_mip_cutoff_abs},
    {2060, "ZV_PARAM_MIP_CUTOFFREL", "mip_cutoff_rel",
     "Relative cutoff tolerance for pruning nodes.",
     floatOpt(0.0001, AT_LEAST, 0.0, 0.0), TAG_MI | IMP_2, SLOT_mip_cutoff_rel},
    {2043, "ZV_PARAM_MIP_CUTTINGPLANE", "mip_cutting_plane",
     "Where cutting planes are added.",
     enumOpt(kMipCuttingPlaneValues, 1), TAG_MI | IMP_2, SLOT_mip_cutting_plane},
    {4010, "ZV_PARAM_MIP_CUTTINGPLANE_RELTOL", "mip_cutting_plane_reltol",
     "Relative improvement cutting plane rounds must reach to continue.",
     floatOpt(0.001, ANY, 0.0, 0.0), INTERNAL, SLOT_mip_cutting_plane_reltol},
    {2013, "ZV_PARAM_MIP_DEBUG", "mip_debug",
     "Write debugging output of the branch and bound.",
     enumOpt(kMipDebugValues, 0), TAG_MI | IMP_2, SLOT_mip_debug},
    {2051, "ZV_PARAM_MIP_GOMORY", "mip_gomory",
     "Where Gomory cuts are generated.",
     enumOpt(kMipGomoryValues, 0), TAG_MI | IMP_1, SLOT_mip_gomory},
    {2015, "ZV_PARAM_MIP_GUB_BRANCH", "mip_gub_branch",
     "Branch on generalized upper bound constraints.",
     enumOpt(kMipGubBranchValues, 0), TAG_MI | IMP_3, SLOT_mip_gub_branch},
    {2042, "ZV_PARAM_MIP_HEUR_DIVING", "mip_heuristic_diving",
     "Bit mask of the diving heuristics to run (-1 is automatic).",
     intOpt(-1, RANGE, -1, 31), TAG_MI | IMP_1, SLOT_mip_heuristic_diving},
    {2040, "ZV_PARAM_MIP_HEUR_FEASPUMP", "mip_heuristic_feaspump",
     "Run the feasibility pump heuristic.",
     enumOpt(kMipHeuristicFeaspumpValues, 0), TAG_MI | IMP_1, SLOT_mip_heuristic_feaspump},
    {2045, "ZV_PARAM_MIP_HEUR_LNS", "mip_heuristic_lns",
     "Bit mask of the large neighborhood search heuristics to run (-1 is automatic).",
     intOpt(-1, RANGE, -1, 31), TAG_MI | IMP_2, SLOT_mip_heuristic_lns},
    {2054, "ZV_PARAM_MIP_HEUR_LOCALSEARCH", "mip_heuristic_localsearch",
     "Run the local search heuristic.",
     enumOpt(kMipHeuristicLocalsearchValues, 0), TAG_MI | IMP_1, SLOT_mip_heuristic_localsearch},
    {2023, "ZV_PARAM_MIP_HEUR_MAXIT", "mip_heuristic_maxit",
     "Largest number of iterations of a heuristic.",
     intOpt(100, AT_LEAST, 0, 0), TAG_MI | IMP_2, SLOT_mip_heuristic_maxit},
    {2049, "ZV_PARAM_MIP_HEUR_MISQP", "mip_heuristic_misqp",
     "Run the MISQP heuristic.",
     enumOpt(kMipHeuristicMisqpValues, 0), TAG_MI | IMP_3, SLOT_mip_heuristic_misqp},
    {2041, "ZV_PARAM_MIP_HEUR_MPEC", "mip_heuristic_mpec",
     "Run the MPEC heuristic.",
     enumOpt(kMipHeuristicMpecValues, 0), TAG_MI | IMP_1, SLOT_mip_heuristic_mpec},
    {2039, "ZV_PARAM_MIP_HEUR_STRATEGY", "mip_heuristic_strategy",
     "How much effort the primal heuristics get.",
     enumOpt(kMipHeuristicStrategyValues, 0), TAG_MI | IMP_1, SLOT_mip_heuristic_strategy},
    {2033, "ZV_PARAM_MIP_HEUR_TERMINATE", "mip_heuristic_terminate",
     "When the heuristics stop.",
     enumOpt(kMipHeuristicTerminateValues, 0), TAG_MI | IMP_2, SLOT_mip_heuristic_terminate},
    {2014, "ZV_PARAM_MIP_IMPLICATNS", "mip_implications",
     "Add constraints derived from logical implications.",
     enumOpt(kMipImplicationsValues, 1), TAG_MI | IMP_2, SLOT_mip_implications},
    {2056, "ZV_PARAM_MIP_INITPTFILE", "mip_initptfile",
     "File with initial values of the integer variables.",
     stringOpt(nullptr), TAG_MI | IMP_3, SLOT_mip_initptfile},
    {2009, "ZV_PARAM_MIP_INTEGERTOL", "mip_integer_tol",
     "Tolerance within which a value counts as integer.",
     floatOpt(1e-8, RANGE, 0.0, 1.0), TAG_MI | IMP_3, SLOT_mip_integer_tol},
    {2030, "ZV_PARAM_MIP_INTVAR_STRATEGY", "mip_intvar_strategy",
     "How integer variables are treated.",
     enumOpt(kMipIntvarStrategyValues, 0), TAG_MI | IMP_2, SLOT_mip_intvar_strategy},
    {2016, "ZV_PARAM_MIP_KNAPSACK", "mip_knapsack",
     "Where knapsack cover cuts are generated.",
     enumOpt(kMipKnapsackValues, 0), TAG_MI | IMP_2, SLOT_mip_knapsack},
    {2047, "ZV_PARAM_MIP_LIFTPROJECT", "mip_liftproject",
     "Where lift-and-project cuts are generated.",
     enumOpt(kMipLiftprojectValues, 0), TAG_MI | IMP_2, SLOT_mip_liftproject},
    {2019, "ZV_PARAM_MIP_LPALG", "mip_lpalg",
     "Algorithm that solves the LP subproblems of the branch and bound.",
     enumOpt(kMipLpalgValues, 0), TAG_MI | IMP_2, SLOT_mip_lpalg},
    {2021, "ZV_PARAM_MIP_MAXNODES", "mip_maxnodes",
     "Largest number of branch and bound nodes (0 means no limit).",
     intOpt(0, AT_LEAST, 0, 0), TAG_MI | IMP_2, SLOT_mip_maxnodes},
    {4005, "ZV_PARAM_MIP_MAX_SEPCONS", "mip_maxsepcons",
     "Largest number of constraints a cut separation round considers.",
     intOpt(10000, AT_LEAST, 0, 0), TAG_MI | IMP_3 | INTERNAL, SLOT_mip_maxsepcons},
    {2008, "ZV_PARAM_MIP_MAXSOLVES", "mip_maxsolves",
     "Largest number of subproblem solves (0 means no limit).",
     intOpt(0, AT_LEAST, 0, 0), TAG_MI | IMP_3, SLOT_mip_maxsolves},
    {2007, "ZV_PARAM_MIP_MAXTIMEREAL", "mip_maxtime_real",
     "Wall clock time limit of the branch and bound, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MI | IMP_1, SLOT_mip_maxtime_real},
    {2001, "ZV_PARAM_MIP_METHOD", "mip_method",
     "Method that solves problems with integer variables.",
     enumOpt(kMipMethodValues, 0), TAG_MI | IMP_1, SLOT_mip_method},
    {2037, "ZV_PARAM_MIP_MIR", "mip_mir",
     "Where mixed-integer rounding cuts are generated.",
     enumOpt(kMipMirValues, 0), TAG_MI | IMP_2, SLOT_mip_mir},
    {2046, "ZV_PARAM_MIP_MULTISTART", "mip_multistart",
     "Run a multistart at integer-feasible nodes.",
     enumOpt(kMipMultistartValues, 0), TAG_MI | IMP_3, SLOT_mip_multistart},
    {2058, "ZV_PARAM_MIP_NODE_LPALG", "mip_node_lpalg",
     "Algorithm that solves the LP relaxations at the nodes.",
     enumOpt(kMipNodeLpalgValues, 0), TAG_MI | IMP_1, SLOT_mip_node_lpalg},
    {2032, "ZV_PARAM_MIP_NODE_NLPALG", "mip_node_nlpalg",
     "Algorithm that solves the continuous relaxations at the nodes.",
     enumOpt(kMipNodeNlpalgValues, 0), TAG_MI | IMP_1, SLOT_mip_node_nlpalg},
    {2048, "ZV_PARAM_MIP_NUMTHREADS", "mip_numthreads",
     "Threads used by the branch and bound (0 is automatic).",
     intOpt(0, AT_LEAST, 0, 0), TAG_MI | TAG_PA | IMP_1, SLOT_mip_numthreads},
    {2004, "ZV_PARAM_MIP_OPTGAPABS", "mip_opt_gap_abs",
     "Absolute optimality gap at which the branch and bound stops.",
     floatOpt(1e-6, AT_LEAST, -1.0, 0.0), TAG_MI | IMP_1, SLOT_mip_opt_gap_abs},
    {2005, "ZV_PARAM_MIP_OPTGAPREL", "mip_opt_gap_rel",
     "Relative optimality gap at which the branch and bound stops.",
     floatOpt(0.0001, AT_LEAST, -1.0, 0.0), TAG_MI | IMP_1, SLOT_mip_opt_gap_rel},
    {2011, "ZV_PARAM_MIP_OUTINTERVAL", "mip_outinterval",
     "Print every N-th node in the branch and bound log.",
     intOpt(0, AT_LEAST, 0, 0), TAG_MI | IMP_1, SLOT_mip_outinterval},
    {2010, "ZV_PARAM_MIP_OUTLEVEL", "mip_outlevel",
     "What the branch and bound log shows.",
     enumOpt(kMipOutlevelValues, 2), TAG_MI | IMP_1, SLOT_mip_outlevel},
    {2012, "ZV_PARAM_MIP_OUTSUB", "mip_outsub",
     "Write a log of each subproblem solve.",
     enumOpt(kMipOutsubValues, 0), TAG_MI | IMP_3, SLOT_mip_outsub},
    {2026, "ZV_PARAM_MIP_PSEUDOINIT", "mip_pseudoinit",
     "How pseudo-costs are initialized.",
     enumOpt(kMipPseudoinitValues, 0), TAG_MI | IMP_3, SLOT_mip_pseudoinit},
    {4014, "ZV_PARAM_MIP_REDUCED_COST_FIX", "mip_reduced_cost_fix",
     "Fix variables by reduced cost arguments.",
     bitsetOpt(kMipReducedCostFixValues, 1), TAG_MI | IMP_3 | INTERNAL, SLOT_mip_reduced_cost_fix},
    {2031, "ZV_PARAM_MIP_RELAXABLE", "mip_relaxable",
     "Whether the integer variables may be evaluated at fractional values.",
     enumOpt(kMipRelaxableValues, 1), TAG_MI | IMP_2, SLOT_mip_relaxable},
    {2050, "ZV_PARAM_MIP_RESTART", "mip_restart",
     "Restart the branch and bound after root reductions.",
     enumOpt(kMipRestartValues, 1), TAG_MI | IMP_2, SLOT_mip_restart},
    {2057, "ZV_PARAM_MIP_ROOT_LPALG", "mip_root_lpalg",
     "Algorithm that solves the LP relaxation at the root.",
     enumOpt(kMipRootLpalgValues, 0), TAG_MI | IMP_1, SLOT_mip_root_lpalg},
    {2018, "ZV_PARAM_MIP_ROOT_NLPALG", "mip_root_nlpalg",
     "Algorithm that solves the continuous relaxation at the root.",
     enumOpt(kMipRootNlpalgValues, 0), TAG_MI | IMP_2, SLOT_mip_root_nlpalg},
    {2017, "ZV_PARAM_MIP_ROUNDING", "mip_rounding",
     "Rounding heuristic used at the nodes.",
     enumOpt(kMipRoundingValues, 0), TAG_MI | IMP_2, SLOT_mip_rounding},
    {2034, "ZV_PARAM_MIP_SELECTDIR", "mip_selectdir",
     "Child node explored first after branching.",
     enumOpt(kMipSelectdirValues, 0), TAG_MI | IMP_2, SLOT_mip_selectdir},
    {2003, "ZV_PARAM_MIP_SELECTRULE", "mip_selectrule",
     "Rule that selects the next node to explore.",
     enumOpt(kMipSelectruleValues, 0), TAG_MI | IMP_1, SLOT_mip_selectrule},
    {4004, "ZV_PARAM_MIP_SKIPFACTOR", "mip_skipfactor",
     "Controls how often node cut separation is skipped.",
     intOpt(-1, ANY, 0, 0), TAG_MI | IMP_3 | INTERNAL, SLOT_mip_skipfactor},
    {2028, "ZV_PARAM_MIP_STRONG_CANDLIM", "mip_strong_candlim",
     "Largest number of candidates tried in strong branching.",
     intOpt(128, AT_LEAST, 0, 0), TAG_MI | IMP_3, SLOT_mip_strong_candlim},
    {2029, "ZV_PARAM_MIP_STRONG_LEVEL", "mip_strong_level",
     "Number of tree levels on which strong branching is used.",
     intOpt(10, AT_LEAST, 0, 0), TAG_MI | IMP_3, SLOT_mip_strong_level},
    {2027, "ZV_PARAM_MIP_STRONG_MAXIT", "mip_strong_maxit",
     "Largest number of iterations of a strong branching solve.",
     intOpt(1000, AT_LEAST, 0, 0), TAG_MI | IMP_3, SLOT_mip_strong_maxit},
    {2055, "ZV_PARAM_MIP_SUB_MAXTIME", "mip_sub_maxtime",
     "Wall clock time limit of each subproblem solve, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MI | IMP_3, SLOT_mip_sub_maxtime},
    {2020, "ZV_PARAM_MIP_TERMINATE", "mip_terminate",
     "When the branch and bound stops.",
     enumOpt(kMipTerminateValues, 0), TAG_MI | IMP_1, SLOT_mip_terminate},
    {2036, "ZV_PARAM_MIP_ZEROHALF", "mip_zerohalf",
     "Where zero-half cuts are generated.",
     enumOpt(kMipZerohalfValues, 0), TAG_MI | IMP_2, SLOT_mip_zerohalf},
    {1078, "ZV_PARAM_MSDETERMINISTIC", "ms_deterministic",
     "Make a parallel multistart give the same result on every run.",
     enumOpt(kMsDeterministicValues, 1), TAG_MS | IMP_2, SLOT_ms_deterministic},
    {1033, "ZV_PARAM_MULTISTART", "ms_enable",
     "Solve from several start points.",
     enumOpt(kMsEnableValues, 0), TAG_MS | IMP_1, SLOT_ms_enable},
    {1149, "ZV_PARAM_MS_INITPT_CLUSTER", "ms_initpt_cluster",
     "Clustering of the multistart start points.",
     enumOpt(kMsInitptClusterValues, 0), TAG_MS, SLOT_ms_initpt_cluster},
    {1035, "ZV_PARAM_MSMAXBNDRANGE", "ms_maxbndrange",
     "Range used to draw start values of variables with infinite bounds.",
     floatOpt(1000.0, AT_LEAST, 0.0, 0.0), TAG_MS | IMP_2, SLOT_ms_maxbndrange},
    {1034, "ZV_PARAM_MSMAXSOLVES", "ms_maxsolves",
     "Largest number of multistart solves (0 is automatic).",
     intOpt(0, AT_LEAST, 0, 0), TAG_MS | IMP_1, SLOT_ms_maxsolves},
    {1037, "ZV_PARAM_MSMAXTIMEREAL", "ms_maxtime_real",
     "Wall clock time limit of the multistart, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MS | IMP_2, SLOT_ms_maxtime_real},
    {1051, "ZV_PARAM_MSNUMTOSAVE", "ms_num_to_save",
     "Number of distinct feasible points the multistart saves.",
     intOpt(0, AT_LEAST, 0, 0), TAG_MS | IMP_2, SLOT_ms_num_to_save},
    {1137, "ZV_PARAM_MS_NUMTHREADS", "ms_numthreads",
     "Threads used by the multistart (0 follows numthreads).",
     intOpt(0, AT_LEAST, 0, 0), TAG_MS | IMP_1, SLOT_ms_numthreads},
    {1068, "ZV_PARAM_MS_OUTSUB", "ms_outsub",
     "Write a log file for each multistart solve.",
     enumOpt(kMsOutsubValues, 0), TAG_MS | IMP_2, SLOT_ms_outsub},
    {1052, "ZV_PARAM_MSSAVETOL", "ms_savetol",
     "Tolerance within which two saved multistart points are the same.",
     floatOpt(1e-6, AT_LEAST, 0.0, 0.0), TAG_MS | IMP_2, SLOT_ms_savetol},
    {1066, "ZV_PARAM_MS_SEED", "ms_seed",
     "Seed of the random start points of the multistart.",
     intOpt(0, AT_LEAST, 0, 0), TAG_MS | IMP_2, SLOT_ms_seed},
    {1055, "ZV_PARAM_MSSTARTPTRANGE", "ms_startptrange",
     "Largest range around which multistart start points are drawn.",
     floatOpt(1e20, AT_LEAST, 0.0, 0.0), TAG_MS | IMP_1, SLOT_ms_startptrange},
    {1165, "ZV_PARAM_MS_SUB_MAXTIME", "ms_sub_maxtime",
     "Wall clock time limit of each multistart solve, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_MS | IMP_3, SLOT_ms_sub_maxtime},
    {1054, "ZV_PARAM_MSTERMINATE", "ms_terminate",
     "When the multistart stops.",
     enumOpt(kMsTerminateValues, 4), TAG_MS | IMP_1, SLOT_ms_terminate},
    {1160, "ZV_PARAM_MS_TERMINATERULE_TOL", "ms_terminaterule_tol",
     "Tolerance of the rule-based multistart stopping test.",
     floatOpt(0.0, RANGE, 0.0, 1.0), TAG_MS | IMP_1, SLOT_ms_terminaterule_tol},
    {1139, "ZV_PARAM_NCVX_QCQP_INIT", "ncvx_qcqp_init",
     "Initialization strategy for nonconvex quadratically constrained problems.",
     enumOpt(kNcvxQcqpInitValues, 0), TAG_GE | IMP_2, SLOT_ncvx_qcqp_init},
    {1001, "ZV_PARAM_NEWPOINT", "newpoint",
     "Save the iterates to a file.",
     enumOpt(kNewpointValues, 0), TAG_OU | IMP_2, SLOT_newpoint},
    {1003, "ZV_PARAM_NLP_ALGORITHM", "nlp_algorithm",
     "Algorithm that solves continuous problems.",
     enumOpt(kNlpAlgorithmValues, 2), TAG_GE | IMP_1, SLOT_nlp_algorithm},
    {1133, "ZV_PARAM_NUMTHREADS", "numthreads",
     "Threads used by the solver (-1 lets the solver choose, 0 reads OMP_NUM_THREADS).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_PA | IMP_1, SLOT_numthreads},
    {1026, "ZV_PARAM_OBJRANGE", "objrange",
     "Objective values beyond this magnitude make the problem unbounded.",
     floatOpt(1e20, AT_LEAST, 0.0, 0.0), TAG_GE | IMP_3, SLOT_objrange},
    {1027, "ZV_PARAM_OPTTOL", "opttol",
     "Relative optimality tolerance (negative is automatic).",
     floatOpt(-1.0, AT_LEAST, -1.0, 0.0), TAG_TE | IMP_1, SLOT_opttol},
    {1028, "ZV_PARAM_OPTTOLABS", "opttol_abs",
     "Absolute optimality tolerance (negative is automatic).",
     floatOpt(-1.0, AT_LEAST, -1.0, 0.0), TAG_TE | IMP_1, SLOT_opttol_abs},
    {1096, "ZV_PARAM_OUT_CSVINFO", "out_csvinfo",
     "Append a line of solve statistics to a CSV file.",
     enumOpt(kOutCsvinfoValues, 0), TAG_OU | IMP_3, SLOT_out_csvinfo},
    {1106, "ZV_PARAM_OUT_CSVNAME", "out_csvname",
     "File name of the CSV statistics file.",
     stringOpt(nullptr), TAG_OU | IMP_3, SLOT_out_csvname},
    {1115, "ZV_PARAM_OUT_HINTS", "out_hints",
     "Print hints about option settings.",
     enumOpt(kOutHintsValues, 1), TAG_OU | IMP_2, SLOT_out_hints},
    {4008, "ZV_PARAM_OUT_JSONINFO", "out_jsoninfo",
     "Write a JSON report of the solve.",
     enumOpt(kOutJsoninfoValues, 0), INTERNAL, SLOT_out_jsoninfo},
    {4009, "ZV_PARAM_OUT_JSONNAME", "out_jsonname",
     "File name of the JSON report.",
     stringOpt(nullptr), INTERNAL, SLOT_out_jsonname},
    {1046, "ZV_PARAM_OUTAPPEND", "outappend",
     "Append to output files instead of overwriting them.",
     enumOpt(kOutappendValues, 0), TAG_OU | IMP_2, SLOT_outappend},
    {1047, "ZV_PARAM_OUTDIR", "outdir",
     "Directory of the output files.",
     stringOpt(nullptr), TAG_OU | IMP_2, SLOT_outdir},
    {1015, "ZV_PARAM_OUTLEV", "outlev",
     "How much the solver prints.",
     enumOpt(kOutlevValues, 2), TAG_OU | IMP_1, SLOT_outlev},
    {4016, "ZV_PARAM_OUTLEV_INTERNAL", "outlev_internal",
     "Bit mask of internal debugging printouts.",
     bitsetOpt(kOutlevInternalValues, 0), INTERNAL, SLOT_outlev_internal},
    {1016, "ZV_PARAM_OUTMODE", "outmode",
     "Where the solver output goes.",
     enumOpt(kOutmodeValues, 0), TAG_OU | IMP_1, SLOT_outmode},
    {1105, "ZV_PARAM_OUTNAME", "outname",
     "File name of the log file.",
     stringOpt(nullptr), TAG_OU | IMP_2, SLOT_outname},
    {1059, "ZV_PARAM_PRESOLVE", "presolve",
     "Simplify the problem before solving it.",
     enumOpt(kPresolveValues, 1), TAG_PR | IMP_1, SLOT_presolve},
    {1053, "ZV_PARAM_PRESOLVEDEBUG", "presolve_dbg",
     "Debugging output of the presolve.",
     enumOpt(kPresolveDbgValues, 0), TAG_PR | INTERNAL, SLOT_presolve_dbg},
    {1127, "ZV_PARAM_PRESOLVE_INITPT", "presolve_initpt",
     "How the presolve may shift the initial point.",
     enumOpt(kPresolveInitptValues, 0), TAG_PR | IMP_2, SLOT_presolve_initpt},
    {1122, "ZV_PARAM_PRESOLVE_LEVEL", "presolve_level",
     "Effort of the presolve.",
     enumOpt(kPresolveLevelValues, 0), TAG_PR | IMP_2, SLOT_presolve_level},
    {1121, "ZV_PARAM_PRESOLVE_PASSES", "presolve_passes",
     "Largest number of presolve passes.",
     intOpt(10, AT_LEAST, 0, 0), TAG_PR | IMP_2, SLOT_presolve_passes},
    {1060, "ZV_PARAM_PRESOLVE_TOL", "presolve_tol",
     "Tolerance of the presolve reductions.",
     floatOpt(1e-6, AT_LEAST, 0.0, 0.0), TAG_PR | IMP_3, SLOT_presolve_tol},
    {4012, "ZV_PARAM_PRESOLVEOP_BIGM", "presolveop_bigm",
     "Presolve reduction of big-M constraints.",
     enumOpt(kPresolveopBigmValues, 0), TAG_PR | INTERNAL, SLOT_presolveop_bigm},
    {4015, "ZV_PARAM_PRESOLVEOP_COEFF_TIGHTENING", "presolveop_coeff_tightening",
     "Presolve tightening of constraint coefficients.",
     enumOpt(kPresolveopCoeffTighteningValues, 1), TAG_PR | INTERNAL,
     SLOT_presolveop_coeff_tightening},
    {1169, "ZV_PARAM_PRESOLVEOP_DUALFIX", "presolveop_dualfix",
     "Bit mask of the presolve dual fixing reductions.",
     bitsetOpt(kPresolveopDualfixValues, 1), TAG_PR | INTERNAL, SLOT_presolveop_dualfix},
    {4013, "ZV_PARAM_PRESOLVEOP_FIXVAR", "presolveop_fixvar",
     "Presolve fixing of variables.",
     enumOpt(kPresolveopFixvarValues, 1), TAG_PR | INTERNAL, SLOT_presolveop_fixvar},
    {1143, "ZV_PARAM_PRESOLVEOP_REDUNDANT", "presolveop_redundant",
     "Presolve removal of redundant constraints.",
     enumOpt(kPresolveopRedundantValues, 1), TAG_PR | IMP_2, SLOT_presolveop_redundant},
    {1168, "ZV_PARAM_PRESOLVEOP_SINGVAR", "presolveop_singvar",
     "Presolve reduction of singleton variables.",
     enumOpt(kPresolveopSingvarValues, 1), TAG_PR | INTERNAL, SLOT_presolveop_singvar},
    {1146, "ZV_PARAM_PRESOLVEOP_SUBSTITUTION", "presolveop_substitution",
     "Presolve substitution of variables.",
     enumOpt(kPresolveopSubstitutionValues, 0), TAG_PR | IMP_2, SLOT_presolveop_substitution},
    {1157, "ZV_PARAM_PRESOLVEOP_SUBSTITUTION_FILLIN", "presolveop_substitution_fillin",
     "Largest fill-in a presolve substitution may cause.",
     intOpt(10, AT_LEAST, 0, 0), TAG_PR | INTERNAL, SLOT_presolveop_substitution_fillin},
    {1162, "ZV_PARAM_PRESOLVEOP_SUBSTITUION_REL_FEAS_INCR", "presolveop_substitution_relfeasincr",
     "Largest relative feasibility loss a presolve substitution may cause.",
     floatOpt(0.01, AT_LEAST, 0.0, 0.0), TAG_PR | INTERNAL,
     SLOT_presolveop_substitution_relfeasincr},
    {1147, "ZV_PARAM_PRESOLVEOP_SUBSTITUTION_TOL", "presolveop_substitution_tol",
     "Tolerance of the presolve substitution.",
     floatOpt(0.01, AT_LEAST, 0.0, 0.0), TAG_PR | IMP_3, SLOT_presolveop_substitution_tol},
    {1148, "ZV_PARAM_PRESOLVEOP_SUBSTITUTION_ZERO_TOL", "presolveop_substitution_zero_tol",
     "Coefficients below this magnitude count as zero in presolve substitution.",
     floatOpt(1e-11, AT_LEAST, 0.0, 0.0), TAG_PR | INTERNAL, SLOT_presolveop_substitution_zero_tol},
    {1125, "ZV_PARAM_PRESOLVEOP_TIGHTEN", "presolveop_tighten",
     "Presolve tightening of variable bounds.",
     enumOpt(kPresolveopTightenValues, 0), TAG_PR | IMP_2, SLOT_presolveop_tighten},
    {1151, "ZV_PARAM_PRESOLVEOP_VARBND_ABS_MAX_VAL", "presolveop_varbnd_abs_max_val",
     "Largest magnitude of a variable bound derived by the presolve.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), INTERNAL, SLOT_presolveop_varbnd_abs_max_val},
    {1152, "ZV_PARAM_PRESOLVEOP_VARBND_DROP_REDUNDANT", "presolveop_varbnd_drop_redundant",
     "When bounds made redundant by the presolve are dropped.",
     enumOpt(kPresolveopVarbndDropRedundantValues, 1), INTERNAL,
     SLOT_presolveop_varbnd_drop_redundant},
    {1150, "ZV_PARAM_PRESOLVEOP_VARBND_REL_MIN_CHANGE", "presolveop_varbnd_rel_min_change",
     "Smallest relative change for which the presolve tightens a bound.",
     floatOpt(1000.0, AT_LEAST, 0.0, 0.0), INTERNAL, SLOT_presolveop_varbnd_rel_min_change},
    {1100, "ZV_PARAM_RESTARTS", "restarts",
     "Largest number of restarts (-1 is automatic).",
     intOpt(-1, AT_LEAST, -1, 0), TAG_GE | IMP_2, SLOT_restarts},
    {1101, "ZV_PARAM_RESTARTS_MAXIT", "restarts_maxit",
     "Iteration budget of each restart.",
     intOpt(0, AT_LEAST, 0, 0), TAG_GE | IMP_3, SLOT_restarts_maxit},
    {1017, "ZV_PARAM_SCALE", "scale",
     "Scaling of the problem.",
     enumOpt(kScaleValues, 1), TAG_GE | IMP_1, SLOT_scale},
    {1153, "ZV_PARAM_SCALE_VARS", "scale_vars",
     "Scaling of the variables.",
     enumOpt(kScaleVarsValues, 0), TAG_GE | IMP_2, SLOT_scale_vars},
    {4001, "ZV_PARAM_SIMPLEX_MAXIT", "simplex_maxit",
     "Largest number of simplex iterations (0 or less is automatic).",
     intOpt(0, ANY, 0, 0), INTERNAL, SLOT_simplex_maxit},
    {1019, "ZV_PARAM_SOC", "soc",
     "Use second-order correction steps.",
     enumOpt(kSocValues, 1), TAG_GE | IMP_3, SLOT_soc},
    {1161, "ZV_PARAM_SOLTYPE", "soltype",
     "Which point the solver returns.",
     enumOpt(kSoltypeValues, 0), TAG_GE | IMP_2, SLOT_soltype},
    {1118, "ZV_PARAM_STRAT_WARM_START", "strat_warm_start",
     "Warm start from the given primal and dual values.",
     enumOpt(kStratWarmStartValues, 0), TAG_GE | IMP_2, SLOT_strat_warm_start},
    {1070, "ZV_PARAM_TUNER", "tuner",
     "Search option settings that solve the problem fastest.",
     enumOpt(kTunerValues, 0), TAG_TU | IMP_1, SLOT_tuner},
    {1073, "ZV_PARAM_TUNER_MAXTIMEREAL", "tuner_maxtime_real",
     "Wall clock time limit of the tuner, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_TU | IMP_1, SLOT_tuner_maxtime_real},
    {1071, "ZV_PARAM_TUNER_OPTIONSFILE", "tuner_optionsfile",
     "File that lists the options and values the tuner tries.",
     stringOpt(nullptr), TAG_TU | IMP_1, SLOT_tuner_optionsfile},
    {1074, "ZV_PARAM_TUNER_OUTSUB", "tuner_outsub",
     "Log files the tuner writes for its solves.",
     enumOpt(kTunerOutsubValues, 0), TAG_TU | IMP_2, SLOT_tuner_outsub},
    {1166, "ZV_PARAM_TUNER_SUB_MAXTIME", "tuner_sub_maxtime",
     "Wall clock time limit of each tuner solve, in seconds.",
     floatOpt(1e8, AT_LEAST, 0.0, 0.0), TAG_TU | IMP_3, SLOT_tuner_sub_maxtime},
    {1075, "ZV_PARAM_TUNER_TERMINATE", "tuner_terminate",
     "When the tuner stops.",
     enumOpt(kTunerTerminateValues, 0), TAG_TU | IMP_1, SLOT_tuner_terminate},
    {1069, "ZV_PARAM_XPRESSLIB", "xpresslibname",
     "File name of the Xpress library loaded at run time; when set it is the only library tried. A name from an options file is trusted input.",
     stringOpt(nullptr), TAG_AS | IMP_3, SLOT_xpresslibname},
    {1030, "ZV_PARAM_XTOL", "xtol",
     "Stop when the relative step is smaller than this.",
     floatOpt(1e-12, AT_LEAST, 0.0, 0.0), TAG_TE | IMP_1, SLOT_xtol},
    {1094, "ZV_PARAM_XTOL_ITERS", "xtol_iters",
     "Number of consecutive iterations xtol must hold before stopping.",
     intOpt(0, AT_LEAST, 0, 0), TAG_TE | IMP_3, SLOT_xtol_iters},
};

// The fields are the retired id, the id that replaces it and whether the old setting still
// applies. The list is searched only after the current ids, so a retired id must not be given to a
// new row. With 1 in the last field the new row is returned: 1024, 2006 and 1064 all end at
// maxtime. With 0, as for 1018, the caller gets a warning and no row, because the values meant
// something else or cannot be taken over.
constexpr DeprecatedParamId deprecatedParamIds[deprecatedParamIdCount] = {
    {3001, 1133, 1},  // numthreads
    {3002, 1134, 1},  // concurrent_evals
    {3003, 1135, 1},  // blas_numthreads
    {3004, 1136, 1},  // linsolver_numthreads
    {3005, 1137, 1},  // ms_numthreads
    {3006, 1138, 1},  // conic_numthreads
    {1018, 1002, 0},  // honorbnds
    {2022, 2039, 0},  // mip_heuristic_strategy
    {1024, 1163, 1},  // maxtime
    {2006, 1163, 1},  // maxtime
    {1064, 1163, 1},  // maxtime
    {1036, 1163, 1},  // maxtime
    {1072, 1163, 1},  // maxtime
};

// Searched from the start and without regard to case after the exact lookup of current names has
// failed, so a name that is also a current option would never be reached here. The sorting is for
// readers; the search does not need it. "threads" leads to id 1133 and its setting is applied to
// numthreads, whereas "mip_heuristic" has 0 in the last field and only produces the warning.
constexpr DeprecatedParamName deprecatedParamNames[deprecatedParamNameCount] = {
    {"alg", 1003, 1},  // nlp_algorithm
    {"algorithm", 1003, 1},  // nlp_algorithm
    {"bar_initshiftol", 1132, 1},  // bar_initshifttol
    {"direct", 1003, 0},  // nlp_algorithm
    {"feasible", 1006, 1},  // bar_feasible
    {"feasmodetol", 1021, 1},  // bar_feasmodetol
    {"feastolabs", 1023, 1},  // feastol_abs
    {"initpt", 1009, 0},  // bar_initpt
    {"iprint", 1015, 0},  // outlev
    {"ma_maxtime_cpu", 1163, 1},  // maxtime
    {"maxcgit", 1013, 1},  // cg_maxit
    {"maxcrossit", 1039, 1},  // bar_maxcrossit
    {"maxtime_cpu", 1163, 1},  // maxtime
    {"mip_heuristic", 2039, 0},  // mip_heuristic_strategy
    {"mip_integral_gap_abs", 2004, 1},  // mip_opt_gap_abs
    {"mip_integral_gap_rel", 2005, 1},  // mip_opt_gap_rel
    {"mip_maxtime_cpu", 1163, 1},  // maxtime
    {"mip_nodealg", 2032, 1},  // mip_node_nlpalg
    {"mip_rootalg", 2018, 1},  // mip_root_nlpalg
    {"ms_maxtime_cpu", 1163, 1},  // maxtime
    {"mu", 1025, 1},  // bar_initmu
    {"multistart", 1033, 1},  // ms_enable
    {"nout", 1016, 0},  // outmode
    {"opttolabs", 1028, 1},  // opttol_abs
    {"par_blasnumthreads", 1135, 1},  // blas_numthreads
    {"par_concurrent_evals", 1134, 1},  // concurrent_evals
    {"par_conicnumthreads", 1138, 1},  // conic_numthreads
    {"par_lsnumthreads", 1136, 1},  // linsolver_numthreads
    {"par_msnumthreads", 1137, 1},  // ms_numthreads
    {"par_numthreads", 1133, 1},  // numthreads
    {"pivot", 1029, 1},  // linsolver_pivottol
    {"shiftinit", 1002, 0},  // honorbnds
    {"threads", 1133, 1},  // numthreads
    {"tuner_maxtime_cpu", 1163, 1},  // maxtime
};

// One entry pairs one flag with its printed word, so a combined flag word has to be taken apart
// before it is looked up: TAG_MI | IMP_1 gives "MIP" and "Importance 1". The internal mark has no
// entry. A flag without one has an empty word, as paramTagName describes.
constexpr ParamFlagWord paramFlagWords[paramFlagWordCount] = {
    {PARAM_TAG_ACTIVE_SET, "Active-Set"},
    {PARAM_TAG_BARRIER, "Barrier"},
    {PARAM_TAG_DERIVATIVES, "Derivatives"},
    {PARAM_TAG_GENERAL, "General"},
    {PARAM_TAG_MIP, "MIP"},
    {PARAM_TAG_MULTI_ALG, "Multi-algorithm"},
    {PARAM_TAG_MULTI_START, "Multi-start"},
    {PARAM_TAG_OUTPUT, "Output"},
    {PARAM_TAG_PARALLELISM, "Parallelism"},
    {PARAM_TAG_PRESOLVE, "Presolve"},
    {PARAM_TAG_TERMINATION, "Termination"},
    {PARAM_TAG_TUNER, "Tuner"},
    {PARAM_IMPORTANCE_1, "Importance 1"},
    {PARAM_IMPORTANCE_2, "Importance 2"},
    {PARAM_IMPORTANCE_3, "Importance 3"},
};

// Turns a type constant into the word used for it, and gives NULL for a number outside the known
// types, so a caller has to test the result before printing it.
const char *paramTypeName(int32_t type) {
  // The constant is used directly as the index, so the words must stand in the order of the type
  // constants, starting with PARAM_INTEGER at 0. A new type needs its word here and a new upper
  // limit in the range test below.
  static const char *const names[] = {"integer", "float", "string", "enum", "bitset"};
  return type >= PARAM_INTEGER && type <= PARAM_BITSET ? names[type] : nullptr;
}

// Compile-time agreement of the table with the options block.
namespace {

// The kind written in the slot list is pasted onto this prefix to find the C type the slot must
// have. Integer, enum and bitset slots share int32_t. A kind without such a macro does not expand
// and stops the build.
#define ZV_CTYPE_OF_int int32_t
#define ZV_CTYPE_OF_enum int32_t
#define ZV_CTYPE_OF_bitset int32_t
#define ZV_CTYPE_OF_float double
#define ZV_CTYPE_OF_string char *
// Takes the type from the declared member and not from the ctype column, so it compares the real
// options block with the kind. A float option stored in an int32_t member would fail here, before
// any code could write eight bytes into four.
#define ZV_CHECK_SLOT_CTYPE(name, ctype, kind)                                          \
  static_assert(std::is_same<decltype(SolverOptions::name), ZV_CTYPE_OF_##kind>::value, \
                "C type of slot " #name " does not match its kind");
// Expands to one assertion per slot, so the message names the slot that is wrong. The check looks
// at the options block alone; whether the table agrees with the kinds is tested by rowsMatchSlots
// through slotType.
ZV_SOLVER_OPTION_SLOTS(ZV_CHECK_SLOT_CTYPE)
#undef ZV_CHECK_SLOT_CTYPE

#define ZV_PARAM_TYPE_OF_int PARAM_INTEGER
#define ZV_PARAM_TYPE_OF_enum PARAM_ENUM
#define ZV_PARAM_TYPE_OF_bitset PARAM_BITSET
#define ZV_PARAM_TYPE_OF_float PARAM_FLOAT
#define ZV_PARAM_TYPE_OF_string PARAM_STRING
constexpr int32_t slotType[OPTION_SLOT_COUNT] = {
#define ZV_SLOT_TYPE(name, ctype, kind) ZV_PARAM_TYPE_OF_##kind,
    ZV_SOLVER_OPTION_SLOTS(ZV_SLOT_TYPE)
#undef ZV_SLOT_TYPE
};

// A comparison that can run at compile time, which std::strcmp is not required to do. It has to
// order names exactly as strcmp does, since the lookup by name uses strcmp on the order that is
// verified with this function.
constexpr int compareBytes(const char *a, const char *b) {
  // Testing the first text for its end is enough: if the second ends earlier, its zero differs
  // from the current character and the loop stops as well. Neither text is read past its
  // terminating zero.
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  // The casts give byte order whether or not char is signed. "ftol" against "ftol_iters" gives 0 -
  // 95 = -95, so the shorter name comes first; "maxit" against "maxtime" gives 105 - 116 = -11.
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<unsigned char>(*b);
}

// Shows that rows and slots pair up one to one. Each row must sit on the slot of its own name; the
// names are distinct because they ascend strictly, so the slots are distinct too, and with equal
// counts no slot is left without a row.
constexpr bool rowsMatchSlots() {
  // Without equal counts a slot could exist that no row describes, and its default would never
  // come from the table.
  if (OPTION_SLOT_COUNT != paramCount) return false;
  for (const ParamDef &row : paramTable) {
    // The range is tested before the slot is used as an index, so a wrong number ends in the
    // readable assertion message and not in an error about an array access during constant
    // evaluation.
    if (row.slot < 0 || row.slot >= OPTION_SLOT_COUNT) return false;
    // The type test catches a row built with the wrong helper, such as intOpt for an enum slot,
    // which the C type check cannot see because both are int32_t. The name test catches a slot
    // copied from a neighbouring row.
    if (slotType[row.slot] != row.type || compareBytes(optionSlotName[row.slot], row.name) != 0) {
      return false;
    }
  }
  return true;
}

// Comparing neighbours is enough to prove the order of the whole table, since the byte order is
// transitive. The result is what currentRowByName depends on when it discards half of the rows at
// each step.
constexpr bool namesStrictlyAscending() {
  for (int32_t r = 1; r < paramCount; ++r) {
    // Equality is refused along with a wrong order, so a duplicate name cannot get in. With two
    // equal names the binary search would return whichever it happened to probe first.
    if (compareBytes(paramTable[r - 1].name, paramTable[r].name) >= 0) return false;
  }
  return true;
}

// Protects the map from ids to rows, which has paramMaxId + 1 entries and is filled without a
// test. An id beyond that range would write outside the map, and a repeated id would hide the
// earlier row.
constexpr bool idsUniqueAndInRange() {
  for (int32_t r = 0; r < paramCount; ++r) {
    if (paramTable[r].id < 0 || paramTable[r].id > paramMaxId) return false;
    // Each row is compared with the rows before it, so each pair is tested once. The ids are not
    // sorted in the table, which is why comparing neighbours would not do; the quadratic cost
    // falls on the compiler and not on the program.
    for (int32_t q = 0; q < r; ++q) {
      if (paramTable[q].id == paramTable[r].id) return false;
    }
  }
  return true;
}

// Runs during compilation, so a mismatch between the table and the options block never reaches a
// running program. A new option therefore needs its row and its slot in the same change.
static_assert(rowsMatchSlots(), "every row needs the slot of its own name, of its own type");
// A row added at the end instead of at its sorted place fails here. Placing maxtime_real before
// maxtime would do so too, as the longer name compares greater than its prefix.
static_assert(namesStrictlyAscending(), "rows must be sorted by name in byte order");
// Covers the current rows only. The retired ids are not part of this test, so whoever adds an
// option has to check by eye that its id does not occur in deprecatedParamIds, where the new row
// would take precedence over the old mapping.
static_assert(idsUniqueAndInRange(), "option ids must be unique and within 0..paramMaxId");

}  // namespace
