// Local-search tasks in whole machine runs on the five-cycle cover: the
// root's four sets, what they publish and report, a point the main context
// rejects, and the same results with any run of the same thread count.
#include "minlp/heuristics/localsearch/local_search_task.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "output/json_report.h"
#include "support/model_builders.h"

namespace {

using drivertest::ScriptedTask;
using zorvan::LocalSearchParameters;

// x0^3 <= 0.5 through a host routine: a row the local search leaves out.
int cube(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  rs->c[0] = rq->x[0] * rq->x[0] * rq->x[0];
  return 0;
}

// What a run leaves: the records by name (printed without "Time", and
// their numbers and texts), the local search's counters and the pool's
// objectives, best first.
struct Outcome {
  std::map<std::string, std::string> records;
  std::map<std::string, std::map<std::string, double>> numbers;
  std::map<std::string, std::map<std::string, std::string>> texts;
  std::int64_t calls = 0;
  std::int64_t successes = 0;
  std::vector<double> pool;
};

class LocalSearchTasks : public ::testing::Test {
 protected:
  // The cover, prepared as a solve leaves the main context, with the JSON
  // report on.
  void SetUp() override {
    zvtest::buildCycleCover5(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
  }
  void add_rejected_row() {
    int row = -1;
    ASSERT_EQ(ZV_add_con(zc.get(), &row), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), row, 0.5), 0);
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 0, 1, &row, cube, &cb), 0);
  }

  // One task per set, children of the root, on that many threads.
  Outcome run(const std::vector<LocalSearchParameters> &sets, int threads) {
    testing::internal::CaptureStdout();  // the update's warnings
    EXPECT_EQ(ZV_update(zc.get()), 0);
    testing::internal::GetCapturedStdout();
    zc->feasErrorScale = 1.0;
    zc->feasScaleSet = 1;
    jsonReportCreate(zc.get());
    const drivertest::RootTaskSlot root([sets](ScriptedTask &task) {
      for (const LocalSearchParameters &set : sets) task.add_task(zorvan::make_local_search_task(task, set));
    });
    const bnbtest::OpenMpTeam team(threads);
    zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters(threads, 4));
    cJSON *report = static_cast<cJSON *>(zc->jsonReport);
    if (cJSON_GetObjectItem(report, "NLPBB") == nullptr) {  // as the machine makes them
      cJSON_AddArrayToObject(cJSON_AddObjectToObject(cJSON_AddObjectToObject(report, "NLPBB"), "Heuristics"),
                             "LocalSearch");
    }
    EXPECT_EQ(machine.run(), 0);
    Outcome outcome;
    const auto &data = static_cast<const zorvan::TimeStampData &>(machine.get_current_time_stamp_data());
    outcome.calls = data.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH].calls;
    outcome.successes = data.heuristic_statistics[zorvan::HEURISTIC_LOCAL_SEARCH].successes;
    for (const auto &s : data.solution_pool_->get_solutions()) {
      const auto &solution = static_cast<const zorvan::Solution &>(*s);
      EXPECT_EQ(solution.origin, "LS");
      outcome.pool.push_back(solution.objective);
    }
    cJSON *records =
        cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(report, "NLPBB"), "Heuristics"), "LocalSearch");
    cJSON *record = nullptr;
    cJSON_ArrayForEach(record, records) {
      cJSON_DeleteItemFromObject(record, "Time");
      const std::string name = cJSON_GetObjectItem(record, "Name")->valuestring;
      char *printed = cJSON_PrintUnformatted(record);
      outcome.records[name] = printed;
      cJSON_free(printed);
      for (const cJSON *m = record->child; m != nullptr; m = m->next) {
        if (cJSON_IsNumber(m)) outcome.numbers[name][m->string] = m->valuedouble;
        if (cJSON_IsString(m)) outcome.texts[name][m->string] = m->valuestring;
      }
    }
    jsonReportRelease(zc.get());
    return outcome;
  }

  // Member key of the record of that name.
  static double number(const Outcome &outcome, const std::string &name, const char *key) {
    return outcome.numbers.at(name).at(key);
  }
  static std::string text(const Outcome &outcome, const std::string &name, const char *key) {
    return outcome.texts.at(name).at(key);
  }

  zvtest::ContextFixture zc;
};

