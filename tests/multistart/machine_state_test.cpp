// The multistart machine's state: its solve table and time-stamp data, the
// pass from one time stamp to the next and the installation of the best
// solutions into the user's context.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "context/context.h"
#include "multistart/multistart_fixtures.h"
#include "support/test_support.h"

namespace {

using zorvan::multistart::InitialPointStrategy;
using zorvan::multistart::MachineGlobalData;

// Drives the multistart machine by hand, with no solve run: the tests fill rows of the solve table
// or put solutions into the pools, make a call such as process_time_stamp or
// install_best_solution, then read what changed. MachineState supplies the context, the machine
// and the helpers that make rows and solutions. Installation builds on it and writes a marker into
// the context's result fields, so that a field left alone can be told from a written one. The
// solve limit is set before the machine is built, and a time stamp is chosen before current() or
// next() is used.
constexpr double kUntouched = -77.0;

// Two variables in [0, 10] and one constraint x0 + x1 <= 10.
class MachineState : public ::testing::Test {
 protected:
  // The order matters: ms_maxsolves is 6 before the machine is constructed, and the solve table is
  // expected to have six rows. The error scale is written directly because no solve runs here.
  void SetUp() override {
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    for (int j = 0; j < 2; ++j) {
      ASSERT_EQ(ZV_set_var_lobnd(zc.get(), j, 0.0), 0);
      ASSERT_EQ(ZV_set_var_upbnd(zc.get(), j, 10.0), 0);
    }
    ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 10.0), 0);
    zc->feasErrorScale = 1.0;
    zc->options.ms_maxsolves = 6;
    machine = std::make_unique<mstest::StateMachine>(zc.get());
    machine->set_time_stamp(0);
  }
  // A feasible solution at (x0, 1) with that objective and code.
  std::shared_ptr<zorvan::Solution> at(double x0, double objective, int code = 0) {
    // The constraint value is x0 + x1 with x1 = 1, so the point respects the limit of 10 as long
    // as x0 is at most 9.
    return mstest::solution(zc.get(), {x0, 1.0}, objective, 0.0, code, {x0 + 1.0});
  }
  // Row id as a reported random-start solve with that final objective.
  void random_solve(std::int64_t id, double objective, int code = 0) {
    // A reference into the machine's own table, so a test can call this and then spoil a single
    // field of the row. The id must be below 6, as the index is not checked.
    MachineGlobalData::MultiStartSolveInfo &row = machine->solve_infos_[static_cast<std::size_t>(id)];
    row.done_ = true;
    row.strategy_ = InitialPointStrategy::RANDOM_POINT;
    row.return_code_ = code;
    // Start and final points differ by id: row 5 starts at (2.5, 0) and ends at (5, 1).
    row.start_point_ = {0.5 * static_cast<double>(id), 0.0};
    row.rejected_points_ = 1;
    row.final_solution_ = at(static_cast<double>(id), objective, code);
  }
  // Copies the numbers out, so the result can be compared element by element and still holds the
  // old values after the context changes.
  std::vector<double> values(const double *p, int count) const { return {p, p + count}; }

  // Declared before the machine, so it is destroyed after the machine that was built on it.
  zvtest::ContextFixture zc;
  std::unique_ptr<mstest::StateMachine> machine;
};

TEST_F(MachineState, SolveTableAndFreshData) {
  EXPECT_EQ(machine->solve_infos_.size(), 6u);
  EXPECT_EQ(machine->initial_point_, nullptr);
  EXPECT_FALSE(machine->user_stop_);
  const MachineGlobalData::MultiStartSolveInfo &row = machine->solve_infos_[3];
  EXPECT_FALSE(row.done_);
  EXPECT_EQ(row.return_code_, 0);
  EXPECT_EQ(row.final_solution_, nullptr);
  MachineGlobalData::TimeStampData &data = machine->current();
  EXPECT_EQ(data.solution_pool_->get_capacity(), 10);
  EXPECT_EQ(data.optimal_pool_.get_capacity(), 10);
  EXPECT_TRUE(data.finished_solves_.empty());
  EXPECT_FALSE(data.stop_);
  EXPECT_EQ(data.population_.context, zc.get());
  EXPECT_EQ(data.population_.record_count_, 0);
}

