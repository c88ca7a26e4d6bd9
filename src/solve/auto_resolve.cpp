/*
 * Settles the solver options the user left open, from the model's class and size and the Hessian
 * option, and logs the outcome. A Resolver takes a snapshot of the model facts, then runs its
 * rules from the specific to the general, writing through the pointers of AutoResolvedRefs and
 * into a few context members. Most rules fill a value only while it is still open, so an earlier
 * rule usually beats a later one. The algorithm comes early because the barrier and linear solver
 * rules depend on it. The report looks at the user's options, not the resolved values, to find
 * what was open.
 */
#include "solve/auto_resolve.h"

#include "context/model_instance.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

// What the rules know of the model and the context.
struct ModelFacts {
  bool lp, qp, qcqp, mpec, unconstrained, boundOnly, convex, overdetermined;
  bool ineqOrBounds;  // some inequality or finite variable bound
  bool conic;         // L2-norm structures
  bool hasCallbacks;
  bool mipSub, mipRoot, sqpQpSub;
  bool integer;
};

ModelFacts factsOf(const ZV_context *zc) {
  ModelFacts f{};
  f.lp = zc->pre_isLinear != 0;
  f.qp = zc->pre_isQuadratic != 0;
  f.qcqp = zc->pre_isQcqp != 0;
  f.mpec = zc->pre_isMpec != 0;
  f.unconstrained = zc->pre_isUnconstrained != 0;
  f.boundOnly = zc->pre_isBoundConstrained != 0;
  // Just the value 1 counts as convex; with any other value the rules for convex models stay out
  // of play.
  f.convex = zc->convexFlag == 1;
  f.overdetermined = zc->pre_isOverdetermined != 0;
  f.ineqOrBounds = zc->pre_nIneq + zc->pre_nFiniteBnds > 0;
  f.conic = zc->model != nullptr && zc->model->nL2Norms > 0;
  f.hasCallbacks = zc->model != nullptr && zc->model->nCallbacks > 0;
  f.mipSub = zc->isNodeSubproblem != 0;
  f.mipRoot = zc->isMipRootSubproblem != 0;
  f.sqpQpSub = zc->isSqpQpSubproblem != 0;
  f.integer = zc->integerModel != 0;
  return f;
}

bool barrier(int alg) { return alg == ZV_ALG_BAR_DIRECT || alg == ZV_ALG_BAR_CG; }
bool feasibleGet(int barFeasible) {
  return barFeasible == ZV_BAR_FEASIBLE_GET || barFeasible == ZV_BAR_FEASIBLE_GET_STAY;
}

// Nothing is left at AUTO: the resolution has nothing to do.
bool nothingAuto(const ZV_context *zc, const AutoResolvedRefs &r, const ModelFacts &f) {
  // The open mark differs by option: zero for these, -1 or a negative number for the next group,
  // and zero or below for the two real-valued ones. A linear model with lp_algorithm at AUTO still
  // counts as open, because lpAlgorithm has to run for it.
  const int allNonzero = *r.algorithm && *r.barInitpt && *r.barMurule && *r.barPenaltyrule && *r.actQpalg &&
                         *r.maxit && *r.linsolver && *r.linesearch && *r.xtolIters;
  return allNonzero != 0 && *r.barPenaltycons != -1 && *r.barSwitchrule != -1 && zc->resolvedBarLinsys != -1 &&
         *r.barInitmu > 0.0 && *r.barSlackboundpush > 0.0 && *r.barMaxcorrectors >= 0 &&
         *r.barDirectinterval >= 0 && zc->resolvedRestarts >= 0 && zc->resolvedNcvxQcqpInit >= 0 &&
         zc->blasSelection >= 0 && zc->resolvedInitptStrategy >= 0 &&
         !(f.lp && zc->options.lp_algorithm == ZV_LP_ALG_AUTO);
}

// The order of the calls in run sets the priority of the rules. The facts are fixed at
// construction, while the option values are read live, so a rule sees what the rules before it
// wrote. Keep the guards on the open marks when adding a rule, or a user's choice gets
// overwritten.
class Resolver {
 public:
  Resolver(ZV_context *zc, const AutoResolvedRefs &r) : zc_(zc), r_(r), f_(factsOf(zc)) {}
  void run();

