/*
 * Sets up a main context with a state machine over it, then solves a node's relaxation in a
 * separate context. build_knapsack fits start's build argument directly, while load_miplib needs a
 * wrapper that supplies the name.
 */
#include "solved_node_fixture.h"

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "linalg/timers.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/subproblem_factory.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"

namespace minlptest {

// A failed ASSERT inside build returns from build only, so start carries on; one in start itself
// returns before machine is created.
void SolvedNodeTest::start(const std::function<void(ZV_context *)> &build, int root_lp_algorithm) {
  ZV_context *zc = main.get();
  build(zc);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_ROOT_LPALG, root_lp_algorithm), 0);
  zc->pre_isLinear = 1;
  zc->feasScaleSet = 1;
  zc->feasErrorScale = 1.0;
  zc->timers->wallStart[TIMER_SLOT_MIP_SOLVE] = wallClockNow();
  machine = std::make_unique<drivertest::StateMachine>(zc, drivertest::parameters());
  machine->set_time_stamp(0);
}

int SolvedNodeTest::solve_node(factorytest::Built &b, const std::shared_ptr<zorvan::NodeNLPBB> &node) {
  zorvan::build_context(b.zc, record(node, -1), {});
  zorvan::relax_integrality(b.zc);
  // The code is kept rather than asserted, so the types are restored after a failed solve too.
  const int code = drivertest::solve_quietly(b.zc);
  zorvan::restore_variable_types(b.zc);
  return code;
}

void load_miplib(ZV_context *zc, const std::string &name) {
  // Declared first so that it outlives the load that reads from its path.
  const zvtest::ScratchDir dir;
  const std::string path = dir.path(name + ".mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/" + name + ".mps.gz", path));
  ASSERT_EQ(ZV_load_mps_file(zc, path.c_str()), 0);
}

void build_knapsack(ZV_context *zc) {
  drivertest::add_typed_variables(zc, std::vector<int>(4, ZVL_VARTYPE_BINARY), 0.0, 1.0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 14.0), 0);
  // By value per weight x1 and x2 go in first, using 12 of 14; the remaining 2 give x3 = 0.5, so 8
  // + 11 + 3 = 22. The best binary point is (0, 1, 1, 1) with 21.
  zvtest::linearRow(zc, 0, {0, 1, 2, 3}, {5.0, 7.0, 4.0, 3.0});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 4, std::vector<int>{0, 1, 2, 3}.data(),
                                     std::vector<double>{8.0, 11.0, 6.0, 4.0}.data()),
            0);
  ASSERT_EQ(ZV_set_obj_goal(zc, 1), 0);
}

}  // namespace minlptest
