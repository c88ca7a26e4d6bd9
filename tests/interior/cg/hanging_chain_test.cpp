// A hanging chain with inextensible links through the C interface (the model
// of support/hanging_chain.h). From the straight chain the direct step of the
// interior point is rejected on the way and its CG steps take over (normal
// steps whose Newton step is taken whole, with the cut Cauchy step as
// fallback); the solve still ends at the taut equilibrium.
#include <gtest/gtest.h>

#include <vector>

#include "support/hanging_chain.h"
#include "support/interior_outcome.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int kPoints = 1000;
constexpr double kFeasTol = 1e-6;

using zvtest::HangingChainModel;

const HangingChainModel &chainOf(void *user) { return *static_cast<const HangingChainModel *>(user); }

int chainFc(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const HangingChainModel &c = chainOf(user);
  *res->obj = c.objective(req->x);
  c.links(req->x, res->c);
  return 0;
}

int chainGa(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const HangingChainModel &c = chainOf(user);
  c.gradient(res->objGrad);
  c.jacobian(req->x, res->jac);
  return 0;
}

int chainH(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  chainOf(user).hessian(req->lambda, res->hess);
  return 0;
}

// Builds the chain model for `chain` (which must outlive the solve).
void buildChain(ZV_context *zc, HangingChainModel &chain) {
  const int n = chain.numVars(), m = chain.numLinks();
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, chain.startPoint().data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>(m, 1.0).data()), 0);
  std::vector<int> cons(m), jacRows, jacCols, hessRows, hessCols;
  for (int k = 0; k < m; ++k) cons[k] = k;
  chain.jacobianPattern(jacRows, jacCols);
  chain.hessianPattern(hessRows, hessCols);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, m, cons.data(), chainFc, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, &chain), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, -1, nullptr, static_cast<int64_t>(jacRows.size()), jacRows.data(),
                           jacCols.data(), chainGa),
            0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, static_cast<int64_t>(hessRows.size()), hessRows.data(), hessCols.data(), chainH),
            0);
}

TEST(HangingChain, CgStepsOfTheDirectAlgorithmReachTheTautEquilibrium) {
  HangingChainModel chain(kPoints);
  zvtest::ContextFixture zc;
  buildChain(zc.get(), chain);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NUMTHREADS, 1), 0);
  const zvtest::SolveOutcome out = zvtest::solveAndCollect(zc.get(), chain.numVars(), chain.numLinks());
  int cgIters = 0;
  ASSERT_EQ(ZV_get_number_cg_iters(zc.get(), &cgIters), 0);
  EXPECT_GT(cgIters, 0) << out.log;
  zvtest::expectOptimum(out, {{}, chain.tautEnergy(), {}});
  EXPECT_LE(out.absFeas, kFeasTol);
}

}  // namespace
