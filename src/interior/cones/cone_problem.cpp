/*
 * Links L2 norm terms to presolved rows and decides whether each can be stated on the presolved
 * problem. The constructor fills two tables per presolved row, which the bound and the checks read
 * later. Run countNormTerms before checkNormTerm, which uses the counts to reject rows holding
 * several norm terms.
 */
#include "interior/cones/cone_problem.h"

#include "context/l2norm_structure.h"
#include "output/message.h"

ConeProblem::ConeProblem(ZV_context *zc)
    : zc_(zc), appCon_(zc, zc->pre_m), linearCount_(zc, zc->pre_m) {
  for (int32_t p = 0; p < zc->pre_m; ++p) appCon_[p] = -1;
  for (int32_t a = 0; a < zc->app_m; ++a) {
    const int32_t p = zc->app_cPresolveIndex != nullptr ? zc->app_cPresolveIndex[a] : a;
    if (p >= 0 && p < zc->pre_m) appCon_[p] = a;
  }
  // appCon_ has to be complete by now, since forEachLinearTerm looks up the application constraint
  // in it.
  for (int32_t p = 0; p < zc->pre_m; ++p) {
    forEachLinearTerm(p, [&](int32_t, double) { ++linearCount_[p]; });
  }
}

double coneRowScale(const ZV_context *zc, int32_t p) {
  return zc->options.scale != 0 && zc->scaleFactors != nullptr ? zc->scaleFactors[p] : 1.0;
}

double ConeProblem::inducedUpperBound(int32_t p) const {
  const int32_t a = appCon_[p];
  const double constant = zc_->app_cConstants != nullptr && a >= 0 ? zc_->app_cConstants[a] : 0.0;
  // The scale factor is divided out before the constant is subtracted: a scaled bound of 10 with
  // factor 2 and constant 1 gives 10 / 2 - 1 = 4.
  return zc_->pre_cUpBnds[p] / coneRowScale(zc_, p) - constant;
}

int32_t ConeProblem::rowOf(const L2NormStructure *term) const {
  if (term->con < 0 || term->con >= zc_->app_m) return -1;
  return zc_->app_cPresolveIndex != nullptr ? zc_->app_cPresolveIndex[term->con] : term->con;
}

void ConeProblem::countNormTerms(int32_t *counts) const {
  for (int32_t p = 0; p < zc_->pre_m; ++p) counts[p] = 0;
  const ModelInstance *model = zc_->model;
  for (int32_t k = 0; k < model->nL2Norms; ++k) {
    const int32_t p = rowOf(model->l2Norms[k]);
    if (p >= 0) ++counts[p];
  }
}

int failConeSolve(ZV_context *zc, int code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  zc->stickyError = 1;
  return code;
}

namespace {

constexpr int kBadNormTerm = -507;
constexpr int kNegativeNormBound = -204;

bool allVarsKept(const ZV_context *zc, const L2NormStructure *term) {
  for (int64_t k = 0; k < term->nnz; ++k) {
    const int32_t v = term->varIndex[k];
    if (v < 0 || v >= zc->app_n || zc->app_xPresolveMap[v] < 0) return false;
  }
  return true;
}

}  // namespace

int ConeProblem::checkNormTerm(const L2NormStructure *term, const int32_t *termsOnRow, double *bound) const {
  // The p < 0 test below must stay first, because p then indexes termsOnRow and pre_cLoBnds.
  const int32_t p = rowOf(term);
  // A norm term whose row or variables presolve removed cannot be stated on the presolved problem.
  if (p < 0 || termsOnRow[p] > 1 || zc_->pre_cLoBnds[p] > -zc_->options.bndrange || !allVarsKept(zc_, term)) {
    return failConeSolve(zc_, kBadNormTerm);
  }
  *bound = inducedUpperBound(p);
  // A norm is at least 0, so without linear terms no point meets a negative bound. With linear
  // terms the right side still depends on x, and the term passes.
  if (linearCount_[p] == 0 && *bound < 0.0) {
    const int32_t a = appCon_[p];
    if (zc_->app_cNames != nullptr && zc_->app_cNames[a] != nullptr) {
      logMessage(zc_, "\nERROR: Constraint %s contains an L2 norm term with\n", zc_->app_cNames[a]);
    } else {
      logMessage(zc_, "\nERROR: Constraint c[%d] contains an L2 norm term with\n", a);
    }
    logMessage(zc_, "       a negative induced upper bound.\n");
    return failConeSolve(zc_, kNegativeNormBound);
  }
  return 0;
}
