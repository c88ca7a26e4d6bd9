/*
 * Builds small binary models as plain data, loads them into a solver context and gathers what a
 * solve returns. A model passes through load, which adds variables, rows and the goal and then
 * switches the search helpers off, so a test that wants one of those options on sets it after
 * load. solve runs the context and collects code, point, node count and output; solve_traced wraps
 * it to add the task trace.
 */
#include "search_models.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace searchtest {

LinearModel knapsack(bool with_row) {
  LinearModel m;
  m.objective = {8, 11, 6, 4};
  if (with_row) m.rows.push_back({-kInfinite, 14.0, {5, 7, 4, 3}});
  return m;
}

LinearModel multi_knapsack(int n, int m) {
  std::uint64_t s = 12345;
  // The state stays below 2^31, so s >> 8 fits a non-negative int and the remainders below are
  // never negative. The first draw has s = 1406932606, shifted 5495830, which makes the first
  // weight 1 + 30 = 31.
  auto draw = [&s]() {
    s = (1103515245ULL * s + 12345ULL) % (1ULL << 31);
    return static_cast<int>(s >> 8);
  };
  LinearModel model;
  std::vector<std::vector<double>> weights(static_cast<size_t>(m), std::vector<double>(static_cast<size_t>(n)));
  for (auto &row : weights)
    for (double &w : row) w = 1 + draw() % 50;
  // Profits come after all the weights in the sequence; drawing in another order gives a different
  // model with another optimum.
  for (int j = 0; j < n; ++j) model.objective.push_back(1 + draw() % 60);
  for (auto &row : weights) {
    double total = 0.0;
    for (double w : row) total += w;
    // The cast drops the fraction: weights adding up to 75 give the capacity 37.
    model.rows.push_back({-kInfinite, static_cast<double>(static_cast<long>(total / 2)), row});
  }
  return model;
}

LinearModel gub_model() {
  LinearModel m;
  m.objective = {12, 10, 8, 7, 5, 3};
  m.rows.push_back({1.0, 1.0, {1, 1, 1, 1, 1, 1}});
  // With one variable at 1, x1 to x3 are too heavy and x4 is best with 7; the relaxation mixes x1
  // = 1/6 and x4 = 5/6 for 47/6.
  m.rows.push_back({-kInfinite, 3.5, {6, 5, 4, 3, 2, 1}});
  return m;
}

void set_option(ZV_context *zc, const char *name, int value) {
  EXPECT_EQ(ZV_set_int_param_by_name(zc, name, value), 0) << name;
}

// Row terms use j itself as the variable index, so zc must hold no variables beforehand. A failed
// ASSERT returns from this function only; the caller carries on.
void load(ZV_context *zc, const LinearModel &model) {
  const int n = static_cast<int>(model.objective.size());
  for (int j = 0; j < n; ++j) {
    int index = -1;
    ASSERT_EQ(ZV_add_var(zc, &index), 0);
    ASSERT_EQ(ZV_set_var_type(zc, index, ZVL_VARTYPE_BINARY), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc, index, model.objective[static_cast<size_t>(j)]), 0);
  }
  for (const LinearModel::Row &row : model.rows) {
    int r = -1;
    ASSERT_EQ(ZV_add_con(zc, &r), 0);
    if (row.lower > -kInfinite) {
      ASSERT_EQ(ZV_set_con_lobnd(zc, r, row.lower), 0);
    }
    ASSERT_EQ(ZV_set_con_upbnd(zc, r, row.upper), 0);
    for (int j = 0; j < n; ++j) ASSERT_EQ(ZV_add_con_linear_term(zc, r, j, row.coefficients[static_cast<size_t>(j)]), 0);
  }
  ASSERT_EQ(ZV_set_obj_goal(zc, model.goal), 0);
  switch_search_helpers_off(zc);
}

void switch_search_helpers_off(ZV_context *zc) {
  set_option(zc, "mip_method", 1);
  for (const char *off : {"mip_rounding", "mip_heuristic_strategy", "mip_heuristic_feaspump", "mip_heuristic_misqp",
                          "mip_heuristic_mpec", "mip_heuristic_diving", "mip_heuristic_lns",
                          "mip_heuristic_localsearch", "mip_cut_strategy", "mip_gomory", "mip_liftproject",
                          "mip_knapsack", "mip_clique", "mip_mir", "mip_zerohalf", "mip_cut_flowcover",
                          "mip_cut_probing", "mip_cutting_plane"})
    set_option(zc, off, 0);
}

SearchResult solve(ZV_context *zc) {
  SearchResult r;
  testing::internal::CaptureStdout();
  r.rc = ZV_solve(zc);
  r.output = testing::internal::GetCapturedStdout();
  int n = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  // After a nonzero code x keeps one zero per variable and objective stays 0, even if the search
  // found a point.
  r.x.assign(static_cast<size_t>(n), 0.0);
  if (r.rc == 0) {
    EXPECT_EQ(ZV_get_obj_value(zc, &r.objective), 0);
    EXPECT_EQ(ZV_get_var_primal_values_all(zc, r.x.data()), 0);
  }
  EXPECT_EQ(ZV_get_mip_number_nodes(zc, &r.nodes), 0);
  return r;
}

}  // namespace searchtest

#include <unistd.h>

#include <sstream>

#include "support/scratch_dir.h"

namespace searchtest {

namespace {

// Every line without the columns whose values depend on the clock or the worker.
std::string strip_timing_columns(const std::string &text) {
  std::istringstream in(text);
  std::ostringstream out;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream columns(line);
    for (int k = 0; std::getline(columns, field, ';'); ++k) {
      // Columns count from 0: a;b;1;2;3;c becomes a;b;c.
      if (k == 2 || k == 3 || k == 4) continue;  // START, END, THREAD
      fields.push_back(field);
    }
    for (size_t k = 0; k < fields.size(); ++k) out << (k ? ";" : "") << fields[k];
    out << '\n';
  }
  return out.str();
}

}  // namespace

// The working directory is shared by the whole process, so it is restored before dir is destroyed.
// mip_debug stays on in zc.
SearchResult solve_traced(ZV_context *zc, std::string &trace) {
  const zvtest::ScratchDir dir;
  char saved[4096];
  EXPECT_NE(getcwd(saved, sizeof saved), nullptr);
  EXPECT_EQ(chdir(dir.path().c_str()), 0);
  set_option(zc, "mip_debug", 1);
  SearchResult r = solve(zc);
  trace = strip_timing_columns(zvtest::readAll(dir.path("zdbg_mip_gantt_tasks.csv")));
  EXPECT_EQ(chdir(saved), 0);
  return r;
}

}  // namespace searchtest