 private:
  void chooseAlgorithm() {
    if (*r_.algorithm != 0) return;
    const int h = zc_->resolvedHessopt;
    *r_.algorithm = h == ZV_HESSOPT_PRODUCT_FINDIFF || h == ZV_HESSOPT_PRODUCT ? ZV_ALG_BAR_CG : ZV_ALG_BAR_DIRECT;
  }
  void barrierMurule() {
    // Needs a settled algorithm: one still at 0 would get rule 1 here, even if it became barrier
    // direct later.
    if (*r_.barMurule == 0) *r_.barMurule = *r_.algorithm == ZV_ALG_BAR_DIRECT ? 4 : 1;
  }
  void correctorsWhenBounded(int value) {
    // Without inequalities or finite bounds the value stays negative, and barrierRules picks it up
    // later.
    if (*r_.barMaxcorrectors < 0 && f_.ineqOrBounds) *r_.barMaxcorrectors = value;
  }
  void lpAlgorithm();
  void iterationsAndSwitchRule();
  void convexModel();
  void boundConstrained();
  void modelClass();
  void defaults();
  void startStrategy();
  bool allSetBeforeChoice(bool algorithmWasSet) const;
  void barrierRules();
  void solverRules();

  ZV_context *zc_;
  const AutoResolvedRefs &r_;
  const ModelFacts f_;
};

// Overrides an algorithm that was already set, unlike the other choices. The default case also
// covers AUTO, so a linear model goes to barrier direct unless lp_algorithm names something else;
// the NLPALGORITHM case leaves the general choice in force.
void Resolver::lpAlgorithm() {
  switch (zc_->options.lp_algorithm) {
    case ZV_LP_ALG_PRIMALSIMPLEX:
    case ZV_LP_ALG_DUALSIMPLEX: *r_.algorithm = ZV_ALG_ACT_CG; break;
    case ZV_LP_ALG_PDLP: *r_.algorithm = ZV_ALG_AL; break;
    case ZV_LP_ALG_NLPALGORITHM: break;
    default: *r_.algorithm = ZV_ALG_BAR_DIRECT; break;
  }
}

void Resolver::iterationsAndSwitchRule() {
  // Read before barrierRules fills it, so -1 still means that the user left the penalty option
  // open.
  const int cons = *r_.barPenaltycons;
  if (f_.mipSub) {
    if (*r_.maxit == 0) *r_.maxit = 3000;
    if (*r_.algorithm == 0) *r_.algorithm = ZV_ALG_BAR_DIRECT;
    // An unconstrained node or a penalty setting above 1 gives 0; otherwise the root subproblem
    // gets 2 and the other nodes get 3.
    if (*r_.barSwitchrule == -1) *r_.barSwitchrule = f_.unconstrained || cons > 1 ? 0 : f_.mipRoot ? 2 : 3;
    return;
  }
  if (*r_.maxit == 0) *r_.maxit = 10000;
  if (*r_.barSwitchrule != -1) return;
  // An overdetermined model rules out switching only while the penalty option is open: with cons
  // at 0 and inequalities present, it can still get the moderate rule.
  const bool never = f_.unconstrained || !f_.ineqOrBounds || f_.boundOnly || (f_.overdetermined && cons == -1) ||
                     feasibleGet(zc_->resolvedBarFeasible) || cons == 2 || cons == 3;
  *r_.barSwitchrule = never ? ZV_BAR_SWITCHRULE_NEVER : ZV_BAR_SWITCHRULE_MODERATE;
}

// Runs before modelClass and defaults so that its values win. For example, a convex quadratic
// model with bounds and everything open, solved by barrier direct, gets the convex start, rule 4,
// a direct interval of 0 and 5 correctors.
void Resolver::convexModel() {
  chooseAlgorithm();
  if (*r_.algorithm != ZV_ALG_BAR_DIRECT) return;
  const bool lpOrQp = f_.lp || f_.qp;
  if (*r_.barInitpt == 0) *r_.barInitpt = lpOrQp && f_.ineqOrBounds ? ZV_BAR_INITPT_CONVEX : ZV_BAR_INITPT_CENTRAL;
  if (*r_.barMurule == 0) *r_.barMurule = 4;
  // Must come before defaults, which would turn a negative interval into 10.
  if (*r_.barDirectinterval < 0 && lpOrQp) *r_.barDirectinterval = 0;
  correctorsWhenBounded(5);
}

