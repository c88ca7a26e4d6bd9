// Reliability branching through the C interface on the knapsack: strong
// branching at the root with its event lines in the task trace, the runs
// that branch without evaluations, and the same search for a thread count
// however often it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "search_models.h"

namespace {

using searchtest::load;
using searchtest::set_option;

// Values for mip_branchrule. In the tests below, 1 records no strong branching evaluation, 3 does,
// and 2 does unless mip_restart is 1 or the candidate limit is 0.
constexpr int kMostFractional = 1;
constexpr int kPseudoCost = 2;
constexpr int kStrong = 3;
// Marks a limit that is not to be set: run_model then leaves mip_strong_candlim alone. It cannot
// be 0, because 0 is a limit that one of the cases passes on.
constexpr int kDefaultLimit = -1;

struct TracedRun {
  searchtest::SearchResult result;
  std::string trace;
};

// Two knapsack rows over six binaries: two fractional variables at the root.
searchtest::LinearModel two_rows() {
  searchtest::LinearModel m;
  m.objective = {10, 13, 7, 8, 9, 6};
  // Each row has only an upper side; this one reads 4x1 + 6x2 + 3x3 + 5x4 + 2x5 + 4x6 <= 11.
  m.rows.push_back({-searchtest::kInfinite, 11.0, {4, 6, 3, 5, 2, 4}});
  m.rows.push_back({-searchtest::kInfinite, 9.0, {3, 2, 5, 4, 6, 2}});
  return m;
}

// Solves the model in a fresh context, so no option or search state carries over between runs. The
// thread option and the OpenMP team size are separate: team 0 takes the size from threads, while
// threads 4 with team 1 keeps the option at 4 on a smaller team. The omp object lives until the
// function returns and so spans the whole solve.
TracedRun run_model(const searchtest::LinearModel &model, int rule, int restart, int threads,
                    int candidate_limit = kDefaultLimit, int team = 0) {
  const bnbtest::OpenMpTeam omp(team > 0 ? team : threads);
  zvtest::ContextFixture zc;
  load(zc.get(), model);
  set_option(zc.get(), "mip_branchrule", rule);
  set_option(zc.get(), "mip_restart", restart);
  set_option(zc.get(), "mip_numthreads", threads);
  if (candidate_limit != kDefaultLimit) set_option(zc.get(), "mip_strong_candlim", candidate_limit);
  TracedRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  return r;
}

TracedRun run_knapsack(int rule, int restart, int threads = 1, int candidate_limit = kDefaultLimit) {
  return run_model(searchtest::knapsack(), rule, restart, threads, candidate_limit);
}

struct TraceRow {
  std::string task, extra;
};

// Keeps the text before the first semicolon and after the last one, so "a;b;c" gives task "a" and
// extra "c". Lines without a semicolon are skipped. An event text must hold no semicolon itself,
// or its front would be cut off.
std::vector<TraceRow> rows_of(const std::string &trace) {
  std::vector<TraceRow> rows;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(';'), last = line.rfind(';');
    if (first == std::string::npos) continue;
    rows.push_back({line.substr(0, first), line.substr(last + 1)});
  }
  return rows;
}

// The closing quote in the pattern matters: the branching's own row has the type STRONG_BRANCHING
// and is not counted.
int evaluation_count(const std::string &trace) {
  int count = 0;
  for (const TraceRow &row : rows_of(trace))
    if (row.extra.find("\"TYPE\": \"STRONG_BRANCHING_EVALUATION\"") != std::string::npos) ++count;
  return count;
}

// The number after "\"key\": " in an event line; NaN without the key.
double value_of(const std::string &extra, const std::string &key) {
  const std::string tag = "\"" + key + "\": ";
  const size_t at = extra.find(tag);
  // NaN makes an EXPECT_NEAR on a missing key fail, where 0 could pass for a real value.
  if (at == std::string::npos) return std::nan("");
  return std::strtod(extra.c_str() + at + tag.size(), nullptr);
}

// A failed ASSERT here leaves only this helper, and the calling test goes on. The size check must
// come before the loop, which indexes r.x.
void expect_optimum(const searchtest::SearchResult &r) {
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 21.0, 1e-6);
  const std::vector<double> expected{0, 1, 1, 1};
  ASSERT_EQ(r.x.size(), expected.size());
  for (size_t j = 0; j < expected.size(); ++j) EXPECT_NEAR(r.x[j], expected[j], 1e-6) << j;
}

TEST(ReliabilitySearch, TheRootIsStrongBranchedOnItsFractionalVariable) {
  const TracedRun r = run_knapsack(kPseudoCost, 0);
  expect_optimum(r.result);
  EXPECT_GE(evaluation_count(r.trace), 1);
  const std::vector<TraceRow> rows = rows_of(r.trace);
  // rows.size() stands for "not found"; the two ASSERT_LT below must pass before either index is
  // used.
  size_t evaluation = rows.size(), branching = rows.size();
  for (size_t k = 0; k < rows.size(); ++k) {
    // The suffix 2 is the zero-based index of the variable that the comments below call x3.
    if (rows[k].task == "1_root_-1_strong_branching_2") evaluation = k;
    if (rows[k].task == "1_root_-1_strong_branching") branching = k;
  }
  ASSERT_LT(evaluation, rows.size()) << r.trace;
  ASSERT_LT(branching, rows.size()) << r.trace;
  EXPECT_LT(evaluation, branching);
  const std::string &extra = rows[evaluation].extra;
  EXPECT_NE(extra.find("\"TYPE\": \"STRONG_BRANCHING_EVALUATION\", \"VARIABLE_ID\": 2"), std::string::npos) << extra;
  EXPECT_NEAR(value_of(extra, "DOWN_VALUE"), 21.666667, 1e-5);  // x3 = 0: x4 = 2/3
  // x3 = 1 on the row as the presolve strengthened it (the nodes take it
  // over), 5x1 + 5x2 + 4x3 + 3x4 <= 12: x1 = 3/5.
  EXPECT_NEAR(value_of(extra, "UP_VALUE"), 21.8, 1e-5);
  // The brace right after the type shows that this row carries no further fields, unlike an
  // evaluation row.
  EXPECT_NE(rows[branching].extra.find("\"TYPE\": \"STRONG_BRANCHING\"}"), std::string::npos);
}