// Both pools drop duplicates by content, hold ten solutions and keep them in ascending order of
// objective.
TEST_F(MachineState, PoolsKeepTheTenBestOnce) {
  MachineGlobalData::TimeStampData &data = machine->current();
  // The second round offers an equal solution from a separate at() call, and the size must stay 1.
  for (int copy = 0; copy < 2; ++copy) {
    data.solution_pool_->insert(at(1.0, 12.0));
    data.offer_optimal_solution(at(1.0, 12.0));
  }
  EXPECT_EQ(data.solution_pool_->get_solutions().size(), 1u);
  EXPECT_EQ(data.optimal_pool_.get_solutions().size(), 1u);
  // k = 0 repeats objective 12; the others bring 11 down to 1. That makes twelve distinct
  // solutions at the same point, so the two worst, 12 and 11, must leave and 1 to 10 remain.
  for (int k = 0; k < 12; ++k) {
    data.solution_pool_->insert(at(1.0, 12.0 - k));
    data.offer_optimal_solution(at(1.0, 12.0 - k));
  }
  data.offer_optimal_solution(at(2.0, -5.0, -400));  // not from a solve that returned 0
  for (const bnblib::SolutionPool *pool : {data.solution_pool_.get(), &data.optimal_pool_}) {
    ASSERT_EQ(pool->get_solutions().size(), 10u);
    double expected = 1.0;
    for (const auto &member : pool->get_solutions()) {
      // The pool hands out the library's base type. The downcast holds because the test inserts
      // zorvan::Solution objects.
      EXPECT_EQ(static_cast<const zorvan::Solution &>(*member).objective, expected);
      expected += 1.0;
    }
  }
}

// Of the five listed solves just row 0 adds an objective to the population; the others each break
// one condition for it. Statistics, the optimal pool and the stop flag must reach the next time
// stamp in the same pass.
TEST_F(MachineState, PassCarriesStatisticsPoolStopAndRandomStartRecords) {
  MachineGlobalData::TimeStampData &cur = machine->current();
  MachineGlobalData::TimeStampData &next = machine->next();
  // Both sides start nonzero to show that the pass adds to the next time stamp's count and does
  // not overwrite it: 7 + 2 = 9.
  cur.nlp_statistics_.nlp_iterations = 7;
  next.nlp_statistics_.nlp_iterations = 2;
  cur.offer_optimal_solution(at(1.0, 3.0));
  cur.population_.add_population_record(9.0, 0, nullptr, nullptr, 0);  // from an earlier time stamp
  random_solve(0, 5.0);
  random_solve(1, 6.0, -200);
  random_solve(2, 7.0);
  machine->solve_infos_[2].done_ = false;  // not reported: not taken
  random_solve(3, 8.0);
  machine->solve_infos_[3].strategy_ = InitialPointStrategy::USER_START_POINT;  // not a random start
  random_solve(4, 4.0);
  machine->solve_infos_[4].final_solution_.reset();  // a model error: no solution
  cur.finished_solves_ = {4, 3, 2, 1, 0};
  cur.stop_ = true;
  machine->process_time_stamp();

  EXPECT_EQ(next.nlp_statistics_.nlp_iterations, 9);
  ASSERT_EQ(next.optimal_pool_.get_solutions().size(), 1u);
  EXPECT_TRUE(next.stop_);
  const zorvan::multistart::MultiStartPopulation &p = next.population_;
  // The record carried over comes first, then row 0. Rows 1 to 4 would have brought 6, 7, 8 and 4.
  EXPECT_EQ(p.final_objectives_, (std::vector<double>{9.0, 5.0}));
  EXPECT_EQ(p.failed_count_, 1);
  // Every row made by random_solve has one rejected point, so a total of 1 shows that the pass
  // does not sum them over all five listed rows.
  EXPECT_EQ(p.rejections_, 1);
  ASSERT_EQ(p.start_points_.size(), 2u);
  // The addresses are compared, not the numbers: the population points into the row's own storage,
  // so that vector must not be reallocated while the record is in use. Index 0 is the carried
  // record, added with null points.
  EXPECT_EQ(p.start_points_[1], machine->solve_infos_[0].start_point_.data());
  EXPECT_EQ(p.final_points_[1], machine->solve_infos_[0].final_solution_->x.data());
  EXPECT_EQ(p.radius_, 0.0);  // clustering off
  EXPECT_EQ(cur.population_.record_count_, 1);  // the time stamp left is not changed

  // With clustering on the radius is set once the pass is made.
  zc->options.ms_initpt_cluster = 1;
  // The machine already exists when the option changes, so clustering is not fixed at
  // construction.
  machine->set_time_stamp(1);
  random_solve(5, 5.0);
  machine->current().finished_solves_ = {5};
  machine->process_time_stamp();
  EXPECT_DOUBLE_EQ(machine->next().population_.radius_, std::hypot(2.5, 1.0));  // start (2.5, 0), final (5, 1)
  // The first pass set a stop flag; it must not leak into this one.
  EXPECT_FALSE(machine->next().stop_);
}

