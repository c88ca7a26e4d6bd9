// The export of the current time stamp's best feasible solution into the
// main context: the incumbent during the run, everything at its end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "support/test_support.h"

namespace {

// Checks which members of the main context export_incumbent writes for each value of its flag. The
// fixture builds a two-variable model, sets the result members to kUntouched and puts a machine at
// time stamp 0. The tests insert a solution into the current time stamp's pool through offer,
// export, and compare the members with the solution's values or with the mark. A member that still
// holds kUntouched was not written, which works because no offered value equals the mark.
constexpr double kUntouched = -77.0;

// Two variables, one constraint x0 + x1 <= 10; every result member of the
// context holds kUntouched.
class IncumbentExport : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_CONTINUOUS}, 0.0, 10.0);
    ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 10.0), 0);
    machine = std::make_unique<drivertest::StateMachine>(zc.get(), drivertest::parameters());
    machine->set_time_stamp(0);
    zc->mipIncumbentFound = 0;
    zc->mipIncumbentObj = kUntouched;
    zc->app_f = kUntouched;
    // The mark goes on every entry the export could fill: two variables, one constraint, and three
    // multipliers, one for the constraint plus one for each variable.
    for (double *p : {zc->app_x, zc->app_x + 1, zc->app_c, zc->app_l, zc->app_l + 1, zc->app_l + 2}) *p = kUntouched;
    zc->absFeasError = zc->absOptError = zc->optErrorScale = kUntouched;
    zc->pointIsFeasible = 0;
  }
  // The point is (3, 2) with objective 12 in every call, so c and error are not computed from it.
  // The caller has to pass a pair that fits: c = 5 with error 0, or c = 11 against the bound 10
  // with error 1.
  void offer(double c, double error) {
    const double x[] = {3.0, 2.0};
    const double bound_multipliers[] = {0.25, 0.5};
    const double constraint_multiplier = 0.75;
    machine->current().solution_pool_->insert(std::make_shared<zorvan::Solution>(
        zc.get(), x, bound_multipliers, &constraint_multiplier, &c, 12.0, error, 1e-9, 2.0, "LEAF", 0));
  }
  std::vector<double> point(const double *values, int count) const { return {values, values + count}; }

  // Members are destroyed in reverse order, so the machine goes before the root task slot and the
  // context it was built on.
  zvtest::ContextFixture zc;
  drivertest::RootTaskSlot root;
  std::unique_ptr<drivertest::StateMachine> machine;
};

TEST_F(IncumbentExport, DuringTheRunOnlyTheIncumbent) {
  offer(5.0, 0.0);
  machine->export_incumbent(false);
  EXPECT_EQ(zc->mipIncumbentFound, 1);
  EXPECT_EQ(zc->mipIncumbentObj, 12.0);
  EXPECT_EQ(point(zc->app_xMipIncumbent, 2), (std::vector<double>{3.0, 2.0}));
  EXPECT_EQ(zc->app_f, kUntouched);
  EXPECT_EQ(point(zc->app_x, 2), (std::vector<double>{kUntouched, kUntouched}));
  EXPECT_EQ(point(zc->app_l, 3), (std::vector<double>(3, kUntouched)));
  EXPECT_EQ(zc->app_c[0], kUntouched);
  EXPECT_EQ(zc->absFeasError, kUntouched);
  EXPECT_EQ(zc->pointIsFeasible, 0);
}

TEST_F(IncumbentExport, AtTheEndTheWholeSolution) {
  offer(5.0, 0.0);
  machine->export_incumbent(true);
  EXPECT_EQ(zc->mipIncumbentFound, 1);
  EXPECT_EQ(zc->app_f, 12.0);
  EXPECT_EQ(point(zc->app_x, 2), (std::vector<double>{3.0, 2.0}));
  EXPECT_EQ(point(zc->app_l, 3), (std::vector<double>{0.75, 0.25, 0.5}));  // constraints first
  EXPECT_EQ(zc->app_c[0], 5.0);
  EXPECT_EQ(zc->absFeasError, 0.0);
  EXPECT_EQ(zc->absOptError, 1e-9);
  EXPECT_EQ(zc->optErrorScale, 2.0);
  EXPECT_EQ(zc->pointIsFeasible, 1);
}

TEST_F(IncumbentExport, NothingWithoutAFeasibleBest) {
  machine->export_incumbent(true);
  offer(11.0, 1.0);  // violates the constraint
  // The first export met an empty pool, this one a pool whose only solution is infeasible; neither
  // may touch the context.
  machine->export_incumbent(true);
  EXPECT_EQ(zc->mipIncumbentFound, 0);
  EXPECT_EQ(zc->mipIncumbentObj, kUntouched);
  EXPECT_EQ(zc->app_f, kUntouched);
}

}  // namespace
