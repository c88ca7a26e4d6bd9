// The heuristic task frame with a test heuristic on P11 in machine runs:
// construction, the event line, the run skeleton's judge and the publishing
// function with its statistics and JSON records.
#include "minlp/heuristics/heuristic_task.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "output/json_report.h"
#include "support/model_builders.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::Counter;

constexpr int kJudgeTheSolve = 1;  // the probe judges the solve's own code

// Solves P11 with its integer variables fixed at (2, 1) and judges the
// solve's code (or judged_code), then publishes as the pump does.
class ProbeHeuristic : public zorvan::HeuristicTask {
 public:
  ProbeHeuristic(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter round, int judged_code)
      : bnblib::AbstractTask(creator.get_machine()),
        HeuristicTask(creator, std::move(node), round, "_probe", "PROBE"),
        judged_code_(judged_code) {}

  void run_task() override {
    DynamicData &data = dynamic_data();
    zorvan::OwnedContext sub;
    const int code = zorvan::solve_subproblem(data, sub, [](ZV_context *fixed) {
      const double point[] = {2.0, 1.0};
      zorvan::fix_integer_variables(fixed, point);
      zorvan::relax_integrality(fixed);
      ZV_set_int_param_by_name(fixed, "outlev", 0);
    });
    record_if_feasible(data, sub.context, judged_code_ == kJudgeTheSolve ? code : judged_code_, "TEST");
    publish(data, zorvan::HEURISTIC_FEASIBILITY_PUMP, {"FeasibilityPump", 3});
    zorvan::free_context(sub.context);
  }

 private:
  int judged_code_;
};

// What a run left: the pump's statistics, the pool's best and the records.
struct Outcome {
  zorvan::HeuristicStatistics statistics;
  std::vector<double> pool;
  std::vector<std::string> records;  // printed without "Time"
  std::vector<double> record_times;
};

class HeuristicFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildP11(zc.get());
    heuristictest::prepare_main_context(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
  }

  // count probes under the root task on that many threads.
  Outcome run(int count, int judged_code, int threads) {
    jsonReportCreate(zc.get());
    zvtest::OutputCapture out(zc.get());
    const drivertest::RootTaskSlot root([count, judged_code](ScriptedTask &task) {
      for (int k = 0; k < count; ++k) task.add_task(std::make_unique<ProbeHeuristic>(task, nullptr, -2, judged_code));
    });
    const bnbtest::OpenMpTeam team(threads);
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters(threads, 4));
    EXPECT_EQ(machine.run(), 0);
    Outcome o;
    const auto &data = static_cast<const zorvan::TimeStampData &>(machine.get_current_time_stamp_data());
    o.statistics = data.heuristic_statistics[zorvan::HEURISTIC_FEASIBILITY_PUMP];
    for (const auto &s : data.solution_pool_->get_solutions())
      o.pool.push_back(static_cast<const zorvan::Solution &>(*s).objective);
    cJSON *records = cJSON_GetObjectItem(
        cJSON_GetObjectItem(cJSON_GetObjectItem(static_cast<cJSON *>(zc->jsonReport), "NLPBB"), "Heuristics"),
        "FeasibilityPump");
    cJSON *record = nullptr;
    cJSON_ArrayForEach(record, records) {
      o.record_times.push_back(cJSON_GetObjectItem(record, "Time")->valuedouble);
      cJSON_DeleteItemFromObject(record, "Time");
      char *printed = cJSON_PrintUnformatted(record);
      o.records.push_back(printed);
      cJSON_free(printed);
    }
    jsonReportRelease(zc.get());
    return o;
  }

  zvtest::ContextFixture zc;
};

// A sub-solve code that holds no point, listed or not, finds nothing; the
// task still publishes its call and its time.
TEST_F(HeuristicFrame, ATaskThatFindsNothingStillPublishes) {
  for (const int code : {-410, -414, -519}) {
    SCOPED_TRACE(code);
    const Outcome o = run(1, code, 1);
    EXPECT_EQ(o.statistics.calls, 1);
    EXPECT_EQ(o.statistics.successes, 0);
    EXPECT_GT(o.statistics.time, 0.0);
    EXPECT_TRUE(o.pool.empty());
    ASSERT_EQ(o.records.size(), 1u);
    EXPECT_EQ(o.records[0], "{\"Name\":\"0_probe\",\"NumberOfIterations\":3,\"HasImprovedBestSolution\":0}");
    EXPECT_GT(o.record_times[0], 0.0);
  }
  // Without out_jsoninfo the report gets no record.
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 0), 0);
  const Outcome quiet = run(1, -519, 1);
  EXPECT_EQ(quiet.statistics.calls, 1);
  EXPECT_TRUE(quiet.records.empty());
}

