// The LP relaxation of solved root relaxations of p0033 and a maximised
// knapsack: the dual simplex's own Clp model wrapped with its final basis,
// and, after the interior point, a built LP whose optimum is the
// relaxation's; integer marks on the kept variables' columns either way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <coin/ClpSimplex.hpp>
#include <coin/CoinWarmStartBasis.hpp>

#include "context/context.h"
#include "lp/clp_handle.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_lp_relaxation.h"
#include "solved_node_fixture.h"

namespace {

struct Model {
  const char *name;
  std::function<void(ZV_context *)> build;
  double relaxation;  // the LP relaxation's optimum in the minimised objective
};

class NodeLpOfModel : public minlptest::SolvedNodeTest, public testing::WithParamInterface<Model> {
 protected:
  // The LP relaxation of the root solved by lp_algorithm into b.
  zorvan::NodeLpRelaxation root_relaxation(int lp_algorithm, factorytest::Built &b) {
    start(GetParam().build, lp_algorithm);
    EXPECT_EQ(solve_node(b, factorytest::child(nullptr, 0, 0)), 0);
    return zorvan::make_lp_relaxation(main.get(), b.zc);
  }
};

// Every kept variable's column is integer exactly when the host's variable
// is; the columns beyond the presolved variables are not.
void expect_integer_marks(const OsiClpSolverInterface &lp, const ZV_context *host, const ZV_context *solved) {
  int column = 0;
  for (int i = 0; i < host->app_n; ++i) {
    if (solved->app_xPresolveRemoved[i] != 0) continue;
    EXPECT_EQ(lp.isInteger(column), zorvan::is_integer_type(host->app_xType[i])) << "variable " << i;
    ++column;
  }
  EXPECT_EQ(column, solved->pre_n);
  for (int j = column; j < lp.getNumCols(); ++j) EXPECT_FALSE(lp.isInteger(j)) << "column " << j;
}

TEST_P(NodeLpOfModel, SimplexSolvedNodeWrapsItsOwnModelWithTheFinalBasis) {
  factorytest::Built b;
  const zorvan::NodeLpRelaxation r = root_relaxation(ZV_LP_ALG_DUALSIMPLEX, b);
  EXPECT_TRUE(r.is_sub_solve_lp_);
  EXPECT_EQ(r.clp_model_, nullptr);
  ClpSimplex *model_of_solve = b.zc->lpClpHandle->model;
  ASSERT_EQ(r.solver_->getModelPtr(), model_of_solve);
  ASSERT_EQ(r.solver_->getNumCols(), b.zc->pre_n);
  const std::unique_ptr<CoinWarmStartBasis> clp(model_of_solve->getBasis());
  const CoinWarmStartBasis &basis = *r.solver_->getConstPointerToWarmStart();
  ASSERT_EQ(basis.getNumStructural(), clp->getNumStructural());
  ASSERT_EQ(basis.getNumArtificial(), clp->getNumArtificial());
  int basic_columns = 0;
  for (int j = 0; j < basis.getNumStructural(); ++j) {
    EXPECT_EQ(basis.getStructStatus(j), clp->getStructStatus(j));
    basic_columns += basis.getStructStatus(j) == CoinWarmStartBasis::basic ? 1 : 0;
  }
  for (int i = 0; i < basis.getNumArtificial(); ++i) EXPECT_EQ(basis.getArtifStatus(i), clp->getArtifStatus(i));
  EXPECT_GT(basic_columns, 0);  // the final basis, not the all-slack default
  expect_integer_marks(*r.solver_, main.get(), b.zc);
}

// The interior point leaves no simplex model: the LP is built from the
// presolved rows (with the epigraph column of the linear objective), and
// minimising that column over it gives the relaxation's optimum.
TEST_P(NodeLpOfModel, InteriorPointSolvedNodeGetsTheBuiltLpOfItsRows) {
  factorytest::Built b;
  const zorvan::NodeLpRelaxation r = root_relaxation(ZV_LP_ALG_BARRIER, b);
  EXPECT_FALSE(r.is_sub_solve_lp_);
  ASSERT_NE(r.clp_model_, nullptr);
  ASSERT_EQ(r.solver_->getModelPtr(), r.clp_model_.get());
  const int n = b.zc->pre_n;
  ASSERT_EQ(r.solver_->getNumCols(), n + 1);
  EXPECT_EQ(r.solver_->getNumRows(), b.zc->pre_m + 1);
  for (int j = 0; j < n; ++j) EXPECT_EQ(r.solver_->getColSolution()[j], b.zc->pre_x[j]) << j;
  ClpSimplex copy(*r.clp_model_);
  copy.setLogLevel(0);
  copy.dual();
  ASSERT_TRUE(copy.isProvenOptimal());
  EXPECT_NEAR(copy.objectiveValue(), GetParam().relaxation, 1e-4);
  expect_integer_marks(*r.solver_, main.get(), b.zc);
}

INSTANTIATE_TEST_SUITE_P(
    Models, NodeLpOfModel,
    testing::Values(Model{"p0033", [](ZV_context *zc) { minlptest::load_miplib(zc, "p0033"); }, 2520.5717},
                    Model{"knapsack", minlptest::build_knapsack, -22.0}),
    [](const testing::TestParamInfo<Model> &info) { return std::string(info.param.name); });

}  // namespace
