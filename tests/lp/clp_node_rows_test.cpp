// The rows a solved branch-and-bound node LP gains (a cut) reach Clp by
// appending them to the loaded model when every part of the LP is sent
// again, so the model keeps its basis; any other context, or a whole load,
// reloads the LP. Driven inside the active-set slot of a real solve of
//   min -x - y  s.t.  x + 2y <= 4,  3x + y <= 6,  0 <= x, y <= 10,
// whose presolved Jacobian holds row 0's entries, then row 1's.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "engine_lp.h"
#include "lp/clp_handle.h"
#include "lp/clp_lp_path.h"
#include "lp/clp_model.h"
#include "lp/lp_subproblem.h"
#include "support/algorithm_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int kNodeSubproblemMode = 2;

// The LP with its first `rows` rows (the arrays hold both rows' bounds);
// with `partial_first_row` row 0 holds only its x entry.
struct NodeLp : EngineLp {
  NodeLp(int32_t rows, bool partial_first_row) {
    ncols = 2;
    nrows = rows;
    starts = {0, 2, 4};
    rowIndex = {0, 1, 0, 1};
    values = {1, 3, 2, 1};
    if (rows == 1) {
      starts = {0, 1, partial_first_row ? 1 : 2};
      rowIndex = partial_first_row ? std::vector<int32_t>{0} : std::vector<int32_t>{0, 0};
      values = partial_first_row ? std::vector<double>{1} : std::vector<double>{1, 2};
    }
    cost = {-1, -1};
    colLower = {0, 0};
    colUpper = {10, 10};
    rowLower = {-DBL_MAX, -DBL_MAX};
    rowUpper = {4, 6};
    basis.assign(4, 0);
    primal.assign(5, 0.0);
    duals.assign(2, 0.0);
    reducedCosts.assign(2, 0.0);
  }
};

struct Case {
  const char *name;
  int32_t subproblem_mode;
  int32_t model_change_level;
  int32_t second_mode;
  bool partial_first_row;
  int debug;
  bool rows_appended;  // else the LP was loaded whole
  bool bad_row_message;
};

TEST(ClpNodeRows, AddedRowsOfANodeLpAreAppendedToTheLoadedModel) {
  for (const Case &c : std::vector<Case>{
           {"a node LP that gained a row", kNodeSubproblemMode, 1, LP_LOAD_CHANGE_ALL, false, 0, true, false},
           {"an older row's entry is left out", kNodeSubproblemMode, 1, LP_LOAD_CHANGE_ALL, true, 1, true, true},
           {"... quietly without debug", kNodeSubproblemMode, 1, LP_LOAD_CHANGE_ALL, true, 0, true, false},
           {"not a node sub-problem", 0, 1, LP_LOAD_CHANGE_ALL, false, 1, false, false},
           {"an unchanged model", kNodeSubproblemMode, 0, LP_LOAD_CHANGE_ALL, false, 1, false, false},
           {"a whole load", kNodeSubproblemMode, 1, LP_LOAD_ALL, false, 1, false, false}}) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    for (const auto &[id, value] : std::vector<std::pair<int, int>>{{ZV_PARAM_PRESOLVE, 0},
                                                                    {ZV_PARAM_OUTLEV, 1},
                                                                    {ZV_PARAM_DEBUG, c.debug},
                                                                    {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                                                    {ZV_PARAM_LP_ALGORITHM, ZV_LP_ALG_NLPALGORITHM}}) {
      ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0) << id;
    }
    zvtest::OutputCapture out(zc.get());
    bool ran = false;
    const zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&](ZV_context *s) {
      if (activeSetInit(s) != 1) return;
      ASSERT_EQ(s->pre_nnzJ, 4);
      ASSERT_EQ(std::vector<int32_t>(s->pre_jacIndexCons, s->pre_jacIndexCons + 4), (std::vector<int32_t>{0, 0, 1, 1}));
      s->subproblemMode = c.subproblem_mode;
      NodeLp first(1, c.partial_first_row);
      solveLpClp(s, first.args(LP_LOAD_ALL));
      ASSERT_EQ(first.status, LP_STATUS_OPTIMAL);
      EXPECT_DOUBLE_EQ(first.objValue, c.partial_first_row ? -14.0 : -4.0);
      // The cut 3x + y <= 6 cuts off the optimum; a whole load would clear
      // the reload flag.
      s->modelChangeLevel = c.model_change_level;
      s->activeSetState->lpReload = 1;
      NodeLp second(2, false);
      solveLpClp(s, second.args(c.second_mode));
      ASSERT_EQ(second.status, LP_STATUS_OPTIMAL);
      EXPECT_NEAR(second.objValue, -2.8, 1e-12);
      EXPECT_NEAR(second.primal[0], 1.6, 1e-12);
      EXPECT_NEAR(second.primal[1], 1.2, 1e-12);
      EXPECT_EQ(clpcNumberRows(s->lpClpHandle), 2);
      EXPECT_EQ(clpcGetNumElements(s->lpClpHandle), 4);
      EXPECT_EQ(s->activeSetState->lpReload, c.rows_appended ? 1 : 0);
      ran = true;
    });
    EXPECT_EQ(ZV_solve(zc.get()), 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(out.text().find("ERROR: Bad row value in LP subproblem!\n") != std::string::npos, c.bad_row_message)
        << out.text();
  }
}

}  // namespace
