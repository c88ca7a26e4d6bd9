// The Hessian of the SQP QP subproblem: the base copy of the method's
// Hessian model taken at the SQP set-up (one triangle, 0-based, 1e-8 added
// on the diagonal and placed where the pattern has none), and the QP
// triplets built from it with 1e-8 on the diagonal of every elastic column.
#include <algorithm>

#include "activeset/active_set_derivatives.h"
#include "activeset/active_set_state.h"
#include "activeset/sqp/qp_subproblem.h"
#include "activeset/sqp/sqp_step.h"
#include "eval/eval_protocol.h"
#include "zorvan_params.h"

namespace {

constexpr double kQpDiagonal = 1e-8;

}  // namespace

void captureSqpBaseHessian(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  SqpQpData &s = as.sqp;
  s.hessFirst.clear();
  s.hessSecond.clear();
  s.hessValues.clear();
  const int32_t hessopt = zc->resolvedHessopt;
  if (hessopt != ZV_HESSOPT_LBFGS) {
    const StoredHessian h = presolvedHessian(zc);
    for (int64_t e = 0; e < h.nnz; ++e) {
      const int32_t i = h.first[e], j = h.second != nullptr ? h.second[e] : static_cast<int32_t>(h.second64[e]);
      s.hessFirst.push_back(std::min(i, j));
      s.hessSecond.push_back(std::max(i, j));
      s.hessValues.push_back(h.values[e] + (i == j ? kQpDiagonal : 0.0));
    }
    if (hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON) {
      for (int32_t j = 0; j < zc->pre_n; ++j) {
        if (as.asMissingDiag[j] == 0) continue;
        s.hessFirst.push_back(j);
        s.hessSecond.push_back(j);
        s.hessValues.push_back(kQpDiagonal);
      }
    }
  }
  s.baseHessNnz = static_cast<int64_t>(s.hessValues.size());
}

int64_t buildQpHessian(ZV_context *zc, int32_t firstPenaltyCol, int32_t nCols, std::vector<int32_t> &first,
                       std::vector<int32_t> &second, std::vector<double> &values) {
  const SqpQpData &s = zc->activeSetState->sqp;
  first.assign(s.hessFirst.begin(), s.hessFirst.begin() + s.baseHessNnz);
  second.assign(s.hessSecond.begin(), s.hessSecond.begin() + s.baseHessNnz);
  values.assign(s.hessValues.begin(), s.hessValues.begin() + s.baseHessNnz);
  for (int32_t j = firstPenaltyCol; j < nCols; ++j) {
    first.push_back(j);
    second.push_back(j);
    values.push_back(kQpDiagonal);
  }
  return static_cast<int64_t>(values.size());
}
