// The options the tuner may vary and the built-in value range of each.
#include <initializer_list>

#include "options/param_table.h"
#include "options/tuner_file.h"

namespace {

// An inclusive range shared by several option names. Because kRanges is a static aggregate, the
// arrays behind these initializer lists live as long as the table; filling such a member from a
// temporary list later would leave it dangling.
struct TunerRange {
  int lo;
  int hi;
  std::initializer_list<const char *> names;
};

// A range applies in full only when a tuner line gives no values, and it then supplies hi - lo + 1
// integers. The lmsize row gives 100 - 1 + 1 = 100, exactly kTunerMaxValues, so a wider range
// would not fit the value slots. The lookup stops at the first match, so a name belongs in one row
// only.
const TunerRange kRanges[] = {
    {0, 1,
     {"findiff_terminate", "bar_mpec_heuristic", "bar_refinement", "act_lppresolve", "act_qppenalty",
      "bar_conic_enable", "convex", "linsolver_inexact", "cg_precond", "presolve", "scale", "mip_multistart",
      "mip_restart", "mip_liftproject", "mip_cutting_plane", "mip_gub_branch", "mip_heuristic_feaspump",
      "mip_heuristic_mpec", "mip_heuristic_misqp", "mip_heuristic_diving", "mip_heuristic_rins",
      "mip_heuristic_localsearch", "mip_implications", "mip_selectdir", "scale_vars"}},
    {0, 2,
     {"findiff_estnoise", "bar_switchobj", "act_parametric", "eval_cost", "honorbnds", "linsolver_ooc",
      "linsolver_scaling", "presolve_initpt", "soc", "mip_clique", "mip_gomory", "mip_cut_probing",
      "mip_cut_flowcover", "mip_knapsack", "mip_mir", "mip_zerohalf", "presolveop_redundant",
      "mip_cut_strategy", "bar_globalize"}},
    {0, 3,
     {"bar_feasible", "bar_relaxcons", "act_lpalg", "linesearch", "mip_heuristic_strategy",
      "mip_heuristic_lns", "presolveop_tighten"}},
    {0, 4, {"blasoption", "mip_heuristic", "mip_rounding", "ncvx_qcqp_init"}},
    {1, 2,
     {"bar_penaltyrule", "initpt_strategy", "linsolver_ordering", "presolve_level", "mip_heuristic_terminate",
      "mip_method", "mip_pseudoinit", "bar_linsys_storage", "bfgs_scaling"}},
    {1, 3,
     {"bar_initpt", "bar_penaltycons", "bar_switchrule", "act_lppenalty", "al_method", "act_lpsolver",
      "lpsolver", "act_qpalg", "mip_branchrule", "mip_lpalg", "mip_node_lpalg", "mip_root_lpalg",
      "mip_selectrule", "bar_linsys"}},
    {1, 4, {"algorithm", "nlp_algorithm", "lp_algorithm", "mip_rootalg", "mip_root_nlpalg"}},
    {1, 5, {"cpuplatform", "mip_nodealg", "mip_node_nlpalg"}},
    {1, 6, {"hessopt", "bar_murule"}},
    {1, 100, {"lmsize"}},
    {2, 8, {"linsolver"}},
};

// Tunable only with the values a file line lists.
const char *const kListedOnly[] = {
    "findiff_numthreads", "findiff_relstepsize", "bar_initshifttol", "bar_directinterval",
    "bar_feasmodetol", "bar_initmu", "linesearch_maxtrials", "bar_maxcorrectors", "bar_maxcrossit",
    "bar_maxrefactor", "delta", "feastol", "feastol_abs", "linsolver_inexacttol", "linsolver_nodeamalg",
    "linsolver_maxitref", "restarts", "restarts_maxit", "cg_maxit", "cg_pmem", "cg_stoptol", "objrange",
    "bndrange", "opttol", "opttol_abs", "par_blasnumthreads", "par_lsnumthreads", "par_conicnumthreads",
    "par_concurrent_evals", "par_numthreads", "blas_numthreads", "linsolver_numthreads", "conic_numthreads",
    "concurrent_evals", "numthreads", "mip_numthreads", "linsolver_pivottol", "presolve_passes",
    "presolve_tol", "xtol", "mip_cutfactor", "mip_cutoff", "mip_heuristic_maxit", "mip_integer_tol",
    "mip_maxnodes", "mip_maxsolves", "bar_maxmu",
};

}  // namespace

// Both output pointers must be valid, since they are written before the name is looked at.
// "HESSOPT" returns 2 with 1 and 6, "feastol" returns 1 with -1 and -1, and an unknown name
// returns 0 with -1 and -1.
int tunerOptionRange(const char *name, int *lo, int *hi) {
  *lo = -1;
  *hi = -1;
  // A null name counts as not tunable; the outputs have already been set to -1 by then.
  if (name == nullptr) return 0;
  for (const TunerRange &range : kRanges) {
    for (const char *tunable : range.names) {
      if (!equalIgnoringCase(name, tunable)) continue;
      *lo = range.lo;
      *hi = range.hi;
      return 2;
    }
  }
  // This list is searched only after the ranges, so a name present in both tables would be treated
  // as having a range.
  for (const char *tunable : kListedOnly) {
    if (equalIgnoringCase(name, tunable)) return 1;
  }
  return 0;
}
