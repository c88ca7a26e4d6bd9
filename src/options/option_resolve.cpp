/*
 * Replaces automatic option values by concrete ones in the context's resolved fields and settles
 * combinations of options that do not go together. The tolerance and presolve functions derive
 * their fields from the options and the model. checkAlgorithmOptions instead expects the resolved
 * algorithm, Hessian, linear solver and barrier settings to be filled in already, and warns about
 * or changes them. Its checks share these fields and later ones see what earlier ones changed, so
 * their order matters. Some corrections are written back into the user's options.
 */
#include "options/option_resolve.h"

#include "context/model_instance.h"
#include "options/param_table.h"
#include "output/message.h"
#include "zorvan_api.h"

namespace {

constexpr int kAuto = -1;
constexpr int kLpAlgorithmPdlp = 4;

// Algorithms, Hessian sources and linear solvers, numbered like their options.
constexpr int kInteriorDirect = 1;
constexpr int kInteriorCg = 2;
constexpr int kActiveSet = 3;
constexpr int kSqp = 4;
constexpr int kHessProductFindiff = 4;
constexpr int kHessProduct = 5;
constexpr int kHessLbfgs = 6;
constexpr int kLinsolverAuto = 0;
constexpr int kLinsolverMklPardiso = 6;
constexpr int kLinsolverMa97 = 7;
constexpr int kLinsolverMa86 = 8;
constexpr int kLinsolverApple = 9;

// A negative option means automatic; an explicit 0 is kept as a real tolerance.
double resolvedTolerance(double option, double automatic) { return option < 0.0 ? automatic : option; }

// Substitution may act on every constraint unless one is evaluated by a
// callback or holds an L2-norm term.
bool substitutionAllowed(const ZV_context *zc) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cType[i] == 0 || zc->app_cType[i] == 3) return false;
  }
  return true;
}

bool isBarrier(int algorithm) { return algorithm == kInteriorDirect || algorithm == kInteriorCg; }
bool isActiveSetFamily(int algorithm) { return algorithm == kActiveSet || algorithm == kSqp; }
bool isProductHessian(int hessopt) { return hessopt == kHessProductFindiff || hessopt == kHessProduct; }

void changeHessianToLbfgs(ZV_context *zc) {
  logMessage(zc, "         Changing hessopt to %d (LBFGS).\n", kHessLbfgs);
  zc->resolvedHessopt = kHessLbfgs;
}

// May change both the algorithm and the Hessian source: with algorithm 4 and hessopt 5 it leaves
// algorithm 1 and hessopt 6. The product-Hessian check that follows then finds nothing to change.
void checkL2NormModel(ZV_context *zc) {
  if (isActiveSetFamily(zc->resolvedAlgorithm)) {
    logMessage(zc, "WARNING: This model has L2 norm (e.g. conic) structure.\n");
    logMessage(zc, "         Switching to Interior/Direct algorithm.\n");
    zc->resolvedAlgorithm = kInteriorDirect;
  }
  if (isProductHessian(zc->resolvedHessopt)) {
    logMessage(zc, "WARNING: Option hessopt=%d not valid for model with L2 norm structure.\n", zc->resolvedHessopt);
    changeHessianToLbfgs(zc);
  }
}

void checkProductHessianAlgorithm(ZV_context *zc) {
  // The Hessian choice is kept and the algorithm gives way: with hessopt 5, algorithm 1 becomes 2
  // and algorithm 4 becomes 3.
  const int h = zc->resolvedHessopt;
  if (!isProductHessian(h)) return;
  if (zc->resolvedAlgorithm == kInteriorDirect) {
    logMessage(zc, "WARNING: Option hessopt=%d not valid for Interior/Direct algorithm.\n", h);
    logMessage(zc, "         Switching to Interior/CG algorithm.\n");
    zc->resolvedAlgorithm = kInteriorCg;
  } else if (zc->resolvedAlgorithm == kSqp) {
    logMessage(zc, "WARNING: Option hessopt=%d not valid for Active-Set/SQP algorithm.\n", h);
    logMessage(zc, "         Switching to Active-Set/CG algorithm.\n");
    zc->resolvedAlgorithm = kActiveSet;
  }
}