void Resolver::boundConstrained() {
  chooseAlgorithm();
  if (*r_.algorithm == ZV_ALG_BAR_DIRECT) correctorsWhenBounded(5);
}

// The first matching class decides, so a model flagged both quadratic and quadratically
// constrained follows the first branch. Values already set by the convex or bound-constrained
// rules are kept.
void Resolver::modelClass() {
  if (f_.lp || f_.qp) {
    chooseAlgorithm();
    if (!barrier(*r_.algorithm)) return;
    barrierMurule();
    if (*r_.barInitpt == 0) {
      const bool convexStart = *r_.algorithm == ZV_ALG_BAR_DIRECT && f_.ineqOrBounds && f_.convex;
      *r_.barInitpt = convexStart ? ZV_BAR_INITPT_CONVEX : ZV_BAR_INITPT_CENTRAL;
    }
    // For the quadratic subproblems of SQP this branch leaves the count alone, so one still
    // negative is settled by barrierRules as 0 or 3.
    if (*r_.algorithm == ZV_ALG_BAR_DIRECT && !f_.sqpQpSub) correctorsWhenBounded(5);
  } else if (f_.qcqp) {
    boundConstrained();
  } else if (f_.mpec) {
    chooseAlgorithm();
    if (!barrier(*r_.algorithm)) return;
    barrierMurule();
    if (*r_.barInitpt == 0) *r_.barInitpt = ZV_BAR_INITPT_CENTRAL;
  }
}

void Resolver::defaults() {
  if (*r_.barInitmu <= 0.0) *r_.barInitmu = 0.1;
  if (*r_.barSlackboundpush <= 0.0) *r_.barSlackboundpush = 0.1;
  if (*r_.barDirectinterval < 0) *r_.barDirectinterval = 10;
  if (zc_->resolvedBarLinsys == -1) zc_->resolvedBarLinsys = 1;
  // Convex models and non-root nodes get no restarts; other solves, the root subproblem included,
  // get 3 unless convex.
  if (zc_->resolvedRestarts < 0) zc_->resolvedRestarts = (f_.mipSub && !f_.mipRoot) || f_.convex ? 0 : 3;
}

void Resolver::startStrategy() {
  // Settled first because the strategy test below reads it.
  if (zc_->resolvedNcvxQcqpInit < 0) zc_->resolvedNcvxQcqpInit = 0;
  if (zc_->resolvedInitptStrategy != -1) return;
  const bool cheap = !f_.hasCallbacks || zc_->options.eval_cost == ZV_EVAL_COST_INEXPENSIVE;
  // Strategy 2 needs a start that the user did not supply in full and evaluations that are cheap,
  // meaning no callbacks or an eval_cost marked inexpensive. Otherwise the choice is 1.
  zc_->resolvedInitptStrategy = zc_->resolvedNcvxQcqpInit <= 0 && zc_->primalInitMissing != 0 && cheap ? 2 : 1;
}

// The flag comes from before chooseAlgorithm, since by now the algorithm is set in either case. A
// true result makes run skip barrierRules and solverRules.
bool Resolver::allSetBeforeChoice(bool algorithmWasSet) const {
  return algorithmWasSet && *r_.barInitpt != 0 && *r_.barMurule != 0 && *r_.barPenaltyrule != 0 &&
         *r_.actQpalg != 0 && *r_.maxit != 0 && *r_.linsolver != 0 && *r_.barPenaltycons != -1 &&
         *r_.barSwitchrule != -1 && *r_.barInitmu > 0.0;
}