TEST(ReliabilitySearch, RunsWithoutEvaluationsStillFindTheOptimum) {
  struct Case {
    const char *name;
    int rule, restart, limit;
    bool evaluates;
  };
  for (const Case &c :
       {Case{"first search of a restarting run", kPseudoCost, 1, kDefaultLimit, false},
        Case{"candidate limit 0", kPseudoCost, 0, 0, false}, Case{"strong rule", kStrong, 0, kDefaultLimit, true},
        Case{"most fractional", kMostFractional, 0, kDefaultLimit, false}}) {
    SCOPED_TRACE(c.name);
    const TracedRun r = run_knapsack(c.rule, c.restart, 1, c.limit);
    expect_optimum(r.result);
    if (c.evaluates) {
      EXPECT_GE(evaluation_count(r.trace), 1);
    } else {
      EXPECT_EQ(evaluation_count(r.trace), 0);
    }
  }
}

// Whole traces are compared only between runs with the same mip_numthreads, while the team size
// varies; across thread counts only the solution has to agree.
TEST(ReliabilitySearch, SameSearchForEachThreadCount) {
  struct Model {
    const char *name;
    searchtest::LinearModel model;
    int root_evaluations;
  };
  for (const Model &m : {Model{"knapsack", searchtest::knapsack(), 1}, Model{"two rows", two_rows(), 2}}) {
    SCOPED_TRACE(m.name);
    std::vector<double> optimum;
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(threads);
      const TracedRun first = run_model(m.model, kPseudoCost, 0, threads);
      ASSERT_EQ(first.result.rc, 0) << first.result.output;
      int at_root = 0;
      for (const TraceRow &row : rows_of(first.trace))
        if (row.task.rfind("1_root_-1_strong_branching_", 0) == 0) ++at_root;
      EXPECT_EQ(at_root, m.root_evaluations);
      for (const int team : {threads, 2, 1}) {
        const TracedRun again = run_model(m.model, kPseudoCost, 0, threads, kDefaultLimit, team);
        EXPECT_EQ(again.result.nodes, first.result.nodes);
        EXPECT_EQ(evaluation_count(again.trace), evaluation_count(first.trace));
        EXPECT_EQ(again.trace, first.trace);
        EXPECT_EQ(again.result.x, first.result.x);
      }
      if (optimum.empty()) optimum = first.result.x;
      EXPECT_EQ(first.result.x, optimum);
    }
  }
}

// Counts the calls of the host's lazy-constraint routine and the most that
// ran at once; it adds no rows.
struct CallWatch {
  std::atomic<int> in_flight{0}, most{0}, calls{0};
};

int watch_lazy_calls(ZV_context *, const double *, const double *, void *user) {
  auto &watch = *static_cast<CallWatch *>(user);
  const int now = ++watch.in_flight;
  // Raises the maximum without losing a larger one. A failed exchange reloads seen: with now 2 and
  // seen 1, if another thread has stored 3, seen becomes 3 and the loop ends with 3 kept.
  for (int seen = watch.most.load(); now > seen && !watch.most.compare_exchange_weak(seen, now);) {
  }
  for (int k = 0; k < 1000; ++k) std::this_thread::yield();  // widen the window for an overlap
  ++watch.calls;
  // Comes after the yields, so a second call entering meanwhile would read 2 and raise most above
  // 1.
  --watch.in_flight;
  return 0;
}

TEST(ReliabilitySearch, ParallelEvaluationsCallTheHostOneAtATimeWithoutConcurrentEvaluations) {
  zvtest::ContextFixture zc;
  searchtest::LinearModel model = two_rows();
  model.goal = 0;  // minimise the negated objective
  for (double &c : model.objective) c = -c;
  load(zc.get(), model);
  set_option(zc.get(), "mip_branchrule", kPseudoCost);
  set_option(zc.get(), "mip_restart", 0);
  set_option(zc.get(), "mip_numthreads", 4);
  set_option(zc.get(), "concurrent_evals", 0);
  // The solver gets this object's address as user data, so it has to outlive the solve.
  CallWatch watch;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), watch_lazy_calls, &watch), 0);
  const bnbtest::OpenMpTeam omp(4);
  const searchtest::SearchResult r = searchtest::solve(zc.get());
  ASSERT_EQ(r.rc, 0) << r.output;
  // Without enough calls, a maximum of 1 would say nothing about overlap.
  EXPECT_GT(watch.calls.load(), 4);
  EXPECT_EQ(watch.most.load(), 1);
}

}  // namespace