void checkActiveSetSettings(ZV_context *zc) {
  SolverOptions &o = zc->options;
  if (o.linsolver_ooc != 0) {
    logMessage(zc, "WARNING: Option linsolver_ooc=%d not valid for Active-Set algorithms.\n", o.linsolver_ooc);
    logMessage(zc, "         Setting linsolver_ooc=%d.\n", 0);
    // Cleared in the options themselves, so checkAlgorithmOptions does not warn about
    // linsolver_ooc a second time.
    o.linsolver_ooc = 0;
  }
  // This is a warning alone; the value can stay because the later bar_feasible checks also require
  // a barrier algorithm.
  if (zc->resolvedBarFeasible != 0) {
    logMessage(zc, "WARNING: Option bar_feasible not valid for Active-Set algorithms.\n");
  }
  const int l = zc->resolvedLinsolver;
  if (l == kLinsolverMa97 || l == kLinsolverMa86 || l == kLinsolverApple) {
    logMessage(zc, "WARNING: Option linsolver=%d not available for Active-Set algorithms.\n", l);
    logMessage(zc, "         Switching to linsolver=AUTO.\n");
    zc->resolvedLinsolver = kLinsolverAuto;
  }
}

void checkCentralDifferenceBounds(ZV_context *zc, const ModelInstance *model) {
  // fdGradientKinds is a bit set, so the bit 2 is tested by itself; a model that mixes kinds still
  // gets the warning.
  if (model == nullptr || (model->fdGradientKinds & 2) == 0 || zc->resolvedHonorbnds != 1) return;
  logMessage(zc, "WARNING: Option honorbnds not guaranteed when using central difference gradients.\n");
  logMessage(zc, "         Use exact gradients or forward differences to ensure feasibility.\n");
}

// Only a model whose callbacks all leave their gradients to finite
// differences has finite-difference gradients; terms of the model store have
// exact ones.
bool gradientsByFiniteDifferences(const ModelInstance *model) {
  // One callback with exact gradients is enough to make this false, as is a model without
  // callbacks.
  return model != nullptr && model->nCallbacks > 0 && model->anyExactGradient == 0;
}

void checkFiniteDifferenceGradients(ZV_context *zc, const ModelInstance *model) {
  SolverOptions &o = zc->options;
  const int f = zc->resolvedBarFeasible;
  if (isBarrier(zc->resolvedAlgorithm) && (f == 1 || f == 3)) {
    logMessage(zc, "WARNING: Option bar_feasible=%d not guaranteed when using finite difference gradients.\n", f);
    logMessage(zc, "         Use exact gradients to ensure feasibility stays satisfied.\n");
  }
  checkCentralDifferenceBounds(zc, model);
  // This source would take differences of gradients that are differences themselves. The other
  // product source, hessopt 5, is left alone.
  if (zc->resolvedHessopt == kHessProductFindiff) {
    logMessage(zc, "WARNING: Option hessopt=%d not valid when using finite difference gradients.\n",
               kHessProductFindiff);
    changeHessianToLbfgs(zc);
  }
  if (o.derivcheck == 1) {
    logMessage(zc, "WARNING: Unable to perform a derivative check when using finite difference gradients.\n");
    logMessage(zc, "         No derivative check will be performed.\n");
    o.derivcheck = 0;
  }
}

// Multistart settings that have no effect while the multistart is off.
void checkMultistartSettings(ZV_context *zc) {
  struct Setting {
    int32_t id;
    const char *line;
  };
  static const Setting settings[] = {
      {ZV_PARAM_MSMAXSOLVES, "WARNING: Option ms_maxsolves was set, but option ms_enable='no'.\n"},
      {ZV_PARAM_MSMAXBNDRANGE, "WARNING: Option ms_maxbndrange was set, but option ms_enable='no'.\n"},
      {ZV_PARAM_MSSTARTPTRANGE, "WARNING: Option ms_startptrange was set, but option ms_enable='no'.\n"},
      {ZV_PARAM_MS_SEED, "WARNING: Option ms_seed was set, but option ms_enable='no'.\n"},
  };
  for (const Setting &s : settings) {
    const ParamDef *row = paramRowById(nullptr, s.id);
    // An option counts as set when it differs from its default, so a user who sets the default
    // value explicitly gets no warning. The row's type decides whether the slot is read as a
    // double or an integer.
    const bool set = row->type == PARAM_FLOAT
                         ? *optionSlotAs<double>(&zc->options, row->slot) != paramDefaultDouble(row)
                         : *optionSlotAs<int32_t>(&zc->options, row->slot) != paramDefaultInt(row);
    if (set) logMessage(zc, "%s", s.line);
  }
}

}  // namespace