void Resolver::barrierRules() {
  if (barrier(*r_.algorithm)) {
    barrierMurule();
    if (*r_.barInitpt == 0) *r_.barInitpt = ZV_BAR_INITPT_CENTRAL;
    if (*r_.barPenaltyrule == 0) *r_.barPenaltyrule = 2;
    if (*r_.barPenaltycons == -1) {
      const int sw = *r_.barSwitchrule;
      *r_.barPenaltycons = feasibleGet(zc_->resolvedBarFeasible) || f_.overdetermined ? 2 : 0;
      // A moderate or aggressive switch rule takes precedence: an overdetermined model that would
      // get 2 gets 0 under either of them.
      if (sw == ZV_BAR_SWITCHRULE_MODERATE || sw == ZV_BAR_SWITCHRULE_AGGRESSIVE) *r_.barPenaltycons = 0;
    }
  }
  const int mu = *r_.barMurule;
  // Tests the user's option rather than the resolved count, so it also undoes an earlier choice.
  // With bar_murule set to 1 on a bounded convex quadratic model, convexModel writes 5 and this
  // line brings it back to 0.
  if (zc_->options.bar_maxcorrectors < 0 && (mu == 1 || mu == 2 || mu == 6 || mu == 7)) {
    *r_.barMaxcorrectors = 0;
  } else if (*r_.barMaxcorrectors < 0) {
    *r_.barMaxcorrectors = 3;
  }
}

void Resolver::solverRules() {
  const int alg = *r_.algorithm;
  if (zc_->linsolverCallback != nullptr && !barrier(alg)) {
    logMessage(zc_, "WARNING: linear solver callback option not yet available for this algorithm choice.\n");
    logMessage(zc_, "         Using internal linear solver.\n");
  }
  // INTERNAL is resolved like AUTO; naming a concrete solver is what keeps these size rules away.
  if (*r_.linsolver == ZV_LINSOLVER_AUTO || *r_.linsolver == ZV_LINSOLVER_INTERNAL) {
    // Widened before adding, so that large variable and constraint counts cannot overflow 32 bits.
    // With barrier direct, a size of 1500 gives MA27 in a node subproblem and HYBRID elsewhere,
    // while 5000 gives MA57 in both.
    const int64_t size = int64_t{zc_->pre_n} + zc_->pre_m;
    if (alg == ZV_ALG_BAR_DIRECT) {
      *r_.linsolver = f_.mipSub && size < 2000 ? ZV_LINSOLVER_MA27
                      : size < 5000            ? ZV_LINSOLVER_HYBRID
                                               : ZV_LINSOLVER_MA57;
    } else {
      *r_.linsolver = alg == ZV_ALG_BAR_CG || alg == ZV_ALG_ACT_CG || alg == ZV_ALG_ACT_SQP ? ZV_LINSOLVER_MA27
                                                                                           : ZV_LINSOLVER_MA57;
    }
  }
  if (*r_.actQpalg == 0) {
    const int h = zc_->resolvedHessopt;
    // The limit is strict: 1999 variables give 3 for both LBFGS and BFGS, while 2000 give 2 for
    // LBFGS and 1 for BFGS. Other Hessian options give 1 at either size.
    const bool small = zc_->pre_n < 2000;
    *r_.actQpalg = h == ZV_HESSOPT_LBFGS ? (small ? 3 : 2) : h == ZV_HESSOPT_BFGS ? (small ? 3 : 1) : 1;
  }
  if (*r_.linesearch == ZV_LINESEARCH_AUTO) *r_.linesearch = autoLinesearch(zc_);
}

void Resolver::run() {
  if (nothingAuto(zc_, r_, f_)) return;
  if (zc_->blasSelection == -1) zc_->blasSelection = 1;
  // Comes before the linear rules, which may still replace this choice.
  if (f_.conic && *r_.algorithm == 0) *r_.algorithm = ZV_ALG_BAR_DIRECT;
  if (f_.lp) lpAlgorithm();
  if (*r_.xtolIters == 0) *r_.xtolIters = f_.integer ? 1 : 3;
  iterationsAndSwitchRule();
  if (f_.convex) convexModel();
  if (f_.boundOnly) boundConstrained();
  modelClass();
  defaults();
  startStrategy();
  // Must be sampled before the next line, which fills an open algorithm.
  const bool algorithmWasSet = *r_.algorithm != 0;
  chooseAlgorithm();
  if (allSetBeforeChoice(algorithmWasSet)) return;
  barrierRules();
  solverRules();
}

