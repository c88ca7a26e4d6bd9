/*
 * Copies a built subproblem out of its context into plain vectors so tests can compare it with
 * literals, and solves such a context. Reading finalises the store before its terms are listed.
 * Failed getters are reported through EXPECT, so both functions still return a result.
 */
#include "builder_fixtures.h"

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "zorvan.h"

namespace classictest {

BuiltSubproblem readSubproblem(ZV_context *sub) {
  finalizeModelStore(sub);
  BuiltSubproblem b;
  b.n = sub->app_n;
  b.m = sub->app_m;
  b.xLo.assign(sub->app_xLoBnds, sub->app_xLoBnds + b.n);
  b.xUp.assign(sub->app_xUpBnds, sub->app_xUpBnds + b.n);
  if (b.m > 0) b.cLo.assign(sub->app_cLoBnds, sub->app_cLoBnds + b.m);
  if (b.m > 0) b.cUp.assign(sub->app_cUpBnds, sub->app_cUpBnds + b.m);
  if (sub->app_x != nullptr) b.x0.assign(sub->app_x, sub->app_x + b.n);
  const LinearStore *lin = sub->model->linear;
  // A row without linear terms gets no key here, so rows.at() throws for it.
  for (int64_t k = 0; k < lin->nConTerms; ++k) b.rows[lin->conRows[k]].emplace_back(lin->conCols[k], lin->conCoefs[k]);
  for (int64_t k = 0; k < lin->nObjTerms; ++k) b.objective.emplace_back(lin->objVars[k], lin->objCoefs[k]);
  EXPECT_EQ(ZV_get_obj_goal(sub, &b.objGoal), 0);
  return b;
}

SubSolve solveSubproblem(ZV_context *sub) {
  SubSolve r;
  r.rc = ZV_solve(sub);
  // Sized beforehand, as the getter writes through the raw pointer.
  r.x.assign(static_cast<size_t>(sub->app_n), 0.0);
  EXPECT_EQ(ZV_get_obj_value(sub, &r.obj), 0);
  EXPECT_EQ(ZV_get_var_primal_values_all(sub, r.x.data()), 0);
  return r;
}

}  // namespace classictest
