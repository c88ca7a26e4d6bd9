// The LP relaxation of a solved node for the cut generators. A linear node
// whose sub-solve ran the active-set method on Clp is wrapped as that solve
// left it (its columns are the presolved variables, its rows J x >= b with
// the equalities first); every other node gets an LP built from its
// presolved problem. Integer columns follow the host's variable types.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <coin/CoinWarmStartBasis.hpp>

#include "context/context.h"
#include "lp/clp_handle.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_lp_relaxation.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/unscaled_presolved.h"

namespace zorvan {

namespace {

// This solve's LP is in the first Clp handle, one column per presolved
// variable in the variables' own units: the active-set method (which the
// simplex LP algorithms resolve to) ran on Clp for a linear problem that
// has no variable scaling, and solved at least one LP.
bool sub_solve_left_its_lp(const ZV_context *solved) {
  const ClpHandle *handle = solved->lpClpHandle;
  if (solved->pre_isLinear == 0 || handle == nullptr || handle->model == nullptr) return false;
  const bool active_set = solved->resolvedAlgorithm == ZV_ALG_ACT_CG || solved->resolvedAlgorithm == ZV_ALG_ACT_SQP;
  return active_set && solved->options.act_lpsolver == ZV_ACT_LPSOLVER_INTERNAL && solved->nLPSolves > 0 &&
         handle->model->numberColumns() == solved->pre_n && !has_variable_scaling(solved);
}

void wrap_sub_solve_model(NodeLpRelaxation &relaxation, ZV_context *solved) {
  ClpSimplex *model = solved->lpClpHandle->model;
  const std::unique_ptr<CoinWarmStartBasis> basis(model->getBasis());
  relaxation.solver_ = std::make_unique<OsiClpSolverInterface>(model, false);
  relaxation.solver_->setWarmStart(basis.get());
  relaxation.is_sub_solve_lp_ = true;
}

// The node's point, then its objective value for the epigraph column (left
// out by setColSolution when the LP has none).
void build_node_lp(NodeLpRelaxation &relaxation, ZV_context *solved) {
  relaxation.clp_model_ = std::make_unique<ClpSimplex>(false);
  build_linearized_lp(*relaxation.clp_model_, solved);
  relaxation.solver_ = std::make_unique<OsiClpSolverInterface>(relaxation.clp_model_.get(), false);
  if (relaxation.solver_->getNumCols() == 0) return;
  const UnscaledPresolved p(solved);
  std::vector<double> point;
  point.reserve(static_cast<std::size_t>(solved->pre_n) + 1);
  for (std::int32_t j = 0; j < solved->pre_n; ++j) point.push_back(p.x(j));
  point.push_back(p.objective());
  relaxation.solver_->setColSolution(point.data());
}

// The kept variables take the columns 0, 1, ... in increasing order.
void mark_integer_columns(OsiClpSolverInterface &lp, const ZV_context *main_context, const ZV_context *solved) {
  if (main_context->app_n != solved->app_n)
    throw std::logic_error("make_lp_relaxation: the sub-problem has " + std::to_string(solved->app_n) +
                           " variables, the main context " + std::to_string(main_context->app_n) + ".");
  int column = 0;
  for (std::int32_t i = 0; i < solved->app_n; ++i) {
    if (solved->app_xPresolveRemoved != nullptr && solved->app_xPresolveRemoved[i] != 0) continue;
    if (column >= solved->pre_n)
      throw std::logic_error("make_lp_relaxation: more kept variables than the " + std::to_string(solved->pre_n) +
                             " presolved ones.");
    if (main_context->app_xType != nullptr && is_integer_type(main_context->app_xType[i])) lp.setInteger(column);
    ++column;
  }
}

}  // namespace

NodeLpRelaxation make_lp_relaxation(ZV_context *main_context, ZV_context *solved) {
  NodeLpRelaxation relaxation;
  if (sub_solve_left_its_lp(solved)) {
    wrap_sub_solve_model(relaxation, solved);
  } else {
    build_node_lp(relaxation, solved);
  }
  if (relaxation.solver_->getNumCols() > 0) mark_integer_columns(*relaxation.solver_, main_context, solved);
  return relaxation;
}

NodeLpRelaxation NodeTask::make_lp_relaxation(ZV_context *solved) {
  return zorvan::make_lp_relaxation(get_machine().context_, solved);
}

}  // namespace zorvan
