/*
 * Takes a model from its builder to the point where the hybrid method can start, then lets a test
 * run the method and read its log. prepare evaluates the start point, solves the root relaxation,
 * queues the root and creates the method's record, so it must succeed before run or masterRows is
 * called. Both steps share the member arrays: run continues from the values prepare left in them.
 */
#include "hqg_fixture.h"

#include <sstream>

#include "context/model_instance.h"
#include "cuts/linear_row_store.h"
#include "eval/app_evaluations.h"
#include "eval/eval_callback.h"
#include "eval/findiff_gradients.h"
#include "linalg/timers.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {

namespace {

constexpr double kImproveTol = 1e-6;

int collect(const char *line, void *self) {
  *static_cast<std::string *>(self) += line;
  return 0;
}

}  // namespace

// The body runs before the members are destroyed, so the context in zc still exists while the
// solver is freed.
HqgRunner::~HqgRunner() { MINLPfree(solver); }

// A failed ASSERT only returns from this function: the caller goes on, with solver or hqg possibly
// still null.
void HqgRunner::prepare(const std::function<void(ZV_context *)> &builder, const std::vector<double> &start,
                         int32_t isLinear) {
  ZV_context *ctx = zc.get();
  builder(ctx);
  zvtest::finalizeAsSolve(ctx);
  // The solve entry's verdict on the builders' callbacks: their own gradients.
  ctx->model->anyExactGradient = 1;
  for (int k = 0; k < ctx->model->nCallbacks; ++k) ctx->model->callbacks[k]->gradopt = CB_GRADOPT_EXACT;
  ASSERT_EQ(ZV_set_puts_callback(ctx, collect, &log), 0);
  if (ctx->timers != nullptr) timerStart(ctx->timers, zorvan::kMipSolveWallSlot);
  ctx->mipImproveTolAbs = kImproveTol;
  ctx->mipImproveTolRel = kImproveTol;
  const size_t n = static_cast<size_t>(ctx->app_n), m = static_cast<size_t>(ctx->app_m);
  x = start;
  // The extra element keeps data() a valid pointer when a count is 0: a model without rows still
  // gets a c of length 1.
  lambda.assign(n + m + 1, 0.0);
  c.assign(m + 1, 0.0);
  objGrad.assign(n + 1, 0.0);
  jac.assign(static_cast<size_t>(ctx->app_nnzJ) + 1, 0.0);
  hess.assign(static_cast<size_t>(ctx->app_nnzH) + 1, 0.0);
  hessVector.assign(n + 1, 0.0);
  ASSERT_EQ(callbackForFC(ctx, 1, x.data(), &obj, c.data(), nullptr), 0);
  ASSERT_EQ(callbackForGAFinDiff(ctx, x.data(), nullptr, objGrad.data(), jac.data(), nullptr), 0);
  solver = MINLPcreate(ctx, isLinear, 1);
  solver->pLincons = LINCONScreate(ctx->app_n, ctx->app_m, ctx);
  solver->pTree = TREEcreate(ctx, TREE_SELECT_BEST_BOUND, 0, nullptr, ctx->objGoal, 0, 0, isLinear, 0);
  MINLPnode *root = TREEgetRoot(solver->pTree);
  ASSERT_EQ(MINLPbeginSubproblem(solver, "Root MINLP-R"), 0);
  // Success is 1 here, unlike the neighbouring calls, which return 0.
  ASSERT_EQ(NODEinitAppRelaxation(ctx, solver->pLincons, solver->pXLoBnds, solver->pXUpBnds, root, 0), 1);
  int32_t iters = 0;
  double e[4] = {};
  float t = 0.0f;
  // Overwrites x, lambda, obj and c with the relaxation's results, while objGrad and jac keep the
  // start point's values.
  ASSERT_EQ(NODEsolveRelaxation(root, x.data(), lambda.data(), &obj, c.data(), nullptr, &iters, &e[0], &e[1], &e[2],
                                &e[3], &t),
            0);
  MINLPendSubproblem(0, solver, root, iters, obj, t);
  NODEstoreRelaxSol(x.data(), root, obj);
  // The bound is in place before the root joins the active list of a tree created for best-bound
  // selection.
  NODEsetBound(root, obj);
  TREEpushActive(root, solver->pTree);
  MINLPcountNode(solver);
  hqg = HQGcreate(ctx, 0, nullptr, solver, solver->pTree, nullptr, solver->pLincons, solver->pXLoBnds,
                  solver->pXUpBnds);
  solver->pHQG = hqg;
}

int HqgRunner::run() {
  return HQGrun(hqg, x.data(), lambda.data(), 0, &obj, c.data(), objGrad.data(), jac.data(), hess.data(),
                hessVector.data(), nullptr);
}

int32_t HqgRunner::realSolve(MINLPnode *node, double xOut[], double lambdaOut[], double *objOut, double cOut[],
                              void *user, int32_t *iters, double *e0, double *e1, double *e2, double *e3, float *t) {
  return NODEsolveRelaxation(node, xOut, lambdaOut, objOut, cOut, user, iters, e0, e1, e2, e3, t);
}

int32_t HqgRunner::masterRows() const { return hqg->pMaster != nullptr ? LINCONSgetNumRows(hqg->pMaster) : 0; }

std::vector<std::string> HqgRunner::linesWith(const std::string &text) const {
  std::vector<std::string> lines;
  std::istringstream in(log);
  // getline drops the newline, so a text containing one matches nothing here, though logHas can
  // find it.
  for (std::string line; std::getline(in, line);) {
    if (line.find(text) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

}  // namespace classictest