// On four workers the four root sets start together, before any point is
// published: "ub" takes its start at step 0, "lb" starts with every row
// violated.
TEST_F(LocalSearchTasks, TheRootSetsOnFourWorkers) {
  const Outcome o = run(zorvan::make_local_search_parameters(zc.get()), 4);
  ASSERT_EQ(o.records.size(), 4u);
  for (const char *set : {"lb", "ub", "random1", "random2"})
    EXPECT_EQ(o.records.count(std::string("0_local_search_") + set), 1u) << set;
  const std::string ub = "0_local_search_ub";
  EXPECT_EQ(text(o, ub, "Status"), "Found feasible solution");
  EXPECT_EQ(number(o, ub, "NumberOfIterations"), 0);
  EXPECT_EQ(number(o, ub, "TotalEffort"), 10);
  EXPECT_EQ(number(o, ub, "ObjectiveValue"), 5);
  EXPECT_EQ(number(o, ub, "InitialNumberViolatedConstraint"), 0);
  EXPECT_EQ(number(o, ub, "FeasibilityError"), 0);
  EXPECT_EQ(number(o, "0_local_search_lb", "InitialNumberViolatedConstraint"), 5);
  EXPECT_EQ(o.calls, 4);
  EXPECT_GE(o.successes, 1);
  // Every set found a cover; the best of them leads the pool.
  double best = DBL_MAX;
  for (const auto &record : o.records) best = std::min(best, number(o, record.first, "ObjectiveValue"));
  ASSERT_FALSE(o.pool.empty());
  EXPECT_EQ(o.pool.front(), best);
  EXPECT_GE(best, 3.0);
}

// On one worker the sets run in turn: "ub" starts with "lb"'s point as its
// cutoff, which the upper bounds violate.
TEST_F(LocalSearchTasks, OnOneWorkerEachSetSeesThePointsBeforeIt) {
  const Outcome o = run(zorvan::make_local_search_parameters(zc.get()), 1);
  ASSERT_EQ(o.records.size(), 4u);
  EXPECT_EQ(text(o, "0_local_search_lb", "Status"), "Found feasible solution");
  EXPECT_EQ(number(o, "0_local_search_ub", "InitialNumberViolatedConstraint"), 1);
  EXPECT_EQ(o.calls, 4);
}

TEST_F(LocalSearchTasks, TheSameRecordsAndPoolOnEveryRunOfAThreadCount) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const Outcome first = run(zorvan::make_local_search_parameters(zc.get()), threads);
    const Outcome second = run(zorvan::make_local_search_parameters(zc.get()), threads);
    EXPECT_EQ(first.records, second.records);
    EXPECT_EQ(first.pool, second.pool);
    EXPECT_EQ(first.successes, second.successes);
  }
}

// The main context's row x0^3 <= 0.5, which the local search leaves out,
// fails at the upper bounds: the point is reported but not published.
TEST_F(LocalSearchTasks, APointTheMainContextRejectsIsReportedButNotPublished) {
  add_rejected_row();
  LocalSearchParameters ub;
  ub.name = "ub";
  ub.startMode = zorvan::kUpperBoundStart;
  const Outcome o = run({ub}, 1);
  EXPECT_EQ(text(o, "0_local_search_ub", "Status"), "Found feasible solution");
  EXPECT_EQ(number(o, "0_local_search_ub", "ObjectiveValue"), DBL_MAX);
  EXPECT_GT(number(o, "0_local_search_ub", "FeasibilityError"), 0.0);
  EXPECT_TRUE(o.pool.empty());
  EXPECT_EQ(o.calls, 1);
  EXPECT_EQ(o.successes, 0);
}

// A node's local search has an empty set name; its event line names the
// heuristic, carries the best value found with six decimals, the losing
// infinity while it found nothing, and parses.
TEST_F(LocalSearchTasks, NamePriorityDurationAndEventLine) {
  static std::vector<std::string> seen;
  seen.clear();
  const drivertest::RootTaskSlot root([this](ScriptedTask &task) {
    task.get_task_info().restart_index = 2;
    zorvan::LocalSearchTask node_search(task, LocalSearchParameters{});
    EXPECT_EQ(node_search.get_name(), task.get_name() + "_local_search_");
    EXPECT_EQ(node_search.get_priority(), (std::vector<double>{2.0, -1.0}));
    EXPECT_EQ(node_search.get_duration(), 1);
    zorvan::ZorvanTask::DynamicData data(node_search);
    for (int goal : {0, 1}) {
      zc->objGoal = goal;
      seen.push_back(node_search.get_extra(data));
    }
    zc->objGoal = 0;
    for (const std::vector<double> &x : {std::vector<double>{1, 1, 1, 1, 1}, std::vector<double>{1, 0, 1, 0, 1}})
      data.solutions.push_back(zorvan::make_solution_at_point(zc.get(), x.data(), "LS"));
    seen.push_back(node_search.get_extra(data));
  });
  testing::internal::CaptureStdout();  // the update's warnings
  ASSERT_EQ(ZV_update(zc.get()), 0);
  testing::internal::GetCapturedStdout();
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  ASSERT_EQ(machine.run(), 0);
  const std::string head = "{\"RESTART_ID\": 2, \"SOLUTION_VALUE\": \"";
  const std::string tail = "\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"LOCAL_SEARCH\"}";
  EXPECT_EQ(seen, (std::vector<std::string>{head + "inf" + tail, head + "-inf" + tail, head + "3.000000" + tail}));
  for (const std::string &line : seen) {
    cJSON *json = cJSON_Parse(line.c_str());
    EXPECT_NE(json, nullptr) << line;
    cJSON_Delete(json);
  }
}

}  // namespace
