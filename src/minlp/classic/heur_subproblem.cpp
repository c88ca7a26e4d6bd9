// The subproblem steps the classic heuristics share: the fixed-integer
// problem at a rounded point and the solve of a node's subproblem with its
// accounting. Outcomes: the build succeeds or not; the solve's own code.
#include <algorithm>
#include <vector>

#include "minlp/classic/heur_steps.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"

bool HEURbuildFixedInt(MINLPsolver *solver, MINLPlincons *lincons, MINLPnode *node, const double x[],
                       const char *label) {
  ZV_context *ctx = solver->pCtx;
  if (MINLPbeginSubproblem(solver, label) != 0) return false;
  std::vector<int32_t> ints(static_cast<size_t>(std::max(ctx->app_n, 0)) + 1);
  MINLProundIntegers(ctx, x, ints.data());
  return NODEinitAppFixedInt(ctx, lincons, MINLPgetXLoBnds(solver), MINLPgetXUpBnds(solver), ints.data(), node) >= 0;
}

int32_t HEURsolveNode(MINLPsolver *solver, MINLPnode *node, double x[], double lambda[], double *obj, double c[],
                      void *userParams, const HEURerrors &errors) {
  int32_t iterations = 0;
  float time = 0.0f;
  const int32_t rc = NODEsolveRelaxation(node, x, lambda, obj, c, userParams, &iterations, errors.absFeas,
                                         errors.relFeas, errors.absOpt, errors.relOpt, &time);
  MINLPendSubproblem(rc, solver, node, iterations, *obj, time);
  return rc;
}