// Objectives 1, 1.00008 and 1.00016: the first and last differ by more than
// the cluster tolerance, each neighbour pair by less, so the clusters depend
// on the order in which the records are added. Solves publish in the order
// they finish; the pass takes them by solve id.
TEST_F(MachineState, PopulationDoesNotDependOnThePublicationOrder) {
  const std::vector<std::vector<std::int64_t>> orders = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
  std::vector<std::vector<int>> clusters;
  std::vector<std::vector<double>> objectives;
  for (const auto &order : orders) {
    // The stamp is chosen anew for each order, and exactly three records are expected afterwards,
    // so nothing may remain from the previous round.
    machine->set_time_stamp(0);
    random_solve(0, 1.00016);
    random_solve(1, 1.0);
    random_solve(2, 1.00008);
    machine->current().finished_solves_ = order;
    machine->process_time_stamp();
    clusters.push_back(machine->next().population_.cluster_ids_);
    objectives.push_back(machine->next().population_.final_objectives_);
  }
  // By id, 1.00016 opens cluster 0, 1.0 is too far from it and opens cluster 1, and 1.00008 is
  // near both and goes to cluster 0. Starting from 1.00008 instead, both others would lie within
  // the tolerance of the first record.
  EXPECT_EQ(clusters[0], (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(objectives[0], (std::vector<double>{1.00016, 1.0, 1.00008}));
  for (std::size_t k = 1; k < orders.size(); ++k) {
    EXPECT_EQ(clusters[k], clusters[0]);
    EXPECT_EQ(objectives[k], objectives[0]);
  }
  // The last order published was 1, 2, 0; the sorted list is what makes the pass repeatable.
  EXPECT_EQ(machine->current().finished_solves_by_id(), (std::vector<std::int64_t>{0, 1, 2}));
}

// Adds marked result fields to the base fixture. The base SetUp must run first, since it creates
// the two variables and the constraint whose values are marked here: two entries of x, one of c
// and three multipliers.
class Installation : public MachineState {
 protected:
  void SetUp() override {
    MachineState::SetUp();
    zc->app_f = kUntouched;
    for (double *p : {zc->app_x, zc->app_x + 1, zc->app_c, zc->app_l, zc->app_l + 1, zc->app_l + 2}) *p = kUntouched;
    zc->absFeasError = zc->absOptError = zc->optErrorScale = kUntouched;
    zc->msFeasibleFound = 0;
  }
  // A solution with multipliers: bounds (0.25, 0.5), constraint 0.75.
  std::shared_ptr<zorvan::Solution> with_multipliers(double x0, double objective, double c, double error, int code) {
    // x1 is fixed at 2 and nothing is derived from x0, so the caller must pass a matching c and
    // error: x0 = 9 needs c = 11 and, with the limit 10, error 1.
    const double x[] = {x0, 2.0};
    const double bounds[] = {0.25, 0.5};
    const double constraint = 0.75;
    // The constructor takes the bound multipliers before the constraint multiplier, the reverse of
    // their order in app_l.
    return std::make_shared<zorvan::Solution>(zc.get(), x, bounds, &constraint, &c, objective, error, 1e-9, 2.0,
                                              "MSF", code);
  }
};

// With the optimal pool empty the base pool supplies the point, even one with code -400. Once the
// optimal pool has a member it wins, although 1 is a worse objective than -3.
TEST_F(Installation, OptimalPoolFirstThenBasePool) {
  MachineGlobalData::TimeStampData &data = machine->current();
  data.solution_pool_->insert(with_multipliers(1.0, -3.0, 3.0, 0.0, -400));
  machine->install_best_solution(data);
  EXPECT_EQ(zc->app_f, -3.0);
  EXPECT_EQ(values(zc->app_x, 2), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(values(zc->app_l, 3), (std::vector<double>{0.75, 0.25, 0.5}));  // constraints first
  EXPECT_EQ(zc->app_c[0], 3.0);
  EXPECT_EQ(zc->absFeasError, 0.0);
  EXPECT_EQ(zc->absOptError, 1e-9);
  EXPECT_EQ(zc->optErrorScale, 2.0);
  EXPECT_EQ(zc->msFeasibleFound, 1);
  EXPECT_EQ(zc->mipIncumbentFound, 0);  // a continuous model

  data.offer_optimal_solution(with_multipliers(4.0, 1.0, 6.0, 0.0, 0));  // worse, but optimal
  machine->install_best_solution(data);
  EXPECT_EQ(zc->app_f, 1.0);
  EXPECT_EQ(zc->app_x[0], 4.0);
}

// The user still gets the point and its error when nothing better exists; the feasible flag alone
// tells that it breaks the constraint.
TEST_F(Installation, AnInfeasibleBestIsInstalledButNotFeasible) {
  MachineGlobalData::TimeStampData &data = machine->current();
  data.solution_pool_->insert(with_multipliers(9.0, -8.0, 11.0, 1.0, -200));  // x0 + x1 > 10
  machine->install_best_solution(data);
  EXPECT_EQ(zc->app_f, -8.0);
  EXPECT_EQ(zc->absFeasError, 1.0);
  EXPECT_EQ(zc->msFeasibleFound, 0);
}

TEST_F(Installation, MixedIntegerModelGetsAnIncumbent) {
  zc->integerModel = 1;
  MachineGlobalData::TimeStampData &data = machine->current();
  data.solution_pool_->insert(with_multipliers(9.0, -8.0, 11.0, 1.0, -200));
  machine->install_best_solution(data);
  EXPECT_EQ(zc->mipIncumbentFound, 0);  // no feasible point yet
  // Objective 5 is worse than -8, but this point is feasible, and that is what an incumbent
  // requires.
  data.solution_pool_->insert(with_multipliers(3.0, 5.0, 5.0, 0.0, 0));
  machine->install_best_solution(data);
  EXPECT_EQ(zc->mipIncumbentFound, 1);
  EXPECT_EQ(zc->mipIncumbentObj, 5.0);
  // Fatal on purpose, as the next line reads through the pointer.
  ASSERT_NE(zc->app_xMipIncumbent, nullptr);
  EXPECT_EQ(values(zc->app_xMipIncumbent, 2), (std::vector<double>{3.0, 2.0}));
  double obj = 0.0;
  EXPECT_EQ(ZV_get_mip_incumbent_obj(zc.get(), &obj), 0);
  EXPECT_EQ(obj, 5.0);
}

TEST_F(Installation, EmptyPoolsLeaveTheContextBitIdentical) {
  // Set before the snapshot, so that this write is not seen as a change, and so that the
  // mixed-integer case is covered too.
  zc->integerModel = 1;
  std::vector<unsigned char> before(sizeof(ZV_context));
  std::memcpy(before.data(), zc.get(), sizeof(ZV_context));
  // The byte comparison of the structure cannot see a change behind its pointers, so these values
  // are copied and compared separately.
  const std::vector<double> x = values(zc->app_x, 2);
  const std::vector<double> l = values(zc->app_l, 3);
  const double c = zc->app_c[0];
  MachineGlobalData::TimeStampData &data = machine->current();
  machine->install_best_solution(data);
  machine->install_best_feasible(data);
  EXPECT_EQ(std::memcmp(before.data(), zc.get(), sizeof(ZV_context)), 0);
  EXPECT_EQ(values(zc->app_x, 2), x);
  EXPECT_EQ(values(zc->app_l, 3), l);
  EXPECT_EQ(zc->app_c[0], c);
}

TEST_F(Installation, BestFeasibleRecordOnlyFromAFeasibleSolution) {
  MachineGlobalData::TimeStampData &data = machine->current();
  zc->bestFeasFound = 0;
  zc->bestFeasObj = kUntouched;
  data.solution_pool_->insert(with_multipliers(9.0, -8.0, 11.0, 1.0, -200));
  machine->install_best_feasible(data);
  EXPECT_EQ(zc->bestFeasFound, 0);
  EXPECT_EQ(zc->bestFeasObj, kUntouched);

  // Code -400 is enough here: the record depends on the point being feasible, not on the solve
  // having returned 0.
  data.solution_pool_->insert(with_multipliers(3.0, 5.0, 5.0, 0.0, -400));
  machine->install_best_feasible(data);
  EXPECT_EQ(zc->bestFeasFound, 1);
  EXPECT_EQ(zc->bestFeasObj, 5.0);
  EXPECT_EQ(zc->bestFeasFeasError, 0.0);
  EXPECT_EQ(zc->bestFeasOptError, 1e-9);
  EXPECT_EQ(values(zc->bestFeasX, 2), (std::vector<double>{3.0, 2.0}));
  // Same layout as app_l: the constraint multiplier, then those of the two bounds.
  EXPECT_EQ(values(zc->bestFeasLambda, 3), (std::vector<double>{0.75, 0.25, 0.5}));
  EXPECT_EQ(zc->bestFeasC[0], 5.0);
  EXPECT_EQ(zc->app_f, kUntouched);  // the solution fields are install_best_solution's
}

}  // namespace
