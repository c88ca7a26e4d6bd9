// Heuristic scheduling of node passes: the scheduling table, the counts of
// a pass's point, and the tasks a pass makes through recording factory
// slots (or the warnings of empty slots) in machine runs on P11.
#include "minlp/nodes/heuristic_scheduling.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/task_factories.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "support/model_builders.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::Counter;
using zorvan::ScheduledHeuristic;
using H = ScheduledHeuristic;

// ---- The table -------------------------------------------------------------

struct PlanCase {
  const char *what;
  zorvan::SchedulingInput input;
  std::vector<H> expected;
};

zorvan::SchedulingInput at(std::int64_t position, bool root = false, bool root_pass = false) {
  zorvan::SchedulingInput in;
  in.position = position;
  in.root = root;
  in.root_pass = root_pass;
  in.integers = 4;
  in.free = 4;
  return in;
}

template <typename Change>
zorvan::SchedulingInput with(zorvan::SchedulingInput in, Change change) {
  change(in);
  return in;
}

// Options with these resolved values of the options the table reads.
SolverOptions options_with(std::int32_t rounding, std::int32_t on_off, std::int32_t diving, std::int32_t lns) {
  SolverOptions options{};
  options.mip_rounding = rounding;
  options.mip_heuristic_feaspump = on_off;
  options.mip_heuristic_mpec = on_off;
  options.mip_heuristic_localsearch = on_off;
  options.mip_heuristic_diving = diving;
  options.mip_heuristic_lns = lns;
  return options;
}

TEST(HeuristicSchedulingTable, WhatEachPassCreates) {
  const SolverOptions options = options_with(0, 1, 31, 0);
  const std::vector<H> root_first{H::FeasibilityPump, H::Mpec, H::LocalSearch, H::FractionalDiving,
                                  H::VectorLengthDiving, H::CoefficientDiving};
  const PlanCase cases[] = {
      {"root pass", at(7, true, true), root_first},
      {"root pass with an incumbent", with(at(7, true, true), [](auto &in) { in.incumbent = true; }),
       {H::FeasibilityPump, H::Mpec, H::LocalSearch, H::FractionalDiving, H::VectorLengthDiving,
        H::CoefficientDiving, H::GuidedDiving}},
      {"root pass, general integers: no MPEC", with(at(1301, true, true), [](auto &in) { in.general_integers = true; }),
       {H::FeasibilityPump, H::LocalSearch, H::FractionalDiving, H::VectorLengthDiving, H::CoefficientDiving}},
      {"root, not its root pass", at(7, true, false), {}},
      {"position 503", at(503), {H::FeasibilityPump}},
      {"position 1009", at(1009), {H::FractionalDiving}},
      {"position 53", at(53), {H::Mpec}},
      {"position 53, general integers", with(at(53), [](auto &in) { in.general_integers = true; }), {}},
      {"position 1409", at(1409), {H::VectorLengthDiving}},
      {"position 1201", at(1201), {H::CoefficientDiving}},
      {"position 1117 without incumbent", at(1117), {}},
      {"position 1117", with(at(1117), [](auto &in) { in.incumbent = true; }), {H::GuidedDiving}},
      {"position 1301", at(1301), {H::LineSearchDiving}},
      {"position 0", at(0),  // every period divides 0
       {H::FeasibilityPump, H::Mpec, H::FractionalDiving, H::VectorLengthDiving, H::CoefficientDiving,
        H::LineSearchDiving}},
  };
  for (const PlanCase &c : cases) {
    EXPECT_EQ(zorvan::plan_heuristics(options, c.input), c.expected) << c.what;
  }
  // line-search diving never at the root, even at a multiple of its period
  EXPECT_EQ(zorvan::plan_heuristics(options, at(1301, true, false)), std::vector<H>{}) << "root at 1301";
}

TEST(HeuristicSchedulingTable, NeighbourhoodAndRoundingTasks) {
  const SolverOptions options = options_with(3, 0, 0, 3);
  const auto counts = [](Counter free, Counter near, Counter agree, Counter integers, Counter start_agree) {
    zorvan::SchedulingInput in = at(5);
    in.free = free;
    in.near = near;
    in.agree = agree;
    in.incumbent = agree >= 0;
    in.integers = integers;
    in.mip_start_agree = start_agree;
    in.mip_start = start_agree >= 0;
    return in;
  };
  const PlanCase cases[] = {
      {"nFree 7, nNear 3", counts(7, 3, -1, 7, -1), {}},
      {"nFree 7, nNear 4", counts(7, 4, -1, 7, -1), {H::Rens}},
      {"nFree 7, nAgree 4", counts(7, 0, 4, 7, -1), {H::RinsFromIncumbent}},
      {"nFree 7, nAgree 3", counts(7, 0, 3, 7, -1), {}},
      {"MIP start agrees on 4 of 7", counts(7, 0, -1, 7, 4), {H::RinsFromMipStart}},
      {"MIP start agrees on 3 of 7", counts(7, 0, -1, 7, 3), {}},
      {"dichotomic rounding at the root", with(counts(7, 0, -1, 7, -1), [](auto &in) { in.root = true; }),
       {H::DichotomicRoundingUp, H::DichotomicRoundingDown}},
  };
  for (const PlanCase &c : cases) EXPECT_EQ(zorvan::plan_heuristics(options, c.input), c.expected) << c.what;
}