// Fifty tasks on four workers: fifty calls and records, the optimum in the
// pool, and the same successes in every run.
TEST_F(HeuristicFrame, FiftyTasksOnFourWorkersCountFiftyCalls) {
  const Outcome first = run(50, kJudgeTheSolve, 4);
  EXPECT_EQ(first.statistics.calls, 50);
  EXPECT_EQ(first.records.size(), 50u);
  EXPECT_GE(first.statistics.successes, 1);
  ASSERT_EQ(first.pool.size(), 1u);  // equal solutions enter once
  EXPECT_NEAR(first.pool[0], 0.65, 1e-9);
  // The records are appended as the tasks publish; their set is the same.
  const Outcome second = run(50, kJudgeTheSolve, 4);
  EXPECT_EQ(second.statistics.successes, first.statistics.successes);
  std::vector<std::string> a = first.records, b = second.records;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

// Name, priority, duration, the node's list sizes at construction and the
// event line, which shows the losing infinity without solutions and parses.
TEST_F(HeuristicFrame, ConstructionAndEventLine) {
  static std::vector<std::string> lines;
  static std::vector<std::string> facts;
  lines.clear();
  facts.clear();
  auto node = heuristictest::root_node(zc.get(), false);
  node->add_cut_pass({});
  const drivertest::RootTaskSlot root([this, node](ScriptedTask &task) {
    task.get_task_info().restart_index = 3;
    ProbeHeuristic probe(task, node, 0, 0);
    node->add_cut_pass({});
    facts.push_back(probe.get_name() == task.get_name() + "_probe" ? "name" : probe.get_name());
    facts.push_back(probe.get_priority() == std::vector<double>{3.0, -1.0} ? "priority" : "bad priority");
    facts.push_back(std::to_string(probe.get_duration()));
    facts.push_back(std::to_string(probe.node_lists.cuts_per_pass));
    zorvan::ZorvanTask::DynamicData data(probe);
    for (int goal : {0, 1}) {
      zc->objGoal = goal;
      lines.push_back(probe.get_extra(data));
    }
    zc->objGoal = 0;
    const double x[] = {2.0, 1.0};
    const double c[] = {3.0};
    data.solutions.push_back(
        std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, c, 0.65, 0.0, 0.0, 1.0, "TEST", 0));
    lines.push_back(probe.get_extra(data));
  });
  zvtest::OutputCapture out(zc.get());
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  ASSERT_EQ(machine.run(), 0);
  EXPECT_EQ(facts, (std::vector<std::string>{"name", "priority", "2", "1"}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "{\"RESTART_ID\": 3, \"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"PROBE\"}");
  EXPECT_EQ(lines[1], "{\"RESTART_ID\": 3, \"SOLUTION_VALUE\": \"-inf\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"PROBE\"}");
  EXPECT_EQ(lines[2],
            "{\"RESTART_ID\": 3, \"SOLUTION_VALUE\": \"0.650000\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"PROBE\"}");
  for (const std::string &line : lines) {
    cJSON *parsed = cJSON_Parse(line.c_str());
    EXPECT_NE(parsed, nullptr) << line;
    cJSON_Delete(parsed);
  }
}

// Codes with a feasible point; any other code, listed or not, has none and
// never throws.
TEST(HeuristicJudge, OnlyListedFeasibleCodesHoldAPoint) {
  for (const int code : {0, -100, -103, -400, -406}) EXPECT_TRUE(zorvan::heuristic_found_point(code)) << code;
  for (const int code : {-200, -205, -300, -301, -410, -411, -413, -414, -416, -503, -519, -533, -600, 1})
    EXPECT_FALSE(zorvan::heuristic_found_point(code)) << code;
}

}  // namespace
