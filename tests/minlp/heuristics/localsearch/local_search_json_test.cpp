// The JSON record of a local-search run in the main context's report.
#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "minlp/heuristics/localsearch/local_search_task.h"
#include "output/json_report.h"
#include "support/test_support.h"

namespace {

using zorvan::LocalSearchResult;

// A report whose containers the machine would make, names in another case.
class LocalSearchRecord : public ::testing::Test {
 protected:
  // The parameter is switched on before the report is created. The containers are then added by
  // hand, since no machine runs here to make them.
  void SetUp() override {
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
    jsonReportCreate(zc.get());
    // cJSON_GetObjectItem ignores case, so a lookup of "NLPBB" finds "nlpbb"; a case-sensitive
    // lookup in the code under test would find no array and write nothing.
    cJSON *heuristics = cJSON_AddObjectToObject(cJSON_AddObjectToObject(report(), "nlpbb"), "HEURISTICS");
    cJSON_AddArrayToObject(heuristics, "localsearch");
  }
  cJSON *report() const { return static_cast<cJSON *>(zc->jsonReport); }
  // Looked up afresh on each call, because a test may remove the containers or release the report.
  // A missing level gives null, which cJSON's lookups pass on.
  cJSON *runs() const {
    return cJSON_GetObjectItem(cJSON_GetObjectItem(cJSON_GetObjectItem(report(), "NLPBB"), "Heuristics"),
                               "LocalSearch");
  }
  // The member names of record k, in order.
  std::vector<std::string> keys(int k) const {
    std::vector<std::string> names;
    // Walks the linked list of members, which keeps both the order of insertion and the exact
    // spelling that a lookup by name would hide.
    for (const cJSON *m = cJSON_GetArrayItem(runs(), k)->child; m != nullptr; m = m->next) names.push_back(m->string);
    return names;
  }
  // The result is null for a key the record lacks, so ask only for keys it is known to have.
  const cJSON *item(int k, const char *key) const { return cJSON_GetObjectItem(cJSON_GetArrayItem(runs(), k), key); }

  zvtest::ContextFixture zc;
};

TEST_F(LocalSearchRecord, NamesTheOutcomeAndItsMeasures) {
  // Its solution stays empty, and that is what has to give the status "No feasible solution".
  LocalSearchResult nothing;
  nothing.terminationReason = "total effort too big";
  nothing.numberOfIterations = 123;
  nothing.totalEffort = 100012;
  nothing.time = 0.25;
  nothing.initialNumberViolated = 5;
  nothing.finalNumberViolated = 2;
  nothing.feasibilityError = -1.0;
  LocalSearchResult rejected;  // a point the main context did not accept
  // A non-empty solution is enough for "Found feasible solution", although the feasibility error
  // is 1. The objective is left unset and has to come out as DBL_MAX.
  rejected.solution = {1, 0};
  rejected.numberOfIterations = 0;
  rejected.totalEffort = 10;
  rejected.feasibilityError = 1.0;
  zorvan::add_local_search_json_info(zc.get(), "initial_local_search_lb", nothing);
  zorvan::add_local_search_json_info(zc.get(), "initial_local_search_ub", rejected);
  // Has to hold before the records are read by index below.
  ASSERT_EQ(cJSON_GetArraySize(runs()), 2);
  // A run without a solution tells why it ended and has no ObjectiveValue; the second record has
  // ObjectiveValue in that same place and no TerminationReason.
  EXPECT_EQ(keys(0), (std::vector<std::string>{"Name", "Status", "TerminationReason", "NumberOfIterations",
                                               "TotalEffort", "Time", "InitialNumberViolatedConstraint",
                                               "FinalNumberViolatedConstraint", "FeasibilityError"}));
  EXPECT_STREQ(item(0, "Name")->valuestring, "initial_local_search_lb");
  EXPECT_STREQ(item(0, "Status")->valuestring, "No feasible solution");
  EXPECT_STREQ(item(0, "TerminationReason")->valuestring, "total effort too big");
  EXPECT_EQ(item(0, "NumberOfIterations")->valuedouble, 123);
  EXPECT_EQ(item(0, "TotalEffort")->valuedouble, 100012);
  EXPECT_EQ(item(0, "Time")->valuedouble, 0.25);
  EXPECT_EQ(item(0, "InitialNumberViolatedConstraint")->valuedouble, 5);
  EXPECT_EQ(item(0, "FinalNumberViolatedConstraint")->valuedouble, 2);
  EXPECT_EQ(item(0, "FeasibilityError")->valuedouble, -1.0);
  EXPECT_EQ(keys(1), (std::vector<std::string>{"Name", "Status", "ObjectiveValue", "NumberOfIterations",
                                               "TotalEffort", "Time", "InitialNumberViolatedConstraint",
                                               "FinalNumberViolatedConstraint", "FeasibilityError"}));
  EXPECT_STREQ(item(1, "Status")->valuestring, "Found feasible solution");
  EXPECT_EQ(item(1, "ObjectiveValue")->valuedouble, DBL_MAX);
}

// With the report off, or without its containers, nothing is written.
TEST_F(LocalSearchRecord, NothingWithoutTheReport) {
  // First state: the report and its array are both there, and the parameter alone has to stop the
  // writing.
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 0), 0);
  zorvan::add_local_search_json_info(zc.get(), "a", LocalSearchResult{});
  EXPECT_EQ(cJSON_GetArraySize(runs()), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "out_jsoninfo", 1), 0);
  // Second state: the report is on but its containers are gone. This deletion ignores case as
  // well, so it takes out the "nlpbb" object made in SetUp, and the call must not make a new one.
  cJSON_DeleteItemFromObject(report(), "NLPBB");
  zorvan::add_local_search_json_info(zc.get(), "a", LocalSearchResult{});
  EXPECT_EQ(cJSON_GetObjectItem(report(), "NLPBB"), nullptr);
  // Third state: the parameter is still on but there is no report at all. The call has to return
  // without creating one, so the pointer is still null afterwards.
  jsonReportRelease(zc.get());
  zorvan::add_local_search_json_info(zc.get(), "a", LocalSearchResult{});
  EXPECT_EQ(zc->jsonReport, nullptr);
}

}  // namespace