void printChange(ZV_context *zc, const char *name, int value) {
  logMessage(zc, "Zorvan changing %s from AUTO to %d.\n", name, value);
}

}  // namespace

int32_t autoLinesearch(const ZV_context *zc) {
  return zc->pre_isUnconstrained != 0 || zc->pre_isBoundConstrained != 0 ? ZV_LINESEARCH_INTERPOLATE
                                                                          : ZV_LINESEARCH_BACKTRACK;
}

AutoResolvedRefs contextAutoRefs(ZV_context *zc) {
  // The initialisers are matched by position, so their order must follow the members of
  // AutoResolvedRefs. Two swapped pointers of the same type would compile and mix up the options.
  return {&zc->resolvedAlgorithm,       &zc->resolvedBarMurule,        &zc->resolvedBarInitpt,
          &zc->resolvedBarPenaltyrule,  &zc->resolvedBarPenaltycons,   &zc->resolvedMaxit,
          &zc->resolvedLinsolver,       &zc->resolvedBarSwitchrule,    &zc->resolvedActQpalg,
          &zc->resolvedLinesearch,      &zc->options.xtol_iters,       &zc->resolvedBarInitmu,
          &zc->resolvedBarMaxcorrectors, &zc->resolvedBarDirectinterval, &zc->resolvedBarSlackboundpush};
}

void resolveAutoOptions(ZV_context *zc, const AutoResolvedRefs &r) { Resolver(zc, r).run(); }

AutoResolvedValues autoValuesOf(const AutoResolvedRefs &r) {
  // Also matched by position, here with the members of AutoResolvedValues.
  return {*r.algorithm, *r.barMurule,     *r.barInitpt, *r.barPenaltyrule, *r.barPenaltycons, *r.maxit,
          *r.linsolver, *r.barSwitchrule, *r.actQpalg,  *r.linesearch,     *r.xtolIters};
}

void printAutoChanges(ZV_context *zc, const AutoResolvedValues &v) {
  const SolverOptions &o = zc->options;
  if (zc->quietSolve != 0 || o.outlev < 4) return;
  if (o.nlp_algorithm == 0) printChange(zc, "algorithm", v.algorithm);
  // The quadratic subproblem choice matters to the active-set algorithms alone, so it is reported
  // just for them, as the bar_ options are for the barrier ones.
  if ((v.algorithm == ZV_ALG_ACT_CG || v.algorithm == ZV_ALG_ACT_SQP) && o.act_qpalg == 0) {
    printChange(zc, "act_qpalg", v.actQpalg);
  }
  if (o.blasoption == -1) printChange(zc, "blasoption", zc->blasSelection);
  if (barrier(v.algorithm)) {
    if (o.bar_initpt == 0) printChange(zc, "bar_initpt", v.barInitpt);
    if (o.bar_murule == 0) printChange(zc, "bar_murule", v.barMurule);
    if (o.bar_penaltycons == -1) printChange(zc, "bar_penaltycons", v.barPenaltycons);
    if (o.bar_penaltyrule == 0) printChange(zc, "bar_penaltyrule", v.barPenaltyrule);
    if (o.bar_switchrule == -1) printChange(zc, "bar_switchrule", v.barSwitchrule);
  }
  if (o.hessopt == 0) printChange(zc, "hessopt", zc->resolvedHessopt);
  if (o.initpt_strategy == -1) printChange(zc, "initpt_strategy", zc->resolvedInitptStrategy);
  if (o.linesearch == 0) printChange(zc, "linesearch", v.linesearch);
  if (o.linsolver == 0) {
    printChange(zc, "linsolver", v.linsolver);
  } else if (o.linsolver == 1) {
    // INTERNAL was an explicit setting, so it gets its own wording instead of the AUTO line of
    // printChange.
    logMessage(zc, "Zorvan changing linsolver from INTERNAL to %d.\n", v.linsolver);
  }
}
