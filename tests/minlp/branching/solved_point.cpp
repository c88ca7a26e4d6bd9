/*
 * Puts a context into the state that branching code reads after a node solve, without solving:
 * types and bounds are set and passed through ZV_update first, then the point and the node bounds
 * are written straight into the app arrays.
 */
#include "minlp/branching/solved_point.h"

#include <gtest/gtest.h>

#include "context/context.h"
#include "minlp/nodes/context_rows.h"

namespace branchingtest {

void build(ZV_context *zc, const std::vector<Variable> &vars) {
  minlptest::add_variables(zc, static_cast<int>(vars.size()));
  for (int j = 0; j < static_cast<int>(vars.size()); ++j) {
    const Variable &v = vars[static_cast<size_t>(j)];
    ASSERT_EQ(ZV_set_var_type(zc, j, v.type), 0);
    ASSERT_EQ(ZV_set_var_lobnd(zc, j, v.lo), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, j, v.up), 0);
  }
  ASSERT_EQ(ZV_update(zc), 0);
  for (int j = 0; j < static_cast<int>(vars.size()); ++j) {
    zc->app_x[j] = vars[static_cast<size_t>(j)].x;
    zc->app_xLoBnds[j] = vars[static_cast<size_t>(j)].lo;  // as a node's bounds
    zc->app_xUpBnds[j] = vars[static_cast<size_t>(j)].up;
  }
}

}  // namespace branchingtest
