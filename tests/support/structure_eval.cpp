/*
 * Expands the sparse term stores of a context's model into dense arrays that tests can index by
 * row and column. The evaluators share zero-filled outputs, so the parts of the model add up.
 * Derivatives come back in the order of the context's Jacobian and Hessian index lists, which then
 * place them in the dense result.
 */
#include "support/structure_eval.h"

#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"

namespace zvtest {

StructureValues evalStructure(ZV_context *zc, const std::vector<double> &x) {
  const ModelInstance *model = zc->model;
  const size_t n = static_cast<size_t>(zc->app_n);
  const size_t m = static_cast<size_t>(zc->app_m);
  StructureValues v;
  v.c.assign(m, 0.0);
  v.grad.assign(n, 0.0);
  v.jac.assign(m * n, 0.0);
  evalLinearFC(model->linear, x.data(), &v.f, v.c.data());
  evalQuadraticFC(model->quadratic, x.data(), &v.f, v.c.data());
  evalL2NormFC(zc, model->nL2Norms, model->l2Norms, x.data(), v.c.data());
  // The extra element keeps data() pointing at storage when the Jacobian has no entries.
  std::vector<double> jac(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
  evalLinearGA(model->linear, v.grad.data(), jac.data());
  evalQuadraticGA(model->quadratic, x.data(), v.grad.data(), jac.data());
  for (int64_t p = 0; p < zc->app_nnzJ; ++p) {
    // Row i, column j lies at i * n + j: with n = 4, entry (1, 2) goes to 6.
    v.jac[static_cast<size_t>(zc->app_jacIndexCons[p]) * n + zc->app_jacIndexVars[p]] += jac[p];
  }
  return v;
}

std::vector<double> quadraticHessian(ZV_context *zc, const std::vector<double> &lambda, bool withObjective) {
  const size_t n = static_cast<size_t>(zc->app_n);
  std::vector<double> hess(static_cast<size_t>(zc->app_nnzH) + 1, 0.0);
  evalQuadraticH(zc->model->quadratic, withObjective ? EVALH : EVALH_NO_F, lambda.data(), nullptr, hess.data(),
                 nullptr);
  std::vector<double> dense(n * n, 0.0);
  for (int64_t p = 0; p < zc->app_nnzH; ++p) {
    const size_t i = static_cast<size_t>(zc->app_hessIndexVars1[p]);
    const size_t j = static_cast<size_t>(zc->app_hessIndexVars2[p]);
    dense[i * n + j] += hess[p];
    // An off-diagonal pair is stored once and mirrored here; mirroring the diagonal too would
    // double it.
    if (i != j) dense[j * n + i] += hess[p];
  }
  return dense;
}

}  // namespace zvtest