// x0 fixed at 2; x1 at 2.005 (near); x2 at 1.5 and x3 at 3 + 1e-9 (near,
// integral); x4 continuous. The incumbent rounds x1 and x3 alike; the MIP
// start agrees on the integral x0 and x3.
TEST(HeuristicSchedulingCounts, FreeNearAndAgreeingVariables) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), {2, 0, 0, 0, 0}, {2, 5, 5, 5, 5}, {2.0, 2.005, 1.5, 3.0 + 1e-9, 0.3});
  for (int j = 0; j < 4; ++j) ASSERT_EQ(ZV_set_var_type(zc.get(), j, ZVL_VARTYPE_INTEGER), 0);
  const std::vector<double> start{2, 4, 4, 3, 0};
  ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc.get(), start.data()), 0);
  const double x[] = {2, 2, 4, 3, 0.3};
  zorvan::Solution incumbent(zc.get(), x, nullptr, nullptr, nullptr, 0.0, 0.0, 0.0, 1.0, "TEST", 0);
  const zorvan::SchedulingInput in = zorvan::count_scheduling_input(zc.get(), zc.get(), &incumbent);
  EXPECT_EQ(in.integers, 4);
  EXPECT_TRUE(in.general_integers);
  EXPECT_EQ(in.free, 3);
  EXPECT_EQ(in.near, 2);
  EXPECT_EQ(in.agree, 2);
  EXPECT_EQ(in.mip_start_agree, 2);
  EXPECT_TRUE(in.incumbent);
  EXPECT_TRUE(in.mip_start);
}

// ---- Passes in machine runs --------------------------------------------------

// A task a recording factory was asked for, in the order of the calls.
struct Made {
  std::string kind;
  Counter round = 0;
  const bnblib::AbstractNode *node = nullptr;
  std::vector<double> point;  // the pump's point, the diver's reference or the local search's start
};

std::vector<Made> &made() {
  static std::vector<Made> list;
  return list;
}

std::unique_ptr<zorvan::ZorvanTask> record(zorvan::ZorvanTask &creator, Made entry) {
  made().push_back(std::move(entry));
  return std::make_unique<ScriptedTask>(creator, nullptr);
}

std::vector<double> copy(const double *x, int n) { return x ? std::vector<double>(x, x + n) : std::vector<double>{}; }

// Factories in every slot that record what they were asked for.
class RecordingSlots {
 public:
  RecordingSlots() {
    made().clear();
    zorvan::TaskFactories f = zorvan::installed_task_factories();
    f.dichotomic_rounding_task = [](zorvan::ZorvanTask &c, zorvan::ZorvanTask::DynamicData &,
                                    std::shared_ptr<bnblib::AbstractNode> node, Counter r, ZV_context *, int d) {
      return record(c, {d == 0 ? "dichotomic up" : "dichotomic down", r, node.get(), {}});
    };
    f.feasibility_pump_task = [](zorvan::ZorvanTask &c, std::shared_ptr<bnblib::AbstractNode> node, Counter r,
                                 const double *x) { return record(c, {"pump", r, node.get(), copy(x, 2)}); };
    f.mpec_task = [](zorvan::ZorvanTask &c, std::shared_ptr<bnblib::AbstractNode> node, Counter r, ZV_context *) {
      return record(c, {"mpec", r, node.get(), {}});
    };
    f.diving_task = [](zorvan::ZorvanTask &c, std::shared_ptr<bnblib::AbstractNode> node, Counter r, ZV_context *,
                       std::int32_t kind, const double *reference) {
      return record(c, {"diving " + std::to_string(kind), r, node.get(), copy(reference, 2)});
    };
    f.rens_task = [](zorvan::ZorvanTask &c, std::shared_ptr<bnblib::AbstractNode> node, Counter r, ZV_context *) {
      return record(c, {"rens", r, node.get(), {}});
    };
    f.rins_task = [](zorvan::ZorvanTask &c, std::shared_ptr<bnblib::AbstractNode> node, Counter r, ZV_context *,
                     const double *incumbent) { return record(c, {"rins", r, node.get(), copy(incumbent, 2)}); };
    f.local_search_task = [](zorvan::ZorvanTask &c, const zorvan::LocalSearchParameters &set) {
      return record(c, {"local search", -9, nullptr, set.startPoint});
    };
    saved_ = zorvan::install_task_factories(f);
  }
  ~RecordingSlots() { zorvan::install_task_factories(saved_); }

 private:
  zorvan::TaskFactories saved_;
};

