// The pump's JSON records: one per finished pump, in the order of the
// pumps' start positions whatever the number of workers.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "minlp/heuristics/feasibility_pump_task.h"
#include "minlp/heuristics/heuristic_json.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "output/json_report.h"
#include "support/model_builders.h"

namespace {

class PumpRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildBinaryNearestAboveLine(zc.get(), 1.5);
    heuristictest::prepare_main_context(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
  }

  // Six pumps on M1 from starts that need 2, 0 and 1 passes; the
  // NumberOfIterations of the records in array order.
  std::vector<int> records(int threads) {
    jsonReportCreate(zc.get());
    zvtest::OutputCapture out(zc.get());
    auto node = heuristictest::root_node(zc.get(), false);
    node->add_cut_pass({});
    const std::vector<std::vector<double>> starts = {{0.26, 0.98}, {0.75, 1.0}, {0.4, 0.2}};
    heuristictest::run_pass(
        zc.get(), node, -1,
        [&](drivertest::ScriptedTask &task, zorvan::ZorvanTask::DynamicData &) {
          for (int k = 0; k < 6; ++k)
            task.add_task(std::make_unique<zorvan::FeasibilityPumpTask>(task, node, 0, starts[k % 3].data()));
        },
        threads);
    std::vector<int> iterations;
    cJSON *runs = cJSON_GetObjectItem(
        cJSON_GetObjectItem(cJSON_GetObjectItem(static_cast<cJSON *>(zc->jsonReport), "NLPBB"), "Heuristics"),
        "FeasibilityPump");
    const cJSON *record = nullptr;
    cJSON_ArrayForEach(record, runs) {
      iterations.push_back(cJSON_GetObjectItem(record, "NumberOfIterations")->valueint);
    }
    jsonReportRelease(zc.get());
    return iterations;
  }

  zvtest::ContextFixture zc;
};

TEST_F(PumpRecords, RecordsFollowTheStartOrderAtAnyThreadCount) {
  const std::vector<int> one = records(1);
  ASSERT_EQ(one.size(), 6u);
  std::vector<int> sorted = one;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<int>{0, 0, 1, 1, 2, 2}));
  for (int run = 0; run < 3; ++run) EXPECT_EQ(records(4), one);
}

// Records filed out of order, the middle one last, end in position order;
// one without a position is appended.
TEST(HeuristicJsonRecords, FiledByPosition) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
  jsonReportCreate(zc.get());
  cJSON *heuristics = cJSON_AddObjectToObject(cJSON_AddObjectToObject(static_cast<cJSON *>(zc->jsonReport), "NLPBB"),
                                              "Heuristics");
  cJSON *runs = cJSON_AddArrayToObject(heuristics, "FeasibilityPump");
  for (const int position : {5, 3, 9, 1, 4})
    zorvan::add_heuristic_json_record(zc.get(), "FeasibilityPump", "x", 0.0, position, false, position);
  zorvan::add_heuristic_json_record(zc.get(), "FeasibilityPump", "x", 0.0, 0, false);
  std::vector<int> order;
  const cJSON *record = nullptr;
  cJSON_ArrayForEach(record, runs) { order.push_back(cJSON_GetObjectItem(record, "NumberOfIterations")->valueint); }
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 5, 9, 0}));
  jsonReportRelease(zc.get());
}

}  // namespace
