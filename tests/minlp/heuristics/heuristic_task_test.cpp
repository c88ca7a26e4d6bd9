// The heuristic task frame: name, priority, duration and the event line of
// the task trace, which is valid JSON.
#include "minlp/heuristics/heuristic_task.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/solution.h"

namespace {

class ProbeHeuristic : public zorvan::HeuristicTask {
 public:
  explicit ProbeHeuristic(zorvan::ZorvanTask &creator)
      : bnblib::AbstractTask(creator.get_machine()), HeuristicTask(creator, nullptr, -2, "_probe", "PROBE") {}
  void run_task() override {}
};

// The fields of an event line, which must parse.
struct EventLine {
  double restart;
  std::string value;
  std::string type;
  std::string name;
};

EventLine parse(const std::string &line) {
  cJSON *json = cJSON_Parse(line.c_str());
  EXPECT_NE(json, nullptr) << line;
  if (json == nullptr) return {};
  EventLine fields{cJSON_GetObjectItem(json, "RESTART_ID")->valuedouble,
                   cJSON_GetObjectItem(json, "SOLUTION_VALUE")->valuestring,
                   cJSON_GetObjectItem(json, "TYPE")->valuestring, cJSON_GetObjectItem(json, "NAME")->valuestring};
  cJSON_Delete(json);
  return fields;
}

TEST(HeuristicFrame, NamePriorityDurationAndEventLine) {
  zvtest::ContextFixture zc;
  drivertest::add_three_variables(zc.get());
  static std::vector<std::string> seen;
  seen.clear();
  const drivertest::RootTaskSlot root([&zc](drivertest::ScriptedTask &task) {
    task.get_task_info().restart_index = 3;
    ProbeHeuristic probe(task);
    EXPECT_EQ(probe.get_name(), task.get_name() + "_probe");
    EXPECT_EQ(probe.get_priority(), (std::vector<double>{3.0, -1.0}));
    EXPECT_EQ(probe.get_duration(), 2);
    zorvan::ZorvanTask::DynamicData data(probe);
    for (int goal : {0, 1}) {
      zc->objGoal = goal;
      seen.push_back(probe.get_extra(data));
    }
    const double x[] = {1.0, 1.0, 0.5};
    for (double objective : {14.25, 12.5}) {
      data.solutions.push_back(std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, objective,
                                                                  0.0, 0.0, 1.0, "TEST", 0));
    }
    zc->objGoal = 0;
    seen.push_back(probe.get_extra(data));
  });
  zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
  ASSERT_EQ(machine.run(), 0);
  ASSERT_EQ(seen.size(), 3u);
  const EventLine minimising = parse(seen[0]);
  EXPECT_EQ(minimising.restart, 3.0);
  EXPECT_EQ(minimising.value, "inf");
  EXPECT_EQ(minimising.type, "HEURISTIC");
  EXPECT_EQ(minimising.name, "PROBE");
  EXPECT_EQ(parse(seen[1]).value, "-inf");
  EXPECT_EQ(parse(seen[2]).value, "12.500000");
}

}  // namespace