class HeuristicScheduling : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildP11(zc.get());
    heuristictest::prepare_main_context(zc.get());
    for (const char *name : {"mip_heuristic_feaspump", "mip_heuristic_mpec", "mip_heuristic_localsearch"})
      ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), name, 1), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_heuristic_diving", 31), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_heuristic_lns", 3), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_rounding", 0), 0);
  }

  // The scheduling of node's pass (round -1, restart index restart) at the
  // relaxation (2.1, 1.4), with an incumbent at (2, 1) when asked, calls
  // times in the pass.
  std::string schedule(std::shared_ptr<zorvan::NodeNLPBB> node, Counter restart, bool with_incumbent,
                       int calls = 1) {
    zvtest::OutputCapture out(zc.get());
    heuristictest::run_pass(
        zc.get(), node, -1,
        [&](ScriptedTask &task, zorvan::ZorvanTask::DynamicData &data) {
          zorvan::OwnedContext sub;
          heuristictest::solve_relaxation(data, sub);
          std::shared_ptr<zorvan::Solution> incumbent;
          if (with_incumbent) {
            const double x[] = {2.0, 1.0};
            const double c[] = {3.0};
            incumbent = std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, c, 0.65, 0.0, 0.0, 1.0,
                                                           "TEST", 0);
          }
          for (int k = 0; k < calls; ++k) zorvan::schedule_heuristics(task, data, sub.context, incumbent, true);
        },
        1, restart);
    return out.text();
  }

  static std::vector<std::string> kinds() {
    std::vector<std::string> k;
    for (const Made &m : made()) k.push_back(m.kind);
    return k;
  }

  zvtest::ContextFixture zc;
};

// The root's first pass of the first search: the table's order, round
// r + 1 = 0, the node shared; the pump starts at the relaxation point, the
// local search at its rounding, the guided diver at the incumbent. P11 has
// general integers, so no MPEC; its relaxation is not near-integral, so no
// RENS or RINS.
TEST_F(HeuristicScheduling, TheRootsFirstPassCreatesTheEnabledHeuristicsInTableOrder) {
  const RecordingSlots slots;
  const auto root = heuristictest::root_node(zc.get(), false);
  schedule(root, 0, false);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"pump", "local search", "diving 4", "diving 5", "diving 6"}));
  for (const Made &m : made()) {
    if (m.kind == "local search") continue;
    EXPECT_EQ(m.round, 0) << m.kind;
    EXPECT_EQ(m.node, root.get()) << m.kind;
  }
  ASSERT_EQ(made()[0].point.size(), 2u);
  EXPECT_NEAR(made()[0].point[0], 2.1, 1e-6);
  EXPECT_NEAR(made()[0].point[1], 1.4, 1e-6);
  EXPECT_EQ(made()[1].point, (std::vector<double>{2.0, 1.0}));

  schedule(heuristictest::root_node(zc.get(), false), 0, true);
  EXPECT_EQ(kinds(), (std::vector<std::string>{"pump", "local search", "diving 4", "diving 5", "diving 6", "pump",
                                               "local search", "diving 4", "diving 5", "diving 6", "diving 7"}));
  EXPECT_EQ(made().back().point, (std::vector<double>{2.0, 1.0}));
}

// Away from the root in the first search without non-convexity nothing is
// made, whatever the options; after the restart (index 1) the table decides
// (the pass at position 2 is no multiple of a period).
TEST_F(HeuristicScheduling, TheFirstSearchSchedulesOnlyAtTheRoot) {
  const RecordingSlots slots;
  const auto root = heuristictest::root_node(zc.get(), true);
  schedule(heuristictest::child_node(root, 0, 2), 0, true);
  EXPECT_TRUE(made().empty());
  schedule(heuristictest::child_node(root, 0, 2), 1, true);
  EXPECT_TRUE(made().empty());
}

// Dichotomic rounding asks its slot at the root with mip_rounding 3; empty
// slots make nothing and say so once per run and heuristic.
TEST_F(HeuristicScheduling, EmptySlotsWarnOncePerRun) {
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_rounding", 3), 0);
  zorvan::TaskFactories empty = zorvan::installed_task_factories();
  empty.dichotomic_rounding_task = nullptr;
  empty.feasibility_pump_task = nullptr;
  empty.diving_task = nullptr;
  const zorvan::TaskFactories saved = zorvan::install_task_factories(empty);
  const std::string log = schedule(heuristictest::root_node(zc.get(), false), 0, true, 2);
  zorvan::install_task_factories(saved);
  for (const char *label : {"dichotomic rounding", "feasibility pump", "diving"}) {
    const std::string warning = std::string("WARNING: The ") + label + " heuristic is not available in this build of Zorvan.\n";
    const auto first = log.find(warning);
    EXPECT_NE(first, std::string::npos) << label;
    EXPECT_EQ(log.find(warning, first + 1), std::string::npos) << label;
  }
  EXPECT_EQ(log.find("MPEC heuristic"), std::string::npos);
}

}  // namespace