namespace {

bool pdlpTolerances(const ZV_context *zc) { return zc->options.lp_algorithm == kLpAlgorithmPdlp; }

}  // namespace

double effectiveFeastol(const ZV_context *zc) {
  return resolvedTolerance(zc->options.feastol, pdlpTolerances(zc) ? 1e-4 : 1e-6);
}

double effectiveFeastolAbs(const ZV_context *zc) {
  // Integer models and node subproblems take precedence over the looser PDLP value: the automatic
  // tolerance is 1e-6 for them even when lp_algorithm is 4.
  const bool integer = zc->isNodeSubproblem != 0 || zc->integerModel != 0;
  return resolvedTolerance(zc->options.feastol_abs, integer ? 1e-6 : pdlpTolerances(zc) ? 1e-2 : 1e-3);
}

// Uses the same functions as callers that ask before resolving, so both get equal feasibility
// tolerances. The optimality tolerances depend on PDLP but not on integrality.
void resolveAutoTolerances(ZV_context *zc) {
  const bool pdlp = pdlpTolerances(zc);
  zc->resolvedFeastolAbs = effectiveFeastolAbs(zc);
  zc->resolvedOpttolAbs = resolvedTolerance(zc->options.opttol_abs, pdlp ? 1e-2 : 1e-3);
  zc->resolvedFeastol = effectiveFeastol(zc);
  zc->resolvedOpttol = resolvedTolerance(zc->options.opttol, pdlp ? 1e-4 : 1e-6);
}

void resolvePresolveOptions(ZV_context *zc, int linear) {
  const SolverOptions &o = zc->options;
  zc->resolvedPresolveopDualfix = o.presolveop_dualfix;
  // An explicit level wins over the automatic one, which is 2 with presolve on and 0 with it off.
  zc->resolvedPresolveLevel = o.presolve_level != kAuto ? o.presolve_level : o.presolve != 0 ? 2 : 0;
  zc->resolvedPresolveInitpt = o.presolve_initpt != kAuto ? o.presolve_initpt : 2;

  int tighten = o.presolveop_tighten;
  if (tighten == kAuto) {
    const ZV_context *root = zc->rootContext;
    // True for a node subproblem below an integer root while lift-and-project is on; automatic
    // tightening is then turned off.
    const bool liftProjectNode =
        o.mip_liftproject != 0 && root != nullptr && root->integerModel != 0 && zc->isNodeSubproblem != 0;
    if (o.nlp_algorithm == kSqp || o.presolve != 1 || zc->resolvedPresolveLevel <= 1 || liftProjectNode) {
      tighten = 0;
    } else {
      // Reached with presolve 1 and a level of at least 2: linear problems get 4, others 1.
      tighten = zc->linearMipNode != 0 || linear != 0 ? 4 : 1;
    }
  }
  zc->resolvedPresolveopTighten = tighten;

  int substitution = o.presolveop_substitution;
  if (substitution == kAuto) substitution = substitutionAllowed(zc) ? 2 : 0;
  // The automatic value -1 has its lowest bit set as well, so -1, 1 and 3 are all replaced by 6 or
  // 2, while 0 and 2 stay as given.
  if ((o.presolveop_dualfix & 1) != 0) zc->resolvedPresolveopDualfix = linear != 0 ? 6 : 2;
  // The two active-set algorithms force 0 here, even over an explicit setting. The test reads the
  // user's option, not the resolved algorithm.
  zc->resolvedPresolveopSubstitution = o.nlp_algorithm == kActiveSet || o.nlp_algorithm == kSqp ? 0 : substitution;
  // Comes last so that presolve 0 overrides explicit settings: with presolve_level 2 the resolved
  // level is still 0.
  if (o.presolve == 0) {
    zc->resolvedPresolveLevel = 0;
    zc->resolvedPresolveopTighten = 0;
  }
}

void checkAlgorithmOptions(ZV_context *zc) {
  SolverOptions &o = zc->options;
  const ModelInstance *model = zc->model;
  // Runs before the algorithm checks: once hessopt 4 has become 6, checkProductHessianAlgorithm
  // has no reason to switch the algorithm.
  if (o.eval_fcga == 1 && zc->resolvedHessopt == kHessProductFindiff) {
    logMessage(zc, "WARNING: Option hessopt=%d not valid when eval_fcga=%d.\n", kHessProductFindiff, 1);
    changeHessianToLbfgs(zc);
  }
  if (zc->resolvedLinsolver == kLinsolverApple) {
    logMessage(zc, "WARNING: Option linsolver=%d is only available for the Apple Silicon platform MacOS 13+.\n",
               kLinsolverApple);
    logMessage(zc, "         Changing to linsolver=%d.\n", kLinsolverAuto);
    zc->resolvedLinsolver = kLinsolverAuto;
  }
  // Goes before the two checks below because it can replace an active-set algorithm, after which
  // the active-set restrictions no longer apply.
  if (model != nullptr && model->nL2Norms > 0) checkL2NormModel(zc);
  checkProductHessianAlgorithm(zc);
  if (isActiveSetFamily(zc->resolvedAlgorithm)) checkActiveSetSettings(zc);
  // Solver 0, the automatic choice, also lands here. Both options keep their values; the user is
  // just told that they have no effect.
  if (zc->resolvedLinsolver != kLinsolverMklPardiso) {
    if (o.linsolver_inexact > 0) {
      logMessage(zc, "WARNING: Option linsolver_inexact=%d is not active for linsolver=%d.\n", o.linsolver_inexact,
                 zc->resolvedLinsolver);
    }
    if (o.linsolver_ooc > 0) {
      logMessage(zc, "WARNING: Option linsolver_ooc=%d is not active for linsolver=%d.\n", o.linsolver_ooc,
                 zc->resolvedLinsolver);
    }
  }
  // The finite-difference check calls checkCentralDifferenceBounds itself, so that check runs once
  // on either path.
  if (gradientsByFiniteDifferences(model)) {
    checkFiniteDifferenceGradients(zc, model);
  } else {
    checkCentralDifferenceBounds(zc, model);
  }
  if (o.outlev == 0 && o.debug == 1) {
    logMessage(zc, "WARNING: Option debug=%d not valid when outlev=%d (debugging turned off).\n", 1, 0);
    o.debug = 0;
  }
  if (o.ms_enable == 0) checkMultistartSettings(zc);
  const int f = zc->resolvedBarFeasible;
  // Placed after the algorithm switches, so a barrier algorithm chosen by checkL2NormModel is
  // covered too. A bar_penaltycons that is already non-zero is kept.
  if (zc->resolvedBarPenaltycons == 0 && isBarrier(zc->resolvedAlgorithm) && (f == 2 || f == 3)) {
    logMessage(zc, "WARNING: Option bar_feasible=%d requires bar_penaltycons=%d (all).\n", f, 2);
    logMessage(zc, "         Changing bar_penaltycons to %d.\n", 2);
    zc->resolvedBarPenaltycons = 2;
  }
}

void checkMipGomoryOption(ZV_context *zc, int linear) {
  SolverOptions &o = zc->options;
  const int rootAlgorithm = o.mip_root_nlpalg;
  if (linear != 0 || o.mip_gomory <= 0) return;
  // Just the root algorithms 2, 3 and 4 conflict. With mip_root_nlpalg 3 and mip_gomory 1 on a
  // nonlinear model, mip_gomory becomes 0; with mip_root_nlpalg 1 it stays 1.
  if (rootAlgorithm != kInteriorCg && rootAlgorithm != kActiveSet && rootAlgorithm != kSqp) return;
  logMessage(zc, "WARNING: For MINLP, option mip_gomory=%d requires mip_root_nlpalg=%d.\n", o.mip_gomory, 1);
  logMessage(zc, "         Changing mip_gomory to %d.\n", 0);
  o.mip_gomory = 0;
}
